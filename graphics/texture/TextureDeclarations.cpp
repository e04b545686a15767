/*
 * Gets the texture image into memory, from the dump file or by compiling the XML, and looks up
 * records inside it. When BuildFromXml runs, the parser callbacks feed a compiler, and the block
 * it finishes is adopted. m_image points into either m_owned or m_file, whichever holds the bytes,
 * so the lookups need not know the source. The static lookups work out table positions from the
 * header's counts without checking them, so they rely on an image that IsWellFormed accepted or
 * the compiler built.
 */
#include "graphics/texture/TextureDeclarations.h"

#include "core/diag/Logger.h"
#include "core/files/RewriteDamagedDump.h"
#include "core/files/SafeFileWriter.h"
#include "core/settings/Settings.h"
#include "core/xml/XmlReader.h"
#include "graphics/texture/TextureImageCompiler.h"

#include <cstdio>
#include <filesystem>

namespace kx::core {

using namespace teximage;

namespace {

// The compiler and the file it reads.
struct Reading {
    CTextureImageCompiler compiler;
    // Only a view, so the caller's path must outlive the parse.
    std::string_view path;
};

void OnElementStart(void* user, misc::XmlStackEntry* stack, int depth)
{
    Reading& r = *static_cast<Reading*>(user);
    const std::string_view name(stack[depth].name.data, stack[depth].name.size);
    // Set before ElementStart, which copies the place into a new image. Attributes do not change
    // it, so their reports name the line of their element.
    r.compiler.SetPlace(r.path, stack[depth].line);
    const std::string_view parent =
        depth > 0 ? std::string_view(stack[depth - 1].name.data, stack[depth - 1].name.size) : std::string_view();
    r.compiler.ElementStart(name, depth, parent);
}

void OnAttribute(void* user, misc::XmlStackEntry*, int, misc::XmlSlice name, misc::XmlSlice value, bool)
{
    static_cast<Reading*>(user)->compiler.Attribute(std::string_view(name.data, name.size),
                                                    std::string_view(value.data, value.size));
}

void OnElementEnd(void* user, misc::XmlStackEntry* stack, int depth)
{
    static_cast<Reading*>(user)->compiler.ElementEnd(std::string_view(stack[depth].name.data, stack[depth].name.size));
}

} // namespace

CTextureDeclarations& CTextureDeclarations::Instance()
{
    // Never destroyed: textures point into the image until the process ends.
    static CTextureDeclarations* declarations = new CTextureDeclarations();
    return *declarations;
}

void CTextureDeclarations::Release()
{
    m_owned.reset();
    m_file.Release();
    m_image = nullptr;
    m_size = 0;
    m_surfaceUsers.clear();
}

void CTextureDeclarations::Adopt(std::unique_ptr<uint64_t[]> block, size_t size)
{
    // Release clears all the fields set below and frees any block held so far, so it has to come
    // first.
    Release();
    m_owned = std::move(block);
    m_image = reinterpret_cast<const uint8_t*>(m_owned.get());
    m_size = size;
}

bool CTextureDeclarations::LoadBindump()
{
    Release();
    core::CContentFile file = core::CContentFile::FetchDump(BindumpPath, XmlPath);
    if (!file)
        return BuildFromXml(XmlPath);
    uint32_t magic = 0;
    // Copied byte by byte because neither the size nor the alignment of the file has been checked
    // yet.
    if (file.Size() >= 4)
        std::memcpy(&magic, file.Data(), 4);
    if (magic != Magic || !IsWellFormed(file.Data(), file.Size())) {
        KX_LOG("texman", diag::LogError,
               "Textures bindump is corrupted or has another version. Current revision: %u, bindump's revision%u",
               Revision, magic >> 24);
        // Another revision was shipped on purpose and stands alone; a damaged one of ours is rebuilt from its XML
        // when that is still there, rather than leaving the game without a texture.
        if (magic != Magic)
            return false;
        file.Release();
        if (!BuildFromXml(XmlPath))
            return false;
        core::RewriteDamagedDump(BindumpPath, XmlPath, {reinterpret_cast<const char*>(m_image), m_size}, "texman");
        return true;
    }
    m_size = file.Size();
    // The pointer is taken before the file object moves into m_file, so the code relies on the
    // move leaving the bytes where they are.
    m_image = file.Data();
    m_file = std::move(file);
    return true;
}

// Each failure returns before Adopt, so declarations already held stay in place until the new
// image is finished.
bool CTextureDeclarations::BuildFromXml(std::string_view path)
{
    core::CContentFile xml = core::CContentFile::Fetch(path);
    if (!xml || !core::CSettings::FitsPropertyLimit(path, xml.Size(), "texman"))
        return false;
    Reading reading;
    reading.path = path;
    misc::ParseXml(reinterpret_cast<const char*>(xml.Data()), xml.Size(), &reading, OnElementStart, OnAttribute,
                   nullptr, OnElementEnd, nullptr, nullptr, nullptr, path);
    xml.Release();
    std::unique_ptr<uint64_t[]> block;
    size_t size = 0;
    if (!reading.compiler.Finish(block, size))
        return false;
    Adopt(std::move(block), size);
    // Filled after Adopt, whose Release empties the map. emplace keeps an entry that is already
    // there, so of two surfaces with one path the first one's user stays.
    for (auto& [surface, user] : reading.compiler.SurfaceUsers())
        m_surfaceUsers.emplace(std::move(surface), std::move(user));
    return true;
}

bool CTextureDeclarations::SaveBindump()
{
    // m_owned is set only by Adopt, so an image read from a dump is not written back.
    if (!m_owned || !m_image)
        return false;
    return WriteFileSafely(BindumpPath, {reinterpret_cast<const char*>(m_image), m_size}, "texman");
}

std::string CTextureDeclarations::SurfaceUser(std::string_view path) const
{
    // Only BuildFromXml fills this map. For an image from a dump the index is searched instead,
    // where the first user is the first by index order rather than by place in the XML.
    if (const auto found = m_surfaceUsers.find(std::string(path)); found != m_surfaceUsers.end())
        return found->second;
    if (!m_image)
        return {};
    const Header& header = HeaderOf(m_image);
    const IndexEntry* index = IndexStart(m_image);
    const SurfaceRecord* surfaces = SurfaceStart(m_image);
    for (uint32_t i = 0; i < header.imageCount; ++i) {
        const auto* record = At<ImageRecord>(m_image, index[i].recordOffset);
        // Turns the byte offset back into a number in the surface table: offset 288 gives (288 -
        // 16) / 136 = 2.
        const uint32_t s = (record->surfaceOffset - sizeof(Header)) / sizeof(SurfaceRecord);
        if (s < header.surfaceCount && surfaces[s].path.View() == path)
            return "image \"" + std::string(index[i].name.View()) + "\"";
    }
    return {};
}

const SurfaceRecord* CTextureDeclarations::SurfaceStart(const uint8_t* image)
{
    return At<SurfaceRecord>(image, sizeof(Header));
}

const GroupRecord* CTextureDeclarations::GroupStart(const uint8_t* image)
{
    // The tables follow one another without gaps: with two surfaces the groups start at 16 + 2 *
    // 136 = 288.
    return At<GroupRecord>(image, uint32_t(sizeof(Header) + sizeof(SurfaceRecord) * HeaderOf(image).surfaceCount));
}

const IndexEntry* CTextureDeclarations::IndexStart(const uint8_t* image)
{
    return reinterpret_cast<const IndexEntry*>(GroupStart(image) + HeaderOf(image).groupCount);
}

uint32_t CTextureDeclarations::SurfaceNumber(const uint8_t* image, const SurfaceRecord* record)
{
    return uint32_t(record - SurfaceStart(image));
}

std::vector<std::string_view> CTextureDeclarations::ImageIds(const uint8_t* image)
{
    std::vector<std::string_view> ids;
    if (!image)
        return ids;
    const IndexEntry* index = IndexStart(image);
    for (uint32_t i = 0; i < HeaderOf(image).imageCount; ++i)
        ids.push_back(index[i].name.View());
    return ids;
}

const IndexEntry* CTextureDeclarations::FindImage(const uint8_t* image, std::string_view name)
{
    // The compiler cuts ids to MaxLength, so a longer name cannot match a stored one.
    if (!image || name.size() > graphics::NameImage<88>::MaxLength)
        return nullptr;
    const uint32_t count = HeaderOf(image).imageCount;
    const IndexEntry* index = IndexStart(image);
    const uint16_t hash = graphics::HashNameText(name);
    int64_t lo = 0, hi = int64_t(count) - 1;
    // An index of one entry skips the bisection and is settled by the check below. With no images
    // hi is -1, which is why the bounds are signed, and that check fails too.
    if (hi > 0) {
        while (lo <= hi) {
            const int64_t mid = (lo + hi) / 2;
            if (index[mid].name.Equals(name, hash))
                return &index[mid];
            // The index has to be sorted by this same comparison, or the search turns the wrong
            // way and misses names that exist.
            if (graphics::CompareNameText(index[mid].name.View(), name) > 0)
                hi = mid - 1;
            else
                lo = mid + 1;
        }
    }
    if (lo < int64_t(count) && index[lo].name.Equals(name, hash))
        return &index[lo];
    return nullptr;
}

} // namespace kx::core
