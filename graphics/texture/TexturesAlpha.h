#pragma once
// One-bit opacity masks of textures, run-length coded, from "properties/texturesalpha.bindump".
// Hit tests ask it whether a pixel is opaque; the file is produced outside the game.

#include "core/files/ContentFile.h"

#include <cstdint>
#include <string_view>

namespace kx::graphics {

class CTexture;

class CTexturesAlpha {
public:
    static constexpr uint32_t Magic = 0x01485041; // "APH", revision 1
    static constexpr size_t HeaderSize = 8;
    static constexpr size_t EntrySize = 112;

    // The first call loads the file.
    static CTexturesAlpha& Instance();

    // (Re)reads the file; an absent file leaves the table unloaded without a log line.
    void Load();
    bool IsLoaded() const { return bool(m_file); }

    // A name the table does not hold is transparent everywhere.
    bool IsPixelOpaque(std::string_view name, int x, int y) const;
    // By the name in the texture's image record (empty without one).
    bool IsPixelOpaque(const CTexture& texture, int x, int y) const;

    // Whether a table's entries and run data all lie inside its bytes (magic aside).
    static bool IsWellFormed(const uint8_t* bytes, size_t size);
    // The query over the bytes of a well-formed table.
    static bool IsPixelOpaqueIn(const uint8_t* table, std::string_view name, int x, int y);

private:
    CTexturesAlpha() = default;

    core::CContentFile m_file;
};

} // namespace kx::graphics
