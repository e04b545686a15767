#pragma once
// The base of every object of a clip: ties the object to its declaration in the clip image, keeps its own clock,
// animation type, direction and state, and plays the declaration's key points (position, polygon, angle, colour,
// flip and custom flags, sounds) with linear interpolation in between. The kinds store and draw the state.

#include "anim/ClipImage.h"
#include "core/lifetime/LiveObject.h"
#include "core/misc/Location.h"

#include <cstdint>

namespace kx::core {
class CGroupTimer;
class CTimer;
} // namespace kx::core
namespace kx::graphics {
class CRenderer;
}

namespace kx::misc::anim {

class CPathObject;

class CClipObject : public misc::CLiveObject {
public:
    enum AnimationStates : uint8_t { AnimationStatePlaying = 0, AnimationStatePaused = 1, AnimationStateStopped = 2 };
    enum AnimationTypes : uint8_t { AnimationTypeOnce = 0, AnimationTypeLoop = 1, AnimationTypePingPong = 2 };
    enum AnimationDirections : uint8_t { AnimationDirectionForward = 0, AnimationDirectionBackward = 1 };

    // The clip's look-up of its path objects by id, handed to Load.
    class LoadPathHelper {
    public:
        virtual CPathObject* FindPath(const ClipId& id) const = 0;

    protected:
        ~LoadPathHelper() = default;
    };

    // With a group the object's clock is a timer of that group from the start; else it runs with the time manager
    // until the first Pause or Stop.
    explicit CClipObject(core::CGroupTimer* group = nullptr);
    CClipObject(const CClipObject& other);
    CClipObject& operator=(const CClipObject&) = delete;
    virtual ~CClipObject();

    virtual void Draw(graphics::CRenderer* renderer) const = 0;
    virtual void Update() {}
    virtual const ClipId& GetResourceId() const;
    virtual Vector<float> GetPos() const = 0;
    virtual void SetPoly(const Poly<4>& poly) = 0;
    virtual Poly<4> GetPoly() const = 0;
    virtual void ResetPoly() = 0;
    virtual void SetAngle(float angle) = 0;
    virtual float GetAngle() const = 0;
    virtual void SetColor(const graphics::Color& color) = 0;
    virtual graphics::Color GetColor() const = 0;
    virtual void SetAdditiveBlend(bool additive) = 0;
    virtual bool IsAdditiveBlend() const = 0;
    virtual int GetFlipFlags() const = 0;
    virtual void SetFlipFlags(int flags) = 0;
    virtual void AddFlipFlags(int flags) { SetFlipFlags(GetFlipFlags() | flags); }
    virtual void RemFlipFlags(int flags) { SetFlipFlags(GetFlipFlags() & ~flags); }
    virtual int GetCustomFlags() const = 0;
    virtual void SetCustomFlags(int flags) = 0;
    virtual void AddCustomFlags(int flags) { SetCustomFlags(GetCustomFlags() | flags); }
    virtual void RemCustomFlags(int flags) { SetCustomFlags(GetCustomFlags() & ~flags); }
    // Snapping is the declaration's; no kind changes it at run time.
    virtual void SnapToPath(bool) {}
    virtual void SetPath(CPathObject* path) { m_path = path; }
    virtual Location GetLocation() const { return Location(GetPos(), GetPoly(), GetAngle()); }
    virtual bool IsContains(const Vector<float>& point) const { return GetLocation().IsContains(point); }
    virtual void Reload() {}
    virtual void Load(const ClipObjectBase* declaration, const LoadPathHelper& paths);
    virtual const char* GetType() const = 0;
    virtual CClipObject* Clone() const = 0;
    virtual void DisableSounds(bool disable);
    virtual void StopAllSounds();
    virtual void SetTime(int time, bool apply);
    virtual void MoveTime(int time, bool apply);
    virtual void Play();
    virtual void Pause();
    virtual void Stop();
    // Stores the position as given (SetPos first moves it onto the path).
    virtual void DoSetPos(const Vector<float>& pos) = 0;

