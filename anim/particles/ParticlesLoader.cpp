/*
 * Turns particle declarations, read from a binary dump or from XML, into one sorted block of bytes
 * and answers lookups by id in it. Load drops the old image and tries the dump first; without a
 * usable one it parses XML, where two reader callbacks share a ParseState and append records to a
 * vector. Both routes end in BuildImage, which gives Find the order its binary search depends on.
 * Pointers handed out by Find lead into that block, so they hold only until the next Load or
 * Release. SaveBindump has something to write only after a Load that compiled XML.
 */
#include "anim/particles/ParticlesLoader.h"

#include "anim/AttributeNumbers.h"
#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "core/files/ContentFile.h"
#include "core/files/FileUtils.h"
#include "core/files/MappedFiles.h"
#include "core/files/RewriteDamagedDump.h"
#include "core/files/SafeFileWriter.h"
#include "core/files/UserFolders.h"
#include "core/settings/Settings.h"
#include "core/text/TextConversion.h"
#include "core/xml/XmlReader.h"

#include <algorithm>
#include <cstring>

namespace kx::misc::anim {

namespace {

constexpr const char* Channel = "particle";
constexpr const char* WrongImageText = "'properties/particles.bindump' has wrong format version or is corrupted.\n"
                                       "Supported format: %i, format in bindump: %i";
// Values are copied into a buffer of this size, as the declarations were always read.
constexpr size_t MaxValueLength = 255;

// Carried between the reader's callbacks as their user pointer; current tells OnAttribute whether
// the last record in out belongs to the element being read.
struct ParseState {
    std::vector<ParticleDeclaration>* out;
    bool current = false;
};

void AssignId(ParticleId& field, std::string_view text)
{
    // Capacity counts the terminator, so a text of exactly Capacity characters already gets the
    // warning.
    if (text.size() >= ParticleId::Capacity)
        KX_LOG(Channel, diag::LogWarning, "particle id cut to %u characters: %.*s", ParticleId::Capacity - 1,
               int(text.size()), text.data());
    field = ParticleId(text);
    field.UpdateHash();
}

void ReadPoint(std::string_view s, Vector<float>& p)
{
    // Starts from the field's present values, so a number the parser leaves unwritten keeps what
    // the record had.
    float v[2] = {p.X, p.Y};
    ParseDeclarationFloats(s, v, 2);
    p = {v[0], v[1]};
}

void ReadTrack(std::string_view s, ParticleDeclaration::Track& t)
{
    // The text gives its numbers in this order: start, mid, end, var, baseVar. As in ReadPoint, an
    // element left unwritten keeps its present value.
    float v[5] = {t.start, t.mid, t.end, t.var, t.baseVar};
    ParseDeclarationFloats(s, v, 5);
    t = {v[0], v[1], v[2], v[3], v[4]};
}

// The keys in the order in which they are compared; the first equal one takes the value.
void ApplyAttribute(ParticleDeclaration& d, std::string_view name, std::string_view value)
{
    // Pairs an attribute name with a pointer to the member it fills, so another plain float
    // attribute takes one more row and no new branch.
    struct FloatKey {
        const char* name;
        float ParticleDeclaration::*field;
    };
    static constexpr FloatKey floats[] = {
        {"emiter_angle", &ParticleDeclaration::emitterAngle},
        {"emission", &ParticleDeclaration::emission},
        {"direction", &ParticleDeclaration::direction},
        {"wind_direction", &ParticleDeclaration::windDirection},
        {"spread", &ParticleDeclaration::spread},
        {"start_speed_min", &ParticleDeclaration::startSpeedMin},
        {"start_speed_max", &ParticleDeclaration::startSpeedMax},
        {"life_time_min", &ParticleDeclaration::lifeTimeMin},
        {"life_time_max", &ParticleDeclaration::lifeTimeMax},
        {"grav_min", &ParticleDeclaration::gravMin},
        {"grav_max", &ParticleDeclaration::gravMax},
        {"wind_min", &ParticleDeclaration::windMin},
        {"wind_max", &ParticleDeclaration::windMax},
        {"rad_acc_min", &ParticleDeclaration::radAccMin},
        {"rad_acc_max", &ParticleDeclaration::radAccMax},
        {"tang_acc_min", &ParticleDeclaration::tangAccMin},
        {"tang_acc_max", &ParticleDeclaration::tangAccMax},
        {"system_life_time", &ParticleDeclaration::systemLifeTime},
    };
    struct ColorKey {
        const char* name;
        graphics::Color ParticleDeclaration::*field;
    };
    static constexpr ColorKey colors[] = {
        {"start_color", &ParticleDeclaration::startColor},      {"mid_color", &ParticleDeclaration::midColor},
        {"end_color", &ParticleDeclaration::endColor},          {"var_color", &ParticleDeclaration::varColor},
        {"base_var_color", &ParticleDeclaration::baseVarColor},
    };
    if (name == "id")
        return AssignId(d.id, value);
    if (name == "pos")
        return ReadPoint(value, d.pos);
    if (name == "emiter_size")
        return ReadPoint(value, d.emitterSize);
    if (name == "emiter_type") {
        d.emitterType = ParseDeclarationInt(value);
        return;
    }
    for (const FloatKey& key : floats)
        if (name == key.name) {
            d.*key.field = ParseDeclarationFloat(value);
            return;
        }
    if (name == "size")
        return ReadTrack(value, d.size);
    if (name == "spin")
        return ReadTrack(value, d.spin);
    for (const ColorKey& key : colors)
        if (name == key.name) {
            d.*key.field = ParseDeclarationColor(value);
            return;
        }
    if (name == "tex_id")
        return AssignId(d.textureId, value);
    // Parsed as a signed number and then converted, so -1 sets all 32 bits. A name that matches no
    // key up to the end of this chain is ignored and the record stays as it was.
    if (name == "flags")
        d.flags = uint32_t(ParseDeclarationInt(value));
    else if (name == "max_life_particles")
        d.maxLifeParticles = ParseDeclarationInt(value);
}

// Runs for every opening tag, at any depth. A different element nested in a particle turns current
// off, so its attributes can't overwrite the particle's fields.
void OnElementStart(void* user, XmlStackEntry* stack, int depth)
{
    auto* state = static_cast<ParseState*>(user);
    const XmlSlice& name = stack[depth].name;
    state->current = std::string_view(name.data, name.size) == "particle";
    // The new record starts with the declaration's defaults, which stay in place for attributes
    // the element doesn't have.
    if (state->current)
        state->out->emplace_back();
}

void OnAttribute(void* user, XmlStackEntry*, int, XmlSlice name, XmlSlice value, bool)
{
    auto* state = static_cast<ParseState*>(user);
    // This check also guards back() below: current is true only after OnElementStart has appended
    // a record.
    if (!state->current)
        return;
    std::string_view text(value.data, value.size);
    // A decoded value carries its terminating zero in the size.
    if (!text.empty() && text.back() == '\0')
        text.remove_suffix(1);
    // The cut comes after the terminator is removed, so a value of 255 characters plus its zero is
    // kept whole, while one of 300 loses its last 45.
    ApplyAttribute(state->out->back(), std::string_view(name.data, name.size), text.substr(0, MaxValueLength));
}

} // namespace

CParticlesLoader& CParticlesLoader::Instance()
{
    static CParticlesLoader* loader = new CParticlesLoader();
    return *loader;
}

void CParticlesLoader::Release()
{
    // clear alone would keep the memory reserved; shrink_to_fit asks for it to be given back.
    m_image.clear();
    m_image.shrink_to_fit();
    m_compiled = false;
}

uint32_t CParticlesLoader::GetCount() const
{
    // The image holds the magic in bytes 0 to 3, the count in bytes 4 to 7 and the records from
    // byte 8. A released image is empty and counts as zero records.
    uint32_t count = 0;
    if (m_image.size() >= 8)
        std::memcpy(&count, m_image.data() + 4, 4);
    return count;
}

const ParticleDeclaration* CParticlesLoader::Records() const
{
    // Use only when GetCount is above zero, since an empty image has no byte 8 to point at.
    return reinterpret_cast<const ParticleDeclaration*>(m_image.data() + 8);
}

bool CParticlesLoader::IsReadableImage(const uint8_t* bytes, size_t size)
{
    // Without the size check, size - 8 below would wrap round to a huge number.
    if (!bytes || size < 8)
        return false;
    uint32_t magic = 0, count = 0;
    std::memcpy(&magic, bytes, 4);
    std::memcpy(&count, bytes + 4, 4);
    // With 384-byte records, a size of 776 gives (776 - 8) / 384 = 2, so the count must be 2. The
    // division drops a remainder shorter than one record.
    if (magic != ParticleImageMagic || count != (size - 8) / ParticleRecordSize)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* record = bytes + 8 + size_t(i) * ParticleRecordSize;
        // Both strings are laid out alike: a two-byte length at the start of the field and the
        // characters from byte 8. The length is tested first, because it decides which byte is
        // read as the terminator.
        for (size_t offset : {offsetof(ParticleDeclaration, id), offsetof(ParticleDeclaration, textureId)}) {
            uint16_t length = 0;
            std::memcpy(&length, record + offset, 2);
            if (length >= ParticleId::Capacity || record[offset + 8 + length] != 0)
                return false;
        }
    }
    return true;
}

