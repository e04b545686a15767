/*
 * Walks the quest image from level to scene to object, group and area, with one set of functions
 * serving two purposes. Given a null target they only check the bytes; given a level or scene they
 * also create the objects as they go, so both walks apply the same bounds. Each function takes a
 * position and the end of the enclosing record, and returns the position after what it read, or 0
 * on a violation. A shared flag in the reader records the first violation and makes later bounds
 * checks fail. Listing ids and finding a level skip from one level to the next by the stored
 * length.
 */
#include "quest/QuestData.h"

#include "core/text/TextConversion.h"
#include "quest/Level.h"
#include "quest/QuestImageLayout.h"
#include "quest/objects/Area.h"
#include "quest/objects/ClipObject.h"
#include "quest/objects/ImageObject.h"
#include "quest/objects/SceneGroup.h"

#include <cstring>
#include <string_view>

// The reader of the quest's binary image: its check in full, and a level built from its records.

namespace qe {

namespace {

using namespace quest_image;

// Every read is bounded by the end of the record that encloses it; the first violation stops the walk.
class CImageReader {
public:
    CImageReader(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}

    // Once false it is never set back, so a caller may make several reads and test it once at the
    // end.
    bool ok = true;

    // The order of the tests matters: at is known to be no greater than end before end - at is
    // computed, so the unsigned subtraction cannot wrap. With at 96, end 100 and count 8, 8 > 4
    // fails.
    bool Need(size_t at, size_t count, size_t end)
    {
        if (!ok || end > m_size || at > end || count > end - at)
            ok = false;
        return ok;
    }
    // The plain number readers do no check of their own; a successful Need must cover the bytes
    // first. Building values byte by byte makes them independent of the host's byte order and
    // alignment.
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
        // The longest length accepted is 87, whose terminator is then the last byte of the 88-byte
        // text. The length is tested first, so the terminator lookup stays inside the block.
        const size_t length = U16(at + IdBlock::Length);
        if (length >= IdCapacity || U16(at + IdBlock::Capacity) != IdCapacity ||
            m_bytes[at + IdBlock::Text + length] != 0) {
            ok = false;
            return {};
        }
        return ObjectId(std::string_view(reinterpret_cast<const char*>(m_bytes + at + IdBlock::Text), length));
    }
    // Unlike Id this trusts the stored length, so it belongs only on an image that has passed
    // Validate. The view points into the image and must not outlive it.
    std::string_view IdView(size_t at) const
    {
        return {reinterpret_cast<const char*>(m_bytes + at + IdBlock::Text), size_t(U16(at + IdBlock::Length))};
    }
    // A string area of slot bytes: a multiple of 4 holding a terminated text.
    std::string Text(size_t at, size_t slot, size_t end)
    {
        // A slot of 0 means no text and takes no bytes.
        if (slot == 0)
            return {};
        // By SlotSize a text of 4 characters takes a slot of 8, since its terminator needs room
        // beyond the fourth byte.
        if (slot % 4 != 0 || !Need(at, slot, end)) {
            ok = false;
            return {};
        }
        const char* p = reinterpret_cast<const char*>(m_bytes + at);
        const size_t n = strnlen(p, slot);
        // Reaching the end of the slot means no terminator was found, and the text would run into
        // the next record.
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
    // Zero can serve as the failure value because the first level starts at 4, after the magic
    // word, so no real record ends at 0.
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
    // The hint's text comes before the scripts, although its slot size is stored after theirs.
    // With the record at 4, a hint slot of 8 and a first script slot of 12, the hint is at 116,
    // the script at 124 and the next data at 136.
    v.hint = r.Text(at, hintSlot, end);
    at += hintSlot;
    for (int i = 0; i < 4; ++i) {
        v.scripts[i] = r.Text(at, slots[i], end);
        at += slots[i];
    }
    // A failed text leaves at meaningless, so the position is handed out only while the flag still
    // holds.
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
    // The two kinds share their layout up to byte 124; a clip has 4 more bytes for its alpha
    // switch, so the wrong size would misplace every later entry.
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
            image->SetFileTextureId(source);
            o = image;
        } else {
            auto* clip = new CClipObject();
            ApplyBase(*clip, v);
            clip->SetClipId(source);
            // The switch is a single byte, so the second byte read with it is masked off.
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
        // The count can be read before the group's length is checked, because Need has just
        // covered both fields.
        const uint32_t count = r.U32(at + GroupRecord::Count);
        // The group's length runs from its kind record, not from its base record, and includes the
        // 8 bytes of that record.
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
        // Both limits are needed: the count may stop short of the group's end, and a count too
        // large stops when the bytes run out. Each pass moves forward by at least a base record.
        for (uint32_t i = 0; i < count && child < groupEnd; ++i) {
            BaseValues cv;
            const size_t cat = ReadBase(r, child, groupEnd, cv);
            if (!cat)
                return 0;
            // An object of a type no reader knows is its base record alone, left out as it is from a scene's list
            // (its load named it): the pictures after it stay in the group. Anything else ends the children.
            if (cv.kind == KindNone) {
                child = cat;
                continue;
            }
            if (cv.kind != KindImage && cv.kind != KindClip)
                break;
            CBaseSceneObjectPtrT o;
            child = ReadPicture(r, cat, groupEnd, cv, group ? &o : nullptr);
            if (!child)
                return 0;
            if (group) {
                // The child list and the child's link to its group are set together, so that each
                // side knows the other.
                group->InsertChild(o, previous);
                o->SetParentGroup(group.get());
                previous = o.get();
            }
        }
        if (scene) {
            scene->InsertObject(group, last);
            last = group.get();
        }
        // The stored length decides where the next entry starts, so bytes left after the last
        // child read are skipped.
        return groupEnd;
    }
    // An entry without a kind is only its base record and texts: the walk steps over it and no
    // object is created.
    case KindNone:
        return at;
    // An area is refused here too, since areas have their own list after the objects.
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
    // Dividing the space left avoids a product that could overflow: 48 bytes left allow 6 points,
    // and a count of 7 fails.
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
    // A bad id needs no test of its own here: it clears the flag, and RecordEnd below then fails.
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
    // One insertion place serves both loops, so the first area is inserted with the last object as
    // its predecessor.
    CBaseSceneObject* last = nullptr;
    for (unsigned i = 0; i < objects; ++i)
        if (!(at = ReadObjectEntry(r, at, sceneEnd, scene.get(), last)))
            return 0;
    for (unsigned i = 0; i < areas; ++i)
        if (!(at = ReadAreaEntry(r, at, sceneEnd, scene.get(), last)))
            return 0;
    // The child list is refreshed only after every object and area is in, and before the level
    // receives the scene.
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
    // The two scripts lie back to back after the fixed part: with slots of 8 and 4 they start at
    // 108 and 116 from the level's start, and the first scene at 120.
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
    // An inflated scene count cannot run on, since each scene must fit its fixed 128 bytes before
    // the level's end.
    for (uint32_t i = 0; i < scenes; ++i)
        if (!(at = ReadScene(r, at, levelEnd, level)))
            return 0;
    return levelEnd;
}

} // namespace

bool CQuestData::Validate(const uint8_t* bytes, size_t size)
{
    // Four bytes are the least that can hold the magic word; an image of that word alone passes,
    // with no levels in it.
    if (!bytes || size < 4 || size % 4 != 0)
        return false;
    CImageReader r(bytes, size);
    if (r.U32(0) != Magic)
        return false;
    // Each level ends at or before size and is at least 108 bytes long, so the loop moves forward
    // and finishes exactly at size. Trailing bytes too few for a level make the check fail.
    for (size_t pos = 4; pos < size;)
        if (!(pos = ReadLevel(r, pos, size, nullptr)))
            return false;
    return r.ok;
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
        // A length below the fixed part would stall the walk, at 0 forever, so it ends the list.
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
        // The first level with the id is taken, and the comparison is exact, including case.
        if (r.IdView(pos) == wanted) {
            CLevelPtrT level(new CLevel());
            // Building repeats the bounds checks; on a violation the partly filled level is
            // dropped and the caller gets null.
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

} // namespace qe
