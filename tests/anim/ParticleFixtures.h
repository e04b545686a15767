#pragma once
// Shared pieces of the particle tests: particle XML written into the scoped game folder and loaded into the store,
// and a particle system on a timer of its own with one effect loaded.

#include "anim/particles/ParticleSystem.h"
#include "anim/particles/ParticlesLoader.h"
#include "core/time/TimeManager.h"
#include "tests/support/TextureFixtures.h"

#include <string>

namespace kx::test {

// Writes properties/particle.xml with the body inside a root element and loads the store from it.
inline void LoadParticlesXml(std::string_view body)
{
    WriteFile("properties/particle.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<particles>\n" + std::string(body) + "\n</particles>\n");
    kx::misc::anim::CParticlesLoader::Instance().Load();
}

// A system on its own timer with the effect of one "particle" element (id "fx") loaded.
inline kx::graphics::CParticleSystem MakeSystem(const std::string& attributes)
{
    LoadParticlesXml("<particle id=\"fx\" " + attributes + "/>");
    kx::graphics::CParticleSystem system(kx::core::CTimeManager::Instance().AttachTimer());
    system.LoadById("fx");
    return system;
}

} // namespace kx::test
