#include "quest/QuestData.h"

#include "core/Singleton.h"

#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "core/files/SafeFile.h"
#include "core/settings/AttributeCheck.h"
#include "core/settings/SettingReaders.h"
#include "core/settings/Settings.h"
#include "core/text/TextConversion.h"
#include "quest/Level.h"
#include "quest/objects/Area.h"
#include "quest/objects/ClipObject.h"
#include "quest/objects/ImageObject.h"
#include "quest/objects/SceneGroup.h"

#include <cstring>
#include <memory>
#include <string_view>

#include <lua.hpp>

namespace qe {

namespace {

// The records of the image, little-endian, each field's byte offset from the start of its record. Levels, scenes
// and object entries begin with an id block; a record's texts follow its fixed part, each in a slot of a multiple
// of 4 bytes.
constexpr size_t IdCapacity = 88;
struct IdBlock {
    static constexpr size_t Length = 0;   // u16, below the capacity
    static constexpr size_t Capacity = 2; // u16, always IdCapacity
    static constexpr size_t Hash = 4;     // u16, then u16 0
    static constexpr size_t Text = 8;     // IdCapacity bytes, zero-padded
    static constexpr size_t Size = Text + IdCapacity;
};
struct LevelRecord {
    static constexpr size_t ScriptSlot = IdBlock::Size; // u16, the level script's slot
    static constexpr size_t StartSlot = 98;             // u16, the start script's slot
    static constexpr size_t SceneCount = 100;           // u32
    static constexpr size_t Length = 104;               // u32, the whole level with its scenes
    static constexpr size_t Size = 108;                 // then the two scripts, then the scenes
};
struct SceneRecord {
    static constexpr size_t Flags = IdBlock::Size; // u32
    static constexpr size_t SceneSize = 100;       // two f32
    static constexpr size_t Offset = 108;          // two f32
    static constexpr size_t ScriptSlot = 116;      // u32
    static constexpr size_t Length = 120;          // u32, the whole scene with its entries
    static constexpr size_t ObjectCount = 124;     // u16, top-level objects and groups
    static constexpr size_t AreaCount = 126;       // u16
    static constexpr size_t Size = 128;            // then the script, the objects, the areas
};
// The start of every object, group and area entry; the kind's own record follows its texts.
struct BaseRecord {
    static constexpr size_t Flags = IdBlock::Size; // u32
    static constexpr size_t ScriptSlots = 100;     // four u16
    static constexpr size_t HintSlot = 108;        // u16
    static constexpr size_t Kind = 110;            // u16
    static constexpr size_t Size = 112;            // then the hint and the four scripts
};
// An image or clip object: the id of its texture or clip, then its look.
struct PictureRecord {
    static constexpr size_t Red = IdBlock::Size; // four u16: red, green, blue, alpha
    static constexpr size_t Green = 98;
    static constexpr size_t Blue = 100;
    static constexpr size_t Alpha = 102;
    static constexpr size_t Pos = 104;         // two f32
    static constexpr size_t PictureSize = 112; // two f32
    static constexpr size_t Angle = 120;       // f32
    static constexpr size_t ImageSize = 124;   // an image ends here
    static constexpr size_t UseAlpha = 124;    // a clip's: u8, then three bytes 0
    static constexpr size_t ClipSize = 128;
};
struct GroupRecord {
    static constexpr size_t Length = 0; // u32, the whole group with its children
    static constexpr size_t Count = 4;  // u32, the child entries that follow
    static constexpr size_t Size = 8;
};
struct AreaRecord {
    static constexpr size_t Pos = 0;         // two f32
    static constexpr size_t AreaSize = 8;    // two f32
    static constexpr size_t Angle = 16;      // f32
    static constexpr size_t PointCount = 20; // u32, the points (two f32 each) that follow
    static constexpr size_t Size = 24;
};
constexpr size_t PointRecordSize = 8;
static_assert(LevelRecord::Length + 4 == LevelRecord::Size && SceneRecord::AreaCount + 2 == SceneRecord::Size &&
                  BaseRecord::ScriptSlots + 4 * 2 == BaseRecord::HintSlot && BaseRecord::Kind + 2 == BaseRecord::Size &&
                  PictureRecord::Angle + 4 == PictureRecord::ImageSize &&
                  AreaRecord::PointCount + 4 == AreaRecord::Size && GroupRecord::Count + 4 == GroupRecord::Size,
              "each record's last field ends it");
// One record with its texts never grows beyond what the format's builders stage at once.
constexpr size_t MaxRecordBytes = 0x20000;
constexpr size_t MaxShortText = 65531;

enum Kind : uint16_t { KindNone = 0, KindGroup = 1, KindImage = 2, KindClip = 3, KindArea = 4 };

uint32_t SlotSize(size_t n) { return n ? uint32_t((n & ~size_t(3)) + 4) : 0; }

// ---- building ------------------------------------------------------------------------------

class CImageWriter {
public:
    std::vector<uint8_t> out;
    bool ok = true;

