// Reading many small files: slices of the mapped archive against one mapping per disk file.
#include "core/files/PackFileSystem.h"

#include "tests/core/PackWriter.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int FileCount = 10000;
constexpr int Rounds = 5;

struct Result {
    double seconds = 0;
    uint64_t bytes = 0;
    uint64_t checksum = 0;
};

Result ReadAll(kx::core::CPackFileSystem& fs, const std::vector<std::string>& names)
{
    Result r;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < Rounds; ++round) {
        for (const std::string& name : names) {
            size_t size = 0;
            const uint8_t* p = fs.GetFile(name.c_str(), size);
            if (!p) {
                std::fprintf(stderr, "missing %s\n", name.c_str());
                std::exit(1);
            }
            // Mapping a file doesn't read it, so one byte in every 64 is touched to bring its
            // pages in. A 200-byte file has offsets 0, 64, 128 and 192 read.
            for (size_t i = 0; i < size; i += 64)
                r.checksum += p[i];
            // Counts the whole file, not just the bytes touched, so MB/s means file size served.
            r.bytes += size;
            // Released inside the timed loop, so the cost of giving a file back is measured too
            // and one file is held at a time.
            fs.ReleaseFile(p);
        }
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

} // namespace

int main()
{
    // A writable array, because mkdtemp replaces the X's in place.
    char tmpl[] = "/tmp/kx_bench_pack_XXXXXX";
    const std::filesystem::path root = ::mkdtemp(tmpl);
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(root);

    kx::test::PackWriter writer;
    std::vector<std::string> names;
    for (int i = 0; i < FileCount; ++i) {
        const std::string name = "data/d" + std::to_string(i % 100) + "/file" + std::to_string(i) + ".xml";
        // Sizes run from 200 to 1999 bytes: file 50 gets 200 + 1850 % 1800 = 250 bytes of 'y'.
        const std::string body(200 + (i * 37) % 1800, char('a' + i % 26));
        names.push_back(name);
        writer.Add(name, body);
        std::filesystem::create_directories((std::filesystem::path("disk") / name).parent_path());
        // The temporary stream closes at the end of the statement, so the file is fully written
        // before anything reads it.
        std::ofstream(std::filesystem::path("disk") / name, std::ios::binary) << body;
    }
    writer.Write("game.pack");

    // Both file systems get relative names, so the current folder matters: the archive is opened
    // from the root, the loose files from disk/.
    kx::core::CPackFileSystem packed("game.pack", std::string());
    std::filesystem::current_path(root / "disk");
    kx::core::CPackFileSystem disk("no.pack", std::string());
    // Makes sure that each side measures what its label says.
    if (!packed.HasArchive() || disk.HasArchive()) {
        std::fprintf(stderr, "fixture broken\n");
        return 1;
    }
    ReadAll(disk, names); // warm the page cache for both
    const Result fromDisk = ReadAll(disk, names);
    // The loose copies lie under disk/, so from the root these names match no file on disk and
    // only the archive can supply them.
    std::filesystem::current_path(root);
    ReadAll(packed, names);
    const Result fromPack = ReadAll(packed, names);

    const double files = double(FileCount) * Rounds;
    std::printf("%d small files x %d rounds (%.1f MB per round)\n", FileCount, Rounds,
                double(fromPack.bytes) / Rounds / 1e6);
    std::printf("game.pack: %10.0f files/s  %8.1f MB/s\n", files / fromPack.seconds,
                fromPack.bytes / fromPack.seconds / 1e6);
    std::printf("disk:      %10.0f files/s  %8.1f MB/s\n", files / fromDisk.seconds,
                fromDisk.bytes / fromDisk.seconds / 1e6);
    // Disk time over pack time: 2.0 s against 0.5 s prints 4.0x, so above 1 the archive is faster.
    std::printf("ratio pack/disk: %.1fx%s\n", fromDisk.seconds / fromPack.seconds,
                fromPack.checksum == fromDisk.checksum ? "" : "  (CHECKSUMS DIFFER)");

    // Step out of the scratch folder before deleting it, so the process isn't left in a removed
    // directory.
    std::filesystem::current_path(old);
    std::filesystem::remove_all(root);
    return fromPack.checksum == fromDisk.checksum ? 0 : 1;
}
