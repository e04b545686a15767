#pragma once
// Shared pieces of the clip tests: clip XML written into a scoped game folder and loaded, a recording stand-in for
// the audio manager, and a clip object kind that only keeps the state its key points give it.

#include "anim/ClipObject.h"
#include "anim/ClipSounds.h"
#include "anim/ClipsLoader.h"
#include "tests/support/TextureFixtures.h"

#include <map>
#include <string>
#include <vector>

namespace kx::test {

// Writes properties/clips.xml with the body inside a root element and loads the clip store from it.
inline void LoadClipsXml(std::string_view body)
{
    WriteFile("properties/clips.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Clips>\n" + std::string(body) + "\n</Clips>\n");
    kx::misc::anim::CClipsLoader::Instance().Load();
}

// Sounds by id with their length and repeat count; records every call in order.
class RecordingSounds final : public kx::misc::anim::IClipSounds {
public:
    struct Declared {
        double length;
        int repeat;
    };
    std::map<std::string, Declared> declared;
    std::map<uint32_t, std::string> live;
    std::vector<std::string> calls;
    uint32_t nextHandle = 1;

    RecordingSounds() { kx::misc::anim::SetClipSounds(this); }
    ~RecordingSounds() { kx::misc::anim::SetClipSounds(nullptr); }

    uint32_t Play(const kx::misc::anim::ClipId& id) override
    {
        calls.push_back("play " + std::string(id.view()));
        if (!declared.count(std::string(id.view())))
            return 0;
        live[nextHandle] = std::string(id.view());
        return nextHandle++;
    }
    bool IsSound(uint32_t handle) override { return live.count(handle) != 0; }
    void PauseSound(uint32_t handle, bool pause) override
    {
        calls.push_back((pause ? "pause " : "resume ") + live[handle]);
    }
    void Stop(uint32_t handle, float) override
    {
        calls.push_back("stop " + live[handle]);
        live.erase(handle);
    }
    void SetVolume(uint32_t handle, float volume) override
    {
        calls.push_back("volume " + live[handle] + " " + std::to_string(int(volume * 100)));
    }
    float GetMaxVolume(uint32_t) override { return 0.8f; }
    double GetLength(const kx::misc::anim::ClipId& id) override
    {
        auto it = declared.find(std::string(id.view()));
        return it == declared.end() ? -1 : it->second.length;
    }
    double GetPlayingLength(uint32_t handle) override { return declared[live[handle]].length; }
    int GetRepeatCount(const kx::misc::anim::ClipId& id) override
    {
        auto it = declared.find(std::string(id.view()));
        return it == declared.end() ? 0 : it->second.repeat;
    }
    void SetPosition(uint32_t handle, float seconds) override
    {
        calls.push_back("position " + live[handle] + " " + std::to_string(int(seconds * 1000 + 0.5f)));
    }
};

// Keeps what the key points set; custom flags are recorded whenever they are not 0.
class ProbeObject final : public kx::misc::anim::CClipObject {
public:
    kx::misc::Vector<float> pos;
    kx::misc::Poly<4> poly;
    float angle = 0;
    kx::graphics::Color color;
    int flip = 0;
    int custom = 0;
    std::vector<int> pulses;

    void Draw(kx::graphics::CRenderer*) const override {}
    kx::misc::Vector<float> GetPos() const override { return pos; }
    void SetPoly(const kx::misc::Poly<4>& p) override { poly = p; }
    kx::misc::Poly<4> GetPoly() const override { return poly; }
    void ResetPoly() override {}
    void SetAngle(float a) override { angle = a; }
    float GetAngle() const override { return angle; }
    void SetColor(const kx::graphics::Color& c) override { color = c; }
    kx::graphics::Color GetColor() const override { return color; }
    void SetAdditiveBlend(bool) override {}
    bool IsAdditiveBlend() const override { return false; }
    int GetFlipFlags() const override { return flip; }
    void SetFlipFlags(int f) override { flip = f; }
    int GetCustomFlags() const override { return custom; }
    void SetCustomFlags(int f) override
    {
        custom = f;
        if (f)
            pulses.push_back(f);
    }
    const char* GetType() const override { return "probe"; }
    CClipObject* Clone() const override { return new ProbeObject(*this); }
    void DoSetPos(const kx::misc::Vector<float>& p) override { pos = p; }
};

} // namespace kx::test