    void U8(uint8_t v) { out.push_back(v); }
    void U16(uint16_t v)
    {
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    void U32(uint32_t v)
    {
        U16(uint16_t(v));
        U16(uint16_t(v >> 16));
    }
    void F32(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void Vec(const kx::misc::Vector<float>& v)
    {
        F32(v.X);
        F32(v.Y);
    }
    void PatchU32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out[at + size_t(i)] = uint8_t(v >> (8 * i));
    }
    void Id(std::string_view text)
    {
        // Cut as the XML loader cuts it, so both roads give the same object; one line names the id.
        if (text.size() >= IdCapacity) {
            KX_LOG("quest", kx::diag::LogWarning, "quest image: id \"%.*s\" longer than 87 bytes, cut",
                   int(text.size()), text.data());
            text = text.substr(0, IdCapacity - 1);
        }
        const kx::String<char, IdCapacity> id(text);
        U16(uint16_t(text.size()));
        U16(uint16_t(IdCapacity));
        U16(id.GetHash());
        U16(0);
        const size_t at = out.size();
        out.resize(at + IdCapacity, 0);
        std::memcpy(out.data() + at, text.data(), text.size());
    }
    // The slot of a text in a 16-bit field.
    uint16_t ShortSlot(const std::string& text, std::string_view owner)
    {
        if (text.size() > MaxShortText) {
            Fail("a text longer than 65531 bytes", owner);
            return 0;
        }
        return uint16_t(SlotSize(text.size()));
    }
    void Text(const std::string& text)
    {
        if (text.empty())
            return;
        const size_t at = out.size();
        out.resize(at + SlotSize(text.size()), 0);
        std::memcpy(out.data() + at, text.data(), text.size());
    }
    // A record with its texts must fit the staging size.
    void EndRecord(size_t start, std::string_view owner)
    {
        if (out.size() - start > MaxRecordBytes)
            Fail("a record with its texts beyond 0x20000 bytes", owner);
    }
    void Fail(const char* what, std::string_view owner)
    {
        if (ok)
            KX_LOG("quest", kx::diag::LogError, "quest image not built: %s (at \"%.*s\")", what, int(owner.size()),
                   owner.data());
        ok = false;
    }
};

using Group = kx::core::CSettingsGroup;

// A script or hint in the image's text form. A text the conversion refuses (too long, not UTF-8) is left empty, as
// the XML loader leaves it, with a line naming its owner: one bad text never costs the whole quest.
std::string ImageText(const Group& g, const char* name, std::string_view owner)
{
    const std::string& source = g.GetValue(name);
    std::string text = kx::misc::Utf8ToAnsi(source);
    if (text.empty() && !source.empty())
        KX_LOG("quest", kx::diag::LogWarning, "quest image: \"%s\" of \"%.*s\" does not convert, left empty", name,
               int(owner.size()), owner.data());
    return text;
}

bool IsNamed(const Group& g, std::string_view name) { return g.GetId().view() == name; }

uint16_t KindOf(const Group& element)
{
    if (IsNamed(element, "group"))
        return KindGroup;
    if (IsNamed(element, "area"))
        return KindArea;
    if (IsNamed(element, "object")) {
        const std::string& type = element.GetValue("type");
        if (type == "clip")
            return KindClip;
        if (type == "image")
            return KindImage;
    }
    return KindNone;
}

// Elements the reader could not tell apart from the records around them are left out, with a log line.
bool Known(const Group& element, std::string_view name, std::string_view where)
{
    if (IsNamed(element, name))
        return true;
    KX_LOG("quest", kx::diag::LogWarning, "quest image: element <%s> in %.*s left out", element.GetId().c_str(),
           int(where.size()), where.data());
    return false;
}

int CountNamed(const Group& parent, std::string_view name)
{
    int n = 0;
    for (const auto& c : parent.GetChildren())
        n += IsNamed(*c, name) ? 1 : 0;
    return n;
}

float FloatOf(const Group& g, const char* name)
{
    float f = 0;
    kx::core::ReadSettingFloat(g, name, f);
    return f;
}

kx::misc::Vector<float> VectorOf(const Group& g, const char* name)
{
    kx::misc::Vector<float> v;
    kx::core::ReadSettingVector(g, name, v);
    return v;
}

void WriteEntry(CImageWriter& w, const Group& e, uint16_t kind)
{
    const size_t start = w.out.size();
    const std::string& id = e.GetValue("id");
    const std::string hint = ImageText(e, "hint", id);
    std::string scripts[4];
    static const char* const names[4] = {"s1", "s2", "s3", "s4"};
    for (int i = 0; i < 4; ++i)
        scripts[i] = ImageText(e, names[i], id);
    w.Id(id);
    int flags = 0;
    e.ReadValue("object_flags", flags);
    w.U32(uint32_t(flags));
    for (const std::string& s : scripts)
        w.U16(w.ShortSlot(s, id));
    w.U16(w.ShortSlot(hint, id));
    w.U16(kind);
    w.Text(hint);
    for (const std::string& s : scripts)
        w.Text(s);
    if (kind == KindImage || kind == KindClip) {
        w.Id(e.GetValue(kind == KindImage ? "image_id" : "clip_id"));
        const kx::graphics::Color c =
            e.IsValue("color") ? kx::core::ParseColorText(e.GetValue("color")) : kx::graphics::Color();
        w.U16(uint16_t(c.r));
        w.U16(uint16_t(c.g));
        w.U16(uint16_t(c.b));
        w.U16(uint16_t(c.a));
        w.Vec(VectorOf(e, "offset"));
        w.Vec(VectorOf(e, "size"));
        w.F32(FloatOf(e, "angle"));
        if (kind == KindClip) {
            w.U8(e.GetValue("use_alpha") == "true" ? 1 : 0);
            w.U8(0);
            w.U16(0);
        }
        w.EndRecord(start, id);
    } else if (kind == KindGroup) {
        w.EndRecord(start, id);
        const size_t group = w.out.size();
        w.U32(0);
        w.U32(uint32_t(CountNamed(e, "object")));
        for (const auto& c : e.GetChildren())
            if (Known(*c, "object", "a group"))
                WriteEntry(w, *c, KindOf(*c));
        w.PatchU32(group, uint32_t(w.out.size() - group));
    } else if (kind == KindArea) {
        w.Vec(VectorOf(e, "offset"));
        w.Vec(VectorOf(e, "size"));
        w.F32(FloatOf(e, "angle"));
        w.U32(uint32_t(CountNamed(e, "point")));
        w.EndRecord(start, id);
        for (const auto& p : e.GetChildren())
            if (Known(*p, "point", "an area"))
                w.Vec(VectorOf(*p, "offset"));
    } else {
        w.EndRecord(start, id);
    }
}

void WriteScene(CImageWriter& w, const Group& s)
{
    const size_t start = w.out.size();
    const std::string& id = s.GetValue("id");
    const Group* objects = s.GetChildRef("objects");
    const Group* areas = s.GetChildRef("areas");
    int objectCount = 0;
    if (objects)
        for (const auto& c : objects->GetChildren())
            objectCount += IsNamed(*c, "object") || IsNamed(*c, "group") ? 1 : 0;
    const int areaCount = areas ? CountNamed(*areas, "area") : 0;
    if (objectCount > 0xFFFF || areaCount > 0xFFFF)
        w.Fail("more than 65535 objects or areas in a scene", id);
    const std::string script = ImageText(s, "script", id);
    w.Id(id);
    int flags = 0;
    s.ReadValue("flags", flags);
    w.U32(uint32_t(flags));
    w.Vec(VectorOf(s, "size"));
    w.Vec(VectorOf(s, "offset"));
    w.U32(SlotSize(script.size()));
    w.U32(0);
    w.U16(uint16_t(objectCount));
    w.U16(uint16_t(areaCount));
    w.Text(script);
    w.EndRecord(start, id);
    if (objects)
        for (const auto& c : objects->GetChildren())
            if (IsNamed(*c, "group") || Known(*c, "object", "objects"))
                WriteEntry(w, *c, KindOf(*c));
    if (areas)
        for (const auto& c : areas->GetChildren())
            if (Known(*c, "area", "areas"))
                WriteEntry(w, *c, KindArea);
    w.PatchU32(start + SceneRecord::Length, uint32_t(w.out.size() - start));
}

void WriteLevel(CImageWriter& w, const Group& l)
{
    const size_t start = w.out.size();
    const std::string& id = l.GetValue("id");
    const std::string s1 = ImageText(l, "s1", id);
    const std::string s2 = ImageText(l, "s2", id);
    w.Id(id);
    w.U16(w.ShortSlot(s1, id));
    w.U16(w.ShortSlot(s2, id));
    w.U32(uint32_t(CountNamed(l, "scene")));
    w.U32(0);
    w.Text(s1);
    w.Text(s2);
    w.EndRecord(start, id);
    for (const auto& c : l.GetChildren())
        if (Known(*c, "scene", "a level"))
            WriteScene(w, *c);
    w.PatchU32(start + LevelRecord::Length, uint32_t(w.out.size() - start));
}

// ---- reading -------------------------------------------------------------------------------

// Every read is bounded by the end of the record that encloses it; the first violation stops the walk.
class CImageReader {
public:
    CImageReader(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}

