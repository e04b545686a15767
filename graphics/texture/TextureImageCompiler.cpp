/*
 * Turns the element and attribute calls of an XML parse into the binary texture image.
 * ElementStart opens a surface, group, image or part, Attribute hands values to what is open, and
 * ElementEnd closes it; an image is worked out at its end tag, when its attributes and parts are
 * known. Until Finish, surfaces and groups are referred to by number; Finish lays out the tables
 * and turns the numbers into offsets. A surface must be declared before the images that name it,
 * because the path is looked up as soon as the attribute arrives.
 */
#include "graphics/texture/TextureImageCompiler.h"

#include "core/diag/Logger.h"
#include "core/files/ContentFile.h"
#include "core/text/NumberText.h"
#include "graphics/imagelib/ImageDecoder.h"
#include "graphics/imagelib/ImageLib.h"
#include "graphics/imagelib/PixelFormats.h"
#include "graphics/imagelib/PvrImageContainer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <strings.h>

namespace kx::core {

using namespace teximage;

namespace {

constexpr const char* Channel = "texman";
constexpr size_t MaxValueLength = 1027;

// Compares whole texts without regard to case. The lengths are compared first because a view need
// not end with a zero byte.
bool Is(std::string_view a, const char* b)
{
    const size_t n = std::strlen(b);
    return a.size() == n && strncasecmp(a.data(), b, n) == 0;
}

bool Contains(std::string_view text, std::string_view needle) { return text.find(needle) != std::string_view::npos; }

// Reads the number in 64 bits and clamps it to the range of the field, so that 70000 for a
// uint16_t becomes 65535 instead of wrapping around to 4464.
template <class T>
T ToField(std::string_view attribute, std::string_view text)
{
    const int64_t value = misc::ParseLeadingInteger(text);
    const int64_t lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
    if (value < lo || value > hi) {
        KX_LOG(Channel, diag::LogWarning, "resources: %.*s value %.*s is out of range, clamped", int(attribute.size()),
               attribute.data(), int(std::min<size_t>(text.size(), 64)), text.data());
        return T(std::clamp(value, lo, hi));
    }
    return T(value);
}

// Runs of commas and white space count as one separator, so "100,, 200" holds two items and no
// empty one. The whole text is read before the list is cut, so the warning can name the full
// count.
template <class T>
std::vector<T> ParseList(std::string_view attribute, std::string_view text, size_t limit)
{
    std::vector<T> items;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() &&
               (text[i] == ',' || text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ',' && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' &&
               text[i] != '\n')
            ++i;
        if (i > start)
            items.push_back(ToField<T>(attribute, text.substr(start, i - start)));
    }
    if (items.size() > limit) {
        KX_LOG(Channel, diag::LogWarning, "resources: %.*s holds %zu items, only %zu are kept", int(attribute.size()),
               attribute.data(), items.size(), limit);
        items.resize(limit);
    }
    return items;
}

template <size_t N>
void AssignName(graphics::NameImage<N>& field, std::string_view text, const char* what)
{
    if (text.size() > graphics::NameImage<N>::MaxLength)
        KX_LOG(Channel, diag::LogWarning, "resources: %s \"%.*s...\" is longer than %zu characters, cut", what,
               int(graphics::NameImage<N>::MaxLength), text.data(), graphics::NameImage<N>::MaxLength);
    field.Assign(text);
}

// The animation type whose name begins with the value (compared without regard to case), first match wins.
uint32_t AnimTypeOf(std::string_view value)
{
    static const char* const names[] = {"once", "loop", "pingpong", "backward loop", "backward pingpong"};
    // "ping" gives 3, and "backward" gives 4 because "backward loop" comes before "backward
    // pingpong". An empty value matches the first name. FinishImage takes 0, no match, as an image
    // without animation.
    for (uint32_t i = 0; i < 5; ++i)
        if (value.size() <= std::strlen(names[i]) && strncasecmp(value.data(), names[i], value.size()) == 0)
            return i + 1;
    return 0;
}

} // namespace

CTextureImageCompiler::CTextureImageCompiler() = default;
CTextureImageCompiler::~CTextureImageCompiler() = default;

