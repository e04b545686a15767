#pragma once
// Opens the process log on a temporary file for one test and reads back what was written.

#include "core/Logger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

class LogCapture {
public:
    LogCapture()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = std::filesystem::temp_directory_path() /
                 ("kx_log_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name() +
                  ".kxlog");
        kx::diag::CLogger::Instance().Open(m_path);
    }
    ~LogCapture()
    {
        kx::diag::CLogger::Instance().Close();
        std::filesystem::remove(m_path);
    }

    // flush = false reads only what has reached the disk already.
    std::string Text(bool flush = true) const
    {
        if (flush)
            kx::diag::CLogger::Instance().Flush();
        std::ifstream in(m_path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    bool Contains(const std::string& needle, bool flush = true) const
    {
        return Text(flush).find(needle) != std::string::npos;
    }

private:
    std::filesystem::path m_path;
};
