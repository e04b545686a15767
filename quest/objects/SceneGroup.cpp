/*
 * Keeps a list of child states and switches between them through their hidden flag. The order of
 * the list matters: lookups take the first match, while updating, drawing and fading walk it from
 * the back. SetCurrent changes the flags at once and leaves the fades to effects, so DoDrawGame
 * looks at transparency as well as the flag. Children point back at the group: copying and loading
 * set that link here, InsertChild leaves it to its caller, and removal or the group's destruction
 * clears it.
 */
#include "quest/objects/SceneGroup.h"

#include "core/misc/VectorMath.h"
#include "core/settings/SettingsGroup.h"
#include "core/xml/XmlElement.h"
#include "quest/effects/AlphaEffect.h"
#include "quest/effects/EffectsList.h"
#include "quest/objects/SceneObjectFactory.h"

#include <algorithm>

namespace qe {

using kx::misc::Vector;

// The children are cloned and linked to the new group, so the two groups switch states
// independently. A child whose Clone gives null, as CSceneObject's own does, is left out of the
// copy.
CSceneGroup::CSceneGroup(const CSceneGroup& other) : CBaseSceneObject(other)
{
    m_children.reserve(other.m_children.size());
    for (const CBaseSceneObjectPtrT& child : other.m_children) {
        CBaseSceneObjectPtrT copy(child->Clone());
        if (!copy)
            continue;
        copy->SetParentGroup(this);
        m_children.push_back(std::move(copy));
    }
}

namespace {
// A state that leaves its group leaves the group's scene too: kept by effects, the inventory or scripts, it would
// point at both after they went.
void Unlink(CBaseSceneObject& child, const CSceneGroup* group)
{
    // A child that has since been linked to another group, or was never linked after InsertChild,
    // keeps its links as they are.
    if (child.GetParentGroup() != group)
        return;
    child.SetParentGroup(nullptr);
    child.SetParentScene(nullptr);
}
} // namespace

CSceneGroup::~CSceneGroup()
{
    for (const CBaseSceneObjectPtrT& child : m_children)
        Unlink(*child, this);
}

// Averages the visible children, or all of them when none is visible: a hidden (0, 0) with shown
// (10, 0) and (20, 0) gives (15, 0); with all three hidden it is (10, 0).
Vector<float> CSceneGroup::GetPos() const
{
    // Without children the average has nothing to divide: the origin.
    if (m_children.empty())
        return {};
    Vector<float> shown, all;
    int shownCount = 0;
    for (const CBaseSceneObjectPtrT& child : m_children) {
        const Vector<float> p = child->GetPos();
        all += p;
        if (!child->ReadObjectFlag(ObjectFlagHidden)) {
            shown += p;
            ++shownCount;
        }
    }
    return shownCount ? shown / float(shownCount) : all / float(m_children.size());
}

void CSceneGroup::Update()
{
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
        (*it)->Update();
}

void CSceneGroup::DoDrawGame(kx::graphics::CRenderer* renderer) const
{
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        const CBaseSceneObject& child = **it;
        // A hidden state still fading out keeps being drawn until its effect ends.
        if (child.ReadObjectFlag(ObjectFlagHidden) && child.GetTransparency() <= NoTransparency)
            continue;
        child.DrawGame(renderer);
    }
}

void CSceneGroup::SetParentScene(CScene* scene)
{
    CBaseSceneObject::SetParentScene(scene);
    // Reaches only the children present now: InsertChild does not pass the scene to one added
    // later.
    for (const CBaseSceneObjectPtrT& child : m_children)
        child->SetParentScene(scene);
}

void CSceneGroup::InsertChild(CBaseSceneObjectPtrT child, CBaseSceneObject* after)
{
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [&](const CBaseSceneObjectPtrT& c) { return c.get() == after; });
    // A null after, or one that is not in this group, puts the child at the front, on top of the
    // others.
    if (!after || it == m_children.end())
        m_children.insert(m_children.begin(), std::move(child));
    else
        m_children.insert(it + 1, std::move(child));
}

void CSceneGroup::RemoveChild(CBaseSceneObject& child)
{
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [&](const CBaseSceneObjectPtrT& c) { return c.get() == &child; });
    if (it == m_children.end())
        return;
    // Unlinked before the erase, which may drop the last reference and destroy the child.
    Unlink(**it, this);
    m_children.erase(it);
}

CBaseSceneObject* CSceneGroup::GetStateById(const ObjectId& id) const
{
    for (const CBaseSceneObjectPtrT& child : m_children)
        if (child->GetId() == id)
            return child.get();
    return nullptr;
}

bool CSceneGroup::IsCurrent(const ObjectId& id) const
{
    return std::any_of(m_children.begin(), m_children.end(), [&](const CBaseSceneObjectPtrT& c) {
        return !c->ReadObjectFlag(ObjectFlagHidden) && c->GetId() == id;
    });
}

const ObjectId& CSceneGroup::GetFirstVisibleState() const
{
    // Static, because the function returns a reference that must outlive the call.
    static const ObjectId empty;
    for (const CBaseSceneObjectPtrT& child : m_children)
        if (!child->ReadObjectFlag(ObjectFlagHidden))
            return child->GetId();
    return empty;
}

// Counts from 1: with three children, 2 shows the second, while 0 or 4 hides them all.
void CSceneGroup::SetCurrentByNumber(int number)
{
    int n = 1;
    for (const CBaseSceneObjectPtrT& child : m_children) {
        if (n++ == number)
            child->ClearObjectFlag(ObjectFlagHidden);
        else
            child->RaiseObjectFlag(ObjectFlagHidden);
    }
}

void CSceneGroup::SetCurrent(const ObjectId& id, bool fullFirst, float time, kx::core::CGroupTimer* timer)
{
    const bool animate = time > 0.01f;
    bool first = fullFirst;
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        const CBaseSceneObjectPtrT& child = *it;
        const bool wasHidden = child->ReadObjectFlag(ObjectFlagHidden);
        const bool chosen = child->GetId() == id;
        // The chosen state fades in when it was hidden; every other one fades out when it was shown.
        if (animate && wasHidden == chosen) {
            // For children a (shown) and b (hidden), switching to b visits b first: it fades in
            // with fullFirst, then a fades out with false.
            CEffectsList::Instance().AddEffect(new CAlphaEffect(child, chosen, first, time, timer));
            first = false;
        }
        if (chosen)
            child->ClearObjectFlag(ObjectFlagHidden);
        else
            child->RaiseObjectFlag(ObjectFlagHidden);
    }
}

void CSceneGroup::Save(kx::misc::CXmlElement& parent, bool stateOnly)
{
    kx::misc::CXmlElement element(parent, "group");
    CBaseSceneObject::Save(element, stateOnly);
    for (const CBaseSceneObjectPtrT& child : m_children)
        child->Save(element, stateOnly);
}

void CSceneGroup::Load(const kx::core::CSettingsGroup* group, bool stateOnly)
{
    if (!group)
        return;
    CBaseSceneObject::Load(group, stateOnly);
    // Loaded children are appended to those already held, hence the sum; elements of an unknown
    // type are skipped below.
    m_children.reserve(m_children.size() + size_t(group->EnumChildren("object")));
    for (const kx::core::CSettingsGroup* child = group->GetChildRef("object", true); child;
         child = child->GetNextSiblingRef()) {
        CBaseSceneObjectPtrT made = CreateSceneObject(child->GetValue("type"));
        if (!made)
            continue;
        made->Load(child, stateOnly);
        made->SetParentGroup(this);
        m_children.push_back(std::move(made));
    }
}

} // namespace qe