void CTextureImageCompiler::SetPlace(std::string_view file, int line)
{
    m_place = std::string(file) + ", line " + std::to_string(line);
    m_file = file;
    m_line = line;
}

void CTextureImageCompiler::ElementStart(std::string_view name, int depth, std::string_view parent)
{
    // Depth 2 with this parent means a surface counts only inside a surfaces element directly
    // below the root.
    if (Is(name, "surface") && depth == 2 && Is(parent, "surfaces")) {
        m_surfaces.emplace_back();
        m_surfaces.back().record.path.Assign("");
        m_currentSurface = int(m_surfaces.size()) - 1;
    } else if (Is(name, "group")) {
        Group group;
        group.record.name.Assign("");
        // The innermost open group is the parent, -1 at the top. It is kept as a number because
        // m_groups may move its elements as it grows.
        group.parent = m_groupStack.empty() ? -1 : m_groupStack.back();
        m_groups.push_back(group);
        m_currentGroup = int(m_groups.size()) - 1;
        m_groupStack.push_back(m_currentGroup);
    } else if (Is(name, "image")) {
        m_image = std::make_unique<PendingImage>();
        m_image->place = m_place;
        m_image->line = m_line;
        m_image->group = m_groupStack.empty() ? -1 : m_groupStack.back();
        m_currentPart = nullptr;
    } else if (Is(name, "part") && depth > 1 && Is(parent, "image") && m_image) {
        if (m_image->parts.size() >= size_t(MaxParts)) {
            if (!m_image->partsOverflow)
                KX_LOG(Channel, diag::LogWarning,
                       "resources: image \"%s\" has more than %d parts, the rest are ignored", m_image->name.c_str(),
                       MaxParts);
            m_image->partsOverflow = true;
            // With no current part, the rect values of an ignored part go to ImageAttribute, which
            // has no use for them, instead of overwriting the last part that was kept.
            m_currentPart = nullptr;
            return;
        }
        m_image->parts.emplace_back();
        // This pointer holds only until the vector grows again, and the next part sets it anew.
        m_currentPart = &m_image->parts.back();
    }
}

void CTextureImageCompiler::Attribute(std::string_view name, std::string_view value)
{
    if (value.size() > MaxValueLength) {
        KX_LOG(Channel, diag::LogWarning, "resources: value of %.*s is longer than %zu characters, ignored",
               int(name.size()), name.data(), MaxValueLength);
        return;
    }
    if (m_currentSurface >= 0)
        SurfaceAttribute(name, value);
    // Both groups and images have an "id". The test for an open image keeps an image inside a
    // group from renaming the group.
    if (m_currentGroup >= 0 && !m_image)
        GroupAttribute(name, value);
    if (m_image && !m_currentPart)
        ImageAttribute(name, value);
    if (m_currentPart)
        PartAttribute(name, value);
}

void CTextureImageCompiler::SurfaceAttribute(std::string_view name, std::string_view value)
{
    SurfaceRecord& record = m_surfaces[size_t(m_currentSurface)].record;
    if (Is(name, "path")) {
        AssignName(record.path, value, "surface path");
        record.pixelFormat = graphics::PixelARGB8888;
        uint8_t format = 0;
        const core::CContentFile::CPathsWrittenIn written(m_file, m_line);
        // Only the format is asked for here, hence the two nulls; the size comes from the
        // attributes or from MeasureSurface. If the file cannot be read, the format set above
        // stays.
        if (Contains(value, ".pvr") && pvrimagecontainer::ReadInfo(record.path.View(), nullptr, nullptr, &format))
            record.pixelFormat = format;
    } else if (Is(name, "width")) {
        record.width = ToField<uint16_t>(name, value);
    } else if (Is(name, "height")) {
        record.height = ToField<uint16_t>(name, value);
    }
}

void CTextureImageCompiler::GroupAttribute(std::string_view name, std::string_view value)
{
    GroupRecord& record = m_groups[size_t(m_currentGroup)].record;
    if (Is(name, "id"))
        AssignName(record.name, value, "group id");
    else if (Is(name, "flags"))
        record.flags = Contains(value, "load_on_demand") ? GroupFlagLoadOnDemand : 0;
}

