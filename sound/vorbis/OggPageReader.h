#pragma once
// Ogg pages and packets framed straight out of a memory block that someone else owns, a few kilobytes
// at a time, for one logical stream.

#include "platform/OggPages.h"

#include <ogg/ogg.h>

#include <cstdint>

namespace kx::sound {

class COggPageReader {
public:
    explicit COggPageReader(uint32_t feedSize);
    ~COggPageReader();
    COggPageReader(const COggPageReader&) = delete;
    COggPageReader& operator=(const COggPageReader&) = delete;

    // serial -1: the stream adopts the serial number of each page it is given until ClearSerialUnknown.
    void Attach(const uint8_t* data, uint32_t size, int serial);
    void Detach();
    // Restarts page framing at that byte of the block; false past its end or while detached.
    bool SetPosition(uint32_t offset);
    bool NextPage();
    // The next packet of the stream, taking pages as needed; pages of other streams are skipped.
    bool NextPacket(ogg_packet& packet);
    // Drops packets already framed but not yet taken (after a jump in the block).
    void ResetStream();

    const ogg_page& GetPage() const { return m_page; }
    int GetSerial() const { return m_stream.serialno; }
    uint32_t GetSize() const { return m_size; }
    bool IsAllFed() const { return m_allFed; }
    void ClearSerialUnknown() { m_serialUnknown = false; }

private:
    ogg_stream_state m_stream{};
    platform::COggPages m_pages;
    ogg_page m_page{};
    const uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
    uint32_t m_position = 0;
    bool m_allFed = false;
    uint32_t m_feedSize;
    bool m_serialUnknown = false;
};

} // namespace kx::sound
