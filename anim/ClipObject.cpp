/*
 * Animates one object of a clip by turning elapsed time into key-point states and sound starts.
 * Load takes the starting state and the key points from a declaration, and Play, Pause, Stop,
 * SetTime and MoveTime set the clock and the state. Each update reads the local time and goes to
 * ApplyStopped, which only shows a state, or to ApplyPlaying, which walks over every key point
 * reached since m_lastAppliedTime and then interpolates towards the next. The walk is kept between
 * passes, so whatever changes the key points must drop it. All objects share one sound interface,
 * which may be null, and one registry of playing sounds.
 */
#include "anim/ClipObject.h"

#include "anim/ClipSounds.h"
#include "anim/PathObject.h"
#include "core/time/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace kx::misc::anim {

namespace {

IClipSounds* g_sounds = nullptr;

// Sounds started by key points and not yet found finished. Entries leave by swapping with the last one.
std::vector<std::pair<const CClipObject*, uint32_t>>& Registry()
{
    // Allocated once and never freed, so objects destroyed while the program exits still find a
    // registry to clean up.
    static auto* registry = new std::vector<std::pair<const CClipObject*, uint32_t>>();
    return *registry;
}

// The callback must not add or remove registry entries, as the loop's iterators would become
// invalid.
template <class F>
void ForEachOwnSound(const CClipObject* owner, F&& f)
{
    for (const auto& [object, handle] : Registry())
        if (object == owner)
            f(handle);
}

// |x| folded into 0..1 when it exceeds 1.001; a negative x counts from the end.
float NormalizeK(float x)
{
    float a = std::fabs(x);
    if (a > 1.001f)
        a -= std::trunc(a);
    return x < 0 ? 1 - a : a;
}

float Lerp(float a, float b, float f) { return a + (b - a) * f; }

} // namespace

// The pointer is stored without taking ownership. With null, no sound starts, and an object's
// entries leave the registry at its next DropFinishedSounds.
void SetClipSounds(IClipSounds* sounds) { g_sounds = sounds; }

IClipSounds* GetClipSounds() { return g_sounds; }

const ClipId& CClipObject::EmptyId()
{
    // Never freed, so references handed out stay valid to the end of the program.
    static const ClipId* empty = new ClipId();
    return *empty;
}

// An object given a group gets a timer at once. Otherwise the start time is enough, and
// EnsureTimer makes a timer when the clock has to be paused.
CClipObject::CClipObject(core::CGroupTimer* group)
{
    core::CTimeManager& time = core::CTimeManager::Instance();
    if (group)
        m_timer = time.AttachTimer(group);
    else
        m_startTime = time.GetTime();
}

// Key points that belong to the declaration are shared by pointer; a private array is copied,
// since both destructors would otherwise free it. The kept walk is not copied, so the copy's first
// pass works it out anew. Playing sounds stay with the original, because the registry knows them
// by its address.
CClipObject::CClipObject(const CClipObject& other)
    : CLiveObject(other), m_path(other.m_path), m_declaration(other.m_declaration), m_userFlags(other.m_userFlags),
      m_soundsDisabled(other.m_soundsDisabled), m_visible(other.m_visible), m_animationState(other.m_animationState),
      m_animationType(other.m_animationType), m_animationDirection(other.m_animationDirection),
      m_lastAppliedTime(other.m_lastAppliedTime), m_keyPoints(other.m_keyPoints), m_startTime(other.m_startTime)
{
    if (other.m_ownsKeyPoints) {
        m_keyPoints = nullptr;
        m_ownsKeyPoints = false;
        const int count = other.m_declaration->keyPointCount;
        auto* copy = new KeyPoint[size_t(count)];
        std::memcpy(static_cast<void*>(copy), other.m_keyPoints, sizeof(KeyPoint) * size_t(count));
        m_keyPoints = copy;
        m_ownsKeyPoints = true;
    }
    if (other.m_timer)
        m_timer = other.m_timer->Duplicate();
}

// The sounds go first: a registry entry left behind would hold a dead address, and a later object
// created there would take the sound for its own.
CClipObject::~CClipObject()
{
    StopOwnSounds();
    ReleaseKeyPoints();
    if (m_timer)
        m_timer->Destroy();
}

const ClipId& CClipObject::GetResourceId() const { return EmptyId(); }

