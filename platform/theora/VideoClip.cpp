/*
 * Turns a Theora stream into timed pixel frames. A worker calls DecodeStep, which takes one step
 * through the stream, converts the picture and appends it to m_queue; the player reads the front
 * of the queue through GetNextFrame and hands it back with PopFrame. m_lock guards the queue, the
 * spare buffers and the end flag, which both sides touch. The clock is advanced from outside and
 * only decides which queued frame is due.
 */
#include "platform/theora/VideoClip.h"

#include "platform/theora/YuvConverter.h"

#include <algorithm>

namespace kx::platform {

void CVideoTimer::Update(float seconds)
{
    if (!m_paused)
        m_time += seconds;
}

void CVideoTimer::Stop()
{
    m_time = 0;
    m_paused = true;
}

CVideoClip::CVideoClip(std::unique_ptr<IVideoDataSource> source, int queueSize)
    : m_source(std::move(source)), m_stream(*m_source), m_queueSize(size_t(queueSize > 0 ? queueSize : kDefaultQueue))
{
    m_stream.SetChunkSize(CTheoraStream::ChunkSizeFor(m_source->Size()));
    // Both observers are set before Open, so that the pages it reads reach the sound track as
    // well.
    m_stream.SetPageObserver([this](ogg_page& page) { m_audioTrack.TakePage(page); });
    m_stream.SetRewindObserver([this] { m_audioTrack.Rewind(); });
    if (!m_stream.Open(m_error))
        return;
    int64_t last = -1;
    const uint32_t lastMs = m_stream.ScanLastPage(last);
    // The last frame's time plus its own length: 9960 ms and 40 ms make 10 seconds.
    m_duration = float(lastMs + m_stream.FrameLengthMs()) / 1000.0f;
    m_width = m_stream.Width();
    m_height = m_stream.Height();
    m_ok = true;
}

CVideoClip::~CVideoClip() = default;

float CVideoClip::GetTimePosition() const
{
    const float time = m_timer->GetTime();
    return m_duration > 0 ? std::min(time, m_duration) : time;
}

bool CVideoClip::IsDone() const
{
    std::lock_guard lock(m_lock);
    // The end of the stream is not enough, as decoded frames may still wait. The last one leaves
    // only through PopFrame.
    return m_ended && m_queue.empty();
}

const VideoFrame* CVideoClip::GetNextFrame()
{
    const float now = m_timer->GetTime();
    std::lock_guard lock(m_lock);
    // Frames are skipped while their successor is due too: with frames at 0.00, 0.04 and 0.08 and
    // the clock at 0.09, the first two go to m_spare and the third is returned. The pointer holds
    // until the next GetNextFrame or PopFrame, since push_back on a deque does not move its
    // elements.
    while (m_queue.size() >= 2 && m_queue[1].time <= now) {
        m_spare.push_back(std::move(m_queue.front()));
        m_queue.pop_front();
    }
    if (!m_queue.empty() && m_queue.front().time <= now)
        return &m_queue.front();
    return nullptr;
}

void CVideoClip::PopFrame()
{
    std::lock_guard lock(m_lock);
    if (m_queue.empty())
        return;
    m_spare.push_back(std::move(m_queue.front()));
    m_queue.pop_front();
}

bool CVideoClip::WantsFrames() const
{
    std::lock_guard lock(m_lock);
    return m_ok && !m_ended && m_queue.size() < m_queueSize;
}

int CVideoClip::GetQueuedCount() const
{
    std::lock_guard lock(m_lock);
    return int(m_queue.size());
}

bool CVideoClip::DecodeStep()
{
    if (!WantsFrames())
        return false;
    // The stream is touched by one worker at a time only; the lock guards the queue.
    const CTheoraStream::Step step = m_stream.NextFrame();
    // Runs before the end check, so that sound read in the last step is handed over before Flush.
    m_audioTrack.Decode(m_audio.get());
    if (step == CTheoraStream::Step::End) {
        if (m_audio)
            m_audio->Flush();
        std::lock_guard lock(m_lock);
        m_ended = true;
        return true;
    }
    YuvFrame yuv;
    if (step == CTheoraStream::Step::Rejected || !m_stream.GetFrame(yuv))
        return true;
    VideoFrame frame;
    {
        // Only taking the spare needs the lock; the slow conversion runs without it, so the player
        // is not held up.
        std::lock_guard lock(m_lock);
        if (!m_spare.empty()) {
            frame = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    frame.pixels.resize(size_t(m_width) * size_t(m_height));
    CYuvConverter::Convert(yuv, frame.pixels.data());
    frame.time = float(m_stream.FrameTimeMs()) / 1000.0f;
    frame.index = m_stream.FrameIndex();
    std::lock_guard lock(m_lock);
    m_queue.push_back(std::move(frame));
    return true;
}

} // namespace kx::platform
