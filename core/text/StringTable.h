#pragma once
// The localised string table: numbered user-visible texts of the current language. A text refers to one as
// "$12"; FormatByStringsID replaces such references. Loaded once from a binary image ("S16L" layout: magic,
// count, sorted (id, offset) index, zero-terminated UTF-16LE texts) or built from "properties/strings.xml".

#include "core/diag/Logger.h"
#include "core/files/ContentFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kx::core {
class CPackFileSystem;
}

namespace kx::misc {

class CStringTable {
public:
    static constexpr uint32_t MagicUtf16 = 0x4C363153; // "S16L"
    static constexpr uint32_t MagicDump = 0x01363153;  // "S16" and revision 1
    static constexpr uint32_t MagicUtf32 = 0x4C323353; // "S32L"

    static CStringTable& Instance();

    CStringTable() = default;
    ~CStringTable();
    CStringTable(const CStringTable&) = delete;
    CStringTable& operator=(const CStringTable&) = delete;

    // Reads through the process-wide file system, or through the one given.
    void Load();
    void Load(core::CPackFileSystem& fs);
    // The table is read before the log opens (the log's folder is named by texts of the table): what its reading
    // logged (an image passed over for being older than its XML, the XML reader's lines, the file's slips) and the
    // texts of game.xml that are missing are said by this, once, when the log is open.
    void TellLoadProblems();
    // The text of the id, or "String "$<id>" has not found!" in a shared buffer that the next miss overwrites
    // (nothing logged: a caller that knows where the id was asked uses ReportMissing).
    const char16_t* GetString(int id) const;
    bool Contains(int id) const { return Find(id) != nullptr; }
    // Every "$<number>" replaced by its string; "$$" gives "$". A missing one is reported (ReportMissing); the
    // not-found text of a missing one is kept as it is, so that a text expanded twice does not wrap it again. A
    // number past the int range is no string's id: it is reported (ReportPastRange) and shown as not found.
    std::u16string FormatByStringsID(std::u16string_view text) const;
    std::u16string FormatByStringsID(const std::string& ansi) const;
    std::u16string FormatByStringsID(const char* ansi) const;
    // Writes "strings.xml.bin_utf16le" (read by the next Load) and "strings.xml.bin_utf32le" (for tools) beside the
    // strings.xml the table was read from: into "properties/", or the language's "!langs/<language>/properties/"
    // when the language has a strings.xml of its own.
    bool DumpTables() const;
    void FreeData();

    // Says once per id in the log that the engine's table lacks the id, with where it was asked: the file of a
    // load under way (CAskedIn), else the script line the where hook gives. Silent for any other table (one a
    // script made is empty).
    void ReportMissing(int id) const;
    // Says once per reference and place that a "$<digits>" is past the int range, with where it was asked, as
    // ReportMissing does.
    void ReportPastRange(std::u16string_view digits) const;
    // The script line that asks for a text now (empty outside scripts), installed by the script layer.
    using WhereHook = std::string (*)();
    static void SetWhereHook(WhereHook hook);
    // While it lives, the texts expanded are asked in that file (a window read from "properties/gui.xml").
    class CAskedIn {
    public:
        explicit CAskedIn(std::string file);
        ~CAskedIn();
        CAskedIn(const CAskedIn&) = delete;
        CAskedIn& operator=(const CAskedIn&) = delete;

    private:
        std::string m_file;
        const CAskedIn* m_outer;
        friend class CStringTable;
    };

    bool IsLoaded() const { return m_image != nullptr; }
    size_t Count() const;
    const uint8_t* Image() const { return m_image; }
    size_t ImageSize() const { return m_size; }

private:
    // The entry's text, or null.
    const char16_t* Find(int id) const;
    // The file of a load under way, else the script line that asks; empty when neither is known.
    static std::string AskedWhere();
    // A line about a text asked for, with where it was asked: held until the log opens.
    void SayAsked(std::string text) const;
    void Read(core::CPackFileSystem& fs);

    const uint8_t* m_image = nullptr;
    size_t m_size = 0;
    std::vector<uint8_t> m_owned; // built from XML
    core::CContentFile m_file;    // a binary image read as it is
    std::string m_folder;         // "" or the language folder of the XML read
    // What the reading logged and the texts asked for that are missing, before the log opened: said when it is open.
    mutable std::vector<diag::CLogger::HeldLine> m_untold;
};

} // namespace kx::misc