bool CParticlesLoader::Load()
{
    // Comes first so that the early return below leaves an empty store rather than the previous
    // records.
    Release();
    // The image's sources: "particle.xml", or without it the folder of declarations.
    core::CContentFile file = core::CContentFile::FetchDump(
        BindumpPath,
        core::CContentFile::Exists("properties/particle.xml") ? "properties/particle.xml" : "properties/particles");
    bool damaged = false;
    if (file) {
        if (!IsReadableImage(file.Data(), file.Size())) {
            uint32_t magic = 0;
            if (file.Size() >= 4)
                std::memcpy(&magic, file.Data(), 4);
            // The top byte of the magic is shown as the file's format number; a file shorter than
            // four bytes shows 0.
            diag::ShowFormatA("Error", WrongImageText, ParticleImageRevision, int(magic >> 24));
            // Another revision was shipped in place of the XML: no effects in this run. A damaged one of ours is
            // rebuilt from the XML below when that is still there.
            if (magic != ParticleImageMagic)
                return true;
            // Letting go of the file makes the test below fail, which sends control on to the XML.
            file = core::CContentFile();
            damaged = true;
        }
    }
    if (file) {
        // Rebuilt rather than taken as it is: the search needs the records in order and their hashes right, and a
        // writer may have left either wrong.
        uint32_t count = 0;
        // IsReadableImage has matched this count against the file's size, so the copy below stays
        // inside the file.
        std::memcpy(&count, file.Data() + 4, 4);
        std::vector<ParticleDeclaration> records(count);
        if (count)
            std::memcpy(static_cast<void*>(records.data()), file.Data() + 8, size_t(count) * ParticleRecordSize);
        // m_compiled stays false on this route, so SaveBindump won't write the dump back over
        // itself.
        m_image = BuildImage(std::move(records));
        KX_LOG(Channel, diag::LogInfo, "Particles loaded from '%s': %u", BindumpPath, GetCount());
        return true;
    }
    std::vector<ParticleDeclaration> records;
    // ParseFile fails only when the file can't be mapped or is over the size limit. Once the
    // single file has been parsed, the folder isn't looked at, even if it gave no records.
    if (!ParseFile(XmlPath, records)) {
        std::vector<std::u16string> files;
        // Records from all the files gather in one vector and are sorted together, so the order of
        // the files doesn't decide the order in the image. A file that fails is passed over and
        // the rest still load.
        EnumDirectory(files, FolderMask);
        for (const std::u16string& path : files)
            ParseFile(path, records);
    }
    m_image = BuildImage(std::move(records));
    m_compiled = true;
    KX_LOG(Channel, diag::LogInfo, "Particles compiled: %u", GetCount());
    if (damaged)
        core::RewriteDamagedDump(BindumpPath, "its XML",
                                 std::string_view(reinterpret_cast<const char*>(m_image.data()), m_image.size()),
                                 Channel);
    return true;
}

