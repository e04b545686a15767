#pragma once
// Compiles the texture declarations of "properties/resources.xml" into a texture image, one XML event
// at a time. Element and attribute names are matched without regard to ASCII case. Declarations the
// image cannot hold (overlong names, too many delays, sequence entries or parts, images without a
// surface) are cut or skipped with a line on channel "texman".

#include "graphics/texture/TextureImage.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kx::core {

class CTextureImageCompiler {
public:
    CTextureImageCompiler();
    ~CTextureImageCompiler();

    // depth counts from 0 at the root; parent is the enclosing element's name (empty at the root).
    // The file and line of the element that starts next, for the reports about it.
    void SetPlace(std::string_view file, int line);
    void ElementStart(std::string_view name, int depth, std::string_view parent);
    void Attribute(std::string_view name, std::string_view value);
    void ElementEnd(std::string_view name);

    // Lays the image out into a block of its own (8-byte aligned). False when it would not fit the
    // 32-bit offsets of the format.
    bool Finish(std::unique_ptr<uint64_t[]>& block, size_t& size);
    // Each surface's path with the first image that uses it, where it is declared ("properties/resources.xml,
    // line 19: image \"coin\""): a file that fails only when its pixels are read, at the first draw, is named so.
    std::vector<std::pair<std::string, std::string>> SurfaceUsers() const;

private:
    struct Part {
        int16_t x = 0, y = 0, w = 0, h = 0;
    };
    struct Surface {
        teximage::SurfaceRecord record{};
        bool measured = false;
        std::string firstUser;
    };
    struct Group {
        teximage::GroupRecord record{};
        int parent = -1;
    };
    struct PendingImage {
        std::string name;
        uint32_t animType = 0;
        int group = -1;
        int surface = -1;
        uint8_t columns = 0, rows = 0;
        // As written: more cells than 255, or than the surface has pixels on that side, are named with the image.
        int64_t columnsWritten = 1, rowsWritten = 1;
        // "cols" or "rows" written as 0 (left out they are 1, said nowhere).
        bool zeroGrid = false;
        // "properties/resources.xml, line 12": where the reports about it point.
        std::string place;
        int line = 0;
        std::vector<uint16_t> delays;
        std::vector<uint8_t> sequence;
        bool hasSequence = false;
        std::vector<Part> parts;
        bool partsOverflow = false;
    };
    struct FinishedImage {
        std::vector<uint8_t> record; // ImageRecord plus its frames; offsets filled in by Finish
        int group = -1;
        int surface = -1;
        int line = 0; // of its declaration, for the report of a second one
    };

    void SurfaceAttribute(std::string_view name, std::string_view value);
    void GroupAttribute(std::string_view name, std::string_view value);
    void ImageAttribute(std::string_view name, std::string_view value);
    void PartAttribute(std::string_view name, std::string_view value);
    void FinishImage();
    // Named and mended with the image's place: parts past the surface (false when none is left), more cells than
    // the surface has pixels.
    bool FitParts(PendingImage& image, uint32_t width, uint32_t height) const;
    void FitGrid(PendingImage& image, uint32_t width, uint32_t height) const;
    // image names the first image that needs the size, for the line that says it cannot be read.
    void MeasureSurface(Surface& surface, std::string_view image);
    void SortSurfaces();

    std::vector<Surface> m_surfaces;
    std::vector<Group> m_groups;
    std::vector<int> m_groupStack;
    std::map<std::string, FinishedImage> m_images; // std::string orders bytes as unsigned, like the index
    int m_currentSurface = -1;
    int m_currentGroup = -1;
    std::unique_ptr<PendingImage> m_image;
    std::string m_place = "resources";
    std::string m_file;
    int m_line = 0;
    Part* m_currentPart = nullptr;
};

} // namespace kx::core
