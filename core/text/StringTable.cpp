#include "core/text/StringTable.h"

#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "core/files/ContentFile.h"
#include "core/files/FileFunctions.h"
#include "core/files/PackFileSystem.h"
#include "core/files/SafeFile.h"
#include "core/text/TextConversion.h"
#include "core/xml/XmlReader.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace kx::misc {

namespace {

constexpr const char* DumpName = "properties/strings.bindump";
constexpr const char* Utf16Name = "properties/strings.xml.bin_utf16le";
constexpr const char* Utf32Name = "properties/strings.xml.bin_utf32le";
constexpr const char* XmlName = "properties/strings.xml";
constexpr const char* CorruptText = "strings.bindump is corrupted or contains wrong encoding.";

uint32_t ReadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

int32_t EntryId(const uint8_t* image, size_t i) { return int32_t(ReadU32(image + 8 + 8 * i)); }

uint32_t EntryOffset(const uint8_t* image, size_t i) { return ReadU32(image + 8 + 8 * i + 4); }

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Everything a look-up will touch must lie inside the image: the index, each text and its terminator. The
// index must be sorted for the binary search, and texts aligned for UTF-16 reads.
bool ValidImage(const uint8_t* image, size_t size, uint32_t magic)
{
    if (size < 8 || ReadU32(image) != magic)
        return false;
    const uint64_t count = ReadU32(image + 4);
    const uint64_t textStart = 8 + 8 * count;
    if (textStart > size)
        return false;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0 && EntryId(image, i - 1) > EntryId(image, i))
            return false;
        const uint64_t offset = EntryOffset(image, i);
        if (offset < textStart || offset % 2 != 0 || offset + 2 > size)
            return false;
        bool terminated = false;
        for (uint64_t at = offset; at + 1 < size; at += 2) {
            if (image[at] == 0 && image[at + 1] == 0) {
                terminated = true;
                break;
            }
        }
        if (!terminated)
            return false;
    }
    return true;
}

struct XmlCollect {
    bool hasId = false;
    int id = 0;
    std::vector<std::pair<int, std::u16string>> texts;
};

