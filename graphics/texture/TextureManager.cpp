/*
 * Turns the declarations image into surfaces and textures, creates their device textures, and
 * keeps the memory these take within limits. BuildTextureInfo makes one surface per surface record
 * in m_store and one texture per image record in a raw block; pixels are not read there.
 * LoadSurfaceData later creates a missing device texture and fills it from memory or from the
 * file. The textures are laid out in the order of the image's index, which lets GetItem turn an
 * index position into a texture. The manager registers itself as host of CSurface, and
 * AddMemoryUse unloads on-demand surfaces once the count passes its upper limit. Reset must come
 * before a second build and while the declarations still exist.
 */
#include "graphics/texture/TextureManager.h"

#include "core/diag/Logger.h"
#include "core/files/ContentFile.h"
#include "core/time/TimeManager.h"
#include "graphics/device/Direct3DDevice.h"
#include "graphics/imagelib/ImageLib.h"
#include "graphics/imagelib/PixelFormats.h"
#include "graphics/imagelib/PvrImageContainer.h"
#include "graphics/texture/TextureDeclarations.h"

#include <chrono>
#include <cstring>

namespace kx::core {

using graphics::CSurface;
using graphics::CTexture;

namespace {

constexpr const char* Channel = "texman";

// Why a declared picture gives no pixels. Its size was read from the file's header when it was declared: a file that
// is there is cut short or damaged past its header; else what stands in its place, or its absence.
std::string WhyNoPixels(std::string_view path)
{
    const bool file = core::CContentFile::Exists(path) && core::CContentFile::NotAFile(path).empty();
    return file ? "its pixels cannot be read (the file is cut short or damaged)" : core::CContentFile::Absence(path);
}

// A code without a counterpart here gives Unknown, which CreateDeviceTexture reports and refuses
// before it asks the device for anything.
uint32_t DeviceFormat(uint8_t code)
{
    using namespace platform;
    switch (code) {
    case graphics::PixelARGB8888:
        return Format::A8R8G8B8;
    case graphics::PixelARGB4444:
        return Format::A4R4G4B4;
    case graphics::PixelRGB565:
        return Format::R5G6B5;
    case graphics::PixelARGB1555:
        return Format::A1R5G5B5;
    case graphics::PixelDXT1:
        return Format::Dxt1;
    case graphics::PixelDXT3:
        return Format::Dxt3;
    case graphics::PixelDXT5:
        return Format::Dxt5;
    default:
        return Format::Unknown;
    }
}

bool Contains(std::string_view text, std::string_view needle) { return text.find(needle) != std::string_view::npos; }

// Size and format of an image file: PVR files through their header, others through the decoders.
bool MeasureFile(std::string_view path, uint32_t& width, uint32_t& height, uint8_t& format)
{
    // GetImageSize reports no format, so this value stands for decoded files; it matches the
    // format in which LoadSurfaceData uploads them.
    format = graphics::PixelARGB8888;
    // LoadSurfaceData makes the same test, so a file is measured by the library that later reads
    // its pixels. Change both together.
    if (Contains(path, ".pvr"))
        return pvrimagecontainer::ReadInfo(path, &width, &height, &format);
    return misc::imagelib::GetImageSize(path, width, height);
}

} // namespace

CTextureManager& CTextureManager::Instance()
{
    // Allocated once and never deleted, so no destructor runs at program exit and late callers
    // still find the manager.
    static CTextureManager* manager = new CTextureManager();
    return *manager;
}

CTextureManager::CTextureManager()
{
    // The clocks come before SetHost: CurrentTime calls m_useTime, and calling an empty
    // std::function throws.
    SetClocks(nullptr, nullptr);
    CSurface::SetHost(this);
}

// An empty function selects the default clock. AddMemoryUse compares the use time for equality
// with a surface's last use, so a replacement must return one value throughout a frame. The
// preload clock counts in milliseconds.
void CTextureManager::SetClocks(std::function<uint32_t()> useTime, std::function<double()> preloadClock)
{
    m_useTime = useTime ? std::move(useTime) : [] { return uint32_t(GetCurrentFrameTime()); };
    m_preloadClock = preloadClock ? std::move(preloadClock) : [] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
}

uint32_t CTextureManager::CurrentTime() { return m_useTime(); }

CSurface* CTextureManager::NewSurface(uint16_t width, uint16_t height, uint8_t flags)
{
    // Textures and the preload queue keep this address, so m_store must be a container whose
    // elements stay in place when others are added or erased.
    m_store.emplace_back(width, height, flags);
    return &m_store.back();
}

// Does nothing without an image or when already built. Only the address of the declarations is
// kept, and textures point into their image, so both must stay alive and unmoved until Reset.
void CTextureManager::BuildTextureInfo(CTextureDeclarations& declarations)
{
    const uint8_t* image = declarations.GetImage();
    if (m_built || !image)
        return;
    m_declarations = &declarations;
    m_built = true;
    const auto start = std::chrono::steady_clock::now();

    const teximage::Header& header = CTextureDeclarations::HeaderOf(image);
    const teximage::SurfaceRecord* records = CTextureDeclarations::SurfaceStart(image);
    // Both vectors run parallel to the surface records: entry i belongs to record i. A surface
    // that cannot be measured still gets its entry, or the later ones would shift.
    std::vector<CSurface*> surfaces(header.surfaceCount);
    std::vector<bool> replaced(header.surfaceCount);
    for (uint32_t i = 0; i < header.surfaceCount; ++i) {
        const teximage::SurfaceRecord& record = records[i];
        const std::string path(record.path.View());
        uint8_t flags = uint8_t(record.flags);
        // With FlagOnDemand on each surface built here, all of them become candidates for
        // AddMemoryUse and UnloadAllOnDemandSurfaces, whatever their records say.
        if (m_allOnDemand)
            flags |= CSurface::FlagOnDemand | CSurface::FlagUnloaded;
        uint32_t width = record.width, height = record.height;
        uint8_t format = uint8_t(record.pixelFormat);
        // The size in the record need not be that of the language version, so the file is measured
        // again. The range test guards the 16-bit casts below: a width of 65537 would otherwise
        // become 1. A failure leaves a surface of 0x0.
        if (core::CContentFile::IsLanguageFile(path)) {
            replaced[i] = true;
            if (!MeasureFile(path, width, height, format) || width > 0xFFFF || height > 0xFFFF)
                width = height = 0;
        }
        CSurface* surface = NewSurface(uint16_t(width), uint16_t(height), flags);
        surface->SetPixelFormat(format);
        surface->SetRecord(&record);
        surfaces[i] = surface;
    }

    m_textureCount = header.imageCount;
    // Plain bytes, because the textures are constructed in place with arguments. Releasing the
    // block runs no CTexture destructor, so Reset has to do that itself.
    m_textureStorage = std::make_unique<std::byte[]>(sizeof(CTexture) * m_textureCount);
    const teximage::IndexEntry* index = CTextureDeclarations::IndexStart(image);
    for (uint32_t i = 0; i < header.imageCount; ++i) {
        const auto* record = CTextureDeclarations::At<teximage::ImageRecord>(image, index[i].recordOffset);
        // Turns a byte offset into a record number, relying on the surface records starting right
        // after the header. An offset of sizeof(Header) + 2 * sizeof(SurfaceRecord) gives 2, the
        // third surface.
        const uint32_t s = (record->surfaceOffset - sizeof(teximage::Header)) / sizeof(teximage::SurfaceRecord);
        CSurface* surface = surfaces[s];
        if (!replaced[s]) {
            // Points into the declarations image, which outlives every texture.
            new (Texture(i)) CTexture(surface, const_cast<teximage::ImageRecord*>(record));
            continue;
        }
        // A language version replaces the file: one frame of the whole surface, its declared cut unused.
        int width = surface->GetWidth(), height = surface->GetHeight();
        // The marker in the declared path makes the frame half the surface's size, rounded down: a
        // 301x200 surface gives a 150x100 frame.
        if (Contains(records[s].path.View(), "_2!")) {
            width /= 2;
            height /= 2;
        }
        CTexture* texture = new (Texture(i)) CTexture(surface, width, height);
        // This constructor gives the texture a record outside the declarations image, so writing
        // to it leaves the image unchanged. Reset tells the two kinds apart by address.
        auto* own = const_cast<teximage::ImageRecord*>(texture->GetRecord());
        // GetItemId reads the name from the texture's record, so the declared one has to be
        // carried over.
        own->name = record->name;
        // The constructor takes a size below 1 for the surface's: a halved 1-pixel side must stay 0.
        own->frameWidth = uint16_t(width);
        own->frameHeight = uint16_t(height);
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    KX_LOG(Channel, diag::LogTrace, "Texture information created in %dms", int(ms));
}

// The order matters: the preload queue points into m_store and the textures refer to its surfaces,
// so both let go before the store is cleared. Surface and texture pointers obtained earlier are
// invalid afterwards.
void CTextureManager::Reset()
{
    StopSurfacesPreloading();
    const uint8_t* image = m_declarations ? m_declarations->GetImage() : nullptr;
    const size_t imageSize = m_declarations ? m_declarations->GetSize() : 0;
    for (size_t i = 0; i < m_textureCount; ++i) {
        CTexture* texture = Texture(i);
        const auto* record = reinterpret_cast<const uint8_t*>(texture->GetRecord());
        // The end is exclusive: for an image of 0x200 bytes at 0x1000, a record at 0x1040 lies
        // inside and one at 0x1200 does not.
        if (image && record >= image && record < image + imageSize)
            texture->SetSurface(nullptr); // the record belongs to the image: only the surface reference goes
        else
            texture->~CTexture();
    }
    m_textureStorage.reset();
    m_textureCount = 0;
    m_store.clear();
    m_built = false;
    m_declarations = nullptr;
    m_memoryUse = 0;
    // Clearing these lets the over-budget warnings be given once more for the next set of
    // textures.
    m_toldOverBudget.clear();
    m_toldFrameOverBudget = false;
    CSurface::SetHost(this);
}

// Null for an empty or unknown name, and before the textures are built.
CTexture* CTextureManager::GetItem(std::string_view name)
{
    if (name.empty() || !m_built || !m_declarations)
        return nullptr;
    const uint8_t* image = m_declarations->GetImage();
    const teximage::IndexEntry* entry = CTextureDeclarations::FindImage(image, name);
    if (!entry)
        return nullptr;
    // The entry's distance from the start of the index is also the texture's place in the storage,
    // because BuildTextureInfo filled both in the same order.
    return Texture(size_t(entry - CTextureDeclarations::IndexStart(image)));
}

const CTexture* CTextureManager::GetItem(std::string_view name) const
{
    return const_cast<CTextureManager*>(this)->GetItem(name);
}

std::vector<std::string_view> CTextureManager::GetItemIds() const
{
    return CTextureDeclarations::ImageIds(m_declarations ? m_declarations->GetImage() : nullptr);
}

std::string_view CTextureManager::GetItemId(const CTexture* texture) const
{
    const teximage::ImageRecord* record = texture ? texture->GetRecord() : nullptr;
    return record ? record->name.View() : std::string_view();
}

bool CTextureManager::CreateDeviceTexture(CSurface& surface)
{
    // The old device texture goes before the new one is requested, so recreating a surface does
    // not need room for two.
    if (surface.PeekDeviceTexture())
        surface.ReleaseDevice();
    const uint32_t format = DeviceFormat(surface.GetPixelFormat());
    if (format == platform::Format::Unknown) {
        // The file it should have come from, so that the line names what to mend (a file that did not load).
        const std::string_view path = surface.GetRecord() ? surface.GetPath() : std::string_view("(made at run time)");
        KX_LOG(Channel, diag::LogError, "unknown format for windows texture: %d (surface \"%.*s\")",
               int(surface.GetPixelFormat()), int(path.size()), path.data());
        return false;
    }
    platform::IGraphicsDevice* device = graphics::CDirect3DDevice::Instance().GetDevice();
    if (!device)
        return false;
    const bool target = (surface.GetFlags() & CSurface::FlagRenderTarget) != 0;
    platform::IDeviceTexture* texture = nullptr;
    // One level means no mipmaps. Direct3D 9 accepts render targets only in the default pool; the
    // managed pool keeps a system memory copy, from which the other textures survive a device
    // reset.
    const platform::HResult hr = device->CreateTexture(
        surface.GetWidth(), surface.GetHeight(), 1, target ? uint32_t(platform::Usage::RenderTarget) : 0u, format,
        target ? platform::Pool::Default : platform::Pool::Managed, &texture);
    // A true result from CheckResult counts as failure, and so does a call that succeeds but
    // leaves the pointer null.
    if (graphics::CDirect3DDevice::CheckResult(hr, "Create texture", diag::LogError) || !texture)
        return false;
    // The product is taken in 64 bits, since 32 bits at 16384x16384 already exceeds a 32-bit
    // value. Dividing last matters too: a format of 4 bits per pixel would give 0 if divided
    // first. At 32 bits, 2048x2048 comes to 16 MiB.
    const uint64_t bytes =
        uint64_t(graphics::BitsPerPixel(surface.GetPixelFormat())) * surface.GetWidth() * surface.GetHeight() / 8;
    surface.AttachDeviceTexture(texture, bytes);
    TellOverBudget(surface, bytes);
    return true;
}

// The manager keeps ownership. RemoveUnusedSurfaces erases a surface whose reference count is 0,
// so a caller that keeps the pointer must hold a reference.
CSurface* CTextureManager::CreateSurface(uint16_t width, uint16_t height)
{
    CSurface* surface = NewSurface(width, height, 0);
    if (CreateDeviceTexture(*surface))
        return surface;
    // The surface just made is the last element, so this takes back exactly that one and leaves
    // the store as it was.
    m_store.pop_back();
    return nullptr;
}

CSurface* CTextureManager::CreateRenderTarget(uint16_t width, uint16_t height)
{
    CSurface* surface = NewSurface(width, height, CSurface::FlagRenderTarget);
    if (CreateDeviceTexture(*surface))
        return surface;
    m_store.pop_back();
    return nullptr;
}

// Tries the sources in a fixed order: pixels already in memory, then a PVR file, then the general
// decoders. A surface with neither pixels nor a path keeps its device texture unfilled.
void CTextureManager::LoadSurfaceData(CSurface& surface)
{
    if (!surface.PeekDeviceTexture() && !CreateDeviceTexture(surface)) {
        // A file whose header gives no usable size fails the same way on every frame it is drawn in.
        KX_LOG(Channel, diag::LogError, "Can't create surface \"%.*s\" of %ux%u; it stays empty",
               int(surface.GetPath().size()), surface.GetPath().data(), unsigned(surface.GetWidth()),
               unsigned(surface.GetHeight()));
        surface.SetFlags(surface.GetFlags() | CSurface::FlagLoadFailed);
        return;
    }
    if (surface.GetPixels()) {
        surface.UploadPixels(surface.GetPixels());
        return;
    }
    const std::string_view path = surface.GetPath();
    if (path.empty())
        return; // made at run time: nothing to read
    if (Contains(path, ".pvr")) {
        if (!pvrimagecontainer::LoadSurface(path, &surface))
            KX_LOG(Channel, diag::LogError, "Cannot load surface data with pvrimagecontainer: \"%.*s\": %s",
                   int(path.size()), path.data(), WhyNoPixels(path).c_str());
        return;
    }
    misc::imagelib::DecodedImage image;
    if (!misc::imagelib::LoadImage(path, image)) {
        // Its size was read from the file's header when it was declared: what fails now is the rest of the file (cut
        // short, or damaged past its header), named with the image that declared it.
        const std::string user = m_declarations ? m_declarations->SurfaceUser(path) : std::string();
        const std::string why = WhyNoPixels(path);
        KX_LOG(Channel, diag::LogError, "Cannot load surface data with imagelib: \"%.*s\"%s%s%s: %s; it is drawn empty",
               int(path.size()), path.data(), user.empty() ? "" : " (", user.c_str(), user.empty() ? "" : ")",
               why.c_str());
        // Drawn empty; whoever can show something else in its place (the cursor) asks for this flag.
        surface.SetFlags(surface.GetFlags() | CSurface::FlagUndecodable);
        return;
    }
    // An earlier attempt may have set the flag; a file that decodes now must no longer be taken
    // for a broken one.
    surface.SetFlags(surface.GetFlags() & ~CSurface::FlagUndecodable);
    // Size and format describe the decoded data, not the surface, whose own may differ. At 4 bytes
    // per pixel a 64x32 picture is 8192 bytes.
    surface.UploadData(image.pixels.get(), image.width * image.height * 4, image.width, image.height,
                       graphics::PixelARGB8888);
}

// The surfaces themselves stay in the store, and LoadSurfaceData creates a device texture again
// where one is missing.
void CTextureManager::ReleaseDeviceTextures()
{
    for (CSurface& surface : m_store)
        surface.ReleaseDevice();
}

void CTextureManager::ReleaseRenderTargets()
{
    for (CSurface& surface : m_store)
        if (surface.GetFlags() & CSurface::FlagRenderTarget)
            surface.ReleaseDevice();
}

// A Direct3D 9 reset fails while default-pool textures exist, so the render targets must go first.
// Managed textures are restored by the runtime and can stay.
void CTextureManager::ReleaseDeviceResources(bool forReset)
{
    if (forReset)
        ReleaseRenderTargets();
    else
        ReleaseDeviceTextures();
}

// Takes no account of last use or of the memory limits, unlike the unloading in AddMemoryUse.
void CTextureManager::UnloadAllOnDemandSurfaces()
{
    for (CSurface& surface : m_store)
        if (surface.GetFlags() & CSurface::FlagOnDemand)
            surface.Unload();
}

void CTextureManager::RemoveUnusedSurfaces()
{
    for (auto it = m_store.begin(); it != m_store.end();) {
        if (it->GetRefCount() == 0) {
            // A queued preload must not keep a pointer to a removed surface.
            std::erase(m_preload, &*it);
            it = m_store.erase(it);
        } else {
            ++it;
        }
    }
    if (m_preloadPosition > m_preload.size())
        m_preloadPosition = m_preload.size();
}

// Two limits keep unloading from starting again at each small load: nothing happens up to
// HighLimit, and past it surfaces go, least recently used first, until LowLimit is reached or the
// list ends.
void CTextureManager::AddMemoryUse(uint64_t bytes)
{
    m_memoryUse += bytes;
    if (m_memoryUse <= HighLimit)
        return;
    // What the frame being drawn has used stays, however much it is: unloaded, it would be decoded and uploaded
    // again before the frame ends, and again at every frame after. The surface being loaded is not in the list yet.
    const uint32_t now = CurrentTime();
    for (CSurface* surface = CSurface::LeastRecentlyUsed(); surface && m_memoryUse > LowLimit;) {
        // Read before Unload, which may change the surface's place in the list. The loop can stop
        // early only because unloaded bytes come back through SubMemoryUse.
        CSurface* next = surface->NextByUse();
        if ((surface->GetFlags() & CSurface::FlagOnDemand) && surface->GetLastUse() != now)
            surface->Unload();
        surface = next;
    }
    if (m_memoryUse > HighLimit && !m_toldFrameOverBudget) {
        m_toldFrameOverBudget = true;
        KX_LOG(Channel, diag::LogWarning,
               "the textures one frame draws take %llu MiB, more than the %u MiB past which textures are unloaded: "
               "they stay loaded",
               static_cast<unsigned long long>(m_memoryUse >> 20), unsigned(HighLimit >> 20));
    }
}

// Stops at 0 because the counter is unsigned: taking 150 from 100 would otherwise wrap to a huge
// value and trigger unloading.
void CTextureManager::SubMemoryUse(uint64_t bytes) { m_memoryUse = bytes > m_memoryUse ? 0 : m_memoryUse - bytes; }

// The path is inserted last, after the other two tests, so it is remembered only when the warning
// is really given. It is then given once per path until Reset.
void CTextureManager::TellOverBudget(const CSurface& surface, uint64_t bytes)
{
    // Surfaces made at run time (no file) are never unloaded by the budget: nothing to say of them.
    if (bytes <= LowLimit || surface.GetPath().empty() ||
        !m_toldOverBudget.insert(std::string(surface.GetPath())).second)
        return;
    KX_LOG(Channel, diag::LogWarning,
           "surface \"%.*s\" of %ux%u takes %llu MiB, more than the %u MiB that unloading brings the textures down to: "
           "it stays loaded while it is drawn",
           int(surface.GetPath().size()), surface.GetPath().data(), unsigned(surface.GetWidth()),
           unsigned(surface.GetHeight()), static_cast<unsigned long long>(bytes >> 20), unsigned(LowLimit >> 20));
}

// Peeks, so that the search loads nothing. The null test is needed because a null argument would
// match the first surface without a device texture.
CSurface* CTextureManager::FindSurfaceByDeviceTexture(const platform::IDeviceTexture* texture)
{
    if (!texture)
        return nullptr;
    for (CSurface& surface : m_store)
        if (surface.PeekDeviceTexture() == texture)
            return &surface;
    return nullptr;
}

// Only builds the queue, replacing the previous one; PreloadStep does the loading. The order is
// that in which the files are enumerated, and files whose name equals no surface's path are passed
// over.
void CTextureManager::PreloadSurfacesByPrefix(std::string_view prefix)
{
    StopSurfacesPreloading();
    std::vector<CSurface*> queue;
    core::CContentFile::Enumerate(prefix, [&](std::string_view name) {
        for (CSurface& surface : m_store)
            if (name == surface.GetPath()) {
                queue.push_back(&surface);
            }
    });
    m_preload = std::move(queue);
    m_preloadPosition = 0;
}

// Drops the rest of the queue; surfaces already loaded stay loaded.
void CTextureManager::StopSurfacesPreloading()
{
    m_preload.clear();
    m_preloadPosition = 0;
}

// Meant to be called repeatedly. Each call with a queue loads at least one surface, so preloading
// advances however short the slice is. Time is checked only between surfaces: with a slice of 5 ms
// and loads of 3 ms, two are loaded and the call takes 6 ms.
void CTextureManager::PreloadStep()
{
    if (m_preload.empty())
        return;
    const double start = m_preloadClock();
    do {
        // Called for its effect of loading the surface. The position moves on whatever the
        // outcome, so a failing surface does not hold up the queue.
        m_preload[m_preloadPosition++]->GetDeviceTexture();
    } while (m_preloadPosition < m_preload.size() && m_preloadClock() - start < PreloadSliceMs);
    // Emptying the finished queue makes later calls return at once and leaves no surface pointers
    // behind.
    if (m_preloadPosition >= m_preload.size())
        StopSurfacesPreloading();
}

} // namespace kx::core