const ClipId& CClipObject::GetId() const { return m_declaration ? m_declaration->id : EmptyId(); }

// Deletes the array only if it is private; shared key points lie inside the declaration. The kept
// walk goes too, as its index and times describe the old array.
void CClipObject::ReleaseKeyPoints()
{
    if (m_ownsKeyPoints)
        delete[] m_keyPoints;
    m_ownsKeyPoints = false;
    m_keyPointsChangeable = false;
    m_keyPoints = nullptr;
    m_resume = {};
}

// Copies the shared array before the first change, so that other objects using the same
// declaration do not see it. Does nothing if the array is already private or none is loaded.
void CClipObject::MakeKeyPointsPrivate()
{
    if (m_ownsKeyPoints || !m_keyPoints)
        return;
    const int count = GetKeyPointCount();
    auto* copy = new KeyPoint[size_t(count)];
    std::memcpy(static_cast<void*>(copy), m_keyPoints, sizeof(KeyPoint) * size_t(count));
    m_keyPoints = copy;
    m_ownsKeyPoints = true;
    m_resume = {};
}

// Keeps pointers into the declaration and does not copy it, so the declaration must outlive this
// object. Null releases the key points and stops the sounds but sets no new state.
void CClipObject::Load(const ClipObjectBase* declaration, const LoadPathHelper& paths)
{
    ReleaseKeyPoints();
    StopAllSounds();
    if (!declaration)
        return;
    // The cast does not permit writing here: the array is shared, and the non-const FindKeyPoint
    // makes a private copy before it hands out a writable pointer.
    m_keyPoints = const_cast<KeyPoint*>(declaration->KeyPoints());
    m_declaration = declaration;
    SetPos(declaration->pos);
    SetPoly(declaration->poly);
    SetAngle(declaration->angle);
    SetColor(declaration->color);
    SetAdditiveBlend(declaration->additiveBlend != 0);
    SetFlipFlags(int(declaration->flipFlags));
    SetUserFlags(int(declaration->userFlags));
    SetVisible(declaration->visible != 0);
    SetAnimationType(int(declaration->animationType));
    SetAnimationDirection(int(declaration->animationDirection));
    if (!declaration->pathId.empty())
        SetPath(paths.FindPath(declaration->pathId));
}

// With snapping on and a path set, the object goes to the point of the path nearest to pos, not to
// pos itself. The offset is an output NearestParameter requires and is not used.
void CClipObject::SetPos(const Vector<float>& pos)
{
    if (IsSnapToPath() && m_path) {
        Vector<float> offset;
        const CBezierPath& geometry = m_path->GetGeometry();
        DoSetPos(geometry.PointAt(geometry.NearestParameter(pos, offset)));
        return;
    }
    DoSetPos(pos);
}

// Returns the current look as a key point. Its time and interpolate flag stay 0, and k is filled
// only while the object snaps to a path.
KeyPoint CClipObject::GetState() const
{
    KeyPoint state;
    std::memset(static_cast<void*>(&state), 0, sizeof state);
    state.pos = GetPos();
    state.poly = GetPoly();
    state.angle = GetAngle();
    state.color = GetColor();
    state.flipFlags = uint32_t(GetFlipFlags());
    state.customFlags = uint32_t(GetCustomFlags());
    if (IsSnapToPath() && m_path) {
        Vector<float> offset;
        state.k = m_path->GetGeometry().NearestParameter(state.pos, offset);
    }
    return state;
}

// Returns the first sound point at exactly this time, even if its id is empty, whereas StartSound
// passes over empty ids.
const ClipId& CClipObject::GetSound(int keyTime) const
{
    if (!m_declaration)
        return EmptyId();
    const SoundPoint* sounds = m_declaration->SoundPoints();
    for (int i = 0; i < m_declaration->soundPointCount; ++i)
        if (sounds[i].keyTime == keyTime)
            return sounds[i].id;
    return EmptyId();
}

// A value outside the enum's range is ignored and the type set before stays.
void CClipObject::SetAnimationType(int type)
{
    if (type >= AnimationTypeOnce && type <= AnimationTypePingPong)
        m_animationType = AnimationTypes(type);
}

void CClipObject::SetAnimationDirection(int direction)
{
    if (direction == AnimationDirectionForward || direction == AnimationDirectionBackward)
        m_animationDirection = AnimationDirections(direction);
}

