// kx.graphics.CParticleSystem: particle effects scripts create and drive (Update, then Render, each frame). A
// system takes over the timer it is given and removes it when it goes, so one timer drives one system: handing a
// timer that already drives a system to another is refused.

#include "anim/particles/ParticleSystem.h"
#include "bindings/graphics/GraphicsBinder.h"
#include "core/lifetime/LiveObject.h"
#include "core/time/TimeManager.h"
#include "graphics/Renderer.h"
#include "script/Bind.h"

#include <unordered_map>

namespace kx::bindings {

namespace {
using core::CTimer;
using graphics::CParticleSystem;
using ParticleId = misc::anim::ParticleId;

// Timers handed to systems, with their serial then: the entry holds while that very timer lives, which is as
// long as its system keeps it (a system removes its timer when it goes or takes another).
std::unordered_map<const CTimer*, uint32_t>& Adopted()
{
    static std::unordered_map<const CTimer*, uint32_t> timers;
    return timers;
}

void Adopt(CTimer* timer)
{
    if (!timer)
        return;
    const uint32_t serial = misc::LiveSerial(timer);
    auto [it, added] = Adopted().try_emplace(timer, serial);
    if (!added && it->second == serial && serial != 0) {
        if (kxbind::CHost* host = kxbind::CHost::GetCurrentHost())
            host->Error("CParticleSystem: the timer already drives another particle system.\n");
        throw kxbind::i::CallAborted{};
    }
    it->second = serial;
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
void SetEmiterSize(CParticleSystem& system, const misc::Vector<float>& size) { system.SetEmiterSize(size); }
void SetLocation(CParticleSystem& system, float x, float y) { system.SetLocation(x, y); }

constexpr kxbind::i::IntConstant kFlags[] = {
    {"IsStopEmit", static_cast<int>(CParticleSystem::IsStopEmit)},
    {"IsContinuous", static_cast<int>(CParticleSystem::IsContinuous)},
};
} // namespace

void DeclareParticleSystem(kxbind::i::NamespaceDeclaration& scope)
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
        .Method("SetEmission", &CParticleSystem::SetEmission)
        .Method("GetEmiterSize", &CParticleSystem::GetEmiterSize)
        .Function("SetTimer", &SetTimer)
        .Function("SetEmiterSize", &SetEmiterSize)
        .Function("SetLocation", &SetLocation);
    scope.AddClass(system);
}

} // namespace kx::bindings