    const ClipId& GetId() const;
    const ClipObjectBase* GetDeclaration() const { return m_declaration; }
    void SetPos(const Vector<float>& pos);
    bool IsSnapToPath() const { return m_declaration && m_declaration->snapToPath; }
    CPathObject* GetPath() const { return m_path; }
    void SetUserFlags(int flags) { m_userFlags = uint32_t(flags); }
    int GetUserFlags() const { return int(m_userFlags); }
    void SetVisible(bool visible) { m_visible = visible; }
    bool IsVisible() const { return m_visible; }
    KeyPoint GetState() const;
    const ClipId& GetSound(int keyTime) const;
    int GetTime() const;
    int GetPeriodTime() const;
    void SetAnimationType(int type);
    AnimationTypes GetAnimationType() const { return m_animationType; }
    void SetAnimationDirection(int direction);
    AnimationDirections GetAnimationDirection() const { return m_animationDirection; }
    AnimationStates GetAnimationState() const { return m_animationState; }
    int GetLocalTime() const;
    int GetKeyPointCount() const { return m_keyPoints ? m_declaration->keyPointCount : 0; }
    const KeyPoint* FindKeyPoint(int time) const;
    // A key point that may be changed: the object first takes a private copy of its key points.
    KeyPoint* FindKeyPoint(int time);
    // All key points, GetKeyPointCount of them; the changeable form first takes a private copy.
    const KeyPoint* GetKeyPoints() const { return m_keyPoints; }
    KeyPoint* GetPrivateKeyPoints()
    {
        MakeKeyPointsPrivate();
        m_keyPointsChangeable = true;
        return m_keyPoints;
    }
    void UpdateIfTimeChanged();
    void ApplyTime();

    // Number of sounds started by key points that are still registered (all objects).
    static size_t RegisteredSoundCount();

protected:
    // Shared empty id for objects without one.
    static const ClipId& EmptyId();

private:
    // A walk over the key points in playing order: the key point reached next and the local time it is reached at.
    struct Cursor {
        int index;
        int first;
        int last;
        int step;
        int64_t base;
        AnimationTypes type;
    };
    // Where the last playing pass left its walk: the first key point after the time past, on a walk that began at
    // start in this order. A pass that would begin the same walk over the same stretch continues from here instead
    // of walking again from the first key point. Whatever replaces the key points drops it.
    struct Resume {
        bool kept = false;
        bool ended = false; // the walk reached the end of a clip that plays once
        AnimationTypes type = AnimationTypeOnce;
        AnimationDirections direction = AnimationDirectionForward;
        int32_t past = 0;
        int64_t start = 0;
        Cursor cursor{};
    };
    void ReleaseKeyPoints();
    void MakeKeyPointsPrivate();
    void EnsureTimer();
    void SetClock(int time);
    void StopOwnSounds();
    void DropFinishedSounds();
    void ApplyTimeAt(int now);
    void ApplyStopped(int now);
    void ApplyPlaying(int now);
    bool StepCursor(Cursor& c) const;
    // Whether the kept walk is over the key points in this order.
    bool IsSameWalk() const;
    void KeepWalk(const Cursor& c, int64_t start, int32_t past, bool ended);
    KeyPoint Interpolate(float f, const KeyPoint& from, const KeyPoint& to) const;
    void ApplyState(const KeyPoint& kp);
    void ApplyKeyPoint(const KeyPoint& kp, int keyTime, int keyStart);
    void StartSound(int keyTime, int keyStart);

    CPathObject* m_path = nullptr;
    const ClipObjectBase* m_declaration = nullptr;
    uint32_t m_userFlags = 0;
    bool m_soundsDisabled = false;
    bool m_visible = true;
    bool m_ownsKeyPoints = false;
    // Key points were handed out to be changed: their times may change under a kept walk, so none is kept.
    bool m_keyPointsChangeable = false;
    AnimationStates m_animationState = AnimationStateStopped;
    AnimationTypes m_animationType = AnimationTypeOnce;
    AnimationDirections m_animationDirection = AnimationDirectionForward;
    int32_t m_lastAppliedTime = -1;
    KeyPoint* m_keyPoints = nullptr;
    Resume m_resume;
    core::CTimer* m_timer = nullptr;
    int32_t m_startTime = 0;
};

} // namespace kx::misc::anim
