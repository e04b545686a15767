#pragma once
// A write that must not be cut (a file of the player's data on its way to the disk: core/files/SafeFileWriter.h), held
// by the thread that writes it. The closing thread's time inside such writes counts as waiting for the disk, which the
// grace of a stop request (core/StopRequest.h) leaves out as it leaves out waits for a processor: the kernel's own
// count of the thread's waits for the disk (delay accounting) is kept by few kernels, and a close cut in the middle of
// its save would lose it.

namespace kx::core {

class CWriteUnderWay {
public:
    CWriteUnderWay();
    ~CWriteUnderWay();
    CWriteUnderWay(const CWriteUnderWay&) = delete;
    CWriteUnderWay& operator=(const CWriteUnderWay&) = delete;

private:
    bool m_counted;
};

// The calling thread is the one that closes the game: its writes are counted from here on (EnforceStopRequests).
void CountWritesOfThisThread();
// The closing thread's time inside such writes so far, the one under way included, in nanoseconds.
long long WritingNanoseconds();

} // namespace kx::core
