// Shared helpers of the QEL tests: a scratch folder per test, byte
// fixtures built field by field, and a sleeper that returns at once (and can
// let the world change while "waiting").
#pragma once

#include "dataaccess/LogHandler.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace KORU::OMRA::QEL::TEST
{

namespace fs = std::filesystem;

// Little-endian fixture bytes, written field by field so that the tests
// state a layout independently of the code under test.
class CBytes
{
public:
    template <typename T> CBytes& Put(T value)
    {
        uint8_t raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        m_Bytes.insert(m_Bytes.end(), raw, raw + sizeof(T));
        return *this;
    }
    CBytes& U8(uint8_t v) { return Put(v); }
    CBytes& U16(uint16_t v) { return Put(v); }
    CBytes& U32(uint32_t v) { return Put(v); }
    CBytes& U64(uint64_t v) { return Put(v); }
    CBytes& F32(float v) { return Put(v); }
    CBytes& F64(double v) { return Put(v); }
    CBytes& Head(uint32_t size, uint16_t type, uint16_t version = 0xBFA0)
    {
        return U32(size).U16(type).U16(version);
    }
    CBytes& Zeros(size_t n)
    {
        m_Bytes.insert(m_Bytes.end(), n, 0);
        return *this;
    }
    CBytes& Text(const std::string& text)
    {
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
        m_Bytes.push_back(0);
        return *this;
    }
    CBytes& Raw(const std::vector<uint8_t>& bytes)
    {
        m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }
    size_t Size() const { return m_Bytes.size(); }

private:
    std::vector<uint8_t> m_Bytes;
};

template <typename T> T ValueAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value{};
    EXPECT_LE(offset + sizeof(T), bytes.size()) << "offset " << offset;
    if (offset + sizeof(T) <= bytes.size())
    {
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
    }
    return value;
}

// Records every wait and returns at once; an optional action runs on each
// wait (with the number of the wait, from 1).
class CFakeSleeper : public KORU::PLATFORM::ISleeper
{
public:
    void SleepFor(std::chrono::milliseconds duration) override
    {
        m_Waits.push_back(duration.count());
        if (m_OnWait)
        {
            m_OnWait(m_Waits.size());
        }
    }
    long long Total() const
    {
        long long sum = 0;
        for (const long long w : m_Waits)
        {
            sum += w;
        }
        return sum;
    }
    std::vector<long long> m_Waits;
    std::function<void(size_t)> m_OnWait;
};

// Keeps every log line with its level.
class CLogLines : public KORU::OMRA::COMRALogHandler
{
public:
    void HandleLogLine(const std::string& line, uint32_t level) override
    {
        m_Lines.emplace_back(line, level);
    }
    size_t CountAtLevel(uint32_t level) const
    {
        size_t n = 0;
        for (const auto& line : m_Lines)
        {
            n += line.second == level ? 1 : 0;
        }
        return n;
    }
    std::vector<std::pair<std::string, uint32_t>> m_Lines;
};

// A scratch folder under KORU_TEST_TMP (or the system's temporary folder),
// removed afterwards, and a fake sleeper installed for the test.
class ScratchFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* base = std::getenv("KORU_TEST_TMP");
        const fs::path root = base != nullptr ? fs::path(base) : fs::temp_directory_path();
        fs::create_directories(root);
        std::string pattern = (root / "qelXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Dir = pattern;
        m_Sleeper = std::make_shared<CFakeSleeper>();
        m_PreviousSleeper = KORU::PLATFORM::SetSleeper(m_Sleeper);
        m_Log = std::make_shared<CLogLines>();
        KORU::OMRA::COMRALogHandler::SetLogHandler(m_Log);
        KORU::OMRA::COMRALogHandler::SetLogLevel(KORU::OMRA::COMRALogHandler::LevelMessage);
    }
    void TearDown() override
    {
        KORU::PLATFORM::SetSleeper(m_PreviousSleeper);
        KORU::OMRA::COMRALogHandler::SetLogHandler(std::make_shared<KORU::OMRA::COMRALogHandler>());
        KORU::OMRA::COMRALogHandler::SetLogLevel(KORU::OMRA::COMRALogHandler::LevelError);
        std::error_code ignored;
        fs::remove_all(m_Dir, ignored);
    }

    std::string Path(const std::string& name) const { return (fs::path(m_Dir) / name).string(); }
    void PutFile(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void AppendFile(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream out(Path(name), std::ios::binary | std::ios::app);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<uint8_t> FileBytes(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string m_Dir;
    std::shared_ptr<CFakeSleeper> m_Sleeper;
    std::shared_ptr<KORU::PLATFORM::ISleeper> m_PreviousSleeper;
    std::shared_ptr<CLogLines> m_Log;
};

} // namespace KORU::OMRA::QEL::TEST