    bool ok = true;

    bool Need(size_t at, size_t count, size_t end)
    {
        if (!ok || end > m_size || at > end || count > end - at)
            ok = false;
        return ok;
    }
    uint16_t U16(size_t at) const { return uint16_t(m_bytes[at] | (m_bytes[at + 1] << 8)); }
    uint32_t U32(size_t at) const { return uint32_t(U16(at)) | (uint32_t(U16(at + 2)) << 16); }
    float F32(size_t at) const
    {
        const uint32_t v = U32(at);
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    kx::misc::Vector<float> Vec(size_t at) const { return {F32(at), F32(at + 4)}; }
    // An id block: length within capacity, capacity 88, its text terminated.
    ObjectId Id(size_t at, size_t end)
    {
        if (!Need(at, IdBlock::Size, end))
            return {};
        const size_t length = U16(at + IdBlock::Length);
        if (length >= IdCapacity || U16(at + IdBlock::Capacity) != IdCapacity ||
            m_bytes[at + IdBlock::Text + length] != 0) {
            ok = false;
            return {};
        }
        return ObjectId(std::string_view(reinterpret_cast<const char*>(m_bytes + at + IdBlock::Text), length));
    }
    std::string_view IdView(size_t at) const
    {
        return {reinterpret_cast<const char*>(m_bytes + at + IdBlock::Text), size_t(U16(at + IdBlock::Length))};
    }
    // A string area of slot bytes: a multiple of 4 holding a terminated text.
    std::string Text(size_t at, size_t slot, size_t end)
    {
        if (slot == 0)
            return {};
        if (slot % 4 != 0 || !Need(at, slot, end)) {
            ok = false;
            return {};
        }
        const char* p = reinterpret_cast<const char*>(m_bytes + at);
        const size_t n = strnlen(p, slot);
        if (n == slot) {
            ok = false;
            return {};
        }
        return std::string(p, n);
    }

private:
    const uint8_t* m_bytes;
    size_t m_size;
};

// The end of a record of at least fixed bytes whose whole length (a multiple of 4) is length: 0 unless it lies
// inside end.
size_t RecordEnd(CImageReader& r, size_t pos, size_t fixed, size_t length, size_t end)
{
    if (length < fixed || length % 4 != 0 || !r.Need(pos, length, end)) {
        r.ok = false;
        return 0;
    }
    return pos + length;
}

struct BaseValues {
    ObjectId id;
    uint32_t flags = 0;
    std::string scripts[4];
    std::string hint;
    uint16_t kind = 0;
};

// The base record and its texts at pos; returns the position after them, or 0 after a violation.
size_t ReadBase(CImageReader& r, size_t pos, size_t end, BaseValues& v)
{
    if (!r.Need(pos, BaseRecord::Size, end))
        return 0;
    v.id = r.Id(pos, end);
    v.flags = r.U32(pos + BaseRecord::Flags);
    uint16_t slots[4];
    for (int i = 0; i < 4; ++i)
        slots[i] = r.U16(pos + BaseRecord::ScriptSlots + size_t(i) * 2);
    const uint16_t hintSlot = r.U16(pos + BaseRecord::HintSlot);
    v.kind = r.U16(pos + BaseRecord::Kind);
    size_t at = pos + BaseRecord::Size;
    v.hint = r.Text(at, hintSlot, end);
    at += hintSlot;
    for (int i = 0; i < 4; ++i) {
        v.scripts[i] = r.Text(at, slots[i], end);
        at += slots[i];
    }
    return r.ok ? at : 0;
}

void ApplyBase(CBaseSceneObject& o, const BaseValues& v)
{
    o.SetId(v.id);
    o.SetObjectFlags(int(v.flags));
    o.SetHint(v.hint.empty() ? std::u16string() : kx::misc::ToWide(v.hint));
    for (int i = 0; i < 4; ++i)
        o.SetLuaScript(v.scripts[i], i);
}

// An image or clip object's kind record at pos; build null only checks it.
size_t ReadPicture(CImageReader& r, size_t pos, size_t end, const BaseValues& v, CBaseSceneObjectPtrT* build)
{
    const size_t size = v.kind == KindImage ? PictureRecord::ImageSize : PictureRecord::ClipSize;
    if (!r.Need(pos, size, end))
        return 0;
    const ObjectId source = r.Id(pos, end);
    if (!r.ok)
        return 0;
    if (build) {
        // Stored red, green, blue, alpha; the colour takes alpha first.
        const kx::graphics::Color c(
            int16_t(r.U16(pos + PictureRecord::Alpha)), int16_t(r.U16(pos + PictureRecord::Red)),
            int16_t(r.U16(pos + PictureRecord::Green)), int16_t(r.U16(pos + PictureRecord::Blue)));
        CBaseSceneObject* o;
        if (v.kind == KindImage) {
            auto* image = new CImageObject();
            ApplyBase(*image, v);
            image->SetTextureId(source);
            o = image;
        } else {
            auto* clip = new CClipObject();
            ApplyBase(*clip, v);
            clip->SetClipId(source);
            clip->UseAlpha(r.U16(pos + PictureRecord::UseAlpha) & 0xFF);
            o = clip;
        }
        *build = o;
        o->SetColor(c);
        o->SetPos(r.Vec(pos + PictureRecord::Pos));
        o->SetSize(r.Vec(pos + PictureRecord::PictureSize));
        o->SetAngle(r.F32(pos + PictureRecord::Angle));
    }
    return pos + size;
}

// One top-level entry of a scene's object list; returns the position of the next one (0 after a violation).
size_t ReadObjectEntry(CImageReader& r, size_t pos, size_t end, CScene* scene, CBaseSceneObject*& last)
{
    BaseValues v;
    const size_t at = ReadBase(r, pos, end, v);
    if (!at)
        return 0;
    switch (v.kind) {
    case KindImage:
    case KindClip: {
        CBaseSceneObjectPtrT o;
        const size_t next = ReadPicture(r, at, end, v, scene ? &o : nullptr);
        if (next && scene) {
            scene->InsertObject(o, last);
            last = o.get();
        }
        return next;
    }
    case KindGroup: {
        if (!r.Need(at, GroupRecord::Size, end))
            return 0;
        const uint32_t count = r.U32(at + GroupRecord::Count);
        const size_t groupEnd = RecordEnd(r, at, GroupRecord::Size, r.U32(at + GroupRecord::Length), end);
        if (!groupEnd)
            return 0;
        CSceneGroupPtrT group;
        if (scene) {
            group = new CSceneGroup();
            ApplyBase(*group, v);
        }
        size_t child = at + GroupRecord::Size;
        CBaseSceneObject* previous = nullptr;
        for (uint32_t i = 0; i < count && child < groupEnd; ++i) {
            BaseValues cv;
            const size_t cat = ReadBase(r, child, groupEnd, cv);
            if (!cat)
                return 0;
            // The children end at the first entry that is not a picture.
            if (cv.kind != KindImage && cv.kind != KindClip)
                break;
            CBaseSceneObjectPtrT o;
            child = ReadPicture(r, cat, groupEnd, cv, group ? &o : nullptr);
            if (!child)
                return 0;
            if (group) {
                group->InsertChild(o, previous);
                o->SetParentGroup(group.get());
                previous = o.get();
            }
        }
        if (scene) {
            scene->InsertObject(group, last);
            last = group.get();
        }
        return groupEnd;
    }
    case KindNone:
        return at;
    default:
        r.ok = false;
        return 0;
    }
}

size_t ReadAreaEntry(CImageReader& r, size_t pos, size_t end, CScene* scene, CBaseSceneObject*& last)
{
    BaseValues v;
    const size_t at = ReadBase(r, pos, end, v);
    if (!at || v.kind != KindArea || !r.Need(at, AreaRecord::Size, end)) {
        r.ok = false;
        return 0;
    }
    const uint32_t count = r.U32(at + AreaRecord::PointCount);
    const size_t points = at + AreaRecord::Size;
    if (count > (end - points) / PointRecordSize) {
        r.ok = false;
        return 0;
    }
    if (scene) {
        CAreaPtrT area(new CArea());
        ApplyBase(*area, v);
        area->SetPos(r.Vec(at + AreaRecord::Pos));
        area->SetSize(r.Vec(at + AreaRecord::AreaSize));
        area->SetAngle(r.F32(at + AreaRecord::Angle));
        CAreaPoint* previous = nullptr;
        for (uint32_t i = 0; i < count; ++i) {
            CAreaPointPtrT p(new CAreaPoint(r.Vec(points + size_t(i) * PointRecordSize)));
            area->InsertPoint(p, previous);
            previous = p.get();
        }
        scene->InsertArea(area, last);
        last = area.get();
    }
    return points + size_t(count) * PointRecordSize;
}

// The scene record at pos inside a level ending at end; returns the scene's end (0 after a violation).
size_t ReadScene(CImageReader& r, size_t pos, size_t end, CLevel* level)
{
    if (!r.Need(pos, SceneRecord::Size, end))
        return 0;
    const ObjectId id = r.Id(pos, end);
    const size_t scriptSlot = r.U32(pos + SceneRecord::ScriptSlot);
    const uint16_t objects = r.U16(pos + SceneRecord::ObjectCount);
    const uint16_t areas = r.U16(pos + SceneRecord::AreaCount);
    const size_t sceneEnd = RecordEnd(r, pos, SceneRecord::Size, r.U32(pos + SceneRecord::Length), end);
    if (!sceneEnd)
        return 0;
    const std::string script = r.Text(pos + SceneRecord::Size, scriptSlot, sceneEnd);
    if (!r.ok)
        return 0;
    CScenePtrT scene;
    if (level) {
        scene = new CScene(id);
        scene->SetFlags(int(r.U32(pos + SceneRecord::Flags)));
        scene->SetSize(r.Vec(pos + SceneRecord::SceneSize));
        scene->SetOffset(r.Vec(pos + SceneRecord::Offset));
        scene->SetScript(script);
    }
    size_t at = pos + SceneRecord::Size + scriptSlot;
    CBaseSceneObject* last = nullptr;
    for (unsigned i = 0; i < objects; ++i)
        if (!(at = ReadObjectEntry(r, at, sceneEnd, scene.get(), last)))
            return 0;
    for (unsigned i = 0; i < areas; ++i)
        if (!(at = ReadAreaEntry(r, at, sceneEnd, scene.get(), last)))
            return 0;
    if (level) {
        scene->UpdateTotalChildList();
        level->InsertScene(scene, nullptr);
    }
    return sceneEnd;
}

// The level record at pos; returns the next level's position (0 after a violation).
size_t ReadLevel(CImageReader& r, size_t pos, size_t end, CLevel* level)
{
    if (!r.Need(pos, LevelRecord::Size, end))
        return 0;
    const ObjectId id = r.Id(pos, end);
    const uint16_t s1 = r.U16(pos + LevelRecord::ScriptSlot);
    const uint16_t s2 = r.U16(pos + LevelRecord::StartSlot);
    const uint32_t scenes = r.U32(pos + LevelRecord::SceneCount);
    const size_t levelEnd = RecordEnd(r, pos, LevelRecord::Size, r.U32(pos + LevelRecord::Length), end);
    if (!levelEnd)
        return 0;
    const std::string script = r.Text(pos + LevelRecord::Size, s1, levelEnd);
    const std::string start = r.Text(pos + LevelRecord::Size + s1, s2, levelEnd);
    if (!r.ok)
        return 0;
    if (level) {
        level->SetId(id);
        level->SetLuaScript(script, CLevel::ScriptLevel);
        level->SetLuaScript(start, CLevel::ScriptStart);
    }
    size_t at = pos + LevelRecord::Size + s1 + s2;
    for (uint32_t i = 0; i < scenes; ++i)
        if (!(at = ReadScene(r, at, levelEnd, level)))
            return 0;
    return levelEnd;
}

// ---- checks of the document ------------------------------------------------------------------

// What the readers of a quest document know besides what the image keeps: the quest tree read by scripts
// (qe.CQuest.Load) takes "ud", "group_id" and "editor_flags" too.
void DeclareQuestAttributes()
{
    static const bool declared = [] {
        kx::core::DeclareAttributes("level", {"id", "s1", "s2"});
        kx::core::DeclareAttributes("scene", {"id", "flags", "script", "size", "offset"});
        for (const char* kind : {"object", "group", "area"})
            kx::core::DeclareAttributes(kind, {"id", "type", "hint", "s1", "s2", "s3", "s4", "object_flags",
                                               "editor_flags", "image_id", "clip_id", "color", "offset", "size",
                                               "angle", "use_alpha", "ud", "group_id"});
        kx::core::DeclareAttributes("point", {"offset"});
        return true;
    }();
    (void)declared;
}

// Compiles each script of the quest's levels, scenes and objects as the level will (inside a function), so that a
// syntax error is named with its object and file when the quest loads instead of at the first click.
class CScriptCheck {
public:
    explicit CScriptCheck(std::string_view file) : m_file(file), m_state(luaL_newstate(), &lua_close) {}