bool CParticlesLoader::ParseFile(const std::u16string& path, std::vector<ParticleDeclaration>& out)
{
    size_t size = 0;
    const void* data = core::MapFileW(path, size);
    if (!data)
        return false;
    // Every way out after a successful mapping has to unmap it, this refusal included.
    if (!core::CSettings::FitsPropertyLimit(WideToUtf8(path), size, Channel)) {
        core::UnmapFile(data);
        return false;
    }
    // The mapping must last until the parse returns, as the reader works directly on its bytes.
    ParseXml(static_cast<const char*>(data), size, out, WideToUtf8(path));
    core::UnmapFile(data);
    KX_LOG(Channel, diag::LogTrace, "Loaded particles: '%s'", WideToUtf8(path).c_str());
    return true;
}

void CParticlesLoader::ParseXml(const char* data, size_t size, std::vector<ParticleDeclaration>& out,
                                std::string_view source)
{
    ParseState state{&out};
    misc::ParseXml(data, size, &state, OnElementStart, OnAttribute, nullptr, nullptr, nullptr, nullptr, nullptr,
                   source);
}

std::vector<uint8_t> CParticlesLoader::BuildImage(std::vector<ParticleDeclaration> records)
{
    // Must be the same ordering that Find steps by. Records with equal ids end up next to each
    // other in no fixed order, so which of them Find returns isn't settled.
    std::sort(records.begin(), records.end(),
              [](const ParticleDeclaration& a, const ParticleDeclaration& b) { return a.id.CompareChars(b.id) < 0; });
    // The hashes are stored inside the records, so they have to be right before the records are
    // copied as raw bytes.
    for (const ParticleDeclaration& record : records) {
        record.id.UpdateHash();
        record.textureId.UpdateHash();
    }
    std::vector<uint8_t> image(8 + records.size() * ParticleRecordSize);
    const uint32_t header[2] = {ParticleImageMagic, uint32_t(records.size())};
    std::memcpy(image.data(), header, 8);
    if (!records.empty())
        std::memcpy(image.data() + 8, records.data(), records.size() * ParticleRecordSize);
    // Bytes behind each terminator are zero in the file, whatever a string held before.
    for (size_t i = 0; i < records.size(); ++i) {
        uint8_t* record = image.data() + 8 + i * ParticleRecordSize;
        for (size_t offset : {offsetof(ParticleDeclaration, id), offsetof(ParticleDeclaration, textureId)}) {
            uint16_t length = 0;
            std::memcpy(&length, record + offset, 2);
            std::memset(record + offset + 6, 0, 2);
            // Clears from the terminator to the end of the character field. For an id of 4
            // characters that starts at byte 12 of the field and runs for Capacity - 4 bytes. The
            // length must not exceed Capacity, or the subtraction would wrap.
            std::memset(record + offset + 8 + length, 0, ParticleId::Capacity - length);
        }
    }
    return image;
}

bool CParticlesLoader::SaveBindump()
{
    // An image compiled from no records still has its 8-byte header, so it isn't empty and is
    // written.
    if (!m_compiled || m_image.empty())
        return false;
    core::CreateOwnerOnlyTree("properties");
    return core::WriteFileSafely(
        BindumpPath, std::string_view(reinterpret_cast<const char*>(m_image.data()), m_image.size()), Channel);
}

const ParticleDeclaration* CParticlesLoader::Find(const ParticleId& id) const
{
    const uint32_t count = GetCount();
    if (count == 0)
        return nullptr;
    const ParticleDeclaration* records = Records();
    // Signed, because an id that sorts before record 0 brings high down to -1, which ends the
    // loop; an unsigned value would wrap. With 5 records the first probe is 2, and if that one
    // sorts after the id, high becomes 1 and the next probe is 0.
    int64_t low = 0, high = int64_t(count) - 1;
    while (low <= high) {
        const int64_t mid = (low + high) / 2;
        // Equality is tested on its own; CompareChars then only picks the half to go on with.
        if (records[mid].id == id)
            return &records[mid];
        if (records[mid].id.CompareChars(id) > 0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return nullptr;
}

} // namespace kx::misc::anim