void CTextureImageCompiler::ImageAttribute(std::string_view name, std::string_view value)
{
    PendingImage& image = *m_image;
    if (Is(name, "id")) {
        if (value.size() > graphics::NameImage<88>::MaxLength)
            KX_LOG(Channel, diag::LogWarning, "resources: image id \"%.*s...\" is longer than %zu characters, cut", 87,
                   value.data(), graphics::NameImage<88>::MaxLength);
        image.name.assign(value.substr(0, graphics::NameImage<88>::MaxLength));
    } else if (Is(name, "anim_type")) {
        image.animType = AnimTypeOf(value);
    } else if (Is(name, "cols")) {
        // The number as written is kept beside the clamped one because FitGrid compares and
        // reports it: cols="300" leaves 300 here and 255 in columns.
        image.columnsWritten = misc::ParseLeadingInteger(value);
        image.columns = uint8_t(std::clamp<int64_t>(image.columnsWritten, 0, 255));
        image.zeroGrid |= image.columns == 0;
    } else if (Is(name, "rows")) {
        image.rowsWritten = misc::ParseLeadingInteger(value);
        image.rows = uint8_t(std::clamp<int64_t>(image.rowsWritten, 0, 255));
        image.zeroGrid |= image.rows == 0;
    } else if (Is(name, "frame_delay")) {
        image.delays = ParseList<uint16_t>(name, value, MaxDelays);
    } else if (Is(name, "frame_map")) {
        image.sequence = ParseList<uint8_t>(name, value, MaxSequence);
        // Set even when the list turns out empty, so that FinishImage does not put its generated
        // order in place of a written frame_map.
        image.hasSequence = true;
    } else if (Is(name, "path")) {
        // The surface of that path exactly; else one written with the other separator, as a game made on Windows
        // may mix them (the file is then read with "/", core/files/ContentFile.h).
        const auto slashed = [](std::string_view path) {
            std::string s(path);
            std::replace(s.begin(), s.end(), '\\', '/');
            return s;
        };
        image.surface = -1;
        // The exact pass runs over all surfaces before the looser one, so an exact match wins even
        // when a path that differs only in its separators is declared earlier. Both loops stop at
        // the first hit, and -1 stays when there is none.
        for (size_t i = 0; i < m_surfaces.size() && image.surface < 0; ++i)
            if (m_surfaces[i].record.path.View() == value)
                image.surface = int(i);
        for (size_t i = 0; i < m_surfaces.size() && image.surface < 0; ++i)
            if (slashed(m_surfaces[i].record.path.View()) == slashed(value))
                image.surface = int(i);
    }
}

void CTextureImageCompiler::PartAttribute(std::string_view name, std::string_view value)
{
    if (Is(name, "rect_x"))
        m_currentPart->x = ToField<int16_t>(name, value);
    else if (Is(name, "rect_y"))
        m_currentPart->y = ToField<int16_t>(name, value);
    else if (Is(name, "rect_w"))
        m_currentPart->w = ToField<int16_t>(name, value);
    else if (Is(name, "rect_h"))
        m_currentPart->h = ToField<int16_t>(name, value);
}

void CTextureImageCompiler::ElementEnd(std::string_view name)
{
    if (Is(name, "group")) {
        // The parent group is not made current again: in XML its attributes come before its
        // children, so they have been read already. The stack still holds the parent for later
        // images and groups.
        m_currentGroup = -1;
        if (!m_groupStack.empty())
            m_groupStack.pop_back();
    } else if (Is(name, "surface")) {
        m_currentSurface = -1;
    } else if (Is(name, "surfaces")) {
        SortSurfaces();
    } else if (Is(name, "part")) {
        m_currentPart = nullptr;
    } else if (Is(name, "image")) {
        if (m_image)
            FinishImage();
        // The pending image is dropped whether or not FinishImage stored it, so an image that was
        // skipped leaves nothing behind for the next one.
        m_image.reset();
        m_currentPart = nullptr;
    }
}

