/*
 * Fills a map with one binary record per clip while an XML reader reports elements, then packs
 * that map into a single image. Parse feeds the reader's callbacks into ElementStart, Attribute
 * and ElementEnd, which work on one fixed buffer holding the clip now open. Records are written
 * straight into that buffer: the clip's header at offset 0, closed objects behind it, then the
 * open object, whose size joins the clip's only when its element ends. The depths stored at each
 * start decide which record an attribute or an end tag belongs to. A finished clip is copied into
 * the map, so the buffer can serve the next one, and BuildImage runs once the map is complete.
 */
#include "anim/ClipImageBuilder.h"

#include "anim/AttributeNumbers.h"
#include "anim/ClipImage.h"
#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "core/xml/XmlLineCounter.h"
#include "core/xml/XmlReader.h"
#include "graphics/texture/NameImage.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kx::misc::anim {

namespace {

constexpr const char* Channel = "anim";

int32_t ParseInt(std::string_view s) { return ParseDeclarationInt(s); }

float ParseFloat(std::string_view s) { return ParseDeclarationFloat(s); }

void ParseFloats(std::string_view s, float* out, int count) { ParseDeclarationFloats(s, out, count); }

// The current values go in first, so a component the parser leaves unwritten keeps what it had.
void ParsePoint(std::string_view s, Vector<float>& p)
{
    float v[2] = {p.X, p.Y};
    ParseFloats(s, v, 2);
    p = {v[0], v[1]};
}

// The eight numbers are the four corners as x, y pairs: the third and fourth number are the second
// corner. Corners not written by the parser keep their old values, as in ParsePoint.
void ParsePoly(std::string_view s, Poly<4>& poly)
{
    float v[8];
    for (int i = 0; i < 4; ++i) {
        v[2 * i] = poly.Points[i].X;
        v[2 * i + 1] = poly.Points[i].Y;
    }
    ParseFloats(s, v, 8);
    for (int i = 0; i < 4; ++i)
        poly.Points[i] = {v[2 * i], v[2 * i + 1]};
}

// Only the exact lower-case word counts: "True" and "1" both give false.
bool ParseBool(std::string_view s) { return s == "true"; }

graphics::Color ParseColor(std::string_view s) { return ParseDeclarationColor(s); }

// Keeps at most N - 1 bytes and refreshes the hash, which has to follow every change of the text.
// The field is constructed in place because it lies in raw buffer memory, where no string object
// exists before the first call.
template <unsigned N>
void SetString(kx::String<char, N>& field, std::string_view text)
{
    if (text.size() > N - 1) {
        // Cut on a character boundary so that a UTF-8 text stays valid.
        size_t n = N - 1;
        // Continuation bytes of UTF-8 have the form 10xxxxxx. With N = 4 and the five bytes of
        // "ab€", n starts at 3 on a continuation byte and steps back to 2, the first byte of the
        // sign, so "ab" remains. Reading text[n] is in range because the text is longer than N -
        // 1.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
        text = text.substr(0, n);
    }
    new (&field) kx::String<char, N>(text.data(), text.size());
    field.UpdateHash();
}

// Gives a field whose attribute may never come a constructed, hashed string instead of bare zero
// bytes.
template <unsigned N>
void InitString(kx::String<char, N>& field)
{
    SetString(field, {});
}

// Zeroes the whole record, padding included, so equal input gives equal bytes. A key point without
// a "c" attribute keeps all four colour channels at 0, unlike an object, which starts from the
// default colour.
void InitKeyPoint(KeyPoint& kp)
{
    std::memset(static_cast<void*>(&kp), 0, sizeof kp);
    kp.color = graphics::Color(0, 0, 0, 0);
}

// The name is passed on as a view of the reader's bytes, not a copy; ElementStart keeps its
// address to work out a line number later.
void OnElementStart(void* user, XmlStackEntry* stack, int depth)
{
    static_cast<CClipImageBuilder*>(user)->ElementStart({stack[depth].name.data, stack[depth].name.size}, depth);
}

void OnAttribute(void* user, XmlStackEntry*, int depth, XmlSlice name, XmlSlice value, bool)
{
    static_cast<CClipImageBuilder*>(user)->Attribute({name.data, name.size}, {value.data, value.size}, depth);
}

void OnElementEnd(void* user, XmlStackEntry*, int depth) { static_cast<CClipImageBuilder*>(user)->ElementEnd(depth); }

} // namespace