int CClipObject::GetLocalTime() const
{
    if (m_timer)
        return int32_t(m_timer->GetTime());
    // The unsigned subtraction stays right when the 32-bit clock wraps: a start of 0xFFFFFFF0 and
    // a present time of 0x10 give 32. The result is negative while the start lies ahead.
    return int32_t(uint32_t(core::CTimeManager::Instance().GetTime()) - uint32_t(m_startTime));
}

// The length of one full cycle, which for a ping-pong is there and back. It is computed in 64 bits
// because doubling may overflow: a last key point at 1500000000 gives 3000000000, which is cut to
// 2147483647.
int CClipObject::GetPeriodTime() const
{
    const int count = GetKeyPointCount();
    if (count == 0)
        return 0;
    const int64_t last = m_keyPoints[count - 1].t;
    const int64_t period = m_animationType == AnimationTypePingPong ? last * 2 : last;
    // A ping-pong past half the int range cannot be told in an int: the longest one it can tell stands for it.
    return int(std::clamp<int64_t>(period, INT32_MIN, INT32_MAX));
}

// Maps elapsed time to a place on the key points' time line, according to type and direction.
int CClipObject::GetTime() const
{
    const int count = GetKeyPointCount();
    if (count == 0)
        return 0;
    const int64_t p = m_keyPoints[count - 1].t;
    if (p == 0)
        return 0;
    const int64_t e = GetLocalTime();
    const bool forward = m_animationDirection == AnimationDirectionForward;
    switch (m_animationType) {
    case AnimationTypeLoop: {
        int64_t r = e % p;
        // The end of a cycle reads as its end and not as the start of the next. With p = 1000, an
        // elapsed 1000 gives 1000 and 1001 gives 1; only an elapsed 0 gives 0.
        if (e != 0 && r == 0)
            r = p;
        return int(forward ? r : p - r);
    }
    case AnimationTypePingPong: {
        int64_t r = e % (2 * p);
        if (e != 0 && r == 0)
            r = 2 * p;
        // With p = 1000 an elapsed 1500 is halfway back and gives 500. Backward, an elapsed 250
        // gives 750 and an elapsed 1250 gives 250.
        if (forward)
            return int(r <= p ? r : 2 * p - r);
        return int(r <= p ? p - r : r - p);
    }
    default: {
        const int64_t t = std::clamp<int64_t>(e, 0, p);
        return int(forward ? t : p - t);
    }
    }
}

const KeyPoint* CClipObject::FindKeyPoint(int time) const
{
    const int count = GetKeyPointCount();
    for (int i = 0; i < count; ++i)
        if (m_keyPoints[i].t == time)
            return &m_keyPoints[i];
    return nullptr;
}

// The caller may write through the returned pointer at any later moment, so the changeable mark
// stays until the key points are released, and IsSameWalk stops trusting kept walks. The pointer
// is good until that release.
KeyPoint* CClipObject::FindKeyPoint(int time)
{
    // Looking first means that a miss costs no private copy. After the copy the search is
    // repeated, because the array has moved.
    if (!std::as_const(*this).FindKeyPoint(time))
        return nullptr;
    MakeKeyPointsPrivate();
    m_keyPointsChangeable = true;
    return const_cast<KeyPoint*>(std::as_const(*this).FindKeyPoint(time));
}

// Clock -------------------------------------------------------------------------------------------------------

void CClipObject::EnsureTimer()
{
    if (m_timer)
        return;
    // Must be read before the timer is attached: once m_timer is set, GetLocalTime asks the timer
    // and the time run so far would be lost.
    const int local = GetLocalTime();
    m_timer = core::CTimeManager::Instance().AttachTimer();
    m_timer->SetTime(uint32_t(local));
}

// Sounds are resumed only when coming from a pause.
void CClipObject::Play()
{
    if (m_animationState == AnimationStatePaused) {
        DropFinishedSounds();
        if (g_sounds)
            ForEachOwnSound(this, [](uint32_t handle) { g_sounds->PauseSound(handle, false); });
    }
    if (m_timer && m_timer->IsPaused())
        m_timer->Pause(false);
    // A walk passes over key points at or before the last applied time. One less than the present
    // time makes a key point lying exactly here play: at 500, the one at 500 is applied and the
    // one at 499 is not.
    m_lastAppliedTime = GetLocalTime() - 1;
    m_animationState = AnimationStatePlaying;
}

