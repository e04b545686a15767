// kx.graphics.CParticleSystem: particle effects scripts create and drive (Update, then Render, each frame). A
// system takes over the timer it is given and removes it when it goes, so one timer drives one system: handing a
// timer that already drives a system to another is refused.

#include "anim/particles/ParticleSystem.h"
#include "bindings/graphics/GraphicsBinder.h"
#include "core/lifetime/LivePtr.h"
#include "core/time/TimeManager.h"
#include "graphics/Renderer.h"
#include "script/bind/Bind.h"

#include <algorithm>
#include <unordered_map>

namespace kx::bindings {

namespace {
using core::CTimer;
using graphics::CParticleSystem;
using ParticleId = misc::anim::ParticleId;

// Timers handed to systems: an entry holds while that very timer lives, which is as long as its system keeps it
// (a system removes its timer when it goes or takes another); a newcomer at its address is another timer.
struct AdoptedTimers {
    std::unordered_map<const CTimer*, misc::CLivePtr<CTimer>> timers;
    size_t pruneAt = 64;
};

void Adopt(CTimer* timer)
{
    static AdoptedTimers adopted;
    if (!timer)
        return;
    misc::CLivePtr<CTimer>& entry = adopted.timers[timer];
    if (entry.Get() == timer) {
        if (kxbind::CHost* host = kxbind::CHost::GetCurrentHost())
            host->Error("CParticleSystem: the timer already drives another particle system.\n");
        throw kxbind::i::CallAborted{};
    }
    entry = timer;
    // Entries of timers gone are dropped once the table doubled, so it follows the timers alive.
    if (adopted.timers.size() >= adopted.pruneAt) {
        std::erase_if(adopted.timers, [](const auto& kept) { return !kept.second; });
        adopted.pruneAt = std::max<size_t>(64, adopted.timers.size() * 2);
    }
}

CParticleSystem* WithTimer(CTimer* timer)
{
    Adopt(timer);
    return new CParticleSystem(timer);
}
void SetTimer(CParticleSystem& system, CTimer* timer)
{
    if (timer && timer == system.GetTimer())
        return;
    Adopt(timer);
    system.SetTimer(timer);
}
bool LoadById(CParticleSystem& system, const ParticleId& id) { return system.LoadById(id); }
void Render(const CParticleSystem& system, graphics::CRenderer* renderer)
{
    if (renderer)
        system.Render(*renderer);
}
// Non-const for scripts, as the engine's answer may come to depend on the update state.
bool IsDead(CParticleSystem& system) { return system.IsDead(); }
int GetFlags(const CParticleSystem& system) { return static_cast<int>(system.GetFlags()); }
void SetFlags(CParticleSystem& system, int flags) { system.SetFlags(static_cast<uint32_t>(flags)); }
int GetLifeParticlesCount(const CParticleSystem& system) { return static_cast<int>(system.GetLifeParticlesCount()); }
void SetEmiterSize(CParticleSystem& system, kxbind::i::PixelRange<const misc::Vector<float>&> size)
{
    system.SetEmiterSize(size);
}
void SetLocation(CParticleSystem& system, kxbind::i::PixelRange<float> x, kxbind::i::PixelRange<float> y)
{
    system.SetLocation(x, y);
}

constexpr kxbind::i::IntConstant kFlags[] = {
    {"IsStopEmit", static_cast<int>(CParticleSystem::IsStopEmit)},
    {"IsContinuous", static_cast<int>(CParticleSystem::IsContinuous)},
};
} // namespace

void DeclareParticleSystem(NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<CParticleSystem> system("CParticleSystem");
    // Neither constructor converts: a temporary system would take the timer over and remove it after the call.
    system.Factory<&WithTimer>(nullptr, true)
        .Ctor<const CParticleSystem&>(nullptr, true)
        .Constants(kFlags)
        .Function("LoadById", &LoadById)
        .Method("Reset", &CParticleSystem::Reset)
        .Method("Update", &CParticleSystem::Update)
        .Function("Render", &Render)
        .Function("GetLifeParticlesCount", &GetLifeParticlesCount)
        .Method("DropOldPos", &CParticleSystem::DropOldPos)
        .Function("IsDead", &IsDead)
        .Function("GetFlags", &GetFlags)
        .Function("SetFlags", &SetFlags)
        .Method("GetEmission", &CParticleSystem::GetEmission)
        .Method("SetEmission", kxbind::i::InPixelRange(&CParticleSystem::SetEmission))
        .Method("GetEmiterSize", &CParticleSystem::GetEmiterSize)
        .Function("SetTimer", &SetTimer)
        .Function("SetEmiterSize", &SetEmiterSize)
        .Function("SetLocation", &SetLocation)
        .Method("GetLocation", &CParticleSystem::GetPosition);
    scope.AddClass(system);
}

} // namespace kx::bindings
