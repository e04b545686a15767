#pragma once
// An injected clock for the game's effects: a time manager of the test's own whose updates publish the frame
// time the effects read, and a settings tree the effects read instead of the application's.

#include "core/settings/Settings.h"
#include "core/time/TimeManager.h"
#include "game/effects/EffectSettings.h"

#include <gtest/gtest.h>

#include <string>

namespace kx::test {

struct EffectClockFixture : ::testing::Test {
    double clock = 0;
    core::CTimeManager manager{[this] { return clock; }};
    core::CSettings settings;

    EffectClockFixture()
    {
        manager.Update();
        Step(20); // the manager's first frame is 20 ms short: from here on the frame time equals `clock - 20`
        game::SetEffectSettings(&settings);
        game::ResetUpDownConstants();
    }
    ~EffectClockFixture() override
    {
        game::SetEffectSettings(nullptr);
        game::ResetUpDownConstants();
    }
    void LoadSettings(std::string xml)
    {
        if (xml.rfind("<?xml", 0) != 0)
            xml = "<?xml version=\"1.0\"?>\n" + xml;
        ASSERT_TRUE(settings.LoadXmlBuffer(xml.data(), xml.size()));
    }
    void Step(double ms)
    {
        clock += ms;
        manager.Update();
    }
    float Now() const { return float(manager.GetTime()); }
};

} // namespace kx::test
