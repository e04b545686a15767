/*
 * Decodes a Vorbis stream held in memory into 16-bit samples. Both ways of opening end in
 * InitStream, which reads the headers and sets up the decoder; Read then moves packets from
 * m_reader through the decoder into the caller's buffer. Rewind tears the codec down and runs
 * InitStream again over the same bytes, while SeekToTime keeps the codec and moves only the
 * reader. The three ready flags record how far the setup got, so that a half-built codec can be
 * cleared.
 */
#include "sound/vorbis/OggStream.h"

#include "core/diag/Logger.h"
#include "sound/SoundMessages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kx::sound {

namespace {

inline int16_t ToSample(float s)
{
    // Scaling by a power of two is exact; the conversion truncates toward zero. Decoded samples may overshoot
    // full scale, so the value is kept inside 16 bits (NaN goes to the lower bound).
    const float v = s * 32768.0f;
    // Written as a negated comparison because it is then true for NaN as well, which must not
    // reach the integer conversion. At the other end 1.0 scales to 32768 and becomes 32767.
    if (!(v > -32768.0f))
        return -32768;
    if (v >= 32767.0f)
        return 32767;
    return int16_t(v);
}

// Files larger than this are not sound effects or music but damaged or hostile input: the page reader
// counts bytes in 32 bits.
constexpr size_t MaxFileSize = std::numeric_limits<uint32_t>::max();

} // namespace

COggStream::COggStream(uint32_t feedSize) : m_reader(feedSize), m_feedSize(feedSize ? feedSize : 1) {}

COggStream::~COggStream() { Close(); }

bool COggStream::Open(const std::string& path)
{
    Close();
    core::CContentFile file = core::CContentFile::Fetch(path);
    if (!file || file.Size() > MaxFileSize)
        return false;
    // m_file owns the bytes m_fileData points to, so it has to be kept until Close.
    m_file = std::move(file);
    m_fileData = m_file.Data();
    m_fileSize = uint32_t(m_file.Size());
    return InitStream();
}

bool COggStream::OpenMemory(const uint8_t* data, uint32_t size)
{
    Close();
    if (!data || !size)
        return false;
    m_fileData = data;
    m_fileSize = size;
    return InitStream();
}

void COggStream::Close()
{
    if (m_fileData) {
        m_file.Release();
        m_fileData = nullptr;
        m_fileSize = 0;
    }
    ResetCodec();
}

// Clears in the reverse order of the setup, because the block refers to the synthesis state and
// that refers to the info. m_fileData and m_fileSize stay, which is what lets Rewind start over.
void COggStream::ResetCodec()
{
    if (m_blockReady)
        vorbis_block_clear(&m_block);
    if (m_synthesisReady)
        vorbis_dsp_clear(&m_dsp);
    if (m_infoReady) {
        vorbis_comment_clear(&m_comment);
        vorbis_info_clear(&m_info);
    }
    m_blockReady = m_synthesisReady = m_infoReady = false;
    m_reader.Detach();
    m_rate = 0;
    m_stereo = false;
    m_endReached = false;
}

bool COggStream::Rewind()
{
    if (!IsOpen())
        return false;
    ResetCodec();
    return InitStream();
}

