#pragma once
// What particle drawing costs, per effect: the screen area its particles cover (fill) and the texture area they
// sample (source), over the last 32 frames. Fed while particles are drawn at debug level 2 or more; the report lists
// the effects by their average, cheapest first.

#include "anim/particles/ParticleDeclaration.h"
#include "graphics/FrameObserver.h"

#include <array>
#include <filesystem>
#include <map>
#include <string>

namespace kx::graphics {

class CParticleStatistics final : public IFrameObserver {
public:
    static constexpr int FrameCount = 32;
    static constexpr const char* ReportName = "kx_particles_workload_stat.txt";
    using Ring = std::array<float, FrameCount>;

    static CParticleStatistics& Instance();

    void FrameBegin() override;
    void FrameEnd() override {}
    void AddFillArea(const misc::anim::ParticleId& id, float area, unsigned count);
    void AddSourceArea(const misc::anim::ParticleId& id, float area, unsigned count);

    // The report's text, lines ending in CR LF.
    std::string BuildReport() const;
    // Writes the report into the user's own folder and, when a display exists, opens it in the desktop's viewer.
    bool WriteReport();
    // The folder the report goes to: the per-user runtime folder, else the application's data folder.
    static std::filesystem::path ReportFolder();

    const Ring& GetFillTotal() const { return m_fillTotal; }
    void Clear();

private:
    CParticleStatistics() { Clear(); }
    using RingMap = std::map<std::string, Ring, std::less<>>;
    static void Add(Ring& total, RingMap& map, const misc::anim::ParticleId& id, float amount);

    Ring m_fillTotal{};
    Ring m_sourceTotal{};
    RingMap m_fillById;
    RingMap m_sourceById;
};

} // namespace kx::graphics