CClipImageBuilder::CClipImageBuilder(ClipMap& clips, std::string_view fileName)
    : m_clips(clips), m_fileName(fileName), m_buffer(BufferSize)
{
}

void CClipImageBuilder::Parse(const char* data, size_t size, ClipMap& clips, std::string_view fileName)
{
    // The builder lives for one file while the map outlives it, so a clip of a later file replaces
    // one of the same id from an earlier file. m_begin is set only here; without it the warning in
    // EndClip leaves out the line number.
    CClipImageBuilder builder(clips, fileName);
    builder.m_begin = data;
    ParseXml(data, size, &builder, OnElementStart, OnAttribute, nullptr, OnElementEnd, nullptr, nullptr, nullptr,
             fileName);
}

// From here on starts and attributes at any depth are dropped until ElementEnd sees an end at this
// same depth. Nothing has been written for the refused element, so the buffer needs no undoing.
void CClipImageBuilder::Refuse(int depth, const char* why, std::string_view name)
{
    KX_LOG(Channel, diag::LogWarning, "'%s': <%.*s> %s; it is ignored", m_fileName.c_str(), int(name.size()),
           name.data(), why);
    m_skipDepth = depth;
}

bool CClipImageBuilder::Fits(size_t more) const
{
    // The open object's size is added separately because the clip's size does not include it yet.
    // With 131000 bytes used, 68 more still fit together with the 4 reserved ones, and 69 do not.
    const size_t used = size_t(*reinterpret_cast<const uint32_t*>(m_buffer.data())) +
                        (m_object ? *reinterpret_cast<const uint32_t*>(m_buffer.data() + m_object) : 0);
    // Room is kept for the clip's terminator.
    return used + more + 4 <= BufferSize;
}