bool COggStream::InitStream()
{
    m_endReached = false;
    vorbis_info_init(&m_info);
    vorbis_comment_init(&m_comment);
    m_infoReady = true;
    m_reader.Attach(m_fileData, m_fileSize, -1);

    int headers = 0;
    ogg_packet packet;
    bool ok = false;
    while (m_reader.NextPacket(packet)) {
        // Until an identification header turns up, the reader follows the serial of each page, so
        // packets of other streams in the file pass by here. Once it is found the serial is fixed,
        // and later pages of other streams are skipped by the reader.
        if (headers == 0) {
            if (vorbis_synthesis_idheader(&packet) != 1)
                continue;
            m_reader.ClearSerialUnknown();
        }
        if (vorbis_synthesis_headerin(&m_info, &m_comment, &packet) != 0)
            break;
        // The decoder can be set up only after all three Vorbis headers are in; the first two go
        // back for the next packet.
        if (++headers < 3)
            continue;
        if (m_info.channels != 1 && m_info.channels != 2) {
            KX_LOG("sound", diag::LogWarning, "Ogg Vorbis stream with %d channels refused: mono and stereo only",
                   m_info.channels);
            break;
        }
        if (m_info.rate <= 0 || m_info.rate > 384000) {
            KX_LOG("sound", diag::LogWarning, "Ogg Vorbis stream with sample rate %ld refused", m_info.rate);
            break;
        }
        if (vorbis_synthesis_init(&m_dsp, &m_info) != 0)
            break;
        m_synthesisReady = true;
        if (vorbis_block_init(&m_dsp, &m_block) != 0)
            break;
        m_blockReady = true;
        ok = true;
        break;
    }
    if (!ok) {
        // This releases the file too, so a Rewind that fails leaves the stream closed.
        Close();
        return false;
    }
    m_stereo = m_info.channels == 2;
    m_rate = uint32_t(m_info.rate);
    return true;
}

uint32_t COggStream::Read(void* buffer, uint32_t bytes)
{
    if (IsEnd())
        return 0;
    const int channels = GetChannels();
    // Counts 16-bit samples over all channels, not frames. Only whole frames are written: 4098
    // bytes of stereo give room for 2049 samples, of which 2048 are filled and 4096 bytes
    // returned.
    uint32_t room = bytes / 2;
    auto* out = static_cast<int16_t*>(buffer);
    uint32_t produced = 0;
    while (room >= uint32_t(channels)) {
        float** pcm = nullptr;
        int frames = vorbis_synthesis_pcmout(&m_dsp, &pcm);
        if (frames > 0) {
            // Frames that do not fit stay in the decoder and come out first in the next Read.
            if (uint32_t(frames) * channels > room)
                frames = int(room / channels);
            if (out && channels == 2) {
                const float* left = pcm[0];
                const float* right = pcm[1];
                for (int i = 0; i < frames; ++i) {
                    out[2 * i] = ToSample(left[i]);
                    out[2 * i + 1] = ToSample(right[i]);
                }
                out += 2 * frames;
            } else if (out) {
                const float* mono = pcm[0];
                for (int i = 0; i < frames; ++i)
                    out[i] = ToSample(mono[i]);
                out += frames;
            }
            vorbis_synthesis_read(&m_dsp, frames);
            room -= uint32_t(frames) * channels;
            produced += uint32_t(frames) * channels;
            continue;
        }
        ogg_packet packet;
        if (!m_reader.NextPacket(packet))
            break;
        const int result = vorbis_synthesis(&m_block, &packet);
        // Header packets land here when decoding resumes near the start of the file after a seek.
        if (result == OV_ENOTAUDIO)
            continue;
        if (result != 0) {
            KX_LOG("sound", diag::LogWarning, "vorbis_synthesis failed");
            continue;
        }
        if (vorbis_synthesis_blockin(&m_dsp, &m_block) != 0)
            KX_LOG("sound", diag::LogWarning, "vorbis_synthesis_blockin failed");
    }
    // The end needs both: no more pages to read and no decoded frames left over. With a null
    // pointer vorbis_synthesis_pcmout only reports how many frames are waiting.
    if (m_reader.IsAllFed() && vorbis_synthesis_pcmout(&m_dsp, nullptr) <= 0)
        m_endReached = true;
    return produced * 2;
}

