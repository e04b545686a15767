// Decodes one set of PNG files through the engine's image library (file system, memory source,
// decoder) and through a plain libpng loop reading the same files with the same transforms, and
// prints both times and their ratio. The set is every PNG under /usr/share/icons, or, when there is
// none, a generated set. Usage: bench_decode [folder] [rounds]

#include "graphics/imagelib/ImageLib.h"
#include "graphics/imagelib/PNGDecoder.h"
#include "graphics/imagelib/PngTransforms.h"

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The plain loop: stdio, libpng's own error jump, the decoder's transforms (the one set-up both share), rows into one
// block.
bool PlainDecode(const char* path, uint64_t& checksum)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    uint32_t* volatile pixels = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(pixels);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    const uint32_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    kx::misc::imagelib::ReadAsArgbWords(png, info);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    pixels = static_cast<uint32_t*>(std::malloc(size_t(width) * height * 4));
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < height; ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(pixels + size_t(y) * width), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    checksum += pixels[0] + pixels[size_t(width) * height - 1];
    std::free(pixels);
    return true;
}

// The engine's PNG decoder over the file's bytes read with stdio, as the plain loop reads them: the
// decoder's own cost without the file system's per-file memory mapping.
bool DecoderOnly(const char* path, uint64_t& checksum)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    static std::vector<uint8_t> bytes;
    bytes.resize(size_t(fs::file_size(path)));
    const bool read = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    kx::misc::imagelib::CPNGDecoder decoder;
    kx::misc::imagelib::DecodedImage image;
    if (!read || !decoder.DecodeFromMemory(bytes.data(), bytes.size(), image))
        return false;
    checksum += image.pixels[0] + image.pixels[size_t(image.width) * image.height - 1];
    return true;
}

bool EngineDecode(const char* path, uint64_t& checksum)
{
    kx::misc::imagelib::DecodedImage image;
    if (!kx::misc::imagelib::LoadImage(path, image))
        return false;
    checksum += image.pixels[0] + image.pixels[size_t(image.width) * image.height - 1];
    return true;
}

void WriteGeneratedSet(const fs::path& folder)
{
    fs::create_directories(folder);
    uint32_t seed = 1;
    for (int i = 0; i < 200; ++i) {
        const uint32_t w = 16u << (i % 5), h = 16u << ((i / 5) % 4);
        std::vector<uint8_t> rgba(size_t(w) * h * 4);
        for (size_t p = 0; p < rgba.size(); ++p) {
            seed = seed * 1103515245u + 12345u;
            rgba[p] = uint8_t((p / 4 % w) * 3 + ((seed >> 24) & 7)); // gradients with a little noise
        }
        const fs::path path = folder / ("gen_" + std::to_string(i) + ".png");
        std::FILE* f = std::fopen(path.c_str(), "wb");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (uint32_t y = 0; y < h; ++y)
            png_write_row(png, rgba.data() + size_t(y) * w * 4);
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
    }
}

} // namespace

int main(int argc, char** argv)
{
    fs::path folder = argc > 1 ? argv[1] : "/usr/share/icons";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::vector<std::string> files;
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file(ec) && it->path().extension() == ".png")
                files.push_back(it->path().string());
    if (files.empty()) {
        folder = fs::temp_directory_path() / "kx_bench_decode";
        WriteGeneratedSet(folder);
        for (const auto& entry : fs::directory_iterator(folder))
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    // Keep only files both paths decode, so that both decode exactly the same set.
    std::vector<std::string> set;
    uint64_t sink = 0;
    for (const std::string& f : files)
        if (PlainDecode(f.c_str(), sink) && EngineDecode(f.c_str(), sink))
            set.push_back(f);

    bool (*const paths[3])(const char*, uint64_t&) = {PlainDecode, DecoderOnly, EngineDecode};
    double best[3] = {1e30, 1e30, 1e30};
    uint64_t sums[3] = {0, 0, 0};
    for (int r = 0; r < rounds; ++r)
        for (int which = 0; which < 3; ++which) {
            uint64_t sum = 0;
            const auto start = Clock::now();
            for (const std::string& f : set)
                paths[which](f.c_str(), sum);
            best[which] =
                std::min(best[which], std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            sums[which] = sum;
        }
    const bool same = sums[0] == sums[1] && sums[0] == sums[2];
    std::printf("files: %zu PNG under %s (best of %d rounds)\n", set.size(), folder.c_str(), rounds);
    std::printf("plain libpng loop (stdio):              %8.1f ms\n", best[0]);
    std::printf("engine decoder (stdio bytes):           %8.1f ms  ratio %.3fx\n", best[1], best[1] / best[0]);
    std::printf("engine path (file system + decoder):    %8.1f ms  ratio %.3fx\n", best[2], best[2] / best[0]);
    if (!same)
        std::printf("pixel checksums differ!\n");
    return same ? 0 : 1;
}
