#include "core/misc/InternedString.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace kx::misc {

namespace {

// Chunked arena: copies are never freed, so handles stay valid for the whole process.
class CStringArena {
public:
    void* Allocate(size_t size)
    {
        size = (size + alignof(kx::detail::StringHeader) - 1) & ~(alignof(kx::detail::StringHeader) - 1);
        if (size > kChunkSize) {
            m_large.push_back(std::make_unique<unsigned char[]>(size));
            return m_large.back().get();
        }
        if (m_chunks.empty() || m_used + size > kChunkSize) {
            m_chunks.push_back(std::make_unique<unsigned char[]>(kChunkSize));
            m_used = 0;
        }
        void* p = m_chunks.back().get() + m_used;
        m_used += size;
        return p;
    }

private:
    static constexpr size_t kChunkSize = 65536;
    std::vector<std::unique_ptr<unsigned char[]>> m_chunks;
    std::vector<std::unique_ptr<unsigned char[]>> m_large;
    size_t m_used = 0;
};

struct CInternTable {
    CStringArena arena;
    // Hashed: a saves file interns a name for each of its attributes, and a tree of 160,000 of them made every
    // look-up a walk of cache misses.
    std::unordered_map<std::string_view, const kx::detail::StringHeader*> map;

    const kx::detail::StringHeader* Intern(std::string_view text)
    {
        if (text.size() > 65534)
            text = text.substr(0, 65534);
        if (auto it = map.find(text); it != map.end())
            return it->second;
        const size_t room = text.empty() ? 2 : text.size() + 1;
        void* mem = arena.Allocate(sizeof(kx::detail::StringHeader) + room);
        auto* header = new (mem) kx::detail::StringHeader();
        header->length = static_cast<uint16_t>(text.size());
        header->capacity = static_cast<uint16_t>(room);
        header->hash = kx::detail::StringHash(text.data(), text.size(), 1);
        char* chars = reinterpret_cast<char*>(header + 1);
        if (!text.empty())
            std::memcpy(chars, text.data(), text.size());
        std::memset(chars + text.size(), 0, room - text.size());
        map.emplace(std::string_view(chars, text.size()), header);
        return header;
    }
};

CInternTable& Table()
{
    // Never destroyed: handles in static objects may outlive any destruction order.
    static CInternTable* table = new CInternTable();
    return *table;
}

} // namespace

InternedString::InternedString() : m_record(Table().Intern({})) {}

InternedString::InternedString(std::string_view text) : m_record(Table().Intern(text)) {}

int InternedString::CompareChars(const InternedString& other) const
{
    return kx::detail::StringCompareChars(c_str(), length(), other.c_str(), other.length(), 1);
}

} // namespace kx::misc