// Sorts an element into clip, object or point, and makes every check before a byte is written,
// since At does not test offsets. A start that passes goes to StartClip, StartObject or
// StartPoint.
void CClipImageBuilder::ElementStart(std::string_view name, int depth)
{
    if (m_skipDepth >= 0)
        return;
    // Case matters: "Clip" opens a record, while "clip" below is an object inside one.
    if (name == "Clip") {
        if (m_clipOpen)
            return Refuse(depth, "inside another clip", name);
        m_clipAt = name.data();
        return StartClip(depth);
    }
    uint32_t kind = 0;
    if (name == "image")
        kind = KindImage;
    else if (name == "text")
        kind = KindText;
    else if (name == "particle")
        kind = KindParticle;
    else if (name == "clip")
        kind = KindClip;
    // A path object is a child of its clip, whether the clip is the file's root or inside a root of clips
    // (<Clips>); a "path" inside an object is no object.
    else if (name == "path" && (!m_clipOpen || depth == m_clipDepth + 1))
        kind = KindPath;
    if (kind) {
        if (!m_clipOpen)
            return Refuse(depth, "is outside a clip", name);
        if (m_object)
            return Refuse(depth, "is inside another object", name);
        // The extension's size depends on the kind, so the kind must be settled before the room is
        // tested. No object is open here, so Fits counts the clip alone.
        if (!Fits(sizeof(ClipObjectBase) + ClipObjectBase::ExtensionSize(kind)))
            return Refuse(depth, "does not fit into the clip's 131072 bytes", name);
        return StartObject(kind, depth);
    }
    Point point = Point::None;
    if (name == "kp")
        point = Point::Key;
    else if (name == "sd")
        point = Point::Sound;
    else if (name == "p")
        point = Point::Path;
    // An unknown element is passed over but not skipped: its children are still looked at, which
    // is how clips inside a root element are found. Its own attributes match no open record's
    // depth and fall away.
    if (point == Point::None)
        return;
    if (!m_object)
        return Refuse(depth, "is outside an object", name);
    if (m_point != Point::None)
        return Refuse(depth, "is inside another point", name);
    const auto& object = At<ClipObjectBase>(m_object);
    if (point == Point::Path && object.kind != KindPath)
        return Refuse(depth, "belongs to a path object only", name);
    // Records are placed by their counts: a point after a later kind would land on top of others.
    if (m_lastChild > point)
        return Refuse(depth, "comes after a later kind of point (the order is p, kp, sd)", name);
    const char* limitMessage = nullptr;
    int count = 0;
    size_t recordSize = 0;
    // Picks the count to test, the size to reserve and the message for the kind of point. The
    // default branch is the path point, the one kind left, and its object is known to be a path by
    // the check above.
    switch (point) {
    case Point::Key:
        limitMessage = "ClipsLoader - clip can't have more than 255 keypoints, aborting";
        count = object.keyPointCount;
        recordSize = sizeof(KeyPoint);
        break;
    case Point::Sound:
        limitMessage = "ClipsLoader - clip can't have more than 255 soundpoints, aborting";
        count = object.soundPointCount;
        recordSize = sizeof(SoundPoint);
        break;
    default:
        limitMessage = "ClipsLoader - path can't have more than 255 points, aborting";
        count = object.ExtensionAs<PathExtension>().count;
        recordSize = sizeof(PathPoint);
        break;
    }
    if (count >= MaxClipPoints) {
        // The message stays as players and tools know it; the point is dropped and loading goes on.
        diag::ShowA(limitMessage);
        // Skips the element as Refuse does, but without its log line, since the message has
        // already told of it.
        m_skipDepth = depth;
        return;
    }
    if (!Fits(recordSize))
        return Refuse(depth, "does not fit into the clip's 131072 bytes", name);
    StartPoint(point, depth);
}

void CClipImageBuilder::StartClip(int depth)
{
    // Clears what the previous clip left, so attributes that are absent read as zero. The buffer
    // keeps its length for the builder's whole life, so references returned by At stay valid while
    // a clip is built.
    std::fill(m_buffer.begin(), m_buffer.end(), uint8_t(0));
    auto& clip = At<ClipBase>(0);
    clip.size = sizeof(ClipBase);
    InitString(clip.id);
    m_clipOpen = true;
    m_clipDepth = depth;
    m_object = 0;
    m_point = Point::None;
}

// Lays out the fixed part of an object and its kind's extension, with defaults that attributes may
// then overwrite. The clip's size stays as it is until ElementEnd adds the finished object.
void CClipImageBuilder::StartObject(uint32_t kind, int depth)
{
    // The new object begins where the closed ones end. That is at least sizeof(ClipBase), so the
    // offset cannot be mistaken for the 0 that means no object.
    m_object = ClipSize();
    auto& object = At<ClipObjectBase>(m_object);
    const uint32_t extension = ClipObjectBase::ExtensionSize(kind);
    std::memset(static_cast<void*>(&object), 0, sizeof(ClipObjectBase) + extension);
    object.size = uint32_t(sizeof(ClipObjectBase) + extension);
    object.kind = kind;
    InitString(object.id);
    InitString(object.pathId);
    object.color = graphics::Color();
    const size_t ext = m_object + sizeof(ClipObjectBase);
    // Every string of the extension has to be constructed here; an attribute that never comes
    // would otherwise leave it as zero bytes. The other extension fields are fine as zeros.
    switch (kind) {
    case KindImage:
        InitString(At<ImageExtension>(ext).imageId);
        break;
    case KindParticle:
        InitString(At<ParticleExtension>(ext).particleId);
        break;
    case KindClip:
        InitString(At<ClipViewExtension>(ext).clipId);
        break;
    case KindText: {
        auto& text = At<TextExtension>(ext);
        InitString(text.fontId);
        InitString(text.backgroundId);
        InitString(text.text);
        text.backgroundColor = graphics::Color();
        break;
    }
    default:
        break;
    }
    m_objectDepth = depth;
    // With None as the last child, the object's first point may be of any kind its checks allow.
    m_lastChild = Point::None;
    m_point = Point::None;
}