// Sorts the surfaces by path and corrects every number that refers to them. order maps new to old
// and newIndex maps old to new: for the paths c, a, b, order is 1, 2, 0 and newIndex is 2, 0, 1.
// The sort is stable, so surfaces with equal paths keep the order of their declaration.
void CTextureImageCompiler::SortSurfaces()
{
    std::vector<int> order(m_surfaces.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return graphics::CompareNameText(m_surfaces[size_t(a)].record.path.View(),
                                         m_surfaces[size_t(b)].record.path.View()) < 0;
    });
    std::vector<int> newIndex(m_surfaces.size());
    std::vector<Surface> sorted;
    sorted.reserve(m_surfaces.size());
    for (size_t i = 0; i < order.size(); ++i) {
        newIndex[size_t(order[i])] = int(i);
        sorted.push_back(m_surfaces[size_t(order[i])]);
    }
    m_surfaces = std::move(sorted);
    // A file may hold more than one surfaces element, so images finished after an earlier one
    // already carry numbers that this sort changes.
    for (auto& [name, image] : m_images)
        if (image.surface >= 0)
            image.surface = newIndex[size_t(image.surface)];
    if (m_image && m_image->surface >= 0)
        m_image->surface = newIndex[size_t(m_image->surface)];
    if (m_currentSurface >= 0)
        m_currentSurface = newIndex[size_t(m_currentSurface)];
}

// Fills in the size, format and flags from the surface's file, replacing a declared size.
// FinishImage calls it while m_image is set, which the error report below depends on.
void CTextureImageCompiler::MeasureSurface(Surface& surface, std::string_view image)
{
    // Every image without parts on a surface would read the same size; read it once.
    if (surface.measured)
        return;
    // Set before the read, so a file that fails is not tried and reported again for each further
    // image on the surface.
    surface.measured = true;
    SurfaceRecord& record = surface.record;
    const std::string_view path = record.path.View();
    uint32_t width = 0, height = 0;
    uint8_t format = graphics::PixelARGB8888;
    bool ok;
    const core::CContentFile::CPathsWrittenIn written(m_file, m_image ? m_image->line : m_line);
    if (Contains(path, ".pvr"))
        ok = pvrimagecontainer::ReadInfo(path, &width, &height, &format);
    else
        ok = misc::imagelib::GetImageSize(path, width, height);
    // The record stores each side in 16 bits, so a larger picture counts as unreadable.
    if (!ok || width > 0xFFFF || height > 0xFFFF) {
        // The decoders refuse sides no device takes, before they read further: said here, where it is declared.
        std::string why = Contains(path, ".pvr") ? std::string() : misc::imagelib::DescribeUnreadableImage(path);
        if (why.empty())
            why = Contains(path, ".pvr") ? "a missing or damaged PVR file" : "over the sides a picture may have";
        KX_LOG(Channel, diag::LogError,
               "%s: image \"%.*s\": the size of its surface \"%.*s\" cannot be read (%s): it is not drawn",
               m_image->place.c_str(), int(image.size()), image.data(), int(path.size()), path.data(), why.c_str());
        // Size 0 is the sign of failure that FinishImage looks for before it cuts parts.
        width = height = 0;
        format = 0;
    }
    record.width = uint16_t(width);
    record.height = uint16_t(height);
    record.pixelFormat = format;
    record.flags = Contains(path, "!nearest") ? SurfaceFlagNearest : 0;
}

// Pairs each surface's path with the first image that named it; surfaces no image has named are
// left out.
std::vector<std::pair<std::string, std::string>> CTextureImageCompiler::SurfaceUsers() const
{
    std::vector<std::pair<std::string, std::string>> users;
    for (const Surface& surface : m_surfaces)
        if (!surface.firstUser.empty())
            users.emplace_back(surface.record.path.View(), surface.firstUser);
    return users;
}

