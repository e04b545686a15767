/*
 * Builds the clips listed in the constants, then updates and draws them in list order, so a later
 * entry is drawn after an earlier one. Loading again replaces the whole set.
 */
#include "game/screens/BackdropClips.h"

#include "core/diag/Logger.h"
#include "core/settings/SettingsGroup.h"

namespace game {

void CBackdropClips::Load(const kx::core::CSettingsGroup& constants)
{
    // Emptied before the list is looked up, so constants without one leave no clips from an
    // earlier load.
    m_clips.clear();
    const kx::core::CSettingsGroup* list = constants.GetChildRef("backdrop_clips");
    if (!list)
        return;
    for (const kx::core::CSettingsGroup::Ptr& entry : list->GetChildren()) {
        const std::string& id = entry->GetStringValue("id");
        auto clip = std::make_unique<kx::misc::anim::CClip>();
        if (!clip->Load(std::string_view(id))) {
            KX_LOG("app", kx::diag::LogWarning, "backdrop clip '%s' is not declared", id.c_str());
            continue;
        }
        clip->SetPos({entry->GetFloatValue("x"), entry->GetFloatValue("y")});
        // Both values are needed: an entry with only "w" keeps the clip's own size.
        if (entry->IsValue("w") && entry->IsValue("h"))
            clip->SetSize({entry->GetFloatValue("w"), entry->GetFloatValue("h")});
        m_clips.push_back(std::move(clip));
    }
}

void CBackdropClips::Update()
{
    for (const auto& clip : m_clips)
        clip->Update();
}

void CBackdropClips::Draw(kx::graphics::CRenderer& renderer) const
{
    for (const auto& clip : m_clips)
        clip->Draw(&renderer);
}

} // namespace game