// Appends one record with defaults and raises both the matching count and the object's size. The
// two must change together: readers find records by the counts, while the next record is placed by
// the size. The caller has already checked order, limit and room.
void CClipImageBuilder::StartPoint(Point point, int depth)
{
    auto& object = At<ClipObjectBase>(m_object);
    // Every new record goes at the end of its object: the order rule keeps later kinds empty.
    m_pointOffset = m_object + object.size;
    switch (point) {
    case Point::Key:
        InitKeyPoint(At<KeyPoint>(m_pointOffset));
        ++object.keyPointCount;
        object.size += sizeof(KeyPoint);
        break;
    case Point::Sound: {
        auto& sound = At<SoundPoint>(m_pointOffset);
        sound.keyTime = 0;
        InitString(sound.id);
        ++object.soundPointCount;
        object.size += sizeof(SoundPoint);
        break;
    }
    default:
        std::memset(static_cast<void*>(&At<PathPoint>(m_pointOffset)), 0, sizeof(PathPoint));
        // The count sits in the path extension directly behind the object's base. Only a path
        // object gets this far, as ElementStart refuses a "p" in other kinds.
        ++At<PathExtension>(m_object + sizeof(ClipObjectBase)).count;
        object.size += sizeof(PathPoint);
        break;
    }
    m_point = point;
    m_pointDepth = depth;
    m_lastChild = point;
}

// Hands the attribute to the innermost open record, and only if it stands on that record's own
// element. An attribute of an unknown element nested deeper has another depth and is dropped
// instead of changing its parent.
void CClipImageBuilder::Attribute(std::string_view name, std::string_view value, int depth)
{
    if (m_skipDepth >= 0)
        return;
    if (value.size() > MaxValueLength)
        value = value.substr(0, MaxValueLength);
    if (m_point != Point::None && depth == m_pointDepth)
        PointAttribute(name, value);
    else if (m_object && m_point == Point::None && depth == m_objectDepth)
        ObjectAttribute(name, value);
    else if (m_clipOpen && !m_object && depth == m_clipDepth)
        ClipAttribute(name, value);
}

// Names not listed are ignored, and a repeated one overwrites the earlier value. The id becomes
// the map's key in EndClip, so clips without an id share one key and the last of them stays.
void CClipImageBuilder::ClipAttribute(std::string_view name, std::string_view value)
{
    auto& clip = At<ClipBase>(0);
    if (name == "id")
        SetString(clip.id, value);
    else if (name == "x")
        clip.x = ParseFloat(value);
    else if (name == "y")
        clip.y = ParseFloat(value);
    else if (name == "w")
        clip.w = ParseFloat(value);
    else if (name == "h")
        clip.h = ParseFloat(value);
}