// The sounds pause even if the object has no key points; only the clock and the state need some.
void CClipObject::Pause()
{
    DropFinishedSounds();
    if (g_sounds)
        ForEachOwnSound(this, [](uint32_t handle) { g_sounds->PauseSound(handle, true); });
    if (GetKeyPointCount() == 0)
        return;
    // A start time alone cannot stand still, since local time would go on with the global clock.
    EnsureTimer();
    if (!m_timer->IsPaused())
        m_timer->Pause(true);
    m_animationState = AnimationStatePaused;
}

void CClipObject::Stop()
{
    StopAllSounds();
    if (GetKeyPointCount() == 0)
        return;
    EnsureTimer();
    m_timer->SetTime(0);
    if (!m_timer->IsPaused())
        m_timer->Pause(true);
    // -1 lies before every valid time, so the next playing pass starts with the first key point.
    m_lastAppliedTime = -1;
    m_animationState = AnimationStateStopped;
}

// Jumps: key points between the old and the new time are not played. MoveTime differs in leaving
// m_lastAppliedTime alone, so the next playing pass goes through them. From 100 to 900, a key
// point at 500 and its sound are passed over here but played by MoveTime.
void CClipObject::SetTime(int time, bool apply)
{
    if (GetKeyPointCount() == 0)
        return;
    SetClock(time);
    m_lastAppliedTime = GetLocalTime() - 1;
    if (apply)
        ApplyTime();
}

void CClipObject::MoveTime(int time, bool apply)
{
    if (GetKeyPointCount() == 0)
        return;
    SetClock(time);
    if (apply)
        ApplyTime();
}

void CClipObject::SetClock(int time)
{
    if (m_timer)
        m_timer->SetTime(uint32_t(time));
    else
        m_startTime = int32_t(uint32_t(core::CTimeManager::Instance().GetTime()) - uint32_t(time));
}

// The clock is read once and the value passed on, so the time compared is also the time applied.
void CClipObject::UpdateIfTimeChanged()
{
    const int now = GetLocalTime();
    if (now != m_lastAppliedTime)
        ApplyTimeAt(now);
}

// Key-point pass ----------------------------------------------------------------------------------------------

void CClipObject::ApplyTime() { ApplyTimeAt(GetLocalTime()); }

void CClipObject::ApplyTimeAt(int now)
{
    if (GetKeyPointCount() == 0)
        return;
    if (m_animationState == AnimationStateStopped)
        ApplyStopped(now);
    else
        ApplyPlaying(now);
}

// Shows the state for a time without starting sounds, and searches the key points directly instead
// of keeping a walk. A time before the first of several key points matches no span and changes
// nothing visible.
void CClipObject::ApplyStopped(int now)
{
    const int count = GetKeyPointCount();
    const KeyPoint* kp = m_keyPoints;
    if (count == 1) {
        ApplyState(kp[0]);
    } else if (now > kp[count - 1].t) {
        // Both ends are the same key point, so its values hold. Going through Interpolate still
        // folds k when there is a path, and at 0.5 the custom flags come out as 0.
        ApplyState(Interpolate(0.5f, kp[count - 1], kp[count - 1]));
    } else {
        for (int i = 0; i + 1 < count; ++i) {
            // Both bounds count, so a time on a key point between two spans is taken by the
            // earlier span, with f = 1 if that span interpolates. A time of 250 between 200 and
            // 400 gives f = 0.25.
            if (kp[i].t <= now && now <= kp[i + 1].t) {
                const int64_t d = int64_t(kp[i + 1].t) - kp[i].t;
                // Two key points at one time: the first one's values, without dividing by the zero span.
                const float f = kp[i].interpolate && d > 0 ? float(double(int64_t(now) - kp[i].t) / double(d)) : 0.0f;
                ApplyState(Interpolate(f, kp[i], kp[i + 1]));
                break;
            }
        }
    }
    m_lastAppliedTime = now;
}

