/*
 * Turns a clip record into live objects and runs them as a unit. Loading walks the record twice,
 * first for the paths and then for the other objects, because objects hold pointers into the path
 * list; copying keeps that order and points the copies at their own paths. Playback calls go to
 * the objects in the order of the record, which is also the drawing order. A list of ids shared by
 * all clips ends nesting that would otherwise go on without limit.
 */
#include "anim/Clip.h"

#include "anim/ClipViewObject.h"
#include "anim/ClipsLoader.h"
#include "anim/ImageObject.h"
#include "anim/TextObject.h"
#include "anim/particles/ParticleObject.h"
#include "core/diag/Logger.h"
#include "graphics/Renderer.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace kx::misc::anim {

namespace {

// Read while a clip loads, so a change does not affect clips that are already loaded.
bool g_loadInvisibleObjects = true;

// Ids of the clips being loaded right now, outermost first: a clip met again inside itself is not loaded again.
std::vector<std::string>& LoadingClips()
{
    // Never deleted, so it stays usable while other static objects are destroyed. It has no lock,
    // so loads must not overlap on different threads.
    static auto* loading = new std::vector<std::string>();
    return *loading;
}

// Keeps an id on the list for exactly as long as its load runs, also when that load is left by an
// exception.
class CLoadingScope {
public:
    explicit CLoadingScope(std::string_view id) { LoadingClips().emplace_back(id); }
    ~CLoadingScope() { LoadingClips().pop_back(); }
    CLoadingScope(const CLoadingScope&) = delete;
    CLoadingScope& operator=(const CLoadingScope&) = delete;
};

// Gives m_clipId something to point at before the first load, so GetClipId can dereference it
// without a test.
const ClipId& SharedEmptyId()
{
    static const ClipId* empty = new ClipId();
    return *empty;
}

std::unique_ptr<CClipObject> CreateObject(uint32_t kind)
{
    switch (kind) {
    case KindImage:
        return std::make_unique<CImageObject>("");
    case KindClip:
        return std::make_unique<CClipViewObject>();
    case KindParticle:
        return std::make_unique<CParticleObject>("");
    case KindText:
        return std::make_unique<CTextObject>();
    // Paths end up here as well, since Load has already made them in its first pass, and are
    // skipped like unknown kinds.
    default:
        return nullptr;
    }
}

} // namespace

CPathObject* CClip::PathLookup::FindPath(const ClipId& id) const { return m_clip.FindPathById(id); }

void CClip::SetLoadInvisibleObjects(bool load) { g_loadInvisibleObjects = load; }

CClip::CClip() : m_clipId(&SharedEmptyId()) {}

CClip::CClip(const CClip& other) : CLiveObject(other), m_clipId(&SharedEmptyId()) { CopyFrom(other); }

