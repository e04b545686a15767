#pragma once
// Turns the elements and attributes of clip XML files into clip records ("Clip" with its image, text, particle,
// clip and path objects, their key points "kp", sound points "sd" and path points "p"), one record per clip id.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kx::misc::anim {

class CClipImageBuilder {
public:
    // Ids in bytewise order of unsigned characters, as the image's index wants them.
    using ClipMap = std::map<std::string, std::vector<uint8_t>>;

    // A clip is built in one buffer of this size; an object or point that would not fit is refused.
    static constexpr size_t BufferSize = 131072;
    // Attribute values are read through a buffer of this size, terminator included.
    static constexpr size_t MaxValueLength = 1023;

    CClipImageBuilder(ClipMap& clips, std::string_view fileName);

    void ElementStart(std::string_view name, int depth);
    void Attribute(std::string_view name, std::string_view value, int depth);
    void ElementEnd(int depth);

    // Parses one file's bytes with the XML reader; the clips it completes go into the map.
    static void Parse(const char* data, size_t size, ClipMap& clips, std::string_view fileName);

    // The image: magic, count, sorted index, then the records in index order.
    static std::vector<uint64_t> BuildImage(const ClipMap& clips, size_t& size);

private:
    enum class Point { None, Path, Key, Sound }; // in the order an object's children must come

    template <class T>
    T& At(size_t offset)
    {
        return *reinterpret_cast<T*>(m_buffer.data() + offset);
    }
    uint32_t& ClipSize() { return At<uint32_t>(0); }
    uint32_t& ObjectSize() { return At<uint32_t>(m_object); }
    void StartClip(int depth);
    void StartObject(uint32_t kind, int depth);
    void StartPoint(Point point, int depth);
    void EndClip();
    // Ignores the element and everything inside it, with one log line saying why.
    void Refuse(int depth, const char* why, std::string_view name);
    bool Fits(size_t more) const;
    void ClipAttribute(std::string_view name, std::string_view value);
    void ObjectAttribute(std::string_view name, std::string_view value);
    void PointAttribute(std::string_view name, std::string_view value);

    ClipMap& m_clips;
    std::string m_fileName;
    // The document Parse reads, and where the open clip starts in it: the line of a clip that is named.
    const char* m_begin = nullptr;
    const char* m_clipAt = nullptr;
    std::vector<uint8_t> m_buffer;
    bool m_clipOpen = false;
    int m_clipDepth = -1;
    size_t m_object = 0; // 0: no current object (an object never starts at offset 0)
    int m_objectDepth = -1;
    // Children of an object come as path points, then key points, then sound points.
    Point m_lastChild = Point::None;
    Point m_point = Point::None;
    size_t m_pointOffset = 0;
    int m_pointDepth = -1;
    int m_skipDepth = -1;
};

} // namespace kx::misc::anim