// Moves the cursor to the next key point in playing order; base is the elapsed time at which the
// cursor's key point is reached. Returns false only when a clip that plays once is at its end.
bool CClipObject::StepCursor(Cursor& c) const
{
    if (c.index == c.last) {
        if (c.type == AnimationTypeOnce)
            return false;
        if (c.type == AnimationTypeLoop) {
            // Back to the first key point with base unchanged: the last key point of one cycle and
            // the first of the next fall on the same moment, and both are applied.
            c.index = c.first;
            return true;
        }
        // A ping-pong turns round and steps on in the same call, so the key point at the turn is
        // not applied twice.
        std::swap(c.first, c.last);
        c.step = -c.step;
    }
    if (c.index == c.last)
        return true;
    const int next = c.index + c.step;
    // The factor step makes the span positive in both directions: from 300 to 1000 it is 700, and
    // going back from 1000 to 300 it is -700 * -1 = 700.
    c.base += (int64_t(m_keyPoints[next].t) - m_keyPoints[c.index].t) * c.step;
    c.index = next;
    return true;
}

// Applies each key point reached after m_lastAppliedTime up to now, in order, so that a slow frame
// loses none of their sounds, and then blends towards the key point ahead.
void CClipObject::ApplyPlaying(int now)
{
    const int count = GetKeyPointCount();
    if (now < 0) {
        // Before the start nothing is reached; the first pass at or after 0 starts from the first key point.
        m_lastAppliedTime = -1;
        return;
    }
    // A single key point has no span to walk, so it is applied once, when playing begins from -1.
    // The -1 passed as its start tells StartSound to play from the beginning.
    if (count == 1) {
        if (m_lastAppliedTime == -1)
            ApplyKeyPoint(m_keyPoints[0], 0, -1);
        m_lastAppliedTime = now;
        return;
    }
    Cursor c{0, 0, count - 1, 1, 0, m_animationType};
    if (m_animationDirection == AnimationDirectionBackward) {
        std::swap(c.first, c.last);
        c.step = -1;
    }
    // A cycle that does not move forward in time (every key point at one time, or the last before the first) would
    // never end: such a clip plays its key points once.
    if (int64_t(m_keyPoints[count - 1].t) - m_keyPoints[0].t <= 0)
        c.type = AnimationTypeOnce;
    const bool sameWalk = IsSameWalk();
    // Whole cycles already played are left out of the walk. With a period of 1000 and a last
    // applied time of 3400, it begins at 3000 and not at 0.
    if (m_lastAppliedTime != -1 && c.type != AnimationTypeOnce) {
        const int64_t p = GetPeriodTime();
        // Within the period the kept walk began in, that is where a walk begins: no division on every frame.
        const int64_t kept = m_resume.start;
        if (sameWalk && p > 0 && m_lastAppliedTime >= 0 && kept <= m_lastAppliedTime && m_lastAppliedTime - kept < p)
            c.base = kept;
        else
            c.base = p > 0 ? (m_lastAppliedTime / p) * p : 0;
    }
    const int64_t walkStart = c.base;
    c.index = c.first;
    // The walk up to the last applied time is the one the previous pass ended with, unless a period was crossed
    // since, the time was set or the key points changed: a frame's update is then a step or two, not a walk over
    // every key point.
    if (sameWalk && m_resume.start == walkStart && m_resume.past == m_lastAppliedTime) {
        // A finished walk has nothing more to apply. The last applied time is left as it is, so it
        // goes on matching the kept walk.
        if (m_resume.ended)
            return;
        c = m_resume.cursor;
    } else {
        // Passes silently over what earlier passes applied: no state is set and no sound starts.
        while (c.base <= m_lastAppliedTime)
            if (!StepCursor(c)) {
                KeepWalk(c, walkStart, m_lastAppliedTime, true);
                return;
            }
    }
    // The cursor ends up beyond both times. If the clock was moved back, this is the older, later
    // time; it then differs from the m_lastAppliedTime set below, so the next pass walks afresh.
    const int32_t past = std::max(now, m_lastAppliedTime);
    while (c.base <= now) {
        // The key point's own time finds its sound, while c.base, the elapsed time at which it was
        // due, tells how late the sound starts.
        ApplyKeyPoint(m_keyPoints[c.index], m_keyPoints[c.index].t, int(c.base));
        if (!StepCursor(c)) {
            m_lastAppliedTime = now;
            KeepWalk(c, walkStart, past, true);
            return;
        }
    }
    KeepWalk(c, walkStart, past, false);
    // The cursor now stands on the key point still ahead; the one just left lies on the side
    // opposite to the direction of travel.
    const int prevIndex = c.step < 0 ? c.index + 1 : c.index - 1;
    if (prevIndex >= 0 && prevIndex < count) {
        const KeyPoint& prev = m_keyPoints[prevIndex];
        const KeyPoint& cur = m_keyPoints[c.index];
        const int64_t d = std::llabs(int64_t(cur.t) - prev.t);
        // The elapsed time at which prev was reached. With key points at 300 and 1000, c.base =
        // 1000 and now = 475, start is 300 and the fraction is 175 / 700 = 0.25. At now == start
        // the loop has already applied prev in full.
        const int64_t start = c.base - d;
        if (now != start && prev.interpolate && d > 0) {
            ApplyState(Interpolate(float(double(now - start) / double(d)), prev, cur));
        }
    }
    m_lastAppliedTime = now;
}

