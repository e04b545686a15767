/*
 * Compiles the sound XML into a flat image, an 8-byte header followed by fixed-size records, and
 * serves the records straight from that memory. The XML reader's callbacks drive a Compiler that
 * fills one record at a time and appends it when the sound element ends. Load prefers the dump
 * file, checks it with IsWellFormed, and falls back to the XML when the dump is absent or damaged.
 * m_image points into either m_file or m_owned, so Release drops the owners and the pointer
 * together, and references to records do not outlive it.
 */
#include "sound/SoundDeclarations.h"

#include "core/diag/Logger.h"
#include "core/files/ContentFile.h"
#include "core/files/RewriteDamagedDump.h"
#include "core/files/SafeFileWriter.h"
#include "core/settings/Settings.h"
#include "core/text/NumberText.h"
#include "core/xml/XmlLineCounter.h"
#include "core/xml/XmlReader.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <type_traits>

namespace kx::core {

namespace {

constexpr size_t RecordSize = sizeof(SoundDeclaration);
// Records are filled, copied and stored as raw bytes, which the language allows only for trivially
// copyable types.
static_assert(std::is_trivially_copyable_v<SoundDeclaration>);
constexpr size_t FileOffset = offsetof(SoundDeclaration, file);
constexpr size_t IdOffset = offsetof(SoundDeclaration, id);
constexpr size_t GroupOffset = offsetof(SoundDeclaration, groupTemplate);

// The number of bytes written is the size of T, so callers name T wherever the argument's own type
// could have another width than the field.
template <class T>
void Put(uint8_t* record, size_t offset, T value)
{
    std::memcpy(record + offset, &value, sizeof(T));
}

// A whole fixed-capacity string: length, capacity, hash, a reserved word, the characters and zeros after.
bool PutName(uint8_t* record, size_t offset, unsigned capacity, std::string_view text)
{
    // The strict bound leaves room for the terminating zero: a capacity of 120 takes at most 119
    // characters. A refused text leaves the record as it was.
    if (text.size() >= capacity)
        return false;
    Put<uint16_t>(record, offset, uint16_t(text.size()));
    Put<uint16_t>(record, offset + 2, uint16_t(capacity));
    Put<uint16_t>(record, offset + 4, kx::detail::StringHash(text.data(), text.size(), 1));
    // An attribute given twice must not leave the tail of the longer first value behind the terminator.
    std::memset(record + offset + 8, 0, capacity);
    std::memcpy(record + offset + 8, text.data(), text.size());
    return true;
}

float ParseFloat(std::string_view value)
{
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
        ++i;
    // Numbers only: no "inf", "nan" or hexadecimal forms.
    if (i == value.size() || !std::strchr("+-.0123456789", value[i]))
        return 0;
    // strtof needs terminated text, which a view does not promise. It reads the leading number and
    // ignores the rest, so "50%" gives 50.
    const std::string text(value.substr(i));
    return std::strtof(text.c_str(), nullptr);
}

int32_t ParseInt(std::string_view value)
{
    // A value outside the 32-bit range is held at the nearest limit instead of wrapping to another
    // sign.
    return int32_t(std::clamp<int64_t>(misc::ParseLeadingInteger(value), INT32_MIN, INT32_MAX));
}

// Folders are split by "/" here. The letters are kept as the maker wrote them: lower-cased, a name was found only
// where the disk ignores case, and a file named "Chime.ogg" was refused as "chime.ogg" (the sound's file look-up
// finds a name that differs from the file's in case only, and says so).
std::string NormalisePath(std::string_view value)
{
    std::string path(value);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The state of one compilation. Start opens a group or a sound, Attribute fills whichever is open,
// and End closes it. The char pointers kept here point into the document's text, so the document
// has to stay in memory until parsing is over.
struct Compiler {
    struct Group {
        int depth;
        uint32_t flag;
    };
    const char* begin = nullptr; // of the document, for the lines of its reports
    std::string_view source;
    // The header is reserved as zeros first; Compile fills it in once the number of records is
    // known.
    std::vector<uint8_t> image = std::vector<uint8_t>(CSoundDeclarations::HeaderSize, 0);
    std::vector<Group> groups;
    // The depth of the open sound element, or −1 when none is open.
    int soundDepth = -1;
    bool soundBad = false;
    uint8_t record[RecordSize] = {};
    // A volume outside 0..100, named once the sound's id is known (the player hears it cut to the range).
    std::string volumeText; // a value with an entity is decoded into the reader's scratch
    const char* volumeAt = nullptr;
    // The line of each record kept, and of each id's first declaration: the audio manager keeps the later of two
    // sounds of one id whose file plays, so the earlier is then never heard.
    const char* soundAt = nullptr;
    std::optional<misc::CXmlLineCounter> lineCounter;
    std::vector<int>* lines = nullptr;
    std::map<std::string, int, std::less<>> idLines;

    void Start(std::string_view name, int depth, const char* at)
    {
        if (name == "sound_group") {
            // Each group starts with its flag clear: a nested group does not inherit the flag of
            // the one around it.
            groups.push_back({depth, 0});
        } else if (name == "sound" && soundDepth < 0) {
            soundDepth = depth;
            soundBad = false;
            volumeAt = nullptr;
            soundAt = at;
            // Attributes that are not given stay zero. The capacities are set up front so that a
            // string never given is still a proper empty one; they must agree with the field sizes
            // in SoundDeclaration.
            std::memset(record, 0, sizeof(record));
            Put<uint16_t>(record, FileOffset + 2, 120);
            Put<uint16_t>(record, IdOffset + 2, 88);
            Put<uint16_t>(record, GroupOffset + 2, 88);
        }
    }

    // A path written with "\" is read with "/" (the image keeps that), and said as the content reader says one, at
    // this declaration's line, once for the file.
    std::string ReadPath(std::string_view value)
    {
        if (value.find('\\') != std::string_view::npos && !source.empty() && soundAt) {
            if (!lineCounter)
                lineCounter.emplace(begin);
            // This object has to live through the look-up below, since it supplies the file and
            // line for the report. The look-up is made for that report alone, so its result is
            // dropped.
            const core::CContentFile::CPathsWrittenIn written(std::string(source), lineCounter->PlaceOf(soundAt).line);
            (void)core::CContentFile::FindAnyCase(value);
        }
        return NormalisePath(value);
    }

    void Attribute(std::string_view name, std::string_view value)
    {
        if (soundDepth < 0) {
            // Outside a sound only flags matters, and it goes to the innermost open group. The
            // word is searched for anywhere in the value, so it may stand among others.
            if (name == "flags" && !groups.empty())
                groups.back().flag = value.find("load_on_demand") != std::string_view::npos ? 1 : 0;
            return;
        }
        // Only the three strings can fail to fit; numbers are always stored.
        bool fits = true;
        if (name == "id")
            fits = PutName(record, IdOffset, 88, value);
        else if (name == "file")
            fits = PutName(record, FileOffset, 120, ReadPath(value));
        else if (name == "group_template")
            fits = PutName(record, GroupOffset, 88, value);
        else if (name == "balance")
            Put(record, offsetof(SoundDeclaration, balance), ParseFloat(value));
        else if (name == "volume")
            PutVolume(name, value);
        else if (name == "concurrent_sound_play_delay")
            Put(record, offsetof(SoundDeclaration, concurrentDelay), ParseFloat(value));
        else if (name == "speed")
            Put(record, offsetof(SoundDeclaration, speed), ParseFloat(value));
        else if (name == "priority")
            Put(record, offsetof(SoundDeclaration, priority), ParseInt(value));
        else if (name == "repeat")
            Put(record, offsetof(SoundDeclaration, repeat), ParseInt(value));
        else if (name == "max_concurrent_sound_play")
            Put(record, offsetof(SoundDeclaration, maxConcurrent), ParseInt(value));
        if (!fits) {
            KX_LOG("resdecl", diag::LogWarning, "sounds: the %.*s value \"%.*s\" is too long; the sound is left out",
                   int(name.size()), name.data(), int(value.size() > 200 ? 200 : value.size()), value.data());
            // The mark holds until the element ends, so one string that is too long drops the
            // whole sound, whatever its other attributes say.
            soundBad = true;
        }
    }

    void PutVolume(std::string_view name, std::string_view value)
    {
        const float volume = ParseFloat(value);
        Put(record, offsetof(SoundDeclaration, volume), volume);
        // The record keeps the number as parsed: 150 is stored as 150 and only noted here for the
        // report. If the attribute comes again with a value in range, the note is cleared.
        volumeAt = volume >= 0 && volume <= 100 ? nullptr : name.data();
        if (volumeAt)
            volumeText.assign(value.substr(0, 64));
    }

    void ReportVolume() const
    {
        // The record is bytes, with no alignment for the declaration's fields: it is read through a copy.
        SoundDeclaration sound;
        std::memcpy(&sound, record, sizeof sound);
        const float volume = sound.volume;
        KX_LOG("resdecl", diag::LogWarning,
               "%.*s, line %d: <sound id=\"%.*s\">: volume=\"%.*s\" is not within 0..100: %g is taken instead",
               int(source.size()), source.data(), misc::XmlLineAt(begin, volumeAt), int(sound.id.view().size()),
               sound.id.view().data(), int(volumeText.size()), volumeText.data(), volume > 100 ? 100.0 : 0.0);
    }

    void ReportSecondId(int line)
    {
        SoundDeclaration sound;
        std::memcpy(&sound, record, sizeof sound);
        const std::string_view id = sound.id.view();
        // try_emplace leaves an existing entry alone, so first still holds the line of the earlier
        // declaration for the report.
        const auto [first, added] = idLines.try_emplace(std::string(id), line);
        if (added)
            return;
        KX_LOG("resdecl", diag::LogWarning,
               "%.*s, line %d: <sound id=\"%.*s\">: a second sound of this id: it replaces the first (line %d) unless "
               "its own file cannot be played",
               int(source.size()), source.data(), line, int(id.size()), id.data(), first->second);
        first->second = line;
    }

    void End(std::string_view name, int depth)
    {
        if (depth == soundDepth) {
            // The sound is closed before the test for a bad one; otherwise a refused sound would
            // stay open and swallow the sounds after it.
            soundDepth = -1;
            if (soundBad)
                return;
            if (volumeAt)
                ReportVolume();
            // The flag comes from the innermost group still open around the sound; a sound outside
            // any group gets 0.
            Put<uint32_t>(record, offsetof(SoundDeclaration, flags), groups.empty() ? 0 : groups.back().flag);
            image.insert(image.end(), record, record + RecordSize);
            if (!lineCounter)
                lineCounter.emplace(begin);
            const int line = lineCounter->PlaceOf(soundAt).line;
            // Refused sounds have returned by now, so lines gains one entry for each record and
            // the entry at index i belongs to record i.
            if (lines)
                lines->push_back(line);
            ReportSecondId(line);
        } else if (name == "sound_group" && !groups.empty() && groups.back().depth == depth) {
            groups.pop_back();
        }
    }
};

std::string_view Name(const misc::XmlStackEntry* stack, int depth)
{
    return {stack[depth].name.data, stack[depth].name.size};
}

bool StringFits(const uint8_t* record, size_t offset, unsigned capacity)
{
    uint16_t length = 0;
    std::memcpy(&length, record + offset, 2);
    // The length is tested first, which keeps the read of the terminator inside the field.
    return length < capacity && record[offset + 8 + length] == 0;
}

} // namespace

std::vector<uint8_t> CSoundDeclarations::Compile(const char* xml, size_t size, std::string_view source,
                                                 std::vector<int>* lines)
{
    Compiler compiler;
    compiler.begin = xml;
    compiler.lines = lines;
    compiler.source = source.empty() ? XmlPath : source;
    // The lambdas capture nothing; each gets the compiler back through the user pointer.
    misc::ParseXml(
        xml, size, &compiler,
        [](void* user, misc::XmlStackEntry* stack, int depth) {
            static_cast<Compiler*>(user)->Start(Name(stack, depth), depth, stack[depth].name.data);
        },
        [](void* user, misc::XmlStackEntry*, int, misc::XmlSlice name, misc::XmlSlice value, bool) {
            static_cast<Compiler*>(user)->Attribute({name.data, name.size}, {value.data, value.size});
        },
        nullptr,
        [](void* user, misc::XmlStackEntry* stack, int depth) {
            static_cast<Compiler*>(user)->End(Name(stack, depth), depth);
        },
        nullptr, nullptr, nullptr, compiler.source);
    std::vector<uint8_t>& image = compiler.image;
    std::memcpy(image.data(), "SNDS", 4);
    // The count follows from the size: two sounds make 8 + 2 * 352 = 712 bytes, and (712 - 8) /
    // 352 = 2.
    Put<uint32_t>(image.data(), 4, uint32_t((image.size() - HeaderSize) / RecordSize));
    // image is a reference to a member of compiler, so returning it without the move would copy
    // the whole vector.
    return std::move(image);
}

bool CSoundDeclarations::IsWellFormed(const uint8_t* image, size_t size)
{
    if (!image || size < HeaderSize || std::memcmp(image, "SNDS", 4) != 0)
        return false;
    uint32_t count = 0;
    std::memcpy(&count, image + 4, 4);
    // Dividing the size avoids a product that a huge count could overflow. It also proves that
    // every record read below lies inside the image; spare bytes after the last one are accepted.
    if (count > (size - HeaderSize) / RecordSize)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* record = image + HeaderSize + size_t(i) * RecordSize;
        if (!StringFits(record, FileOffset, 120) || !StringFits(record, IdOffset, 88) ||
            !StringFits(record, GroupOffset, 88))
            return false;
    }
    return true;
}

void CSoundDeclarations::Release()
{
    m_file.Release();
    m_owned.reset();
    m_lines.clear();
    m_image = nullptr;
    m_size = 0;
}

bool CSoundDeclarations::Load()
{
    Release();
    core::CContentFile file = core::CContentFile::FetchDump(BindumpPath, XmlPath);
    if (file) {
        if (IsWellFormed(file.Data(), file.Size())) {
            // The pointer is taken before the file object is moved into m_file, so this relies on
            // the move leaving the bytes where they are.
            m_image = file.Data();
            m_size = file.Size();
            m_file = std::move(file);
            return true;
        }
        KX_LOG("resdecl", diag::LogError, "%s is damaged (%zu bytes); the declarations are read from %s", BindumpPath,
               file.Size(), XmlPath);
        file.Release();
        if (!LoadXml(XmlPath))
            return false;
        // LoadXml has just pointed m_image at the compiled image, and that is what replaces the
        // damaged dump. Load reports success whatever comes of the rewrite, because the
        // declarations are already in memory.
        core::RewriteDamagedDump(BindumpPath, XmlPath, {reinterpret_cast<const char*>(m_image), m_size}, "resdecl");
        return true;
    }
    return LoadXml(XmlPath);
}

bool CSoundDeclarations::LoadXml(std::string_view path)
{
    // Whatever was loaded before is dropped first, so a failure below leaves the object empty, not
    // with old records.
    Release();
    core::CContentFile xml = core::CContentFile::Fetch(path);
    if (!xml || !CSettings::FitsPropertyLimit(path, xml.Size(), "resdecl"))
        return false;
    const std::vector<uint8_t> image = Compile(reinterpret_cast<const char*>(xml.Data()), xml.Size(), path, &m_lines);
    xml.Release();
    // Storage in 64-bit words, rounded up to whole ones, gives the image 8-byte alignment. The
    // header is 8 bytes and a record 352, both multiples of 8, so GetRecord can read each record
    // in place.
    m_owned = std::make_unique<uint64_t[]>((image.size() + 7) / 8);
    std::memcpy(m_owned.get(), image.data(), image.size());
    m_image = reinterpret_cast<const uint8_t*>(m_owned.get());
    m_size = image.size();
    return true;
}

bool CSoundDeclarations::WriteDump() const
{
    if (!m_owned || !m_image)
        return false;
    return WriteFileSafely(BindumpPath, std::string_view(reinterpret_cast<const char*>(m_image), m_size), "resdecl");
}

uint32_t CSoundDeclarations::GetCount() const
{
    if (!m_image)
        return 0;
    uint32_t count = 0;
    std::memcpy(&count, m_image + 4, 4);
    return count;
}

int CSoundDeclarations::GetLine(uint32_t index) const { return index < m_lines.size() ? m_lines[index] : 0; }

const SoundDeclaration& CSoundDeclarations::GetRecord(uint32_t index) const
{
    // The index is not checked: it must be below GetCount, which is 0 when nothing is loaded. The
    // reference holds until the next Load, LoadXml or Release.
    return *reinterpret_cast<const SoundDeclaration*>(m_image + HeaderSize + size_t(index) * RecordSize);
}

} // namespace kx::core
