#pragma once
// A recording stand-in for the audio manager and a hand-driven game clock, for the music and ambient tests.

#include "core/time/TimeManager.h"
#include "game/sound/GameAudio.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace kx::test {

class CRecordingAudio : public game::IGameAudio {
public:
    struct PlayCall {
        std::string name;
        float volume;
        int repeat;
        uint32_t id;
        double at; // the clock's time when it was made
    };

    uint32_t Play(const Name& name, float balance, float volume, int priority, int repeat, float speed) override
    {
        const uint32_t id = failing.count(name.c_str()) ? 0 : ++m_lastId;
        plays.push_back({name.c_str(), volume, repeat, id, now ? *now : 0});
        if (id)
            playing.insert(id);
        (void)balance, (void)priority, (void)speed;
        return id;
    }
    bool Stop(uint32_t id, float) override
    {
        stops.push_back(id);
        return playing.erase(id) > 0;
    }
    bool Stop(const Name& name, float) override
    {
        stoppedNames.push_back(name.c_str());
        return true;
    }
    bool SetVolume(uint32_t id, float volume, float, float) override
    {
        volumes[id] = volume;
        return playing.count(id) > 0;
    }
    bool IsSound(uint32_t id) const override { return playing.count(id) > 0; }
    float GetVolume(const Name& name) const override
    {
        const auto it = declaredVolumes.find(name.c_str());
        return it == declaredVolumes.end() ? 100.0f : it->second;
    }
    double GetLength(const Name& name) const override
    {
        const auto it = lengths.find(name.c_str());
        return it == lengths.end() ? 1000.0 : it->second;
    }
    void SetGroupVolume(const Name& group, float volume) override { groupVolumes[group.c_str()] = volume; }

    // The names played since the last call, in order.
    std::vector<std::string> TakePlayed()
    {
        std::vector<std::string> names;
        for (size_t i = m_taken; i < plays.size(); ++i)
            names.push_back(plays[i].name);
        m_taken = plays.size();
        return names;
    }

    std::vector<PlayCall> plays;
    std::vector<uint32_t> stops;
    std::vector<std::string> stoppedNames;
    std::set<uint32_t> playing;
    std::map<uint32_t, float> volumes;
    std::map<std::string, float> groupVolumes;
    std::map<std::string, double> lengths;
    std::map<std::string, float> declaredVolumes;
    std::set<std::string> failing;
    const double* now = nullptr;

private:
    uint32_t m_lastId = 0;
    size_t m_taken = 0;
};

// A time manager on a clock that moves only when Advance is called; time 0 after construction.
class CManualTime {
public:
    CManualTime() : time([this] { return m_clock; })
    {
        // The manager starts 20 ms ahead of its clock; one step of 20 brings the frame time to 0.
        m_clock += 20;
        time.Update();
    }
    void Advance(double ms)
    {
        m_clock += ms;
        elapsed += ms;
        time.Update();
    }

    double elapsed = 0;

private:
    double m_clock = 0;

public:
    core::CTimeManager time;
};

} // namespace kx::test