// Tells whether the kept cursor still describes the present settings. The caller must also compare
// the walk's start and its past time before using it.
bool CClipObject::IsSameWalk() const
{
    const Resume& r = m_resume;
    return r.kept && !m_keyPointsChangeable && r.type == m_animationType && r.direction == m_animationDirection;
}

void CClipObject::KeepWalk(const Cursor& c, int64_t start, int32_t past, bool ended)
{
    m_resume = {true, ended, m_animationType, m_animationDirection, past, start, c};
}

// Blends two key points, with f = 0 giving from and f = 1 giving to. The result's time and
// interpolate flag stay 0, and k is worked out only when there is a path.
KeyPoint CClipObject::Interpolate(float f, const KeyPoint& from, const KeyPoint& to) const
{
    KeyPoint state;
    std::memset(static_cast<void*>(&state), 0, sizeof state);
    state.pos = {Lerp(from.pos.X, to.pos.X, f), Lerp(from.pos.Y, to.pos.Y, f)};
    for (int i = 0; i < 4; ++i)
        state.poly.Points[i] = {Lerp(from.poly.Points[i].X, to.poly.Points[i].X, f),
                                Lerp(from.poly.Points[i].Y, to.poly.Points[i].Y, f)};
    if (m_path) {
        const float a = NormalizeK(from.k);
        const float b = NormalizeK(to.k);
        float k;
        if (!m_path->IsClosed()) {
            k = a + (b - a) * f;
        } else {
            // The shorter way across the wrap of the unit interval; a tie goes backward.
            const float fwd = b >= a ? b - a : 1 - a + b;
            const float bwd = b >= 0 && a >= b ? a - b : 1 - b + a;
            k = NormalizeK(bwd <= fwd ? a - bwd * f : a + fwd * f);
        }
        state.k = k;
    }
    state.angle = Lerp(from.angle, to.angle, f);
    // Flags cannot be blended. The flip flags of from hold until practically the end of the span,
    // while custom flags show only at its ends and are 0 in between.
    if (f > 0.999f) {
        state.flipFlags = to.flipFlags;
        state.customFlags = to.customFlags;
    } else {
        state.flipFlags = from.flipFlags;
        state.customFlags = f < 0.001f ? from.customFlags : 0;
    }
    // The difference is taken as int, so a falling channel works as well. The fraction is cut off:
    // from 10 to 13 at 0.5 gives 11.
    const auto channel = [f](int16_t a, int16_t b) { return int16_t(float(a) + float(b - a) * f); };
    state.color.r = channel(from.color.r, to.color.r);
    state.color.g = channel(from.color.g, to.color.g);
    state.color.b = channel(from.color.b, to.color.b);
    state.color.a = channel(from.color.a, to.color.a);
    return state;
}

// Uses DoSetPos because the place on the path is already known from k; SetPos would search for the
// nearest point again. While snapping, the key point's own position is ignored.
void CClipObject::ApplyState(const KeyPoint& kp)
{
    if (IsSnapToPath() && m_path)
        DoSetPos(m_path->GetGeometry().PointAt(kp.k));
    else
        DoSetPos(kp.pos);
    SetPoly(kp.poly);
    SetAngle(kp.angle);
    SetColor(kp.color);
    SetFlipFlags(int(kp.flipFlags));
    SetCustomFlags(int(kp.customFlags));
}

