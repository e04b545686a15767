#pragma once
// Shared by the timer classes: the 32-bit times as scripts read them and the rows both declare.

#include "core/time/TimeManager.h"
#include "script/bind/Bind.h"

#include <cstdint>

namespace kx::bindings {

using kxbind::i::ClassDeclaration;

// Times are signed milliseconds on the script side: a timer run backwards below zero reads negative.
inline int ScriptTime(uint32_t ms) { return static_cast<int>(ms); }

// The rows timers and groups share, in the order both declare them.
template <class T>
void AddClockRows(ClassDeclaration<T>& cls)
{
    cls.Method("SetK", &T::SetK)
        .Method("GetK", &T::GetK)
        .Function(
            "GetTime", +[](const T& t) { return ScriptTime(t.GetTime()); })
        .Function(
            "SetTime", +[](T& t, int ms) { t.SetTime(uint32_t(ms)); })
        .Function(
            "GetFrameDelta", +[](const T& t) { return ScriptTime(t.GetFrameDelta()); })
        .Method("Pause", &T::Pause)
        .Method("IsPaused", &T::IsPaused)
        .Method("Destroy", &T::Destroy);
}

} // namespace kx::bindings