// Tries the names common to all kinds first and returns on a match; only the remaining names are
// looked up by kind. A new common name would therefore hide a kind's own attribute of the same
// name.
void CClipImageBuilder::ObjectAttribute(std::string_view name, std::string_view value)
{
    auto& o = At<ClipObjectBase>(m_object);
    if (name == "id")
        return SetString(o.id, value);
    if (name == "snap")
        return void(o.snapToPath = ParseBool(value));
    if (name == "p")
        return ParsePoint(value, o.pos);
    if (name == "py")
        return ParsePoly(value, o.poly);
    if (name == "a")
        return void(o.angle = ParseFloat(value));
    if (name == "c")
        return void(o.color = ParseColor(value));
    if (name == "add_b")
        return void(o.additiveBlend = ParseBool(value));
    // Flags are read as signed numbers and stored by bit pattern, so -1 sets all 32 bits.
    if (name == "flip")
        return void(o.flipFlags = uint32_t(ParseInt(value)));
    if (name == "uflags")
        return void(o.userFlags = uint32_t(ParseInt(value)));
    if (name == "vis")
        return void(o.visible = ParseBool(value));
    if (name == "at")
        return void(o.animationType = uint32_t(ParseInt(value)));
    if (name == "ad")
        return void(o.animationDirection = uint32_t(ParseInt(value)));
    if (name == "path")
        return SetString(o.pathId, value);
    const size_t ext = m_object + sizeof(ClipObjectBase);
    // The kind decides how the bytes at ext are read. An attribute of another kind, such as i_id
    // on a text, must not be written, as it would land in a different structure.
    switch (o.kind) {
    case KindImage:
        if (name == "i_id")
            SetString(At<ImageExtension>(ext).imageId, value);
        break;
    case KindParticle: {
        auto& p = At<ParticleExtension>(ext);
        if (name == "p_id")
            SetString(p.particleId, value);
        else if (name == "adv_time")
            p.advanceTime = ParseInt(value);
        else if (name == "fix_emit")
            p.fixedEmission = ParseBool(value);
        else if (name == "scale")
            p.scale = ParseBool(value);
        break;
    }
    case KindClip:
        if (name == "clip_id")
            SetString(At<ClipViewExtension>(ext).clipId, value);
        break;
    case KindText: {
        auto& t = At<TextExtension>(ext);
        if (name == "ft")
            SetString(t.fontId, value);
        else if (name == "tx_fl")
            t.textFlags = uint32_t(ParseInt(value));
        else if (name == "bnd")
            ParseFloats(value, t.bounds, 4);
        else if (name == "bk")
            SetString(t.backgroundId, value);
        else if (name == "bk_c")
            t.backgroundColor = ParseColor(value);
        else if (name == "ins")
            ParseFloats(value, t.insets, 4);
        else if (name == "tx")
            SetString(t.text, value); // the narrow code page is UTF-8: the text is kept as it is
        break;
    }
    case KindPath:
        // This flag is a number, not the word "true" that ParseBool takes: any value other than 0
        // closes the path.
        if (name == "closed")
            At<PathExtension>(ext).closed = ParseInt(value) != 0;
        break;
    default:
        break;
    }
}

// The same name can mean different things by kind of point: "k" is a float in a key point but the
// integer key time of a sound point, and "a" is an angle in a key point but the anchor in a path
// point.
void CClipImageBuilder::PointAttribute(std::string_view name, std::string_view value)
{
    switch (m_point) {
    case Point::Key: {
        auto& kp = At<KeyPoint>(m_pointOffset);
        if (name == "t")
            kp.t = ParseInt(value);
        else if (name == "itpl")
            kp.interpolate = ParseBool(value);
        else if (name == "p")
            ParsePoint(value, kp.pos);
        else if (name == "k")
            kp.k = ParseFloat(value);
        else if (name == "py")
            ParsePoly(value, kp.poly);
        else if (name == "a")
            kp.angle = ParseFloat(value);
        else if (name == "c")
            kp.color = ParseColor(value);
        else if (name == "fl")
            kp.flipFlags = uint32_t(ParseInt(value));
        else if (name == "cf")
            kp.customFlags = uint32_t(ParseInt(value));
        break;
    }
    case Point::Sound: {
        auto& sd = At<SoundPoint>(m_pointOffset);
        // A sound belongs to the key point whose "t" equals this number exactly; playback compares
        // the two for equality, so a sound at 499 is not heard with a key point at 500.
        if (name == "k")
            sd.keyTime = ParseInt(value);
        else if (name == "id")
            SetString(sd.id, value);
        break;
    }
    case Point::Path: {
        auto& pp = At<PathPoint>(m_pointOffset);
        if (name == "p1")
            ParsePoint(value, pp.control1);
        else if (name == "p2")
            ParsePoint(value, pp.control2);
        else if (name == "a")
            ParsePoint(value, pp.anchor);
        break;
    }
    default:
        break;
    }
}

