#include "quest/QuestData.h"

#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "core/settings/SettingReaders.h"
#include "core/settings/Settings.h"
#include "core/text/TextConversion.h"
#include "quest/QuestImageLayout.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

// The writer of the quest's binary image: a quest document's settings tree as the records of QuestImageLayout.h.

namespace qe {

namespace {

using namespace quest_image;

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
        // Cut as the XML loader cuts it, so both roads give the same object; the quest's load names the id with its
        // file and line (CDocumentCheck).
        if (text.size() >= IdCapacity)
            text = text.substr(0, IdCapacity - 1);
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
    // An area among the objects or an object among the areas is named by the document's check, with its file and
    // line, as the quest loads.
    const bool swapped = (where == "objects" && IsNamed(element, "area")) ||
                         (where == "areas" && (IsNamed(element, "object") || IsNamed(element, "group")));
    KX_LOG("quest", swapped ? kx::diag::LogTrace : kx::diag::LogWarning, "quest image: element <%s> in %.*s left out",
           element.GetId().c_str(), int(where.size()), where.data());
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

// The objects (groups included) and areas of a scene, as its record counts them.
struct SceneCounts {
    int objects = 0;
    int areas = 0;
};
SceneCounts CountScene(const Group& s)
{
    SceneCounts n;
    if (const Group* objects = s.GetChildRef("objects"))
        for (const auto& c : objects->GetChildren())
            n.objects += IsNamed(*c, "object") || IsNamed(*c, "group") ? 1 : 0;
    if (const Group* areas = s.GetChildRef("areas"))
        n.areas = CountNamed(*areas, "area");
    return n;
}

// A scene counts its objects and its areas in 16 bits. A level with a scene over that is left out whole (played
// without that scene it would not be the level its maker made), with a box naming the scene: the other levels play.
bool FitsImage(const Group& level)
{
    for (const auto& s : level.GetChildren()) {
        if (!IsNamed(*s, "scene"))
            continue;
        const SceneCounts n = CountScene(*s);
        if (n.objects <= MaxSceneEntries && n.areas <= MaxSceneEntries)
            continue;
        const int line = kx::core::CSettings::LineOf(*s);
        // A script's Load may build the quest at every frame: the box once for each scene in a run.
        const std::string text =
            "Level \"" + level.GetValue("id") + "\" cannot be played: its scene \"" + s->GetValue("id") + "\" (" +
            kx::core::CSettings::SourceOf(*s) + (line > 0 ? ", line " + std::to_string(line) : "") + ") holds " +
            std::to_string(std::max(n.objects, n.areas)) + " " + (n.objects > MaxSceneEntries ? "objects" : "areas") +
            ", over the " + std::to_string(MaxSceneEntries) + " a scene may have.";
        kx::diag::ShowErrorOnce("Error", text.c_str());
        return false;
    }
    return true;
}

void WriteScene(CImageWriter& w, const Group& s)
{
    const size_t start = w.out.size();
    const std::string& id = s.GetValue("id");
    const Group* objects = s.GetChildRef("objects");
    const Group* areas = s.GetChildRef("areas");
    const SceneCounts counts = CountScene(s);
    const std::string script = ImageText(s, "script", id);
    w.Id(id);
    int flags = 0;
    s.ReadValue("flags", flags);
    w.U32(uint32_t(flags));
    w.Vec(VectorOf(s, "size"));
    w.Vec(VectorOf(s, "offset"));
    w.U32(SlotSize(script.size()));
    w.U32(0);
    w.U16(uint16_t(counts.objects));
    w.U16(uint16_t(counts.areas));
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

} // namespace

std::vector<uint8_t> CQuestData::Build(const kx::core::CSettingsGroup& root)
{
    CImageWriter w;
    w.U32(Magic);
    for (const auto& level : root.GetChildren())
        if (Known(*level, "level", "the quest") && FitsImage(*level))
            WriteLevel(w, *level);
    if (!w.ok)
        return {};
    return std::move(w.out);
}

} // namespace qe
