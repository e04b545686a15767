/*
 * Turns font declarations into usable fonts. Load resolves the picture first, then takes the image
 * from m_images, from a dump or from the compiler, in that order, and stores a new one under its
 * description file's name for later fonts. Fonts hold raw pointers into those entries, so an entry
 * must stay unchanged while a font uses it. WriteDumps saves the compiled entries in the form
 * LoadDump reads back.
 */
#include "graphics/text/FontManager.h"

#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "core/files/ContentFile.h"
#include "core/files/SafeFileWriter.h"
#include "core/text/ClosestName.h"
#include "graphics/text/FontCompiler.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"

#include <cstring>

namespace kx::core {

CFontManager& CFontManager::Instance()
{
    // Only the pointer is static: no destructor runs at exit, so the images stay readable while
    // other static objects are being destroyed.
    static CFontManager* manager = new CFontManager();
    return *manager;
}

// Keeps m_notLoaded in step with the latest attempt: a load that succeeds after an earlier failure
// removes the id again.
bool CFontManager::LoadItem(const FontDeclaration& declaration, graphics::CFont& font)
{
    if (Load(declaration, font)) {
        m_notLoaded.erase(std::string(declaration.id.view()));
        return true;
    }
    m_notLoaded.emplace(declaration.id.view());
    return false;
}

bool CFontManager::Load(const FontDeclaration& declaration, graphics::CFont& font)
{
    // Name, colour and texture are assigned before the checks, so a font that fails still carries
    // them. Its image is left untouched on failure: null for a new font, the earlier image for one
    // being reloaded.
    font.name = kx::String<char, 88>(declaration.id.view());
    font.color = declaration.color;
    font.Texture = CTextureManager::Instance().GetItem(declaration.image.view());
    if (!font.Texture) {
        const std::string_view closest =
            misc::ClosestName(declaration.image.view(), CTextureManager::Instance().GetItemIds());
        KX_LOG("font", diag::LogError,
               "%s: font \"%s\": its picture \"%s\" is not an image of properties/resources.xml%s%.*s%s: the font's "
               "texts are not drawn",
               declaration.place.c_str(), font.name.c_str(), declaration.image.c_str(),
               closest.empty() ? "" : " (closest: \"", int(closest.size()), closest.data(),
               closest.empty() ? "" : "\")");
        return false;
    }
    if (const graphics::CSurface* surface = font.Texture->GetSurface();
        surface && (surface->GetWidth() == 0 || surface->GetHeight() == 0)) {
        // Its picture's file is missing or is not a picture (the texture declarations said which): every text of
        // the font would be drawn from nothing.
        const std::string_view path = surface->GetRecord() ? surface->GetPath() : std::string_view();
        KX_LOG("font", diag::LogError,
               "%s: font \"%s\": its picture \"%s\" (\"%.*s\") did not load: the font's texts are not drawn",
               declaration.place.c_str(), font.name.c_str(), declaration.image.c_str(), int(path.size()), path.data());
        return false;
    }
    if (font.Texture->EnumFrames() > 1) {
        // Glyph coordinates address the whole surface: an animated texture would draw the wrong pixels.
        KX_LOG("font", diag::LogError, "Font '%s' needs a texture of one frame; '%s' has %d", font.name.c_str(),
               declaration.image.c_str(), font.Texture->EnumFrames());
        return false;
    }

    const core::CContentFile::CPathsWrittenIn written(declaration.declaredIn, declaration.line);
    auto known = m_images.find(declaration.file);
    // LoadDump reports success only after adding the entry, so the second find succeeds. When it
    // fails, for whatever reason, the XML is compiled below.
    if (known == m_images.end() && LoadDump(declaration.file))
        known = m_images.find(declaration.file);
    if (known != m_images.end()) {
        font.SetImage(known->second.Bytes());
        return true;
    }

    const core::CContentFile file = core::CContentFile::Fetch(declaration.file);
    if (!file) {
        KX_LOG("font", diag::LogError,
               "%s: font \"%s\": its glyph table \"%s\" cannot be read (%s): the font's texts "
               "are not drawn",
               declaration.place.c_str(), font.name.c_str(), declaration.file.c_str(),
               core::CContentFile::Absence(declaration.file).c_str());
        return false;
    }
    const graphics::CSurface* surface = font.Texture->GetSurface();
    // Without a surface both sizes are 0, and the compiler then neither scales texture coordinates
    // nor cuts glyphs to the picture.
    const graphics::CFontCompiler compiler(surface ? surface->GetWidth() : 0, surface ? surface->GetHeight() : 0);
    ImageEntry entry{true, compiler.Compile(reinterpret_cast<const char*>(file.Data()), file.Size(), declaration.file)};
    const auto stored = m_images.emplace(declaration.file, std::move(entry)).first;
    // The pointer is taken from the stored entry, as the local one has been moved from. Map nodes
    // do not move when others are inserted, so it stays valid as more files load.
    font.SetImage(stored->second.Bytes());
    return true;
}

bool CFontManager::LoadDump(const std::string& file)
{
    const std::string dumpPath = file + DumpSuffix;
    // A language variant of the description file would not match a common image.
    if (!core::CContentFile::Exists(dumpPath) || core::CContentFile::IsLanguageFile(file))
        return false;
    const core::CContentFile dump = core::CContentFile::FetchDump(dumpPath, file, false);
    if (!dump)
        return false;
    // Copied into words: the records are read in place and a slice of the archive need not be aligned.
    const size_t size = dump.Size();
    // Rounded up to whole words: 50 bytes take 13 words, the last two bytes staying zero. Validate
    // still gets the unrounded size, which must equal the one in the header.
    ImageEntry entry{false, std::vector<uint32_t>((size + 3) / 4, 0)};
    std::memcpy(entry.words.data(), dump.Data(), size);
    if (!graphics::fontimage::Validate(entry.Bytes(), size)) {
        diag::ShowFormatA("Error", "'%s' has wrong format version or is corrupted.", dumpPath.c_str());
        return false;
    }
    m_images.emplace(file, std::move(entry));
    return true;
}

// A failed reload shows only in DidNotLoad, not in the result. The description file is not read
// again while its image is in m_images; the name, colour and texture are taken anew.
bool CFontManager::ReloadItem(const FontDeclaration& declaration, graphics::CFont& font, bool)
{
    LoadItem(declaration, font);
    return true;
}

bool CFontManager::WriteDumps()
{
    bool written = true;
    for (const auto& [file, entry] : m_images) {
        // Entries that came from a dump are skipped, as their file already exists.
        if (!entry.compiled)
            continue;
        // The length comes from the header's size field, the value Validate compares with the
        // file's size at the next load.
        const std::string_view bytes(reinterpret_cast<const char*>(entry.Bytes()),
                                     graphics::fontimage::Header(entry.Bytes()).size);
        // The write stands left of the &&, so one failure does not keep the remaining images from
        // being written.
        written = WriteFileSafely(file + DumpSuffix, bytes, "font") && written;
    }
    return written;
}

// When the file is unknown, *compiled is left as the caller set it. The returned pointer is valid
// until Reset.
const uint8_t* CFontManager::FindImage(const std::string& file, bool* compiled) const
{
    const auto it = m_images.find(file);
    if (it == m_images.end())
        return nullptr;
    if (compiled)
        *compiled = it->second.compiled;
    return it->second.Bytes();
}

// Frees the image buffers, so no pointer obtained from FindImage or kept in a font may be used
// afterwards.
void CFontManager::Reset()
{
    m_items.clear();
    m_images.clear();
    m_notLoaded.clear();
    m_loaded = false;
}

void CFontManager::LoadGroup(DeclarationGroup& group, uint32_t* counter)
{
    // Set before the items load, so AreFontsLoaded is already true during the group's loading and
    // stays true even if its fonts fail.
    m_loaded = true;
    CResourceManager::LoadGroup(group, counter);
}

} // namespace kx::core