// keyTime selects the sound point, and keyStart is the elapsed time at which the key point was
// due, or -1 for a sound that counts as on time.
void CClipObject::ApplyKeyPoint(const KeyPoint& kp, int keyTime, int keyStart)
{
    ApplyState(kp);
    if (!m_soundsDisabled)
        StartSound(keyTime, keyStart);
}

void CClipObject::StartSound(int keyTime, int keyStart)
{
    if (!g_sounds || !m_declaration)
        return;
    // Only the first sound point of the key time plays.
    const SoundPoint* sound = nullptr;
    const SoundPoint* sounds = m_declaration->SoundPoints();
    for (int i = 0; i < m_declaration->soundPointCount && !sound; ++i)
        if (sounds[i].keyTime == keyTime && !sounds[i].id.empty())
            sound = &sounds[i];
    if (!sound)
        return;
    // How late the pass is, in milliseconds; the sound is moved on by this much so that it stays
    // in step with the picture.
    const int64_t elapsed = keyStart == -1 ? 0 : int64_t(GetLocalTime()) - keyStart;
    double length = -1;
    const int repeat = g_sounds->GetRepeatCount(sound->id);
    // Asking for the length before Play avoids starting a sound that would already be over. For
    // the repeat counts 0 and -1 this is not asked, and the length comes from the playing handle
    // below.
    if (repeat != 0 && repeat != -1) {
        length = g_sounds->GetLength(sound->id);
        if (length != -1 && double(elapsed) >= length)
            return; // it would be over by now
    }
    const uint32_t handle = g_sounds->Play(sound->id);
    if (handle == 0)
        return;
    if (length == -1)
        length = g_sounds->GetPlayingLength(handle);
    if (length <= 0.001)
        return;
    if (double(elapsed) > length) {
        g_sounds->Stop(handle, 0.0f);
        return;
    }
    // A sound shorter than a millisecond has no offset to take.
    const int64_t whole = int64_t(length);
    if (whole >= 1) {
        // Being 250 late in a sound of 1000 gives position 0.25, since SetPosition takes seconds.
        // Being late by exactly the whole length gives 0, and the sound stays at its start.
        const int64_t r = elapsed % whole;
        if (r != 0)
            g_sounds->SetPosition(handle, float(r) / 1000.0f);
    }
    Registry().emplace_back(this, handle);
    // Clearing out this object's finished sounds at each new one keeps the registry from growing
    // during a long loop.
    DropFinishedSounds();
}

// Sounds ------------------------------------------------------------------------------------------------------

void CClipObject::DropFinishedSounds()
{
    auto& registry = Registry();
    for (size_t i = 0; i < registry.size();) {
        // Without a sound interface no handle can be asked about, so all of this object's entries
        // go.
        if (registry[i].first == this && (!g_sounds || !g_sounds->IsSound(registry[i].second))) {
            registry[i] = registry.back();
            registry.pop_back();
        } else {
            // The index moves on only when nothing was removed; after a removal the former last
            // entry stands in this place and has yet to be looked at.
            ++i;
        }
    }
}

// Finished sounds are dropped first, so Stop is called only for handles that the interface still
// knows as sounds.
void CClipObject::StopOwnSounds()
{
    DropFinishedSounds();
    auto& registry = Registry();
    for (size_t i = 0; i < registry.size();) {
        if (registry[i].first == this) {
            if (g_sounds)
                g_sounds->Stop(registry[i].second, 0.0f);
            registry[i] = registry.back();
            registry.pop_back();
        } else {
            ++i;
        }
    }
}

void CClipObject::StopAllSounds() { StopOwnSounds(); }

// Sounds already playing are muted, not stopped, so they keep their place and return at their
// maximum volume when sounds are enabled again. Key points passed in the meantime start none.
void CClipObject::DisableSounds(bool disable)
{
    if (disable == m_soundsDisabled)
        return;
    m_soundsDisabled = disable;
    DropFinishedSounds();
    if (!g_sounds)
        return;
    ForEachOwnSound(this, [disable](uint32_t handle) {
        g_sounds->SetVolume(handle, disable ? 0.0f : g_sounds->GetMaxVolume(handle));
    });
}

// Counts the entries of all objects, including finished sounds that their owner has not yet
// dropped.
size_t CClipObject::RegisteredSoundCount() { return Registry().size(); }

} // namespace kx::misc::anim
