#include "core/text/StringTable.h"

#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "core/diag/RepeatedReports.h"
#include "core/files/ContentFile.h"
#include "core/files/FileFunctions.h"
#include "core/files/PackFileSystem.h"
#include "core/files/SafeFileWriter.h"
#include "core/settings/Settings.h"
#include "core/text/TextConversion.h"
#include "core/xml/XmlEncoding.h"
#include "core/xml/XmlLineCounter.h"
#include "core/xml/XmlReader.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <unordered_map>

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
    const char* elementStart = nullptr;
    bool hasId = false;
    int id = 0;
    // Where the element of the id began (the start of its name in the input) and its line, as the reader counted it.
    const char* idElement = nullptr;
    int idLine = 0;
    int idDepth = -1;
    // The first element inside the text of the element of the id, and its line: a text holds no markup.
    std::string markup;
    int markupLine = 0;
    std::vector<std::pair<int, std::u16string>> texts;
    std::vector<const char*> textElements;
    // Slips of the file, each with the line of the element it names: said once the whole file is read. The line is
    // the reader's: counting it again from the file's start for each slip would take time square in the slips.
    std::vector<std::pair<int, std::string>> slips;
    // The line of the first text of each id (a second one is named with it).
    std::unordered_map<int, int> firstOfId;
};

enum class IdReading { None, Whole, LeadingNumber, OutOfRange };

// An id is a whole number, blanks around it allowed. One that only begins with a number ("7x") is that number, as
// the table has always read it (stored images hold it so), and is named; a word ("three") is no id at all.
IdReading ParseId(XmlSlice value, int& id)
{
    const std::string text(value.data, value.size);
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str())
        return IdReading::None;
    // Clamped instead of overflowing: no string has such a number.
    id = int(std::clamp<long long>(v, INT_MIN, INT_MAX));
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0')
        return IdReading::LeadingNumber;
    return id == v && v != LLONG_MAX && v != LLONG_MIN ? IdReading::Whole : IdReading::OutOfRange;
}

void OnElementStart(void* user, XmlStackEntry* stack, int depth)
{
    auto* c = static_cast<XmlCollect*>(user);
    c->elementStart = stack[depth].name.data;
    if (c->hasId && depth > c->idDepth && c->markup.empty()) {
        c->markup.assign(stack[depth].name.data, stack[depth].name.size);
        c->markupLine = stack[depth].line;
    }
}

// "<string id="5">", the element of the id as the slips name it.
std::string Named(const XmlCollect& c, XmlStackEntry* stack)
{
    const XmlSlice name = stack[c.idDepth].name;
    return "<" + std::string(name.data, name.size) + " id=\"" + std::to_string(c.id) + "\">";
}

// Markup inside a text (<b>silver</b>): the reader gives texts of elements without children only, so the text kept is
// that of the first such element inside it, or none. Read so as ever; said, with what was kept.
void SayMarkup(XmlCollect& c, XmlStackEntry* stack, const std::string& kept)
{
    c.slips.emplace_back(c.idLine, Named(c, stack) + ": its text holds the element <" + c.markup + "> (line " +
                                       std::to_string(c.markupLine) + "), which a text cannot hold: " + kept +
                                       " (a \"<\" of the text is written &lt;)");
    c.markup.clear();
}

void OnElementEnd(void* user, XmlStackEntry* stack, int depth)
{
    auto* c = static_cast<XmlCollect*>(user);
    if (depth == c->idDepth && c->hasId && !c->markup.empty())
        SayMarkup(*c, stack, "the text is left out");
}

