// Arbitrary bytes as a replay file: loading either refuses the file or gives events that play without fault.

#include "core/diag/MessageBox.h"
#include "gui/WidgetManager.h"
#include "gui/replay/Playback.h"
#include "gui/replay/Record.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kx::diag::Supress(true);
    uint32_t now = 0;
    kx::replay::CRecord record([&] { return now; });
    kx::replay::CPlayback playback([&] { return now; });
    kx::gui::CWidgetManager manager;
    manager.SetReplay(&record, &playback);
    if (playback.LoadEventsData(data, size, "fuzz")) {
        playback.Start();
        now = 0x7FFFFFFF;
        playback.Tick(manager);
    }
    return 0;
}
