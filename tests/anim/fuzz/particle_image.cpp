// Feeds arbitrary bytes as "properties/particles.bindump": a damaged image must be refused, and every effect of an
// accepted one must load into a system that emits, moves and fast-forwards without reading outside its memory.
#include "anim/particles/ParticleSystem.h"
#include "anim/particles/ParticlesLoader.h"
#include "core/time/TimeManager.h"
#include "tests/support/core/ScratchFolder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kx::misc::anim;
    kx::test::EnterFuzzScratchFolder("kx_fuzz_particles");
    std::FILE* f = std::fopen(CParticlesLoader::BindumpPath, "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    CParticlesLoader& loader = CParticlesLoader::Instance();
    loader.Load();
    const uint32_t count = loader.GetCount();
    if (count == 0) {
        loader.Release();
        return 0;
    }
    const auto* records = reinterpret_cast<const ParticleDeclaration*>(loader.GetImage() + 8);
    for (uint32_t i = 0; i < count && i < 8; ++i) {
        kx::graphics::CParticleSystem system(kx::core::CTimeManager::Instance().AttachTimer());
        if (!system.LoadById(records[i].id) && !records[i].id.empty())
            std::abort(); // every record is found by its id
        system.SetLocation(10, 20);
        system.FastForward(1000, 16);
        system.SetLocation(-5000, 70000);
        system.Step(100000);
        system.SetEmission(records[i].emission * 3);
        system.Step(7);
        if (system.GetLifeParticlesCount() > kx::graphics::CParticleSystem::MaxParticles)
            std::abort();
        kx::graphics::CParticleSystem copy(system);
        copy.Reset();
        copy.Step(16);
    }
    loader.Release();
    return 0;
}