// Replaces the image's parts with those that fit the surface, and returns false when none is left.
bool CTextureImageCompiler::FitParts(PendingImage& image, uint32_t width, uint32_t height) const
{
    // A part reaching past its surface would draw from the surface's other side or its edge pixels: it is cut to
    // the surface, and one wholly outside it is left out.
    const std::string_view path = m_surfaces[size_t(image.surface)].record.path.View();
    const int W = int(width), H = int(height);
    std::vector<Part> kept;
    for (const Part& p : image.parts) {
        if (p.x >= 0 && p.y >= 0 && p.x + p.w <= W && p.y + p.h <= H) {
            kept.push_back(p);
            continue;
        }
        const int x0 = std::clamp<int>(p.x, 0, W), y0 = std::clamp<int>(p.y, 0, H);
        // The lower bound is the clamped start, so the end never lies before it. On a surface 64
        // wide, a part at 50 with width 30 ends at 64 and keeps a width of 14; one at 70 starts
        // and ends at 64 and is left out.
        const int x1 = std::clamp<int>(p.x + p.w, x0, W), y1 = std::clamp<int>(p.y + p.h, y0, H);
        const bool outside = x1 <= x0 || y1 <= y0;
        KX_LOG(Channel, diag::LogWarning,
               "%s: image \"%s\": <part> rect_x=\"%d\" rect_y=\"%d\" rect_w=\"%d\" rect_h=\"%d\" %s its surface "
               "\"%.*s\" (%dx%d): %s",
               image.place.c_str(), image.name.c_str(), p.x, p.y, p.w, p.h, outside ? "lies outside" : "reaches past",
               int(path.size()), path.data(), W, H, outside ? "it is left out" : "it is cut to it");
        if (!outside)
            kept.push_back(Part{int16_t(x0), int16_t(y0), int16_t(x1 - x0), int16_t(y1 - y0)});
    }
    image.parts = std::move(kept);
    return !image.parts.empty();
}

void CTextureImageCompiler::FitGrid(PendingImage& image, uint32_t width, uint32_t height) const
{
    // A cell narrower than a pixel has no pixels to draw: at most one cell per pixel, and 255 a side.
    const auto fit = [&](const char* name, int64_t written, uint8_t& cells, uint32_t pixels, const char* side) {
        // On a surface 32 pixels wide cols="40" becomes 32, and on one 1024 wide cols="300"
        // becomes 255. An unknown size of 0 leaves just the limit of 255, which is what the 8-bit
        // fields can hold.
        const int64_t most = std::min<int64_t>(255, pixels > 0 ? pixels : 255);
        if (written <= most)
            return;
        cells = uint8_t(most);
        KX_LOG(Channel, diag::LogWarning, "%s: image \"%s\": %s=\"%lld\" is more cells than %s: %lld is taken instead",
               image.place.c_str(), image.name.c_str(), name, (long long)written,
               most < 255 ? ("the " + std::to_string(pixels) + " pixels of its surface's " + side).c_str()
                          : "the 255 an image may have on a side",
               (long long)most);
    };
    fit("cols", image.columnsWritten, image.columns, width, "width");
    fit("rows", image.rowsWritten, image.rows, height, "height");
}

