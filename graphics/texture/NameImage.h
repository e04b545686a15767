#pragma once
// Names and paths as binary images store them: the layout of the engine's fixed-capacity string
// (u16 length, u16 capacity, u16 hash with 0 meaning "not computed", 16 reserved bits, then the
// characters and a terminating zero).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kx::graphics {

// The fixed-capacity string hash: the bytes as little-endian 16-bit words (an odd last byte paired
// with the terminator), each added to the running value rotated right by one; 0 becomes 1.
uint16_t HashNameText(std::string_view text);

// Byte-wise order of unsigned characters, as strcmp.
int CompareNameText(std::string_view a, std::string_view b);

template <size_t N>
struct NameImage {
    uint16_t length;
    uint16_t capacity;
    uint16_t hash;
    uint16_t reserved;
    char chars[N];

    static constexpr size_t MaxLength = N - 1;

    // The text, bounded by the field even when the stored length is not.
    std::string_view View() const { return std::string_view(chars, length < N ? length : N - 1); }
    bool IsWellFormed() const { return length < N && chars[length] == 0; }

    // Stores text (the caller keeps it within MaxLength) with its hash and zeros behind it.
    void Assign(std::string_view text)
    {
        const size_t n = text.size() < MaxLength ? text.size() : MaxLength;
        std::memset(this, 0, sizeof *this);
        length = uint16_t(n);
        capacity = uint16_t(N);
        std::memcpy(chars, text.data(), n);
        hash = HashNameText(std::string_view(chars, n));
    }

    // Equal length, equal hash (a stored 0 is computed on the fly), equal characters.
    bool Equals(std::string_view text, uint16_t textHash) const
    {
        if (length != text.size())
            return false;
        const std::string_view own = View();
        if ((hash ? hash : HashNameText(own)) != textHash)
            return false;
        return own == text;
    }
};

static_assert(sizeof(NameImage<88>) == 96);
static_assert(sizeof(NameImage<120>) == 128);

} // namespace kx::graphics