    void Walk(const Group& group, const std::string& level, const std::string& scene)
    {
        const std::string& id = group.GetValue("id");
        if (IsNamed(group, "level")) {
            Check(group, {"s1", "s2"}, "level \"" + id + "\"");
            for (const auto& c : group.GetChildren())
                Walk(*c, id, scene);
            return;
        }
        if (IsNamed(group, "scene")) {
            Check(group, {"script"}, "scene \"" + id + "\" (level \"" + level + "\")");
            for (const auto& c : group.GetChildren())
                Walk(*c, level, id);
            return;
        }
        if (IsNamed(group, "object") || IsNamed(group, "group") || IsNamed(group, "area"))
            Check(group, {"s1", "s2", "s3", "s4"},
                  std::string(group.GetId().view()) + " \"" + id + "\" (level \"" + level + "\", scene \"" + scene +
                      "\")");
        for (const auto& c : group.GetChildren())
            Walk(*c, level, scene);
    }

private:
    void Check(const Group& group, std::initializer_list<const char*> names, const std::string& owner)
    {
        lua_State* L = m_state.get();
        if (!L)
            return;
        for (const char* name : names) {
            const std::string& text = group.GetValue(name);
            if (text.empty())
                continue;
            // The script's first line is the chunk's first line, so the line numbers are the script's own.
            const std::string chunk = "return function(self) " + text + "\nend";
            const std::string chunkName = "=" + m_file;
            if (luaL_loadbuffer(L, chunk.data(), chunk.size(), chunkName.c_str()) != 0) {
                std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
                if (error.compare(0, m_file.size() + 1, m_file + ":") == 0)
                    error = "line " + error.substr(m_file.size() + 1);
                KX_LOG("quest", kx::diag::LogWarning, "%s: %s: %s does not compile: %s", m_file.c_str(), owner.c_str(),
                       name, error.c_str());
            }
            lua_settop(L, 0);
        }
    }

