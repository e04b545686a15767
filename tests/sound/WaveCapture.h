#pragma once
// OpenAL Soft's wave-file writer as the output of a test process, and the samples it wrote. OpenAL Soft reads
// its output choice once per process, so a suite that captures runs in an executable of its own.

#include "tests/support/core/ScratchFolder.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace kx::test {

class CWaveCapture {
public:
    // Points the library at a fresh "out.wav" in a folder of its own; call before any device opens. With a
    // subfolder the file lies in it, and it is not made: the writer cannot open until a test makes it.
    explicit CWaveCapture(const std::string& name, const std::string& subfolder = "");
    CWaveCapture(const CWaveCapture&) = delete;
    CWaveCapture& operator=(const CWaveCapture&) = delete;

    const std::filesystem::path& File() const { return m_file; }

    // The written frames, each the list of its channels' samples from -1 to 1 (16-bit, 8-bit and float data);
    // rate receives the sample rate. Read once the device has closed.
    std::vector<std::vector<double>> Frames(unsigned* rate = nullptr) const;
    // How many frames the file holds so far, read while the device is open (the writer fills in the sizes of its
    // header only when it closes): every frame the library mixed before now, less what it has not flushed yet;
    // rate receives the sample rate.
    size_t FramesWritten(unsigned* rate = nullptr) const;

private:
    CScratchFolder m_folder;
    std::filesystem::path m_file;
};

} // namespace kx::test