// Builds the final record of the open image in m_images: it settles the surface and its size, then
// the frame rectangles, then the delays and the play order, and writes them into one block.
// Returning early drops the image. Group and surface offsets stay open until Finish, because
// surfaces may still be sorted and groups added.
void CTextureImageCompiler::FinishImage()
{
    PendingImage& image = *m_image;
    if (image.surface < 0) {
        KX_LOG(Channel, diag::LogWarning, "%s: image \"%s\" names no declared surface, skipped", image.place.c_str(),
               image.name.c_str());
        return;
    }
    Surface& surface = m_surfaces[size_t(image.surface)];
    // Noted before the checks that may drop the image, so a report about the surface's file can
    // name the image even then. Later images do not replace it.
    if (surface.firstUser.empty())
        surface.firstUser = image.place + ": image \"" + image.name + "\"";
    // The first part decides for all: if its width or height is 0, the image is cut by its grid
    // and the parts are not used.
    const bool usesParts = !image.parts.empty() && image.parts[0].w != 0 && image.parts[0].h != 0;
    // Parts are cut from the size the surface declares, else from the size of its file.
    if (!usesParts || surface.record.width == 0 || surface.record.height == 0)
        MeasureSurface(surface, image.name);
    const uint32_t W = surface.record.width, H = surface.record.height;
    // A surface whose size cannot be read was named where it was measured.
    if (usesParts && (W == 0 || H == 0))
        return;
    if (usesParts && !FitParts(image, W, H))
        return;
    if (!usesParts && image.zeroGrid)
        KX_LOG(Channel, diag::LogWarning, "%s: image \"%s\": cols=\"%u\" rows=\"%u\": 0 cells on a side, taken as 1",
               image.place.c_str(), image.name.c_str(), unsigned(image.columns), unsigned(image.rows));
    if (!usesParts)
        FitGrid(image, W, H);
    // At least 1 for the divisions below. The cell count n is taken from the unraised values, so a
    // side of 0 cells still means no animation.
    const uint32_t columns = std::max<uint32_t>(image.columns, 1), rows = std::max<uint32_t>(image.rows, 1);

    std::vector<FrameRect> frames;
    uint16_t frameWidth, frameHeight;
    if (usesParts) {
        for (const Part& p : image.parts)
            frames.push_back({float(p.x) / float(W), float(p.y) / float(H), float(p.x + p.w) / float(W),
                              float(p.y + p.h) / float(H)});
        // One frame size is stored per image, so with parts the first part left after fitting
        // gives it for all.
        frameWidth = uint16_t(image.parts[0].w);
        frameHeight = uint16_t(image.parts[0].h);
    } else {
        // Whole pixels only: 100 pixels in 3 columns give frames 33 wide.
        frameWidth = uint16_t(W / columns);
        frameHeight = uint16_t(H / rows);
    }

    std::vector<uint16_t> delays;
    std::vector<uint8_t> sequence;
    const uint32_t n = uint32_t(image.columns) * image.rows;
    // A still image gets one delay and one sequence entry, both 0, and CTexture::GetFrameByTime
    // answers 0 for a single delay without looking at the time. The rectangle covers the whole
    // surface unless parts have already supplied the frames.
    if (n < 2 || image.animType == 0) {
        if (!usesParts)
            frames.push_back({0, 0, 1, 1});
        delays = {0};
        sequence = {0};
    } else {
        uint32_t cells = n;
        if (cells > uint32_t(MaxDelays)) {
            KX_LOG(Channel, diag::LogWarning, "resources: image \"%s\" has %u cells, only %d are animated",
                   image.name.c_str(), cells, MaxDelays);
            // Only the delay table is limited to 32. The grid below still makes a rectangle for
            // each cell, so later cells can be asked for by number.
            cells = MaxDelays;
        }
        const int cw = int16_t(W) / int(image.columns), ch = int16_t(H) / int(image.rows);
        uint16_t lastTaken = 0;
        bool ownDelays = true;
        for (uint32_t row = 0, i = 0; row < image.rows; ++row)
            for (uint32_t column = 0; column < image.columns; ++column, ++i) {
                if (!usesParts) {
                    // Rectangles start at whole multiples of the cell size: with 100 pixels in 3
                    // columns, the third runs from 0.66 to 0.99, and the last pixel column belongs
                    // to no frame.
                    const long double x = (long double)column * cw, y = (long double)row * ch;
                    frames.push_back({float(x / W), float(y / H), float((x + cw) / W), float((y + ch) / H)});
                }
                if (i >= cells)
                    continue;
                // When the written delays run out, the last one is repeated: "100 50" on four
                // cells gives 100, 50, 50, 50, and no delays at all give 0 for each. The value
                // 0xFFFF also ends the list, because the record uses it as the end mark of its
                // delay table.
                if (ownDelays && i < image.delays.size() && image.delays[i] != 0xFFFF)
                    lastTaken = image.delays[i];
                else
                    ownDelays = false;
                delays.push_back(lastTaken);
            }
        if (image.hasSequence) {
            sequence = image.sequence;
        } else {
            const uint32_t t = image.animType;
            std::vector<uint32_t> order;
            // These types run through the cells once, type 4 from the last to the first. With
            // fewer than three cells there is nothing between the two ends to play on the way
            // back, so the other types do the same.
            if (t == 1 || t == 2 || t == 4 || n < 3) {
                for (uint32_t j = 0; j < n; ++j)
                    order.push_back(t == 4 ? n - 1 - j : j);
            } else {
                for (uint32_t j = 0; j < n; ++j)
                    order.push_back(t == 5 ? n - 1 - j : j);
                // Adds n - 2 entries for the second leg: type 5 with four cells plays 3, 2, 1, 0
                // and then 1, 2. Writing the test as j + 2 < n avoids an unsigned subtraction that
                // could wrap around.
                for (uint32_t j = 0; j + 2 < n; ++j)
                    order.push_back(t == 3 ? n - 1 - j : j + 1);
            }
            // A second leg makes 2n - 2 entries, so 17 cells just fit the table with 32, and 18
            // cells make 34 and are cut.
            if (order.size() > size_t(MaxSequence)) {
                KX_LOG(Channel, diag::LogWarning, "resources: image \"%s\" plays %zu frames, only %d are kept",
                       image.name.c_str(), order.size(), MaxSequence);
                order.resize(MaxSequence);
            }
            for (uint32_t f : order)
                sequence.push_back(uint8_t(f));
        }
        // Frame lookups read the delay of each sequence entry: entries beyond the delays are dropped.
        const size_t before = sequence.size();
        // This also keeps the sum of the delays further down inside the table. If no entry is
        // left, the sequence is empty and CTexture::GetFrameByTime returns -1 when the image has
        // two or more delays.
        std::erase_if(sequence, [&](uint8_t f) { return f >= delays.size(); });
        if (sequence.size() != before)
            KX_LOG(Channel, diag::LogWarning,
                   "resources: image \"%s\" names frames it does not have in frame_map, dropped", image.name.c_str());
    }
    if (frames.size() > 0xFFFF)
        frames.resize(0xFFFF);

    FinishedImage finished;
    finished.group = image.group;
    finished.surface = image.surface;
    finished.line = image.line;
    // One zeroed block holds the record and its frames, so Finish can copy it as it is. The
    // reference below points into this vector, so the vector must not be resized while it is in
    // use.
    finished.record.assign(ImageRecord::SizeFor(uint32_t(frames.size())), 0);
    auto& record = *reinterpret_cast<ImageRecord*>(finished.record.data());
    record.name.Assign(image.name);
    record.animType = image.animType;
    record.frameWidth = frameWidth;
    record.frameHeight = frameHeight;
    std::fill(std::begin(record.delays), std::end(record.delays), 0);
    std::fill(std::begin(record.sequence), std::end(record.sequence), 0);
    std::copy(delays.begin(), delays.end(), record.delays);
    // A full table has no room for an end mark, so readers have to go by delayCount; the sequence
    // below works the same way.
    if (delays.size() < size_t(MaxDelays))
        record.delays[delays.size()] = 0xFFFF;
    std::copy(sequence.begin(), sequence.end(), record.sequence);
    if (sequence.size() < size_t(MaxSequence))
        record.sequence[sequence.size()] = 0xFF;
    record.columns = image.columns;
    record.rows = image.rows;
    record.delayCount = uint8_t(delays.size());
    record.sequenceCount = uint8_t(sequence.size());
    // The length follows the play order and not the delay table, so a frame played twice counts
    // twice: delays 100 and 50 with the sequence 0, 1, 1 make 200.
    int total = 0;
    if (!delays.empty())
        for (uint8_t f : sequence)
            total += record.delays[f];
    record.totalLength = int16_t(total);
    record.frameCount = uint16_t(frames.size());
    std::copy(frames.begin(), frames.end(), record.Frames());
    // A later image of the same name replaces the earlier one.
    // Of two images of an id the later one is drawn, as stored images hold it: the earlier one is said to be lost.
    if (const auto earlier = m_images.find(image.name); earlier != m_images.end())
        KX_LOG(Channel, diag::LogWarning,
               "%s: image \"%s\": a second image of this id: it replaces the first%s, which is never drawn",
               image.place.c_str(), image.name.c_str(),
               earlier->second.line > 0 ? (" (line " + std::to_string(earlier->second.line) + ")").c_str() : "");
    // The key is the id already cut to the stored length, so two long ids that differ only after
    // the cut count as the same image.
    m_images[image.name] = std::move(finished);
}