    std::string m_file;
    std::unique_ptr<lua_State, decltype(&lua_close)> m_state;
};

} // namespace

CQuestData& CQuestData::Instance() { return kx::core::TSingleton<CQuestData>::Instance(); }

CQuestData::~CQuestData() { Free(); }

void CQuestData::Free()
{
    m_file.Release();
    m_owned.clear();
    m_owned.shrink_to_fit();
    m_image = nullptr;
    m_size = 0;
    m_built = false;
}

std::vector<uint8_t> CQuestData::Build(const kx::core::CSettingsGroup& root)
{
    CImageWriter w;
    w.U32(Magic);
    for (const auto& level : root.GetChildren())
        if (Known(*level, "level", "the quest"))
            WriteLevel(w, *level);
    if (!w.ok)
        return {};
    return std::move(w.out);
}

bool CQuestData::Validate(const uint8_t* bytes, size_t size)
{
    if (!bytes || size < 4 || size % 4 != 0)
        return false;
    CImageReader r(bytes, size);
    if (r.U32(0) != Magic)
        return false;
    for (size_t pos = 4; pos < size;)
        if (!(pos = ReadLevel(r, pos, size, nullptr)))
            return false;
    return r.ok;
}

bool CQuestData::SetImage(std::vector<uint8_t> image)
{
    Free();
    if (!Validate(image.data(), image.size())) {
        KX_LOG("quest", kx::diag::LogError, "quest image rejected: damaged or inconsistent");
        return false;
    }
    m_owned = std::move(image);
    m_image = m_owned.data();
    m_size = m_owned.size();
    m_built = true;
    return true;
}

void CQuestData::Load(const std::string& dumpPath, const std::string& xmlPath)
{
    Free();
    bool damaged = false;
    if (kx::core::CContentFile file = kx::core::CContentFile::FetchDump(dumpPath, xmlPath, false)) {
        const uint8_t* bytes = file.Data();
        const size_t size = file.Size();
        if (size < 4 || (bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24) != Magic) {
            kx::diag::ShowA("Error", "quest.bindump has incompatible version.");
            return;
        }
        if (Validate(bytes, size)) {
            m_image = bytes;
            m_size = size;
            m_built = false;
            m_file = std::move(file);
            return;
        }
        KX_LOG("quest", kx::diag::LogError, "%s is damaged: the quest is built from %s instead", dumpPath.c_str(),
               xmlPath.c_str());
        damaged = true;
    }
    kx::core::CSettings settings;
    settings.LoadXml(xmlPath);
    const kx::core::CSettingsGroup* document = settings.GetFirstChildRef();
    std::vector<uint8_t> image = document ? Build(*document) : std::vector<uint8_t>();
    if (image.empty() && !document) {
        // Without a document the image holds the magic word alone: no levels.
        image = {uint8_t(Magic), uint8_t(Magic >> 8), uint8_t(Magic >> 16), uint8_t(Magic >> 24)};
    }
    if (document) {
        DeclareQuestAttributes();
        kx::core::ReportUnknownAttributes(*document, xmlPath);
        CScriptCheck check(xmlPath);
        for (const auto& level : document->GetChildren())
            check.Walk(*level, "", "");
    }
    if (SetImage(std::move(image)) && damaged && document)
        kx::core::RewriteDamagedDump(dumpPath, xmlPath,
                                     std::string_view(reinterpret_cast<const char*>(m_image), m_size), "quest");
}

std::vector<std::string> CQuestData::GetLevelIds() const
{
    std::vector<std::string> ids;
    if (!m_image)
        return ids;
    CImageReader r(m_image, m_size);
    for (size_t pos = 4; pos + LevelRecord::Size <= m_size;) {
        ids.emplace_back(r.IdView(pos));
        const size_t length = r.U32(pos + LevelRecord::Length);
        if (length < LevelRecord::Size)
            break;
        pos += length;
    }
    return ids;
}

CLevelPtrT CQuestData::CreateLevel(const char* id) const
{
    if (!m_image || !id)
        return nullptr;
    const std::string_view wanted(id);
    CImageReader r(m_image, m_size);
    for (size_t pos = 4; pos + LevelRecord::Size <= m_size;) {
        const size_t length = r.U32(pos + LevelRecord::Length);
        if (r.IdView(pos) == wanted) {
            CLevelPtrT level(new CLevel());
            if (!ReadLevel(r, pos, m_size, level.get()))
                return nullptr;
            return level;
        }
        if (length < LevelRecord::Size)
            break;
        pos += length;
    }
    return nullptr;
}

bool CQuestData::WriteDump(const std::string& path) const
{
    if (!m_image) {
        KX_LOG("quest", kx::diag::LogError, "%s not written: no quest image was built", path.c_str());
        return false;
    }
    if (!m_built) {
        KX_LOG("quest", kx::diag::LogInfo, "%s not written: the quest was read from that image", path.c_str());
        return false;
    }
    return kx::core::WriteFileSafely(path, std::string_view(reinterpret_cast<const char*>(m_image), m_size), "quest");
}

} // namespace qe
