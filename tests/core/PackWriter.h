/*
 * Collects named files in memory and lays them out as one archive image, which can be written to
 * disk or handed out as bytes for a test to damage. Build() reserves header and directory first,
 * appends the data behind them and fills in each entry as its offset becomes known.
 */
#pragma once
// Builds "game.pack" images for tests and benchmarks: sorted 128-byte entries with the name hash, each file's
// data preceded by its size.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace kx::test {

class PackWriter {
public:
    // Adding a name again replaces its data.
    void Add(const std::string& name, const std::string& data) { m_files[name] = data; }

    std::vector<uint8_t> Build() const
    {
        const uint32_t count = uint32_t(m_files.size());
        std::vector<uint8_t> out(12 + 128 * size_t(count), 0);
        Put32(out, 0, 0x0150584B);
        Put32(out, 4, count);
        size_t index = 0;
        // std::map orders std::string keys by unsigned byte value, as the archive requires.
        for (const auto& [name, data] : m_files) {
            const size_t e = 12 + 128 * index++;
            Put16(out, e, uint16_t(name.size()));
            Put16(out, e + 2, 112);
            Put16(out, e + 4, Hash(name));
            // At most 111 bytes are copied, so the 112-byte field keeps a terminating zero.
            std::memcpy(out.data() + e + 8, name.data(), std::min<size_t>(name.size(), 111));
            const uint32_t size = uint32_t(data.size());
            out.resize(out.size() + 4);
            Put32(out, out.size() - 4, size);
            Put32(out, e + 120, size);
            // Taken after the size prefix is appended, so the offset points at the data itself.
            Put32(out, e + 124, uint32_t(out.size()));
            out.insert(out.end(), data.begin(), data.end());
        }
        // The total is known only now.
        Put32(out, 8, uint32_t(out.size()));
        return out;
    }

    void Write(const std::string& path) const { WriteBytes(path, Build()); }

    static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        // The temporary stream closes at the end of the statement, so the file can be opened on
        // return.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    static uint16_t Hash(const std::string& s)
    {
        // Rotates right by one bit, then adds the next little-endian pair; an odd last byte is
        // added alone. "abc": 0x6261 rotates to 0xB130, plus 0x63 gives 0xB193. Zero is replaced
        // by 1.
        uint16_t h = 0;
        for (size_t i = 0; i < s.size(); i += 2) {
            const uint16_t w = uint16_t(uint8_t(s[i]) | (i + 1 < s.size() ? uint8_t(s[i + 1]) : 0) << 8);
            h = uint16_t(((h >> 1) | (h << 15)) + w);
        }
        return h ? h : 1;
    }

    static void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v)
    {
        b[at] = uint8_t(v);
        b[at + 1] = uint8_t(v >> 8);
    }
    static void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
    }

private:
    std::map<std::string, std::string> m_files;
};

} // namespace kx::test
