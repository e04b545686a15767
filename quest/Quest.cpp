/*
 * Holds the quest's levels in a list and moves them between memory and XML. Loading by path parses
 * the document and passes its tree to the other Load, which builds one level per "level" element.
 */
#include "quest/Quest.h"

#include "core/diag/Logger.h"
#include "core/settings/Settings.h"
#include "core/xml/XmlElement.h"
#include "core/xml/XmlWriter.h"

namespace qe {

void CQuest::RemoveLevel(CLevel& level)
{
    m_levels.remove_if([&](const CLevelPtrT& p) { return p.get() == &level; });
}

void CQuest::InsertLevel(CLevelPtrT level, CLevel* after)
{
    if (level)
        InsertAfter(m_levels, std::move(level), after);
}

void CQuest::Load(const std::string& path)
{
    KX_LOG("app", kx::diag::LogTrace, "CQuest::Load()");
    // Cleared before reading, so a document that fails to load leaves no levels, not the earlier
    // ones.
    m_levels.clear();
    kx::core::CSettings settings;
    if (settings.LoadXml(path))
        Load(settings);
    KX_LOG("app", kx::diag::LogTrace, "done");
}

void CQuest::Load(const kx::core::CSettingsGroup& root)
{
    m_levels.clear();
    for (const kx::core::CSettingsGroup* l = root.GetChildRef("level", true); l; l = l->GetNextSiblingRef()) {
        CLevelPtrT level(new CLevel());
        level->Load(l, false);
        m_levels.push_back(level);
    }
}

bool CQuest::Save(const std::u16string& path) const
{
    kx::misc::CXmlWriter writer(true);
    {
        // The block ends the root element's lifetime before SaveToFile writes the document.
        kx::misc::CXmlElement root(writer, "Quest");
        for (const CLevelPtrT& l : m_levels)
            l->Save(root, false);
    }
    return writer.SaveToFile(path);
}

CLevel* CQuest::GetLevelById(const ObjectId& id) const
{
    for (const CLevelPtrT& l : m_levels)
        if (l->GetId() == id)
            return l.get();
    return nullptr;
}

} // namespace qe
