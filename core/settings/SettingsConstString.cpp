/*
 * Keeps each distinct text once, in maps that live as long as the process, and gives out handles
 * that count their uses. Making a handle from text searches the bucket for its length, adds an
 * entry with a count of zero if none is there, and then takes a reference; copying a handle takes
 * one without a search. A count that falls to zero leaves the entry in place for reuse until a
 * collection, tried at each release, erases it. Handles hold map iterators, which stay valid while
 * other entries are added or erased.
 */
#include "core/settings/SettingsConstString.h"

#include "core/diag/Logger.h"

#include <array>

namespace kx::core {

namespace {

struct Pool {
    std::array<CSettingsRefCountedConstString::Bucket, 17> buckets;
    uint32_t totalBytes = 0;
    uint32_t referencedBytes = 0;

    // Lengths 0 to 15 have a bucket each and all longer texts share the last: length 3 uses
    // buckets[3], lengths 16 and 400 both use buckets[16].
    CSettingsRefCountedConstString::Bucket& BucketFor(size_t length) { return buckets[length < 16 ? length : 16]; }

    void Collect()
    {
        if (totalBytes <= 4096)
            return;
        // The division drops the fraction, so collecting starts at 11 percent: of 5000 bytes, 549
        // unreferenced give 10 and return, 550 give 11 and go on. The product is 64-bit because
        // 100 times a large byte count overflows 32 bits.
        if (uint64_t(100) * (totalBytes - referencedBytes) / totalBytes <= 10)
            return;
        KX_LOG("core", diag::LogTrace, "CSettingsRefCountedConstString strings gc start. bytes: %u", totalBytes);
        for (auto& bucket : buckets) {
            for (auto it = bucket.begin(); it != bucket.end();) {
                if (it->second == 0) {
                    totalBytes -= uint32_t(it->first.size() + 1);
                    it = bucket.erase(it);
                } else {
                    ++it;
                }
            }
        }
        KX_LOG("core", diag::LogTrace, "CSettingsRefCountedConstString strings gc end. bytes: %u", totalBytes);
    }
};

Pool& ThePool()
{
    // Never destroyed: handles inside static objects are released after any destruction order.
    static Pool* pool = new Pool();
    return *pool;
}

} // namespace

CSettingsRefCountedConstString::CSettingsRefCountedConstString() : CSettingsRefCountedConstString(std::string_view()) {}

CSettingsRefCountedConstString::CSettingsRefCountedConstString(std::string_view text)
{
    Pool& pool = ThePool();
    m_bucket = &pool.BucketFor(text.size());
    m_entry = m_bucket->find(text);
    if (m_entry == m_bucket->end()) {
        // The count starts at zero so that AddRef below sees the step from zero to one and adds
        // the entry to referencedBytes.
        m_entry = m_bucket->emplace(std::string(text), 0u).first;
        pool.totalBytes += uint32_t(text.size() + 1);
    }
    AddRef();
}

CSettingsRefCountedConstString::CSettingsRefCountedConstString(const CSettingsRefCountedConstString& other)
    : m_bucket(other.m_bucket), m_entry(other.m_entry)
{
    AddRef();
}

CSettingsRefCountedConstString& CSettingsRefCountedConstString::operator=(const CSettingsRefCountedConstString& other)
{
    if (this != &other) {
        // Reference the new entry before releasing the old one, so a collection in between cannot drop it.
        Bucket* bucket = other.m_bucket;
        Bucket::iterator entry = other.m_entry;
        if (entry->second++ == 0)
            ThePool().referencedBytes += uint32_t(entry->first.size() + 1);
        // Must run while m_entry still names the old entry, which the collection inside may erase.
        Release();
        m_bucket = bucket;
        m_entry = entry;
    }
    return *this;
}

CSettingsRefCountedConstString::~CSettingsRefCountedConstString() { Release(); }

void CSettingsRefCountedConstString::AddRef()
{
    if (m_entry->second++ == 0)
        ThePool().referencedBytes += uint32_t(m_entry->first.size() + 1);
}

void CSettingsRefCountedConstString::Release()
{
    Pool& pool = ThePool();
    if (--m_entry->second == 0)
        pool.referencedBytes -= uint32_t(m_entry->first.size() + 1);
    pool.Collect();
}

uint32_t CSettingsRefCountedConstString::TotalBytes() { return ThePool().totalBytes; }

uint32_t CSettingsRefCountedConstString::ReferencedBytes() { return ThePool().referencedBytes; }

size_t CSettingsRefCountedConstString::EntryCount()
{
    size_t n = 0;
    for (const auto& bucket : ThePool().buckets)
        n += bucket.size();
    return n;
}

} // namespace kx::core
