#include "tests/sound/WaveCapture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace kx::test {

namespace {

// The writer's header ends well within this many bytes.
constexpr size_t kHeaderBytes = 4096;

// The first limit bytes of a file, or all of it.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& file, size_t limit = SIZE_MAX)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes;
    for (char chunk[4096]; bytes.size() < limit && in.read(chunk, sizeof chunk).gcount() > 0;)
        bytes.insert(bytes.end(), chunk, chunk + std::min(size_t(in.gcount()), limit - bytes.size()));
    return bytes;
}

// A wave file's sample format and where its samples start (data, an offset into the file) and how many bytes of
// them its header counts (the writer sets the count only when it closes the file).
struct WaveLayout {
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    size_t data = 0, dataSize = 0;
    // 0 until both the format and the samples are found.
    size_t FrameBytes() const { return data ? size_t(channels) * bits / 8 : 0; }
};

WaveLayout ReadLayout(const std::vector<uint8_t>& bytes)
{
    WaveLayout wave;
    for (size_t p = 12; p + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, &bytes[p + 4], 4);
        const uint8_t* body = &bytes[p + 8];
        if (std::memcmp(&bytes[p], "fmt ", 4) == 0 && p + 24 <= bytes.size()) {
            std::memcpy(&wave.format, body, 2);
            std::memcpy(&wave.channels, body + 2, 2);
            std::memcpy(&wave.rate, body + 4, 4);
            std::memcpy(&wave.bits, body + 14, 2);
        } else if (std::memcmp(&bytes[p], "data", 4) == 0) {
            wave.data = p + 8;
            wave.dataSize = size;
            break;
        }
        p += 8 + size + (size & 1);
    }
    return wave;
}

} // namespace

CWaveCapture::CWaveCapture(const std::string& name, const std::string& subfolder) : m_folder(CScratchFolder::Stay, name)
{
    const auto& folder = m_folder.Path();
    m_file = subfolder.empty() ? folder / "out.wav" : folder / subfolder / "out.wav";
    const auto conf = folder / "alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << m_file.string() << "\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
}

std::vector<std::vector<double>> CWaveCapture::Frames(unsigned* rateOut) const
{
    const std::vector<uint8_t> bytes = ReadBytes(m_file);
    const WaveLayout wave = ReadLayout(bytes);
    if (rateOut)
        *rateOut = wave.rate;
    std::vector<std::vector<double>> frames;
    if (!wave.FrameBytes())
        return frames;
    const size_t available = std::min(wave.dataSize, bytes.size() - wave.data);
    for (size_t f = 0; f < available / wave.FrameBytes(); ++f) {
        std::vector<double>& frame = frames.emplace_back();
        for (int c = 0; c < wave.channels; ++c) {
            const uint8_t* s = &bytes[wave.data + f * wave.FrameBytes() + size_t(c) * wave.bits / 8];
            double v = 0;
            if (wave.bits == 16) {
                int16_t x;
                std::memcpy(&x, s, 2);
                v = x / 32768.0;
            } else if (wave.bits == 32 && (wave.format == 3 || wave.format == 0xFFFE)) {
                // Floating point, also under the extensible tag the writer uses.
                float x;
                std::memcpy(&x, s, 4);
                v = x;
            } else if (wave.bits == 8) {
                v = (*s - 128) / 128.0;
            }
            frame.push_back(v);
        }
    }
    return frames;
}

size_t CWaveCapture::FramesWritten(unsigned* rate) const
{
    // The header is all that is read: the size of the file says how much follows it.
    const WaveLayout wave = ReadLayout(ReadBytes(m_file, kHeaderBytes));
    if (rate)
        *rate = wave.rate;
    std::error_code failed;
    const uintmax_t size = std::filesystem::file_size(m_file, failed);
    if (failed || !wave.FrameBytes() || size < wave.data)
        return 0;
    return (size - wave.data) / wave.FrameBytes();
}

} // namespace kx::test
