#pragma once
// Interned, reference-counted constant text for settings values. Equal texts share one entry of a
// process-wide pool (17 buckets by length); unreferenced entries are collected once they make up more
// than a tenth of a pool above 4096 bytes. Main thread only: the pool takes no lock.
// Settings values hold their texts as CSettingsValueText: short texts in place, long ones through the pool.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace kx::core {

class CSettingsRefCountedConstString {
public:
    using Bucket = std::map<std::string, uint32_t, std::less<>>;

    // The empty text.
    CSettingsRefCountedConstString();
    explicit CSettingsRefCountedConstString(std::string_view text);
    CSettingsRefCountedConstString(const CSettingsRefCountedConstString& other);
    CSettingsRefCountedConstString& operator=(const CSettingsRefCountedConstString& other);
    ~CSettingsRefCountedConstString();

    const std::string& str() const { return m_entry->first; }
    const char* c_str() const { return m_entry->first.c_str(); }
    bool operator==(const CSettingsRefCountedConstString& other) const { return m_entry == other.m_entry; }

    // Pool counters: bytes are length + 1 per entry, over all entries and over the referenced ones.
    static uint32_t TotalBytes();
    static uint32_t ReferencedBytes();
    static size_t EntryCount();

private:
    void AddRef();
    void Release();

    Bucket* m_bucket;
    Bucket::iterator m_entry;
};

// A settings value's text: one of up to 15 characters (most values: sizes, flags, names) is held in place, where a
// reader finds it beside the value's name; a longer one is a handle of the pool, so that the long texts a large GUI
// file repeats are stored once.
class CSettingsValueText {
public:
    static constexpr size_t MaxInPlace = 15;

    explicit CSettingsValueText(std::string_view text)
        : m_text(text.size() > MaxInPlace ? Text(std::in_place_type<CSettingsRefCountedConstString>, text)
                                          : Text(std::in_place_type<std::string>, text))
    {
    }

    const std::string& str() const
    {
        const auto* inPlace = std::get_if<std::string>(&m_text);
        return inPlace ? *inPlace : std::get<CSettingsRefCountedConstString>(m_text).str();
    }

private:
    using Text = std::variant<std::string, CSettingsRefCountedConstString>;
    Text m_text;
};

} // namespace kx::core