// Closes records from the inside out: point, object, clip. The order matters because EndClip
// relies on the clip's size already including its last object.
void CClipImageBuilder::ElementEnd(int depth)
{
    // Ends deeper than the refused element change nothing. The end at its own depth lifts the skip
    // and returns, because that element opened no record to close.
    if (m_skipDepth >= 0) {
        if (depth == m_skipDepth)
            m_skipDepth = -1;
        return;
    }
    // The reader forgives tags left open: an end closes whatever is still open inside it, so a clip never
    // ends with an object open whose later points would land past the clip's terminator.
    if (m_point != Point::None && depth <= m_pointDepth)
        m_point = Point::None;
    if (m_object && depth <= m_objectDepth) {
        // ObjectSize reads through m_object, so the sum has to be taken before m_object is
        // cleared.
        ClipSize() += ObjectSize();
        m_object = 0;
    }
    if (m_clipOpen && depth <= m_clipDepth)
        EndClip();
}

void CClipImageBuilder::EndClip()
{
    // A clip of no objects has nothing to show at any time: a slip of the file (its objects left out, or put in the
    // clip after it), kept as written.
    if (ClipSize() == sizeof(ClipBase)) {
        const auto& empty = At<ClipBase>(0);
        const std::string line =
            m_begin && m_clipAt ? ", line " + std::to_string(XmlLineAt(m_begin, m_clipAt)) : std::string();
        KX_LOG(Channel, diag::LogWarning,
               "'%s'%s: <Clip id=\"%s\">: it holds no objects (image, text, particle, "
               "clip or path): it shows nothing",
               m_fileName.c_str(), line.c_str(), empty.id.c_str());
    }
    // The terminator is a zero where the next object's size would stand. Fits kept these 4 bytes
    // free, so the write stays inside the buffer even for a full clip.
    At<uint32_t>(ClipSize()) = 0;
    ClipSize() += 4;
    const auto& clip = At<ClipBase>(0);
    // A later clip of the same id replaces the earlier one.
    m_clips[std::string(clip.id.view())].assign(m_buffer.begin(), m_buffer.begin() + clip.size);
    m_clipOpen = false;
}

// Lays out the magic, the count, one index entry per clip and then the records. The index comes
// out sorted because the map iterates in key order. size receives the exact byte count, while the
// block may be a few bytes longer.
std::vector<uint64_t> CClipImageBuilder::BuildImage(const ClipMap& clips, size_t& size)
{
    size = 8 + sizeof(ClipIndexEntry) * clips.size();
    for (const auto& [id, record] : clips)
        size += record.size();
    // Words of 8 bytes give the image an aligned start, and the division rounds up: 21 bytes take
    // 3 words, with the last 3 bytes left zero.
    std::vector<uint64_t> block((size + 7) / 8, 0);
    auto* bytes = reinterpret_cast<uint8_t*>(block.data());
    const uint32_t magic = ClipImageMagic;
    const uint32_t count = uint32_t(clips.size());
    std::memcpy(bytes, &magic, 4);
    std::memcpy(bytes + 4, &count, 4);
    auto* index = reinterpret_cast<ClipIndexEntry*>(bytes + 8);
    // Offsets count from the start of the image. If E is the size of an index entry, two records
    // of 100 and 60 bytes lie at 8 + 2E and 108 + 2E.
    size_t offset = 8 + sizeof(ClipIndexEntry) * clips.size();
    for (const auto& [id, record] : clips) {
        // Clearing the entry first keeps its padding and the unused tail of the id at fixed
        // values. SetString then stores the id with its hash.
        std::memset(static_cast<void*>(index), 0, sizeof *index);
        SetString(index->id, id);
        index->offset = uint32_t(offset);
        std::memcpy(bytes + offset, record.data(), record.size());
        offset += record.size();
        ++index;
    }
    return block;
}

} // namespace kx::misc::anim