CClip& CClip::operator=(const CClip& other)
{
    if (this != &other) {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

CClip::~CClip() { Clear(); }

void CClip::CopyFrom(const CClip& other)
{
    // Paths come first, because the objects cloned below look up their own path in this list by
    // id.
    for (const CPathObject& path : other.m_paths)
        m_paths.push_back(path);
    m_rect = other.m_rect;
    m_clipId = other.m_clipId;
    m_pos = other.m_pos;
    m_size = other.m_size;
    m_angle = other.m_angle;
    m_color = other.m_color;
    m_flipFlags = other.m_flipFlags;
    m_additiveBlend = other.m_additiveBlend;
    m_soundsDisabled = other.m_soundsDisabled;
    // Path objects that follow paths, and the copies' objects, follow this clip's paths, not the source's.
    for (CPathObject& path : m_paths)
        if (path.GetPath())
            path.SetPath(FindPathById(path.GetPath()->GetId()));
    for (const auto& object : other.m_objects) {
        std::unique_ptr<CClipObject> clone(object->Clone());
        if (clone->GetPath())
            clone->SetPath(FindPathById(clone->GetPath()->GetId()));
        m_objects.push_back(std::move(clone));
    }
}

void CClip::Clear()
{
    // Objects go before the paths they point at. The rectangle, id and transform stay as they
    // were, also when a later step of Load fails.
    m_objects.clear();
    m_paths.clear();
}

bool CClip::Load(const ClipId& id, bool reset)
{
    Clear();
    std::vector<std::string>& loading = LoadingClips();
    if (std::find(loading.begin(), loading.end(), id.view()) != loading.end()) {
        KX_LOG("anim", diag::LogError, "Clip '%s' contains itself; the inner copy is left empty", id.c_str());
        return false;
    }
    // Tested before this clip joins the list: with 16 ids on it, a seventeenth is refused.
    if (int(loading.size()) >= MaxNestingDepth) {
        KX_LOG("anim", diag::LogError, "Clip '%s' is nested deeper than %d clips; it is left empty", id.c_str(),
               MaxNestingDepth);
        return false;
    }
    const ClipBase* record = CClipsLoader::Instance().FindClip(id);
    if (!record)
        return false;
    // Lives to the end of the function, so a clip loaded from within the object loads below finds
    // this id on the list.
    const CLoadingScope scope(id.view());
    // Points into the record instead of copying the id, so the record has to outlive this clip and
    // its copies.
    m_clipId = &record->id;
    m_rect = {record->x, record->y, record->w, record->h};
    PathLookup paths(*this);
    for (const ClipObjectBase* o = record->FirstObject(); o; o = NextObject(o)) {
        if (o->kind == KindPath) {
            // The path is loaded in its final place, since objects keep pointers to the list's own
            // elements.
            m_paths.emplace_back();
            m_paths.back().Load(o, paths);
        }
    }
    for (const ClipObjectBase* o = record->FirstObject(); o; o = NextObject(o)) {
        // The first pass has no such test, so a path declared invisible can still be followed.
        if (!o->visible && !g_loadInvisibleObjects)
            continue;
        std::unique_ptr<CClipObject> object = CreateObject(o->kind);
        if (!object)
            continue;
        object->Load(o, paths);
        m_objects.push_back(std::move(object));
    }
    if (reset) {
        m_pos = {0, 0};
        // Equal to the reference size, which makes the scale in Draw 1.
        m_size = {m_rect.Width, m_rect.Height};
        m_angle = 0;
        m_color = graphics::Color();
        m_flipFlags = 0;
        m_additiveBlend = false;
        m_soundsDisabled = false;
    }
    Play();
    return true;
}

CClipObject* CClip::FindObject(const char* id) const
{
    // Null counts as the empty id, which matches an object declared without one. FindPathById
    // differs: there an empty id means no path.
    const std::string_view text = id ? id : "";
    for (const auto& object : m_objects)
        if (object->GetId().view() == text)
            return object.get();
    return nullptr;
}

CPathObject* CClip::FindPathById(const ClipId& id)
{
    if (id.empty())
        return nullptr;
    for (CPathObject& path : m_paths)
        if (path.GetId().view() == id.view())
            return &path;
    return nullptr;
}

CPathObject* CClip::FindPath(const char* id) { return FindPathById(ClipId(id ? id : "")); }

void CClip::Play()
{
    for (const auto& object : m_objects)
        object->Play();
}

void CClip::Pause()
{
    for (const auto& object : m_objects)
        object->Pause();
}

void CClip::Stop()
{
    for (const auto& object : m_objects)
        object->Stop();
}

void CClip::SetTime(int t)
{
    for (const auto& object : m_objects)
        object->SetTime(t, true);
}

void CClip::MoveTime(int t)
{
    for (const auto& object : m_objects)
        object->MoveTime(t, true);
}

void CClip::Update()
{
    for (const auto& object : m_objects) {
        object->Update();
        object->UpdateIfTimeChanged();
    }
}

void CClip::DisableSounds(bool disable)
{
    m_soundsDisabled = disable;
    for (const auto& object : m_objects)
        object->DisableSounds(disable);
}

void CClip::StopAllSounds()
{
    for (const auto& object : m_objects)
        object->StopAllSounds();
}

void CClip::Reload()
{
    for (const auto& object : m_objects)
        object->Reload();
    for (CPathObject& path : m_paths)
        path.Reload();
}

void CClip::Draw(graphics::CRenderer* renderer) const
{
    // A reference rectangle without width or height has no scale to draw at.
    if (!renderer || m_rect.Width == 0 || m_rect.Height == 0)
        return;
    renderer->PushState();
    const float sx = (m_flipFlags & FlipHorizontal) ? -1.0f : 1.0f;
    const float sy = (m_flipFlags & FlipVertical) ? -1.0f : 1.0f;
    // Read from left to right: the rectangle's centre moves to the origin, then come scale and
    // mirroring, rotation and the move to m_pos, which is thus the centre of the drawn clip. With
    // a rectangle of 0, 0, 200, 100, size 100, 100, position 300, 200 and no angle or flips, the
    // corner 0, 0 goes to -100, -50, then -50, -50, then 250, 150.
    const FloatMatrix m = MatrixTranslation(-(m_rect.X + m_rect.Width / 2), -(m_rect.Y + m_rect.Height / 2)) *
                          MatrixScale(m_size.X / m_rect.Width * sx, m_size.Y / m_rect.Height * sy) *
                          MatrixRotation(m_angle) * MatrixTranslation(m_pos.X, m_pos.Y);
    renderer->ApplyMatrix(m);
    // The rectangle is in the record's own coordinates, hence its place after the matrix.
    renderer->SetClipPoly(Poly4FromRect(m_rect));
    // Multiplied into the current colour instead of replacing it, so a tint set by the caller
    // carries on into this clip.
    renderer->SetColor(renderer->GetColor() * m_color);
    if (m_additiveBlend)
        renderer->SetBlendMode(graphics::BlendAdditive);
    for (const auto& object : m_objects)
        object->Draw(renderer);
    renderer->PopState();
}

} // namespace kx::misc::anim
