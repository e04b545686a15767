#pragma once
// Lazy access to the levels of "properties/quest.xml" for scripts: the file is read once into a settings tree,
// one slot is kept per "level" element, and a level is built from its element only when it is first asked for.

#include "core/text/String.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <vector>

namespace kx::core {
class CSettings;
}
namespace qe {
class CLevel;
}

namespace game {

class CGameQuest {
public:
    using LevelId = kx::String<char, 88>;

    CGameQuest();
    ~CGameQuest();
    CGameQuest(const CGameQuest&) = delete;
    CGameQuest& operator=(const CGameQuest&) = delete;

    // Reads the quest again: earlier levels are dropped and built again on request.
    void Load();
    // Null when the quest has no level of that id (or every slot is taken).
    qe::CLevel* GetLevelById(const LevelId& id);
    void Clear();

    unsigned GetSlotCount() const { return unsigned(m_slots.size()); }

private:
    std::unique_ptr<kx::core::CSettings> m_quest;
    // Filled in order: the built levels come first, then the free (null) slots.
    std::vector<boost::intrusive_ptr<qe::CLevel>> m_slots;
};

} // namespace game