void OnAttribute(void* user, XmlStackEntry* stack, int depth, XmlSlice name, XmlSlice value, bool)
{
    auto* c = static_cast<XmlCollect*>(user);
    if (name.size == 2 && std::memcmp(name.data, "id", 2) == 0) {
        const IdReading reading = ParseId(value, c->id);
        c->hasId = reading != IdReading::None;
        c->idElement = c->elementStart;
        c->idLine = stack[depth].line;
        c->idDepth = depth;
        c->markup.clear();
        if (reading == IdReading::Whole)
            return;
        std::string slip = "<" + std::string(stack[depth].name.data, stack[depth].name.size) + " id=\"" +
                           std::string(value.data, value.size) + "\">: the id is ";
        if (reading == IdReading::OutOfRange)
            slip += "not within " + std::to_string(INT_MIN) + ".." + std::to_string(INT_MAX) + ": ";
        else
            slip += "not a whole number: ";
        slip += c->hasId ? "it is read as " + std::to_string(c->id) : std::string("the text is left out");
        c->slips.emplace_back(c->idLine, std::move(slip));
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
    if (depth > c->idDepth && !c->markup.empty())
        SayMarkup(*c, stack,
                  "only \"" + std::string(text.data, std::min<size_t>(text.size, 40)) +
                      (text.size > 40 ? "...\"" : "\"") + ", the text inside it, is read");
    std::u16string wide = Utf8ToWide(std::string_view(text.data, text.size));
    // Over the length a converted text may have: the format reads it as empty, which is said.
    if (const size_t length = wide.empty() ? Utf8ToWideUncapped(std::string_view(text.data, text.size)).size() : 0;
        length > kMaxConvertedLength) {
        c->slips.emplace_back(c->idLine, Named(*c, stack) + ": the text has " + std::to_string(length) +
                                             " characters, over the " + std::to_string(kMaxConvertedLength) +
                                             " a text may have: it is empty");
    }
    // Of two texts with one id the first is kept (BuildImage): the second is named where it is written.
    if (const auto [first, added] = c->firstOfId.emplace(c->id, c->idLine); !added)
        c->slips.emplace_back(c->idLine, Named(*c, stack) +
                                             ": a second text of this id: it is ignored (the first, at line " +
                                             std::to_string(first->second) + ", is kept)");
    c->texts.emplace_back(c->id, std::move(wide));
    c->textElements.push_back(c->idElement);
    c->hasId = false;
}

// Declarations (<!DOCTYPE strings [<!ENTITY coin "a gold coin">]>) are not read: the reader would take them for
// elements left open. They are blanked in a copy of the file, lines kept, and each is named once; a reference to
// an entity then stays in its text as written.
std::string BlankDeclarations(const char* data, size_t size, std::vector<std::pair<int, std::string>>& slips)
{
    CXmlLineCounter lines(data);
    const std::string_view text(data, size);
    const size_t doctype = text.find("<!DOCTYPE");
    if (doctype == text.npos)
        return {};
    const size_t open = text.find_first_of("[>", doctype);
    size_t end = open == text.npos ? size : open + 1;
    if (open != text.npos && text[open] == '[') {
        const size_t close = text.find(']', open);
        const size_t after = close == text.npos ? text.npos : text.find('>', close);
        end = after == text.npos ? size : after + 1;
    }
    const auto declared = [&](size_t at) {
        size_t nameEnd = text.find_first_of(" \t\r\n>", at + 2);
        nameEnd = text.find_first_not_of(" \t\r\n", nameEnd);
        nameEnd = text.find_first_of(" \t\r\n>", nameEnd);
        slips.emplace_back(lines.PlaceOf(data + at).line,
                           "the declaration " + std::string(text.substr(at, std::min(nameEnd, end) - at)) +
                               "> is not supported: it is ignored (a reference to it stays as written)");
    };
    const size_t before = slips.size();
    for (size_t at = text.find("<!", doctype + 2); at < end; at = text.find("<!", at + 2))
        if (text.compare(at, 4, "<!--") != 0)
            declared(at);
    if (slips.size() == before)
        declared(doctype);
    std::string copy(text);
    for (size_t i = doctype; i < end; ++i)
        if (copy[i] != '\n')
            copy[i] = ' ';
    return copy;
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

// The reading's warnings take the log's share for new reports (a file with a slip on every line is said up to it,
// and what is left out is counted there); a closed log holds them for TellLoadProblems, which passes them here.
// Errors, few and the reason for what follows, are always said, as is the log's own note of what its hold left out.
void SayWithinShare(const char* channel, int level, const std::string& text)
{
    diag::CLogger& log = diag::CLogger::Instance();
    if (!log.IsOpen() || level >= diag::LogError || std::strcmp(channel, "log") == 0 || diag::HasRoomForNewReport(text))
        log.Write(channel, level, text);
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
    m_untold.clear();
    if (diag::CLogger::Instance().IsOpen())
        return Read(fs);
    // Read before the log opens: what the reading logs (an image passed over, the XML reader's lines, the slips of
    // the file) is kept and said once the log is open (TellLoadProblems).
    diag::CLogger::CKeepWhileClosed keep;
    Read(fs);
    m_untold = keep.Take();
}

void CStringTable::Read(core::CPackFileSystem& fs)
{
    // The images are those of the XML the table reads: a language with a strings.xml of its own is read with its own
    // images only (a common image holds the common texts), and the times compared are those of its files. The images
    // are written beside that XML (DumpTables).
    m_folder = fs.IsLanguageFile(XmlName) ? fs.LanguageFolder() : std::string();
    const std::string xmlPath = m_folder + XmlName;
    const auto fetchDump = [&](const char* name) {
        const std::string path = m_folder + name;
        if (&fs != &core::CPackFileSystem::Instance())
            return core::CContentFile::Fetch(fs, path, true);
        return core::CContentFile::FetchDump(path, xmlPath);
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
        if (const std::string what = core::CContentFile::NotAFile(XmlName); !what.empty())
            KX_LOG("StringTable", diag::LogError, "Failed to load StringTable data: %s is %s, not a file",
                   xmlPath.c_str(), what.c_str());
        else
            KX_LOG("StringTable", diag::LogError, "Failed to load StringTable data: no %s", xmlPath.c_str());
        return;
    }
    // The bound of every property file: one far beyond any game's (a damaged or hostile one) would hold the start for
    // seconds and take its size again as texts.
    if (!core::CSettings::FitsPropertyLimit(xmlPath, xml.Size(), "StringTable")) {
        m_owned = BuildImage({});
        m_image = m_owned.data();
        m_size = m_owned.size();
        return;
    }
    const char* const original = reinterpret_cast<const char*>(xml.Data());
    // The reader takes UTF-8 (or a single-byte code page) only: a file saved as UTF-16 would be read as no XML at all.
    // Told apart from other bytes as the reader tells them (a stray byte before the declaration is skipped and said
    // by it, as in every other file).
    if (const XmlWideText* wide = XmlWideTextOf(original, original + xml.Size())) {
        KX_LOG("StringTable", diag::LogError, "%s is %s: save it as UTF-8 (its texts are not read)", xmlPath.c_str(),
               wide->said);
        m_owned = BuildImage({});
        m_image = m_owned.data();
        m_size = m_owned.size();
        return;
    }
    XmlCollect collect;
    const std::string blanked = BlankDeclarations(original, xml.Size(), collect.slips);
    // The copy keeps the file's line ends: the reader's lines are the file's.
    const char* const data = blanked.empty() ? original : blanked.data();
    bool endedEarly = false;
    XmlProblem problem;
    const bool read = ParseXml(data, xml.Size(), &collect, OnElementStart, OnAttribute, nullptr, OnElementEnd, OnText,
                               &endedEarly, &problem, xmlPath);
    for (const auto& [line, slip] : collect.slips)
        SayWithinShare("StringTable", diag::LogWarning, xmlPath + ", line " + std::to_string(line) + ": " + slip);
    if (!read || endedEarly) {
        // The texts read before the fault are kept. An element left open in the middle does not end the reading
        // (end tags close by count): the texts after it are read too, and said apart.
        if (!problem.what && !problem.name.size)
            problem.what = "cut short";
        const char* const fault = problem.name.size ? problem.name.data : data + xml.Size();
        const size_t before = size_t(std::count_if(collect.textElements.begin(), collect.textElements.end(),
                                                   [&](const char* at) { return at < fault; }));
        const size_t after = collect.texts.size() - before;
        std::string text = xmlPath + " is not readable (" + DescribeXmlProblem(problem) +
                           "): " + std::to_string(before) + " strings were read before it";
        if (after)
            text += " and " + std::to_string(after) + " after it";
        KX_LOG("StringTable", diag::LogError, "%s", text.c_str());
    }
    m_owned = BuildImage(std::move(collect.texts));
    m_image = m_owned.data();
    m_size = m_owned.size();
}

void CStringTable::TellLoadProblems()
{
    for (const auto& line : std::exchange(m_untold, {}))
        SayWithinShare(line.channel.c_str(), line.level, line.text);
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
    size_t digitsAt = 0;
    bool pastRange = false;
    const auto expand = [&](size_t end) {
        if (pastRange) {
            // No string has such an id: the reference is shown as written, never as another string's text.
            const std::u16string_view digits = text.substr(digitsAt, end - digitsAt);
            ReportPastRange(digits);
            out.append(u"String \"$").append(digits).append(u"\" has not found!");
            return;
        }
        if (!Contains(number))
            ReportMissing(number);
        out += GetString(number);
    };
    for (size_t i = first; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (inReference) {
            if (u >= u'0' && u <= u'9') {
                if (number > (INT_MAX - (u - u'0')) / 10)
                    pastRange = true;
                else
                    number = number * 10 + (u - u'0');
                continue;
            }
            expand(i);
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
                digitsAt = i + 1;
                pastRange = false;
            }
        } else {
            out += u;
        }
    }
    if (inReference)
        expand(text.size());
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
    // A language's own strings.xml is the only one read (no text falls back to the common file): the line names it.
    SayAsked("no string " + std::to_string(id) + " in " + m_folder + XmlName);
}

void CStringTable::ReportPastRange(std::u16string_view digits) const
{
    if (this != &Instance())
        return;
    // Once for each reference and place: a label's text is expanded whenever the label is made.
    static std::set<std::string> said;
    constexpr size_t kMaxRemembered = 256;
    const std::string text = "the reference \"$" + WideToUtf8(digits) + "\" is past the ids a string can have (" +
                             std::to_string(INT_MIN) + ".." + std::to_string(INT_MAX) + "): it is shown as not found";
    const std::string where = AskedWhere();
    if (said.size() >= kMaxRemembered || !said.insert(text + where).second)
        return;
    SayAsked(text);
}

std::string CStringTable::AskedWhere()
{
    return g_askedIn ? g_askedIn->m_file : g_whereHook ? g_whereHook() : std::string();
}

void CStringTable::SayAsked(std::string text) const
{
    if (const std::string where = AskedWhere(); !where.empty())
        text += " (asked from " + where + ")";
    // game.xml's texts are expanded before the log opens (they name its folder): said when it is open.
    if (!diag::CLogger::Instance().IsOpen())
        m_untold.push_back({"StringTable", diag::LogWarning, std::move(text)});
    else
        KX_LOG("StringTable", diag::LogWarning, "%s", text.c_str());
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
