#pragma once
// The fonts of "properties/fonts.xml" by id. Each description file becomes one font image, read from the
// file's ".bindump" when that is present and sound, else compiled from the XML; fonts of one file share it.

#include "core/settings/ResourceManager.h"
#include "graphics/text/Font.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kx::core {

class CFontManager : public CResourceManager<graphics::CFont, FontDeclaration> {
public:
    static constexpr const char* DumpSuffix = ".bindump";

    // Created on first use, never destroyed: fonts handed out point into its images.
    static CFontManager& Instance();

    void LoadGroup(DeclarationGroup& group, uint32_t* counter) override;
    bool LoadItem(const FontDeclaration& declaration, graphics::CFont& font) override;
    // Whether the fonts of "properties/fonts.xml" were loaded yet: a window made before (from "scripts/init.lua"
    // or the main state's Init) finds none of them.
    bool AreFontsLoaded() const { return m_loaded; }
    // Whether a font of that id was declared and did not load: its load said why, and what asks for it need not.
    bool DidNotLoad(std::string_view name) const { return m_notLoaded.count(name) != 0; }
    // Always true.
    bool ReloadItem(const FontDeclaration& declaration, graphics::CFont& font, bool unused) override;

    // Writes the image of every description file compiled in this run beside it (relative to the working
    // directory, not through the archive). False when one could not be written (each said in the log).
    bool WriteDumps();

    // The image of a description file, or null when none was loaded (tests and tools).
    const uint8_t* FindImage(const std::string& file, bool* compiled = nullptr) const;
    // Forgets every font and image (tests).
    void Reset();

private:
    CFontManager() = default;
    ~CFontManager() override = default;

    struct ImageEntry {
        bool compiled = false;
        std::vector<uint32_t> words;
        const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(words.data()); }
    };
    bool Load(const FontDeclaration& declaration, graphics::CFont& font);
    bool LoadDump(const std::string& file);

    std::map<std::string, ImageEntry> m_images;
    std::set<std::string, std::less<>> m_notLoaded;
    bool m_loaded = false;
};

} // namespace kx::core
