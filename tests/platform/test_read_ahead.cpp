// Reads started on the background worker: what a collected read holds,
// reads taken back, errors, and many readers on many threads at once (this
// program also runs under ThreadSanitizer).
#include "platform/ReadAhead.h"

#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using namespace KORU::PLATFORM;

namespace
{

constexpr size_t kFileBytes = 1 << 20;

uint8_t ByteAt(uint64_t offset)
{
    return static_cast<uint8_t>((offset * 131 + (offset >> 9)) & 0xFF);
}

class ReadAheadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string bytes(kFileBytes, '\0');
        for (size_t i = 0; i < bytes.size(); ++i)
        {
            bytes[i] = static_cast<char>(ByteAt(i));
        }
        ASSERT_FALSE(m_File.Open(m_Dir.Write("data.bin", bytes), FileOpenOptions{}));
    }

    // Starts the read and collects it, again until the worker has done it
    // at least once (a read it had not begun is taken back).
    static bool CollectByWorker(CReadAhead& read, const COsFile& file, uint64_t offset, std::vector<uint8_t>& buffer,
                                std::error_code& error, uint64_t& done)
    {
        for (int attempt = 0; attempt < 1000; ++attempt)
        {
            std::fill(buffer.begin(), buffer.end(), 0xEE);
            read.Start(file, offset, buffer.data(), buffer.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (read.Collect(error, done))
            {
                return true;
            }
            // Taken back: nothing was written into the buffer.
            if (std::any_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b != 0xEE; }))
            {
                ADD_FAILURE() << "a read taken back wrote into its buffer";
                return false;
            }
        }
        return false;
    }

    KORU::TEST::CScratchDir m_Dir{"read-ahead"};
    COsFile m_File;
};

TEST_F(ReadAheadTest, CollectedReadsHoldTheirRangeAndStopAtTheEnd)
{
    struct Case
    {
        uint64_t offset;
        uint64_t count;
        uint64_t expected;
    };
    const Case cases[] = {
        {0, 4096, 4096},
        {12345, 65536, 65536},
        {kFileBytes - 1000, 4096, 1000},
        {kFileBytes, 4096, 0},
        {kFileBytes + 5000, 16, 0},
    };
    CReadAhead read;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.offset);
        std::vector<uint8_t> buffer(c.count);
        std::error_code error;
        uint64_t done = 99;
        ASSERT_TRUE(CollectByWorker(read, m_File, c.offset, buffer, error, done));
        EXPECT_FALSE(error);
        ASSERT_EQ(done, c.expected);
        for (uint64_t i = 0; i < done; ++i)
        {
            ASSERT_EQ(buffer[i], ByteAt(c.offset + i)) << i;
        }
        EXPECT_FALSE(read.IsPending());
    }
}

TEST_F(ReadAheadTest, NothingStartedOrCancelledCollectsNothing)
{
    CReadAhead read;
    std::error_code error;
    uint64_t done = 7;
    EXPECT_FALSE(read.IsPending());
    EXPECT_FALSE(read.Collect(error, done));
    EXPECT_EQ(done, 7u);

    std::vector<uint8_t> buffer(4096);
    read.Start(m_File, 100, buffer.data(), buffer.size());
    EXPECT_TRUE(read.IsPending());
    EXPECT_EQ(read.Offset(), 100u);
    EXPECT_EQ(read.Count(), 4096u);
    read.Cancel();
    EXPECT_FALSE(read.IsPending());
    EXPECT_FALSE(read.Collect(error, done));
    // A read started again after a cancel is served as any other.
    ASSERT_TRUE(CollectByWorker(read, m_File, 200, buffer, error, done));
    EXPECT_EQ(done, 4096u);
    EXPECT_EQ(buffer[0], ByteAt(200));
}

TEST_F(ReadAheadTest, AFailedReadHandsOutItsError)
{
    const COsFile closed;
    CReadAhead read;
    std::vector<uint8_t> buffer(64);
    std::error_code error;
    uint64_t done = 5;
    ASSERT_TRUE(CollectByWorker(read, closed, 0, buffer, error, done));
    EXPECT_EQ(error, std::make_error_code(std::errc::bad_file_descriptor));
    EXPECT_EQ(done, 0u);
}

// Reads dropped while the worker may be in them: the buffer is freed right
// after each cancel or destruction (AddressSanitizer sees a late write), and
// a later read of the same object is not confused with the dropped one.
TEST_F(ReadAheadTest, DroppedReadsAreFinishedBeforeTheirBufferGoes)
{
    for (int round = 0; round < 300; ++round)
    {
        auto buffer = std::make_unique<std::vector<uint8_t>>(65536);
        {
            CReadAhead read;
            read.Start(m_File, static_cast<uint64_t>(round) * 1000, buffer->data(), buffer->size());
            if (round % 3 == 0)
            {
                std::this_thread::yield();
            }
        }
        buffer.reset();
    }
    CReadAhead read;
    std::vector<uint8_t> first(65536);
    std::vector<uint8_t> second(512);
    for (int round = 0; round < 300; ++round)
    {
        read.Start(m_File, 0, first.data(), first.size());
        read.Start(m_File, 4096, second.data(), second.size());
        EXPECT_EQ(read.Offset(), 4096u);
        std::error_code error;
        uint64_t done = 0;
        if (read.Collect(error, done))
        {
            ASSERT_EQ(done, second.size());
            ASSERT_EQ(second[0], ByteAt(4096));
            ASSERT_EQ(second[511], ByteAt(4096 + 511));
        }
    }
}

TEST_F(ReadAheadTest, ManyReadersOnManyThreadsEachGetTheirOwnBytes)
{
    constexpr size_t kThreads = 8;
    std::vector<std::thread> threads;
    std::vector<int> wrong(kThreads, 0);
    std::vector<int> collected(kThreads, 0);
    for (size_t t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([this, t, &wrong, &collected] {
            std::mt19937 random(static_cast<uint32_t>(t + 1));
            CReadAhead read;
            std::vector<uint8_t> buffer(32768);
            for (int round = 0; round < 400; ++round)
            {
                const uint64_t offset = random() % kFileBytes;
                const uint64_t count = 1 + random() % buffer.size();
                read.Start(m_File, offset, buffer.data(), count);
                if (round % 5 == 4)
                {
                    read.Cancel();
                    continue;
                }
                // Every seventh read waits before it is collected, so that
                // the worker has finished some of them even on a machine so
                // busy that it would otherwise never run first.
                if (round % 7 == 3)
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                std::error_code error;
                uint64_t done = 0;
                if (!read.Collect(error, done))
                {
                    continue;
                }
                ++collected[t];
                const uint64_t expected = std::min<uint64_t>(count, kFileBytes - offset);
                if (error || done != expected)
                {
                    ++wrong[t];
                    continue;
                }
                for (uint64_t i = 0; i < done; ++i)
                {
                    if (buffer[i] != ByteAt(offset + i))
                    {
                        ++wrong[t];
                        break;
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    int total = 0;
    for (size_t t = 0; t < kThreads; ++t)
    {
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
        total += collected[t];
    }
    // Every thread collects from the worker whenever it finished first;
    // over 2,560 reads, with the waits above, that happens.
    EXPECT_GT(total, 0);
}

} // namespace