// Lays the tables out one behind the other and fills them. With one surface, two groups and one
// image of a single frame, the groups start at 16 + 136 = 152, the index at 152 + 208 = 360 and
// the image record at 464, and the total is 464 + 236 = 700 bytes.
bool CTextureImageCompiler::Finish(std::unique_ptr<uint64_t[]>& block, size_t& size)
{
    const uint64_t surfaceStart = sizeof(Header);
    const uint64_t groupStart = surfaceStart + sizeof(SurfaceRecord) * m_surfaces.size();
    const uint64_t indexStart = groupStart + sizeof(GroupRecord) * m_groups.size();
    uint64_t total = indexStart + sizeof(IndexEntry) * m_images.size();
    for (const auto& [name, image] : m_images)
        total += image.record.size();
    // Offsets are stored in 32 bits. The test comes before the allocation, so on failure block and
    // size are left untouched.
    if (total > 0xFFFFFFFFu) {
        KX_LOG(Channel, diag::LogError,
               "resources: the texture image would take %llu bytes, more than the format holds",
               (unsigned long long)total);
        return false;
    }
    // No group gives offset 0, which IsWellFormed accepts as "none".
    const auto groupOffset = [&](int group) {
        return group < 0 ? 0u : uint32_t(groupStart + sizeof(GroupRecord) * size_t(group));
    };

    // Rounded up to whole 8-byte words: 700 bytes take 88 words, or 704 bytes, while size still
    // reports 700. Using uint64_t gives the alignment that IsWellFormed asks for, and make_unique
    // fills the block with zeros.
    block = std::make_unique<uint64_t[]>((total + 7) / 8);
    uint8_t* base = reinterpret_cast<uint8_t*>(block.get());
    auto& header = *reinterpret_cast<Header*>(base);
    header = {Magic, uint32_t(m_surfaces.size()), uint32_t(m_groups.size()), uint32_t(m_images.size())};
    for (size_t i = 0; i < m_surfaces.size(); ++i)
        std::memcpy(base + surfaceStart + i * sizeof(SurfaceRecord), &m_surfaces[i].record, sizeof(SurfaceRecord));
    for (size_t i = 0; i < m_groups.size(); ++i) {
        GroupRecord record = m_groups[i].record;
        // A copy is changed here, so m_groups itself keeps its parents as numbers.
        record.parentOffset = groupOffset(m_groups[i].parent);
        std::memcpy(base + groupStart + i * sizeof(GroupRecord), &record, sizeof(GroupRecord));
    }
    uint64_t at = indexStart + sizeof(IndexEntry) * m_images.size();
    auto* index = reinterpret_cast<IndexEntry*>(base + indexStart);
    // The order of this map becomes the order of the index, and FindImage bisects the index with
    // CompareNameText, so the map has to sort its names in the same way.
    for (auto& [name, image] : m_images) {
        auto& record = *reinterpret_cast<ImageRecord*>(image.record.data());
        record.groupOffset = groupOffset(image.group);
        record.surfaceOffset = uint32_t(surfaceStart + sizeof(SurfaceRecord) * size_t(image.surface));
        // Flags come from the image's direct group only; those of the groups around it are not
        // looked at.
        record.flags = image.group < 0 ? 0 : m_groups[size_t(image.group)].record.flags;
        index->name = record.name;
        index->recordOffset = uint32_t(at);
        index->groupOffset = record.groupOffset;
        ++index;
        std::memcpy(base + at, image.record.data(), image.record.size());
        // Record lengths are 220 plus a multiple of 16, and the tables before them are made of
        // multiples of 4 as well, so each record starts on the 4-byte boundary that IsWellFormed
        // requires.
        at += image.record.size();
    }
    size = size_t(total);
    return true;
}

} // namespace kx::core
