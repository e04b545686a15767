/*
 * Collects the areas reported while particles are drawn and turns them into a text report. Slot 0
 * of each ring is the current frame: FrameBegin shifts the rings, and the Add functions then sum
 * into slot 0 of both the total and the effect's own ring. FrameBegin therefore has to run once
 * per frame, before the drawing. WriteReport formats the averages, stores them in a file and tries
 * to show it.
 */
#include "anim/particles/ParticleStatistics.h"

#include "core/Singleton.h"

#include "core/Application.h"
#include "core/commands/ShellCommand.h"
#include "core/diag/Logger.h"
#include "core/files/SafeFileWriter.h"
#include "core/files/UserFolders.h"
#include "platform/NamedDisplay.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace kx::graphics {

namespace {

constexpr const char* Channel = "particle";

void Shift(CParticleStatistics::Ring& ring)
{
    // Runs from the oldest slot down, so that each value is copied before it is overwritten; the
    // oldest one drops out.
    for (int i = CParticleStatistics::FrameCount - 1; i > 0; --i)
        ring[size_t(i)] = ring[size_t(i - 1)];
    ring[0] = 0;
}

template <class Map>
void AppendSection(std::string& out, const char* heading, const Map& map)
{
    // Points at the map's own keys, which stay valid because the map does not change during the
    // call.
    std::vector<std::pair<const std::string*, float>> averages;
    for (const auto& [id, ring] : map) {
        float sum = 0;
        for (float v : ring)
            sum += v;
        // Divides by all 32 slots, however few were used: 3200 in a single frame gives an average
        // of 100.
        averages.emplace_back(&id, sum / CParticleStatistics::FrameCount);
    }
    // Effects with equal averages stay in the map's order, sorted by id.
    std::stable_sort(averages.begin(), averages.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    out += heading;
    char line[160];
    for (const auto& [id, average] : averages) {
        std::snprintf(line, sizeof line, " - %.0f\r\n", double(average));
        // The width is a minimum: long ids are written in full.
        if (id->size() < 30)
            out.append(30 - id->size(), ' ');
        out += *id;
        out += line;
    }
}

// The desktop's own opener with the path as its only argument: no shell ever sees the path.
void OpenInViewer(const std::string& path)
{
    if (!platform::HasNamedDisplay()) {
        KX_LOG(Channel, diag::LogInfo, "No display: the report is not opened");
        return;
    }
    if (core::StartUnwaited("xdg-open", path.c_str()) != 0)
        KX_LOG(Channel, diag::LogWarning, "Cannot start a viewer for '%s'", path.c_str());
}

} // namespace

CParticleStatistics& CParticleStatistics::Instance()
{
    return core::TSingleton<CParticleStatistics>::Instance([] { return new CParticleStatistics(); });
}

void CParticleStatistics::Clear()
{
    m_fillTotal.fill(0);
    m_sourceTotal.fill(0);
    m_fillById.clear();
    m_sourceById.clear();
}

void CParticleStatistics::FrameBegin()
{
    Shift(m_fillTotal);
    Shift(m_sourceTotal);
    // Effects that are no longer drawn are shifted too, so their averages fall to 0 after 32
    // frames; their entries stay until Clear.
    for (auto& entry : m_fillById)
        Shift(entry.second);
    for (auto& entry : m_sourceById)
        Shift(entry.second);
}

void CParticleStatistics::Add(Ring& total, RingMap& map, const misc::anim::ParticleId& id, float amount)
{
    total[0] += amount;
    // The map compares views directly, so a string is built only for an id not met before.
    auto it = map.find(id.view());
    if (it == map.end())
        it = map.emplace(std::string(id.view()), Ring{}).first;
    it->second[0] += amount;
}

void CParticleStatistics::AddFillArea(const misc::anim::ParticleId& id, float area, unsigned count)
{
    Add(m_fillTotal, m_fillById, id, float(count) * area);
}

void CParticleStatistics::AddSourceArea(const misc::anim::ParticleId& id, float area, unsigned count)
{
    Add(m_sourceTotal, m_sourceById, id, float(count) * area);
}

std::string CParticleStatistics::BuildReport() const
{
    std::string out;
    AppendSection(out, "==== Fillrate statistics ===\r\n", m_fillById);
    AppendSection(out, "\r\n==== Source pixels usage statistics ===\r\n", m_sourceById);
    return out;
}

std::filesystem::path CParticleStatistics::ReportFolder()
{
    std::filesystem::path folder = core::GetUserRuntimeFolder();
    if (folder.empty()) {
        if (const core::CApplication* app = core::CApplication::Instance())
            folder = app->GetAppDataFolder();
    }
    return folder;
}

bool CParticleStatistics::WriteReport()
{
    const std::filesystem::path folder = ReportFolder();
    // An empty folder means that neither source gave one, and nothing is written.
    if (folder.empty() || !core::CreateOwnerOnlyTree(folder)) {
        KX_LOG(Channel, diag::LogError, "No private folder for the particle report");
        return false;
    }
    const std::string path = (folder / ReportName).string();
    if (!core::WriteFileSafely(path, BuildReport(), Channel))
        return false;
    KX_LOG(Channel, diag::LogInfo, "Particle report written: '%s'", path.c_str());
    // A viewer that does not start is only logged; the report counts as written.
    OpenInViewer(path);
    return true;
}

} // namespace kx::graphics
