/*
 * Manages heap copies of a record and its trailing frames as one C-heap block, so they are freed
 * with Free, not delete.
 */
#include "graphics/ImageRecord.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace kx::graphics {

ImageRecord* ImageRecord::Allocate(uint32_t frameCount)
{
    // Three frames take 220 + 48 = 268 bytes. frameCount stays 0: the caller must set it before
    // Size or Duplicate is used.
    void* block = std::calloc(1, SizeFor(frameCount));
    if (!block) {
        throw std::bad_alloc();
    }
    auto* r = static_cast<ImageRecord*>(block);
    r->nameCapacity = 88;
    return r;
}

ImageRecord* ImageRecord::Duplicate(const ImageRecord& other)
{
    const size_t size = other.Size();
    void* block = std::malloc(size);
    if (!block) {
        throw std::bad_alloc();
    }
    std::memcpy(block, &other, size);
    return static_cast<ImageRecord*>(block);
}

void ImageRecord::Free(ImageRecord* record) { std::free(record); }

} // namespace kx::graphics
