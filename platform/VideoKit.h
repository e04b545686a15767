#pragma once
// The video-playback kit: clips decoded from Ogg Theora on one worker thread into a bounded queue of 32-bit
// frames (blue, green, red, alpha bytes: red in bits 16 to 23). The game supplies where the bytes come from,
// and may supply an audio interface that also serves as a clip's clock.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kx::platform {

class IVideoClip;

// A clip's bytes. Read and Seek are called from the kit's worker thread, never at the same time as each other.
class IVideoDataSource {
public:
    virtual ~IVideoDataSource() = default;
    // Copies up to count bytes from the read position and advances it; 0 at the end.
    virtual uint32_t Read(void* buffer, uint32_t count) = 0;
    virtual std::string Describe() const = 0;
    virtual void Seek(uint64_t position) = 0;
    virtual uint64_t Size() const = 0;
    virtual uint64_t Tell() const = 0;
};

// A clip's clock, in seconds. The kit's own one runs on the updates it gets.
class IVideoTimer {
public:
    virtual ~IVideoTimer() = default;
    virtual float GetTime() const = 0;
    virtual void Update(float seconds) = 0;
    virtual void Pause() = 0;
    virtual void Play() = 0;
    virtual bool IsPaused() const = 0;
    virtual void Stop() = 0;
    virtual void Seek(float seconds) = 0;
};

// The kit's clock: time advances by every update unless paused.
class CVideoTimer : public IVideoTimer {
public:
    float GetTime() const override { return m_time; }
    void Update(float seconds) override;
    void Pause() override { m_paused = true; }
    void Play() override { m_paused = false; }
    bool IsPaused() const override { return m_paused; }
    void Stop() override;
    void Seek(float seconds) override { m_time = seconds; }

private:
    float m_time = 0;
    bool m_paused = false;
};

// Receives a clip's decoded sound, channel by channel.
class IVideoAudioInterface {
public:
    virtual ~IVideoAudioInterface() = default;
    virtual void InsertData(const float* const* channels, int sampleCount) = 0;
    // The sound data has ended: whatever is buffered goes out.
    virtual void Flush() {}
};

class IVideoAudioInterfaceFactory {
public:
    virtual ~IVideoAudioInterfaceFactory() = default;
    // Called on the main thread when a clip with a sound track is created; null leaves the clip silent.
    virtual std::unique_ptr<IVideoAudioInterface> Create(IVideoClip& clip, int channels, int rate) = 0;
};

enum class VideoOutputMode { Bgrx = 2 };

// One decoded picture as three planes (luma, blue-difference, red-difference) and its visible region.
struct YuvPlane {
    int width = 0;
    int height = 0;
    int stride = 0;
    const uint8_t* data = nullptr;
};

struct YuvFrame {
    YuvPlane planes[3];
    // The picture inside the coded frame, in luma samples.
    int picX = 0;
    int picY = 0;
    int width = 0;
    int height = 0;
};

// A picture stream decoded on the caller's thread, frame by frame (a translucent video steps its colour and alpha
// streams together).
class IVideoPictureStream {
public:
    enum class Step { Frame, Rejected, End };

    virtual ~IVideoPictureStream() = default;
    // Reads the headers; false with the reason when the data holds no usable picture stream.
    virtual bool Open(std::string& error) = 0;
    virtual Step NextFrame() = 0;
    // The last decoded picture; false before the first.
    virtual bool GetFrame(YuvFrame& frame) = 0;
    virtual int64_t FrameIndex() const = 0;
    virtual uint32_t FrameTimeMs() const = 0;
    virtual uint32_t FrameLengthMs() const = 0;
    // Back to the first picture.
    virtual bool Restart() = 0;
    // The time of the last page and the index of its last frame.
    virtual uint32_t ScanLastPage(int64_t& frameIndex) = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
};

// A stream over the source (whose length is known), read in chunks sized for it.
std::unique_ptr<IVideoPictureStream> CreatePictureStream(IVideoDataSource& source);
// 32-bit pixels (blue, green, red, alpha bytes) of a picture, opaque or with the alpha from a second picture's luma.
void ConvertPicture(const YuvFrame& colour, uint32_t* out);
void ConvertPicture(const YuvFrame& colour, const YuvFrame& alpha, uint32_t* out);

struct VideoFrame {
    std::vector<uint32_t> pixels; // width x height, rows from the top
    float time = 0;               // seconds at which the frame starts
    int64_t index = 0;
};

// One clip as the game sees it: its size and length, its clock and sound, and the frame that is due.
class IVideoClip {
public:
    virtual ~IVideoClip() = default;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual float GetDuration() const = 0;
    // The clock's time, never past the duration.
    virtual float GetTimePosition() const = 0;
    virtual bool IsDone() const = 0;
    virtual IVideoTimer* GetTimer() const = 0;
    // Another clock (null: the clip's own); the clip does not own it.
    virtual void SetTimer(IVideoTimer* timer) = 0;
    virtual IVideoAudioInterface* GetAudioInterface() const = 0;
    virtual bool HasAudio() const = 0;
    // The oldest queued frame when it is due (frames already overtaken by a later due one are dropped), or null.
    // Stays valid until PopFrame.
    virtual const VideoFrame* GetNextFrame() = 0;
    virtual void PopFrame() = 0;
    virtual int GetQueuedCount() const = 0;
};

// Makes clips and decodes them on its worker threads.
class IVideoManager {
public:
    virtual ~IVideoManager() = default;
    virtual void SetAudioInterfaceFactory(std::unique_ptr<IVideoAudioInterfaceFactory> factory) = 0;
    // Null, with a log line, when the source cannot be read as a video.
    virtual IVideoClip* CreateVideoClip(std::unique_ptr<IVideoDataSource> source, VideoOutputMode mode,
                                        int queueSize = 0, bool powerOfTwoStride = false) = 0;
    virtual void DestroyVideoClip(IVideoClip* clip) = 0;
    virtual void Update(float seconds) = 0;
    virtual void UpdateClip(IVideoClip* clip, float seconds) = 0;
    virtual size_t GetClipCount() const = 0;
};

// The kit of this platform (Ogg Theora).
std::unique_ptr<IVideoManager> CreateVideoManager(int workerThreads = 1);

} // namespace kx::platform
