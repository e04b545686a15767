#include "tests/sound/WaveCapture.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace kx::test {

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
    std::ifstream in(m_file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::vector<double>> frames;
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    for (size_t p = 12; p + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, &bytes[p + 4], 4);
        const uint8_t* body = &bytes[p + 8];
        if (std::memcmp(&bytes[p], "fmt ", 4) == 0) {
            std::memcpy(&format, body, 2);
            std::memcpy(&channels, body + 2, 2);
            std::memcpy(&rate, body + 4, 4);
            std::memcpy(&bits, body + 14, 2);
        } else if (std::memcmp(&bytes[p], "data", 4) == 0 && channels && bits) {
            const size_t available = std::min<size_t>(size, bytes.size() - p - 8);
            const size_t frameBytes = size_t(channels) * bits / 8;
            for (size_t f = 0; f < available / frameBytes; ++f) {
                std::vector<double>& frame = frames.emplace_back();
                for (int c = 0; c < channels; ++c) {
                    const uint8_t* s = body + f * frameBytes + size_t(c) * bits / 8;
                    double v = 0;
                    if (bits == 16) {
                        int16_t x;
                        std::memcpy(&x, s, 2);
                        v = x / 32768.0;
                    } else if (bits == 32 && (format == 3 || format == 0xFFFE)) {
                        // Floating point, also under the extensible tag the writer uses.
                        float x;
                        std::memcpy(&x, s, 4);
                        v = x;
                    } else if (bits == 8) {
                        v = (*s - 128) / 128.0;
                    }
                    frame.push_back(v);
                }
            }
        }
        p += 8 + size + (size & 1);
    }
    if (rateOut)
        *rateOut = rate;
    return frames;
}

size_t CWaveCapture::FramesWritten(unsigned* rate) const
{
    std::ifstream in(m_file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    size_t frameBytes = 0;
    for (size_t p = 12; p + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, &bytes[p + 4], 4);
        if (std::memcmp(&bytes[p], "fmt ", 4) == 0 && p + 24 <= bytes.size()) {
            uint16_t channels = 0, bits = 0;
            std::memcpy(&channels, &bytes[p + 10], 2);
            std::memcpy(&bits, &bytes[p + 22], 2);
            if (rate)
                std::memcpy(rate, &bytes[p + 12], 4);
            frameBytes = size_t(channels) * bits / 8;
        } else if (std::memcmp(&bytes[p], "data", 4) == 0) {
            return frameBytes ? (bytes.size() - p - 8) / frameBytes : 0;
        }
        p += 8 + size + (size & 1);
    }
    return 0;
}

} // namespace kx::test