int ParseId(XmlSlice value)
{
    // atoi's reading, but clamped instead of overflowing.
    const std::string text(value.data, value.size);
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

void OnAttribute(void* user, XmlStackEntry*, int, XmlSlice name, XmlSlice value, bool)
{
    auto* c = static_cast<XmlCollect*>(user);
    if (name.size == 2 && std::memcmp(name.data, "id", 2) == 0) {
        c->id = ParseId(value);
        c->hasId = true;
    }
}

void OnText(void* user, XmlStackEntry* stack, int depth, bool)
{
    auto* c = static_cast<XmlCollect*>(user);
    if (!c->hasId)
        return;
    XmlSlice text = stack[depth].text;
    if (text.size > 0 && text.data[text.size - 1] == 0)
        --text.size; // decoded texts count their terminator
    c->texts.emplace_back(c->id, Utf8ToWide(std::string_view(text.data, text.size)));
    c->hasId = false;
}

// The length of a not-found text ("String "$12" has not found!") whose "$" is at, or 0: the text of a missing
// string, expanded once already, is kept as it is.
size_t NotFoundTextAt(std::u16string_view text, size_t at)
{
    constexpr std::u16string_view before = u"String \"";
    constexpr std::u16string_view after = u"\" has not found!";
    if (at < before.size() || text.substr(at - before.size(), before.size()) != before)
        return 0;
    size_t end = at + 1;
    if (end < text.size() && text[end] == u'-')
        ++end;
    const size_t digits = end;
    while (end < text.size() && text[end] >= u'0' && text[end] <= u'9')
        ++end;
    if (end == digits || text.substr(end, after.size()) != after)
        return 0;
    return end - at;
}

std::vector<uint8_t> BuildImage(std::vector<std::pair<int, std::u16string>> texts)
{
    // Stable: of two texts with one id the first in the document wins.
    std::stable_sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    texts.erase(
        std::unique(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
        texts.end());
    std::vector<uint8_t> image;
    PutU32(image, CStringTable::MagicUtf16);
    PutU32(image, uint32_t(texts.size()));
    uint32_t offset = uint32_t(8 + 8 * texts.size());
    for (const auto& [id, text] : texts) {
        PutU32(image, uint32_t(id));
        PutU32(image, offset);
        offset += uint32_t((text.size() + 1) * 2);
    }
    for (const auto& entry : texts) {
        for (char16_t u : entry.second) {
            image.push_back(uint8_t(u));
            image.push_back(uint8_t(u >> 8));
        }
        image.push_back(0);
        image.push_back(0);
    }
    return image;
}

bool WriteFile(const char* path, const std::vector<uint8_t>& bytes)
{
    return core::WriteFileSafely(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, "strings");
}

} // namespace

CStringTable& CStringTable::Instance()
{
    static CStringTable table;
    return table;
}

CStringTable::~CStringTable() { FreeData(); }

void CStringTable::Load() { Load(core::CPackFileSystem::Instance()); }

void CStringTable::Load(core::CPackFileSystem& fs)
{
    FreeData();
    m_staleImages.clear();
    m_xmlProblem.clear();
    // The images are those of the XML the table reads: a language with a strings.xml of its own is read with its own
    // images only (a common image holds the common texts), and the times compared are those of its files. The images
    // are written beside that XML (DumpTables).
    m_folder = fs.IsLanguageFile(XmlName) ? fs.LanguageFolder() : std::string();
    const std::string xmlPath = m_folder + XmlName;
    const bool untold = !diag::CLogger::Instance().IsOpen();
    const auto fetchDump = [&](const char* name) {
        const std::string path = m_folder + name;
        if (&fs != &core::CPackFileSystem::Instance())
            return core::CContentFile::Fetch(fs, path, true);
        core::CContentFile file = core::CContentFile::FetchDump(path, xmlPath);
        if (!file && untold && core::CContentFile::IsStaleDump(path, xmlPath))
            m_staleImages.emplace_back(path, xmlPath);
        return file;
    };
    uint32_t magic = MagicDump;
    // Aligned: the texts are read in place as UTF-16.
    core::CContentFile image = fetchDump(DumpName);
    if (!image) {
        // The UTF-16 image is a dump as well: one older than the XML would hide the texts edited since.
        magic = MagicUtf16;
        image = fetchDump(Utf16Name);
    }
    if (image) {
        if (ValidImage(image.Data(), image.Size(), magic)) {
            m_image = image.Data();
            m_size = image.Size();
            m_file = std::move(image);
            return;
        }
        // The bindump is not looked at again, so a bad one hides a good UTF-16 image.
        diag::ShowA("Error", CorruptText);
    }

    const core::CContentFile xml = core::CContentFile::Fetch(fs, XmlName);
    if (!xml) {
        KX_LOG("StringTable", diag::LogError, "Failed to load StringTable data");
        return;
    }
    XmlCollect collect;
    bool endedEarly = false;
    XmlProblem problem;
    const bool read = ParseXml(reinterpret_cast<const char*>(xml.Data()), xml.Size(), &collect, nullptr, OnAttribute,
                               nullptr, nullptr, OnText, &endedEarly, &problem, xmlPath);
    if (!read || endedEarly) {
        // The texts read before the fault are kept; the ids after it come back as not found.
        if (!problem.what && !problem.name.size)
            problem.what = "cut short";
        m_xmlProblem = xmlPath + " is not readable (" + DescribeXmlProblem(problem) +
                       "): " + std::to_string(collect.texts.size()) + " strings were read before it";
        if (!untold)
            TellLoadProblems();
    }
    m_owned = BuildImage(std::move(collect.texts));
    m_image = m_owned.data();
    m_size = m_owned.size();
}

void CStringTable::TellLoadProblems()
{
    for (const auto& [image, xml] : m_staleImages)
        core::CContentFile::ReportStaleDump(image, xml);
    m_staleImages.clear();
    if (!m_xmlProblem.empty())
        KX_LOG("StringTable", diag::LogError, "%s", m_xmlProblem.c_str());
    m_xmlProblem.clear();
}

void CStringTable::FreeData()
{
    m_file.Release();
    m_owned.clear();
    m_owned.shrink_to_fit();
    m_image = nullptr;
    m_size = 0;
}

size_t CStringTable::Count() const { return m_image ? ReadU32(m_image + 4) : 0; }

const char16_t* CStringTable::Find(int id) const
{
    const size_t n = Count();
    size_t lo = 0;
    size_t hi = n;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        const int32_t at = EntryId(m_image, mid);
        if (at == id)
            return reinterpret_cast<const char16_t*>(m_image + EntryOffset(m_image, mid));
        if (at > id)
            hi = mid;
        else
            lo = mid + 1;
    }
    return nullptr;
}

