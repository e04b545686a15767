#pragma once
// One playing instance of a declared clip: creates the clip's objects from their declarations (path objects first,
// so the others can follow them), forwards playback to them, updates them once per frame and draws them under one
// transform of its own position, size, angle and flips, clipped to its reference rectangle.

#include "anim/ClipImage.h"
#include "anim/ClipObject.h"
#include "anim/PathObject.h"
#include "core/lifetime/LiveObject.h"
#include "core/misc/Rect.h"

#include <boost/container/small_vector.hpp>

#include <list>
#include <memory>
#include <string_view>
#include <vector>

namespace kx::graphics {
class CRenderer;
}

namespace kx::misc::anim {

class CClip : public misc::CLiveObject {
public:
    // Most clips hold one or two objects: kept inside the clip, a frame's update reaches them without a separate block.
    using Objects = boost::container::small_vector<std::unique_ptr<CClipObject>, 2>;
    // A clip nested deeper than this (distinct ids all the way) is left empty.
    static constexpr int MaxNestingDepth = 16;

    CClip();
    CClip(const CClip& other);
    CClip& operator=(const CClip& other);
    ~CClip();

    // Creates the objects of the declared clip and starts them; false (and an empty clip) for an unknown id.
    bool Load(const ClipId& id, bool reset = true);
    bool Load(std::string_view id, bool reset = true) { return Load(ClipId(id), reset); }
    bool Load(const char* id, bool reset = true) { return Load(std::string_view(id ? id : ""), reset); }
    // The first object (not path object) of that id, or null.
    CClipObject* FindObject(const char* id) const;
    CPathObject* FindPath(const char* id);
    void Clear();

    void Play();
    void Pause();
    void Stop();
    void SetTime(int t);
    void MoveTime(int t);
    void Update();
    void Draw(graphics::CRenderer* renderer) const;

    void SetPos(const Vector<float>& pos) { m_pos = pos; }
    Vector<float> GetPos() const { return m_pos; }
    void SetSize(const Vector<float>& size) { m_size = size; }
    Vector<float> GetSize() const { return m_size; }
    void SetAngle(float angle) { m_angle = angle; }
    float GetAngle() const { return m_angle; }
    void SetColor(const graphics::Color& color) { m_color = color; }
    graphics::Color GetColor() const { return m_color; }
    Vector<float> GetViewSize() const { return {m_rect.Width, m_rect.Height}; }
    const ClipId& GetClipId() const { return *m_clipId; }
    void DisableSounds(bool disable);
    bool AreSoundsDisabled() const { return m_soundsDisabled; }
    void StopAllSounds();
    void Reload();
    void SetAdditiveBlend(bool additive) { m_additiveBlend = additive; }
    bool IsAdditiveBlend() const { return m_additiveBlend; }
    void SetFlipFlags(int flags) { m_flipFlags = uint32_t(flags); }
    int GetFlipFlags() const { return int(m_flipFlags); }
    void AddFlipFlags(int flags) { m_flipFlags |= uint32_t(flags); }
    void RemFlipFlags(int flags) { m_flipFlags &= ~uint32_t(flags); }

    const Objects& GetObjects() const { return m_objects; }
    const std::list<CPathObject>& GetPaths() const { return m_paths; }

    // Whether objects declared invisible are created at all (true at start).
    static void SetLoadInvisibleObjects(bool load);

private:
    class PathLookup final : public CClipObject::LoadPathHelper {
    public:
        explicit PathLookup(CClip& clip) : m_clip(clip) {}
        CPathObject* FindPath(const ClipId& id) const override;

    private:
        CClip& m_clip;
    };

    void CopyFrom(const CClip& other);
    CPathObject* FindPathById(const ClipId& id);

    Objects m_objects;
    // Objects point at these: a list keeps every element in place as more are appended, and an empty one allocates
    // nothing (a deque allocates its first block up front, for every clip).
    std::list<CPathObject> m_paths;
    Rect<float> m_rect;
    const ClipId* m_clipId;
    Vector<float> m_pos;
    Vector<float> m_size;
    float m_angle = 0;
    graphics::Color m_color;
    uint32_t m_flipFlags = 0;
    bool m_additiveBlend = false;
    bool m_soundsDisabled = false;
};

} // namespace kx::misc::anim
