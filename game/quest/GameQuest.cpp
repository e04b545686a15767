/*
 * Builds quest levels on demand from a settings tree kept in memory. A lookup loads the tree if
 * there is none, searches the levels already built and otherwise fills the next free slot. Clear
 * drops slots and tree together, so the next lookup reads the file again.
 */
#include "game/quest/GameQuest.h"

#include "core/diag/Logger.h"
#include "core/settings/Settings.h"
#include "quest/Level.h"

namespace game {

CGameQuest::CGameQuest() = default;

CGameQuest::~CGameQuest() { Clear(); }

void CGameQuest::Clear()
{
    m_slots.clear();
    m_quest.reset();
}

void CGameQuest::Load()
{
    KX_LOG("app", kx::diag::LogTrace, "CGameQuest::Load(): start");
    Clear();
    m_quest = std::make_unique<kx::core::CSettings>();
    m_quest->LoadXml("properties/quest.xml"); // a failure is logged by the loader
    const kx::core::CSettingsGroup& root = m_quest->GetFirstChild();
    m_slots.resize(size_t(std::max(0, root.EnumChildren("level"))));
    KX_LOG("app", kx::diag::LogTrace, "CGameQuest::Load(): done");
}

qe::CLevel* CGameQuest::GetLevelById(const LevelId& id)
{
    if (!m_quest)
        Load();
    size_t freeSlot = 0;
    // Built levels fill the front, so the first null slot ends the search and takes the new level:
    // with two of five built, freeSlot stops at 2.
    for (; freeSlot < m_slots.size() && m_slots[freeSlot]; ++freeSlot)
        if (m_slots[freeSlot]->GetId() == id)
            return m_slots[freeSlot].get();
    const kx::core::CSettingsGroup* element =
        m_quest->GetFirstChild().GetChildByAttributeRef("level", "id", std::string(id.view()));
    if (!element || freeSlot == m_slots.size())
        return nullptr;
    m_slots[freeSlot] = new qe::CLevel();
    m_slots[freeSlot]->Load(element, false);
    return m_slots[freeSlot].get();
}

} // namespace game
