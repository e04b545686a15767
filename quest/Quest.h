#pragma once
// The whole quest as the editor and scripts see it: the levels of "properties/quest.xml", loaded and saved as a
// tree.

#include "quest/Level.h"

#include <list>
#include <string>

namespace qe {

class CQuest : public CTreeNode {
public:
    using LevelList = std::list<CLevelPtrT>;
    static constexpr const char* DocumentPath = "properties/quest.xml";

    bool IsSelected() const override { return false; }
    void SetSelected(bool) override {}
    virtual void RemoveLevel(CLevel& level);
    virtual void InsertLevel(CLevelPtrT level, CLevel* after);

    // Rebuilds the levels from the document at path (the quest document by default).
    void Load(const std::string& path = DocumentPath);
    // The levels from a settings tree already read.
    void Load(const kx::core::CSettingsGroup& root);
    bool Save(const std::u16string& path) const;
    unsigned EnumLevels() const { return unsigned(m_levels.size()); }
    const LevelList& GetLevels() const { return m_levels; }
    CLevel* GetLevelById(const ObjectId& id) const;

private:
    LevelList m_levels;
};

using CQuestPtrT = boost::intrusive_ptr<CQuest>;

} // namespace qe