const char16_t* CStringTable::GetString(int id) const
{
    if (const char16_t* text = Find(id))
        return text;
    static char16_t notFound[255];
    char narrow[255];
    const int length = std::snprintf(narrow, sizeof narrow, "String \"$%i\" has not found!", id);
    for (int i = 0; i <= length && i < 254; ++i)
        notFound[i] = char16_t(static_cast<unsigned char>(narrow[i]));
    notFound[254] = 0;
    return notFound;
}

std::u16string CStringTable::FormatByStringsID(std::u16string_view text) const
{
    // Most texts (every label's that is not a reference) hold no '$': up to the first one the text is copied whole.
    const size_t first = text.find(u'$');
    if (first == text.npos)
        return std::u16string(text);
    std::u16string out;
    out.reserve(text.size());
    out.append(text.substr(0, first));
    bool inReference = false;
    int number = 0;
    const auto expand = [&] {
        if (!Contains(number))
            ReportMissing(number);
        out += GetString(number);
    };
    for (size_t i = first; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (inReference) {
            if (u >= u'0' && u <= u'9') {
                // Saturates instead of overflowing; no string has such a number.
                number = number > (INT_MAX - 9) / 10 ? INT_MAX : number * 10 + (u - u'0');
                continue;
            }
            expand();
            inReference = false;
        }
        if (u == u'$') {
            if (const size_t kept = NotFoundTextAt(text, i)) {
                out.append(text.substr(i, kept));
                i += kept - 1;
                continue;
            }
            if (i + 1 < text.size() && text[i + 1] == u'$') {
                out += u'$';
                ++i;
            } else {
                inReference = true;
                number = 0;
            }
        } else {
            out += u;
        }
    }
    if (inReference)
        expand();
    return out;
}

namespace {

CStringTable::WhereHook g_whereHook = nullptr;
const CStringTable::CAskedIn* g_askedIn = nullptr;

} // namespace

void CStringTable::SetWhereHook(WhereHook hook) { g_whereHook = hook; }

CStringTable::CAskedIn::CAskedIn(std::string file) : m_file(std::move(file)), m_outer(g_askedIn) { g_askedIn = this; }

CStringTable::CAskedIn::~CAskedIn() { g_askedIn = m_outer; }

void CStringTable::ReportMissing(int id) const
{
    if (this != &Instance())
        return;
    static std::set<int> said;
    constexpr size_t kMaxRemembered = 256;
    if (said.size() >= kMaxRemembered || !said.insert(id).second)
        return;
    std::string where = g_askedIn ? g_askedIn->m_file : g_whereHook ? g_whereHook() : std::string();
    KX_LOG("StringTable", diag::LogWarning, "no string %d in %s%s%s%s", id, XmlName,
           where.empty() ? "" : " (asked from ", where.c_str(), where.empty() ? "" : ")");
}

std::u16string CStringTable::FormatByStringsID(const std::string& ansi) const
{
    return FormatByStringsID(std::u16string_view(ToWide(ansi)));
}

std::u16string CStringTable::FormatByStringsID(const char* ansi) const
{
    if (!ansi)
        return {};
    return FormatByStringsID(std::u16string_view(ToWide(ansi)));
}

bool CStringTable::DumpTables() const
{
    if (!m_image)
        return false;
    // Always with the magic that the loader expects of this file name, whatever image was loaded.
    std::vector<uint8_t> utf16(m_image, m_image + m_size);
    const uint32_t magic = MagicUtf16;
    std::memcpy(utf16.data(), &magic, 4);

    const size_t n = Count();
    std::vector<uint8_t> utf32;
    PutU32(utf32, MagicUtf32);
    PutU32(utf32, uint32_t(n));
    std::vector<std::pair<int32_t, uint32_t>> index;
    std::vector<uint8_t> texts;
    uint32_t offset = uint32_t(8 + 8 * n);
    for (size_t i = 0; i < n; ++i) {
        const char16_t* s = reinterpret_cast<const char16_t*>(m_image + EntryOffset(m_image, i));
        index.emplace_back(EntryId(m_image, i), offset + uint32_t(texts.size()));
        for (; *s; ++s)
            for (int k = 0; k < 4; ++k)
                texts.push_back(uint8_t(uint32_t(*s) >> (8 * k)));
        for (int k = 0; k < 4; ++k)
            texts.push_back(0);
    }
    for (const auto& [id, at] : index) {
        PutU32(utf32, uint32_t(id));
        PutU32(utf32, at);
    }
    utf32.insert(utf32.end(), texts.begin(), texts.end());
    const bool a = WriteFile((m_folder + Utf16Name).c_str(), utf16);
    const bool b = WriteFile((m_folder + Utf32Name).c_str(), utf32);
    return a && b;
}

} // namespace kx::misc
