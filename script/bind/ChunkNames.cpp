/*
 * Keeps a recency-ordered list of chunk descriptions, oldest use at the front, which one function
 * fills and reorders and the other reads to expand short names in report text.
 */
#include "script/bind/ChunkNames.h"

#include <deque>

namespace kxbind {

namespace {

struct DescribedChunk {
    std::string name;
    std::string description;
};
std::deque<DescribedChunk>& DescribedChunks()
{
    static std::deque<DescribedChunk> chunks;
    return chunks;
}
constexpr size_t kDescribedChunks = 64;
constexpr std::string_view kChunkPrefix = "script #";

} // namespace

const std::string& ChunkNameFor(const std::string& description)
{
    static unsigned counter = 0;
    std::deque<DescribedChunk>& chunks = DescribedChunks();
    for (auto it = chunks.begin(); it != chunks.end(); ++it)
        if (it->description == description) {
            DescribedChunk found = std::move(*it);
            chunks.erase(it);
            chunks.push_back(std::move(found));
            // The reference holds only until the next call, which may erase or evict entries.
            return chunks.back().name;
        }
    if (chunks.size() >= kDescribedChunks)
        chunks.pop_front();
    // Numbers aren't reused soon after eviction: a description that returns gets a new one, so an
    // old name can't point to another chunk.
    chunks.push_back({std::string(kChunkPrefix) + std::to_string(++counter), description});
    return chunks.back().name;
}

std::string SpellOutChunkNames(std::string_view text)
{
    std::string spelt(text);
    if (text.find(kChunkPrefix) == std::string_view::npos)
        return spelt;
    for (const DescribedChunk& chunk : DescribedChunks()) {
        // The colon keeps "script #1" from matching inside "script #12:".
        const std::string from = chunk.name + ":";
        const std::string to = chunk.description + ", line ";
        // Resuming past the inserted text avoids endless replacement when a description contains
        // its own short name.
        for (size_t at = spelt.find(from); at != std::string::npos; at = spelt.find(from, at + to.size()))
            spelt.replace(at, from.size(), to);
    }
    return spelt;
}

} // namespace kxbind