bool COggStream::SeekToTime(double seconds)
{
    // Written so that NaN is refused along with times below a millisecond; the playing position is
    // then untouched.
    if (!IsOpen() || !(seconds >= 0.001))
        return false;
    const double samples = double(m_rate) * seconds;
    // Converting a double outside the range of int64_t is undefined, so huge times are capped
    // first.
    const int64_t target = samples >= 9.2e18 ? std::numeric_limits<int64_t>::max() : int64_t(samples);

    // Bisects over byte offsets, not pages: NextPage finds the first whole page at or after mid.
    // No page there, or one that ends after the target, moves hi down; a page that ends in time
    // moves lo up and becomes the candidate if its granule position is higher.
    uint32_t lo = 0, hi = m_fileSize;
    int64_t best = -1;
    int64_t bestGranule = 0;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        m_reader.SetPosition(mid);
        if (!m_reader.NextPage()) {
            hi = mid;
            continue;
        }
        const ogg_page& page = m_reader.GetPage();
        const int64_t granule = ogg_page_granulepos(&page);
        if (ogg_page_serialno(&page) != m_reader.GetSerial() || granule < 0 || granule > target) {
            // Pages of other streams and pages on which no packet ends say nothing about this stream's time.
            if (granule > target)
                hi = mid;
            else
                lo = mid + 1;
            continue;
        }
        if (best == -1 || granule > bestGranule) {
            // This is the probed offset, not the start of the page. Framing from it again finds
            // the same page.
            best = mid;
            bestGranule = granule;
        }
        lo = mid + 1;
    }
    if (best == -1) {
        ReportError("Error", SeekFailedText);
        return false;
    }
    // Must be cleared before the skipping below, as Read returns 0 at once while the end is
    // marked.
    m_endReached = false;
    m_reader.SetPosition(uint32_t(best));
    // Takes the found page without decoding it, so decoding goes on with the page after it. The
    // next two calls drop the packets and samples left from the old position.
    m_reader.NextPage();
    m_reader.ResetStream();
    vorbis_synthesis_restart(&m_dsp);

    const int64_t frameBytes = 2 * int64_t(GetChannels());
    // The rest of the way is decoded and thrown away. At 44100 Hz stereo, 2 seconds is frame
    // 88200; a page ending at 87000 leaves 1200 frames of 4 bytes, 4800 bytes to skip.
    int64_t skip = (target - bestGranule) * frameBytes;
    while (skip > 0) {
        const uint32_t n = Read(nullptr, uint32_t(std::min<int64_t>(skip, 1 << 30)));
        // The data ran out before the target was reached.
        if (n == 0)
            return false;
        skip -= n;
    }
    return true;
}

double COggStream::GetDuration() const
{
    if (!IsOpen() || m_rate == 0)
        return 0.0;
    // A reader of its own, so that measuring does not disturb the playing position.
    COggPageReader scan(m_feedSize);
    scan.Attach(m_fileData, m_fileSize, m_reader.GetSerial());
    // Only the tail is scanned at first, then the start moves back by one feed size at a time: for
    // 10000 bytes and a feed of 4096 it is 5904, 1808 and 0. The last granule position divided by
    // the rate is the length.
    uint32_t start = m_fileSize > m_feedSize ? m_fileSize - m_feedSize : 0;
    scan.SetPosition(start);
    bool hadPage = false;
    int64_t lastGranule = -1;
    for (;;) {
        const bool got = scan.NextPage();
        if (got) {
            const ogg_page& page = scan.GetPage();
            if (ogg_page_serialno(&page) == scan.GetSerial()) {
                const int64_t granule = ogg_page_granulepos(&page);
                if (granule >= 0)
                    lastGranule = granule;
                if (ogg_page_eos(&page) && granule >= 0)
                    return double(granule) / m_rate;
            }
        } else {
            // For a stream without an end-of-stream page: pages were read up to the end of the
            // data, so the last granule position seen counts. A window that held no usable page is
            // widened instead.
            if (hadPage && scan.IsAllFed() && lastGranule >= 0)
                return double(lastGranule) / m_rate;
            if (start == 0)
                return 0.0;
            start = start > m_feedSize ? start - m_feedSize : 0;
            scan.SetPosition(start);
            lastGranule = -1;
        }
        hadPage = got;
    }
}

} // namespace kx::sound
