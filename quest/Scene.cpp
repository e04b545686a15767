/*
 * Holds one scene of a level: an ordered list of objects and groups, a list of areas, and a flat
 * child list derived from the first. Updates, cover tests and editor drawing walk the flat list,
 * while game drawing, lookup and saving walk the other two. The flat list is a snapshot: inserting
 * or removing an object leaves it as it was until UpdateTotalChildList runs. Joining a scene sets
 * an object's parent link, and leaving or outliving it clears the link if it still names that
 * scene.
 */
#include "quest/Scene.h"

#include "core/misc/FloatMatrix.h"
#include "core/settings/SettingReaders.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/TextConversion.h"
#include "core/text/TextFormat.h"
#include "core/xml/XmlAttributeWriters.h"
#include "core/xml/XmlElement.h"
#include "graphics/Renderer.h"
#include "quest/Level.h"
#include "quest/objects/Area.h"
#include "quest/objects/SceneGroup.h"
#include "quest/objects/SceneObjectFactory.h"
#include "quest/scripts/LevelScripts.h"

namespace qe {

// Shares the objects with the source scene instead of cloning them, and their parent links still
// name the source. Clone relies on replacing the lists afterwards.
CScene::CScene(const CScene& other)
    : CTreeNode(), m_objects(other.m_objects), m_areas(other.m_areas), m_childs(other.m_childs), m_id(other.m_id),
      m_size(other.m_size), m_offset(other.m_offset), m_flags(other.m_flags), m_script(other.m_script),
      m_groupId(other.m_groupId), m_parentLevel(other.m_parentLevel)
{
}

namespace {
// Objects kept by effects, the inventory or scripts outlive their scene: they must not point at it.
void Unlink(const CBaseSceneObjectPtrT& object, const CScene* scene)
{
    // The test matters for an object that has since moved to another scene, or is shared with a
    // copy: its link to the other scene must survive.
    if (object->GetParentScene() == scene)
        object->SetParentScene(nullptr);
}
} // namespace

CScene::~CScene()
{
    // The flat list is walked too because it holds the states inside groups, which the object list
    // reaches only through their group. An object met twice is harmless, as its link is already
    // cleared.
    for (const ObjectList* list : {&m_objects, &m_areas, &m_childs})
        for (const CBaseSceneObjectPtrT& o : *list)
            Unlink(o, this);
}

CLevel* CScene::GetParentLevel() const { return m_parentLevel.Get(); }

void CScene::SetParentLevel(CLevel* level) { m_parentLevel = level; }

void CScene::RaiseFlag(int flags)
{
    if (!ReadFlag(flags))
        m_flags |= flags;
}

void CScene::ClearFlag(int flags)
{
    if (ReadFlag(flags))
        m_flags &= ~flags;
}

void CScene::RemoveObject(CBaseSceneObject& object)
{
    m_objects.remove_if([&](const CBaseSceneObjectPtrT& p) {
        if (p.get() != &object)
            return false;
        // Unlinked while the list entry still holds the object, since erasing the entry may
        // release it.
        Unlink(p, this);
        return true;
    });
}

void CScene::InsertObject(CBaseSceneObjectPtrT object, CBaseSceneObject* after)
{
    if (!object)
        return;
    // The link is set before the move on the next line, which gives the pointer away.
    object->SetParentScene(this);
    InsertAfter(m_objects, std::move(object), after);
}

void CScene::RemoveArea(CBaseSceneObject& area)
{
    m_areas.remove_if([&](const CBaseSceneObjectPtrT& p) {
        if (p.get() != &area)
            return false;
        Unlink(p, this);
        return true;
    });
}

void CScene::InsertArea(CBaseSceneObjectPtrT area, CBaseSceneObject* after)
{
    if (!area)
        return;
    area->SetParentScene(this);
    InsertAfter(m_areas, std::move(area), after);
}

// Searches in list order and returns the first match: each object, then its states if it is a
// group and inGroups is set, and the areas last. Without withRemoved, a removed group is skipped
// together with its states, but the removed flag of a single state or an area is not tested here.
CBaseSceneObject* CScene::FindObjectById(const ObjectId& id, bool inGroups, bool withRemoved) const
{
    for (const CBaseSceneObjectPtrT& o : m_objects) {
        if (!withRemoved && o->ReadObjectFlag(CBaseSceneObject::ObjectFlagRemoved))
            continue;
        if (o->GetId() == id)
            return o.get();
        if (inGroups && o->GetType() == CBaseSceneObject::GroupType)
            if (CBaseSceneObject* state = static_cast<CSceneGroup&>(*o).GetStateById(id))
                return state;
    }
    return IsContentArea(id);
}

CBaseSceneObject* CScene::IsContentObject(const ObjectId& id) const
{
    for (const CBaseSceneObjectPtrT& o : m_objects)
        if (o->GetId() == id)
            return o.get();
    return nullptr;
}

CBaseSceneObject* CScene::IsContentArea(const ObjectId& id) const
{
    for (const CBaseSceneObjectPtrT& a : m_areas)
        if (a->GetId() == id)
            return a.get();
    return nullptr;
}

// Finds what covers the point above the given object. Later children are drawn over earlier ones,
// so only those after the object count, and the nearest one above it wins, not the topmost. An
// object missing from the flat list gives null.
CBaseSceneObject* CScene::CoverAt(const CBaseSceneObject* object, const kx::misc::Vector<float>& point) const
{
    constexpr uint32_t Unseen = CBaseSceneObject::ObjectFlagHidden | CBaseSceneObject::ObjectFlagRemoved;
    bool above = false;
    for (const CBaseSceneObjectPtrT& c : m_childs) {
        if (!above) {
            above = c.get() == object;
            continue;
        }
        // Only a child with the disable flag, and with no transparency above NoTransparency, can
        // cover.
        if (c->ReadObjectFlag(Unseen) || !c->ReadObjectFlag(CBaseSceneObject::ObjectFlagDisable) ||
            c->GetTransparency() > CBaseSceneObject::NoTransparency)
            continue;
        // A state does not show when its group is hidden or removed, whatever its own flags say.
        if (const CSceneGroup* g = c->GetParentGroup(); g && g->ReadObjectFlag(Unseen))
            continue;
        if (c->IsCovering(point))
            return c.get();
    }
    return nullptr;
}

// Flattens groups one level deep, keeping the draw order: object A, group G with states s1 and s2,
// then object B give A, s1, s2, B. The group itself is left out, and flags are not looked at, so
// hidden and removed children stay in.
void CScene::UpdateTotalChildList()
{
    m_childs.clear();
    for (const CBaseSceneObjectPtrT& o : m_objects) {
        if (o->GetType() == CBaseSceneObject::ObjectType)
            m_childs.push_back(o);
        else if (o->GetType() == CBaseSceneObject::GroupType)
            for (const CBaseSceneObjectPtrT& s : static_cast<CSceneGroup&>(*o).GetChilds())
                m_childs.push_back(s);
    }
}

void CScene::Update()
{
    // A script run by an update may rebuild the list: walk a copy.
    const ObjectList childs = m_childs;
    // The copied pointers also keep a child alive if a script drops it midway. Such a child still
    // gets this update, and one added meanwhile waits for the next call.
    for (const CBaseSceneObjectPtrT& c : childs)
        c->Update();
}

void CScene::DrawGame(kx::graphics::CRenderer* renderer) const
{
    if (!renderer)
        return;
    renderer->PushState();
    for (const CBaseSceneObjectPtrT& o : m_objects) {
        // A hidden object is still drawn while its transparency is above NoTransparency; a removed
        // one never is.
        if (o->ReadObjectFlag(CBaseSceneObject::ObjectFlagHidden) &&
            o->GetTransparency() <= CBaseSceneObject::NoTransparency)
            continue;
        if (!o->ReadObjectFlag(CBaseSceneObject::ObjectFlagRemoved))
            o->DrawGame(renderer);
    }
    if (const CLevel* level = m_parentLevel.Get(); level && level->GetShowChildSceneAreas())
        for (const CBaseSceneObjectPtrT& a : m_areas)
            a->Draw(renderer);
    renderer->PopState();
}

void CScene::Draw(kx::graphics::CRenderer* renderer) const
{
    if (!renderer)
        return;
    renderer->PushState();
    for (const CBaseSceneObjectPtrT& c : m_childs)
        c->DoDrawForEditor(renderer);
    renderer->PopState();
}

void CScene::DrawInEditor(kx::graphics::CRenderer* renderer) const
{
    if (!renderer)
        return;
    renderer->PushState();
    // From here the scene's own corner is the origin, so the frame runs from 0,0 to the size, and
    // the children are drawn in the same space.
    renderer->ApplyMatrix(kx::misc::MatrixTranslation(m_offset.X, m_offset.Y));
    const kx::graphics::Color white(255, 255, 255, 255);
    const float w = m_size.X, h = m_size.Y;
    renderer->RenderLine({0, 0}, {w, 0}, white);
    renderer->RenderLine({0, 0}, {0, h}, white);
    renderer->RenderLine({w, 0}, {w, h}, white);
    renderer->RenderLine({0, h}, {w, h}, white);
    Draw(renderer);
    for (const CBaseSceneObjectPtrT& a : m_areas) {
        // Each area gets its own pushed state, otherwise the shifts by minus the position would
        // add up from one area to the next.
        renderer->PushState();
        const kx::misc::Vector<float> p = a->GetPos();
        renderer->ApplyMatrix(kx::misc::MatrixTranslation(-p.X, -p.Y));
        a->DoDrawForEditor(renderer);
        renderer->PopState();
    }
    renderer->PopState();
}

CScene* CScene::Clone() const
{
    auto* copy = new CScene(*this);
    // The copy constructor left the source's own areas here; they are dropped and replaced by
    // clones that belong to the copy.
    copy->m_areas.clear();
    for (const CBaseSceneObjectPtrT& a : m_areas) {
        CBaseSceneObjectPtrT c(a->Clone());
        c->SetParentScene(copy);
        copy->m_areas.push_back(c);
    }
    copy->m_objects.clear();
    for (const CBaseSceneObjectPtrT& o : m_objects) {
        CBaseSceneObjectPtrT c(o->Clone());
        c->SetParentScene(copy);
        copy->m_objects.push_back(c);
    }
    // Must come after the objects are cloned: until then the copy's flat list still holds the
    // source's children.
    copy->UpdateTotalChildList();
    return copy;
}

void CScene::RunSceneScript() { RunSceneChunk(*this); }

// Appends to the lists without clearing them, so a second call on the same scene adds its entries
// again. With stateOnly just the id is read for the scene itself, while objects and areas are
// still created and told to load in that mode.
void CScene::Load(const kx::core::CSettingsGroup* scene, bool stateOnly)
{
    if (!scene)
        return;
    m_id = ObjectId(std::string_view(scene->GetValue("id")));
    if (!stateOnly) {
        scene->ReadValue("flags", m_flags);
        m_script = kx::misc::Utf8ToAnsi(scene->GetValue("script"));
        kx::core::ReadSettingVector(*scene, "size", m_size);
        kx::core::ReadSettingVector(*scene, "offset", m_offset);
        m_groupId = ObjectId(std::string_view(scene->GetValue("group_id")));
    }
    if (const kx::core::CSettingsGroup* objects = scene->GetChildRef("objects")) {
        for (const auto& child : objects->GetChildren()) {
            const std::string_view name = child->GetId().view();
            CBaseSceneObjectPtrT object;
            if (name == "object")
                object = CreateSceneObject(child->GetValue("type"));
            else if (name == "group")
                object = new CSceneGroup();
            // An element that is neither an object nor a group leaves the pointer empty and is
            // passed over.
            if (!object)
                continue;
            object->Load(child.get(), stateOnly);
            object->SetParentScene(this);
            m_objects.push_back(object);
        }
    }
    if (const kx::core::CSettingsGroup* areas = scene->GetChildRef("areas", true)) {
        for (const kx::core::CSettingsGroup* a = areas->GetChildRef("area", true); a; a = a->GetNextSiblingRef()) {
            CBaseSceneObjectPtrT area(new CArea());
            area->Load(a, stateOnly);
            area->SetParentScene(this);
            m_areas.push_back(area);
        }
    }
    // A state-only load leaves the flat list as it was, so the objects just added are not in it.
    if (!stateOnly)
        UpdateTotalChildList();
}

void CScene::Save(kx::misc::CXmlElement& element, bool stateOnly)
{
    element.Attr("id", kx::misc::EscapeXml(m_id.view()).c_str());
    if (!stateOnly) {
        element.Attr("size", kx::misc::VectorToString(m_size));
        element.Attr("offset", kx::misc::VectorToString(m_offset));
        kx::misc::XmlWriteIntAttribute(element, "flags", m_flags);
        element.Attr("script", kx::misc::EscapeXmlA(m_script).c_str());
        element.Attr("group_id", kx::misc::EscapeXml(m_groupId.view()).c_str());
    }
    {
        // The inner block ends the objects element before the areas element starts, which keeps
        // the two side by side under the scene.
        kx::misc::CXmlElement objects(element, "objects");
        for (const CBaseSceneObjectPtrT& o : m_objects)
            o->Save(objects, stateOnly);
    }
    kx::misc::CXmlElement areas(element, "areas");
    for (const CBaseSceneObjectPtrT& a : m_areas)
        a->Save(areas, stateOnly);
}

} // namespace qe
