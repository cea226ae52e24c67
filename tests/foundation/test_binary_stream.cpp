/*
 * Checks the byte streams over memory and files, the history stream that lets a forward-only
 * source be rewound, and the checks on element counts made before reading. Memory streams report
 * errors as support codes, which SuppCodeOf turns into numbers that tables can list, while file
 * streams throw standard exceptions. CCountingStream plays the source of unknown length and shows
 * how many bytes were really read from it. The seek tests run one table over both the memory
 * reader and the memory writer, and the file tests work in a scratch folder.
 */
#include "foundation/BinaryStream.h"
#include "foundation/DrlException.h"
#include "foundation/StreamChecks.h"

#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <boost/numeric/conversion/cast.hpp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace KORU::DRL::GENERIC;

namespace
{

// Runs f and returns the support code it threw, or -1 when it threw nothing.
int64_t SuppCodeOf(const std::function<void()>& f)
{
    // Only CDrlSuppException is turned into a number; an exception of another type passes through
    // to the test framework and fails the test.
    try
    {
        f();
    }
    catch (const CDrlSuppException& e)
    {
        return e.GetSuppCode();
    }
    return -1;
}

// Copies the contents for comparison. An empty buffer can give a null Data(), which becomes an
// empty vector.
std::vector<uint8_t> BytesOf(const OHeapBinary& buffer)
{
    const uint8_t* data = buffer.Data();
    return data ? std::vector<uint8_t>(data, data + buffer.GetCount()) : std::vector<uint8_t>();
}

// A reading stream that is not random-access and counts what it delivers,
// standing in for a pipe or a stream of unknown length.
class CCountingStream : public IBinaryBase
{
public:
    explicit CCountingStream(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)) {}

    // All or nothing for the caller, but not for the stream: on a short read the bytes that were
    // left have been consumed before the throw. The history stream has to keep them itself.
    void Read(void* buffer, uint64_t count) override
    {
        if (ReadSome(buffer, count) != count)
        {
            throw CDrlSuppException(21, "short read");
        }
    }
    // Delivers what is left, up to count, and 0 at the end. With three bytes, a request for 4
    // returns 3 and the next returns 0. The subtraction cannot wrap because the position never
    // passes the size.
    uint64_t ReadSome(void* buffer, uint64_t count) override
    {
        const uint64_t n = std::min<uint64_t>(count, m_Bytes.size() - m_Position);
        // Skips the copy for zero bytes, where either pointer could be null.
        if (n > 0)
        {
            std::memcpy(buffer, m_Bytes.data() + m_Position, n);
        }
        m_Position += n;
        m_Delivered += n;
        return n;
    }
    // Moves on without adding to the delivered count, so a test can tell a skip that was passed on
    // from one done by reading. SkipToEnd needs no special case, as the count is cut to what is
    // left.
    void Skip(uint64_t count) override
    {
        m_Position += std::min<uint64_t>(count, m_Bytes.size() - m_Position);
    }
    bool AtEnd() const override { return m_Position == m_Bytes.size(); }

    uint64_t Delivered() const { return m_Delivered; }

private:
    std::vector<uint8_t> m_Bytes;
    // Stays between 0 and the size of the bytes; both reading and skipping limit their step to the
    // rest.
    uint64_t m_Position = 0;
    // Bytes handed over by reading only, so it falls behind the position once something is
    // skipped.
    uint64_t m_Delivered = 0;
};

const uint8_t kFour[4] = {1, 2, 3, 4};

} // namespace

// ---------------------------------------------------------------------------
// Memory reading
// ---------------------------------------------------------------------------

TEST(HeapReader, ReadBeyondEndThrowsOutOfBoundsAndKeepsPosition)
{
    IHeapBinary stream(kFour, 4);
    uint8_t target[8] = {};
    try
    {
        stream.Read(target, 8);
        FAIL() << "no exception";
    }
    catch (const CDrlSuppException& e)
    {
        EXPECT_EQ(e.GetSuppCode(), 21u);
        EXPECT_STREQ(e.what(),
                     "CDrlSuppException::Reading from CBinaryReader out of bounds (Trying to read 8 "
                     "bytes from buffer of size 4 at offset 0)");
    }
    // The failed read took nothing, not even the four bytes that were there, so the next call
    // still gets all of them.
    EXPECT_EQ(stream.Tell(), 0);
    EXPECT_EQ(stream.ReadSome(target, 8), 4u);
    EXPECT_EQ(std::vector<uint8_t>(target, target + 4), std::vector<uint8_t>(kFour, kFour + 4));
    EXPECT_TRUE(stream.AtEnd());
    // ReadSome reports the end by returning 0 and does not throw.
    EXPECT_EQ(stream.ReadSome(target, 8), 0u);
}

TEST(HeapReader, SkipStopsAtTheEnd)
{
    struct Case
    {
        uint64_t first;
        uint64_t second;
        int64_t expected;
    };
    // The second skip is cut at the end: 3 then 5 stops at 4, not 8. SkipToEnd - 1 is no longer
    // the special value, yet as an ordinary huge count it must also stop at 4.
    const Case cases[] = {{1, 2, 3}, {3, 5, 4}, {0, SkipToEnd, 4}, {2, SkipToEnd - 1, 4}};
    for (const Case& c : cases)
    {
        IHeapBinary stream(kFour, 4);
        stream.Skip(c.first);
        stream.Skip(c.second);
        EXPECT_EQ(stream.Tell(), c.expected) << c.first << " then " << c.second;
    }
}

TEST(HeapReader, NullBlockIsAcceptedOnlyWhenEmpty)
{
    IHeapBinary empty(nullptr, 0);
    EXPECT_TRUE(empty.AtEnd());
    EXPECT_NO_THROW(empty.Read(nullptr, 0));
    // Code 2 is the null-pointer error; a null block claiming three bytes is refused in the
    // constructor.
    EXPECT_EQ(SuppCodeOf([] { IHeapBinary bad(nullptr, 3); }), 2);
}

// Read on a CBinaryReader is stricter than on the IHeapBinary above, which accepts a null target
// for zero bytes when empty. ReadSome stays lenient and returns 0 in the same situations.
TEST(BinaryReader, NullTargetOrEmptyBufferIsANullPointerEvenForZeroBytes)
{
    CBinary empty;
    CBinaryReader overEmpty(empty);
    uint8_t byte = 0;
    EXPECT_EQ(SuppCodeOf([&] { overEmpty.Read(&byte, 0); }), 2);
    EXPECT_EQ(overEmpty.ReadSome(&byte, 1), 0u);

    CBinary full;
    full.Write(kFour, 4);
    CBinaryReader reader(full);
    EXPECT_EQ(SuppCodeOf([&] { reader.Read(nullptr, 0); }), 2);
    EXPECT_EQ(reader.ReadSome(nullptr, 2), 0u);
    EXPECT_EQ(SuppCodeOf([&] { reader.Read(&byte, 5); }), 21);
    // The refused read of 5 bytes did not move the position, so this one gets the first byte.
    reader.Read(&byte, 1);
    EXPECT_EQ(byte, 1);
    EXPECT_EQ(reader.GetStorageFlags(), StorageFlags::Default);
}

// Seeking is the same on the memory reader and the memory writer.
class MemorySeek : public ::testing::TestWithParam<bool>
{
protected:
    // Hides whether a reader or a writer is behind it, so that the test body is the same for both.
    struct Stream
    {
        std::function<void(SeekOrigin, int64_t)> seek;
        std::function<int64_t()> tell;
    };

    // A 4-byte memory stream positioned at 2.
    Stream Make()
    {
        // The parameter is true for the reader and false for the writer.
        if (GetParam())
        {
            m_Reader = std::make_unique<IHeapBinary>(kFour, 4);
            m_Reader->Skip(2);
            // The functions reach the stream through the fixture's member, so they must not
            // outlive the fixture, and a further Make() replaces the stream they act on.
            return {[this](SeekOrigin o, int64_t off) { m_Reader->Seek(o, off); },
                    [this] { return m_Reader->Tell(); }};
        }
        m_Writer = std::make_unique<CBinary>();
        m_Writer->Write(kFour, 4);
        // Writing left the position at 4, so it is moved to 2 to match the reader.
        m_Writer->Seek(SeekOrigin::Begin, 2);
        return {[this](SeekOrigin o, int64_t off) { m_Writer->Seek(o, off); },
                [this] { return m_Writer->Tell(); }};
    }

    std::unique_ptr<IHeapBinary> m_Reader;
    std::unique_ptr<CBinary> m_Writer;
};

TEST_P(MemorySeek, MovesWithinZeroToSizeOrThrowsAndStays)
{
    struct Case
    {
        // A plain integer, so that the table can hold origins the enumeration does not define.
        int32_t origin;
        int64_t offset;
        int64_t expected; // -1: throws code 24
    };
    // Origin 0 counts from the start, 1 from the current position 2, and 2 from the end with the
    // offset subtracted: {2, 1} gives 4 - 1 = 3, and {2, 5} would give -1 and is refused. The
    // undefined origins 7 and -1 leave the position at 2 without an error. The INT64 limits would
    // overflow if simply added or subtracted, and must be refused like other targets out of range.
    const Case cases[] = {
        {2, 0, 4},  {2, 1, 3},   {2, 4, 0},          {2, 5, -1},         {2, -1, -1}, {0, 4, 4},
        {0, 5, -1}, {0, -1, -1}, {1, 1, 3},          {1, -2, 0},         {1, 3, -1},  {1, -3, -1},
        {7, 1, 2},  {-1, 1, 2},  {1, INT64_MAX, -1}, {2, INT64_MIN, -1},
    };
    for (const Case& c : cases)
    {
        // Each row starts from a new stream at 2, so no row depends on the one before.
        Stream s = Make();
        const int64_t code = SuppCodeOf([&] { s.seek(static_cast<SeekOrigin>(c.origin), c.offset); });
        if (c.expected < 0)
        {
            EXPECT_EQ(code, 24) << c.origin << "/" << c.offset;
            EXPECT_EQ(s.tell(), 2) << c.origin << "/" << c.offset;
        }
        else
        {
            EXPECT_EQ(code, -1) << c.origin << "/" << c.offset;
            EXPECT_EQ(s.tell(), c.expected) << c.origin << "/" << c.offset;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ReaderAndWriter, MemorySeek, ::testing::Bool());

// ---------------------------------------------------------------------------
// Memory writing
// ---------------------------------------------------------------------------

TEST(HeapWriter, ResizeThenWriteAtEndGrowsWithZeros)
{
    OHeapBinary buffer;
    buffer.Resize(10);
    EXPECT_EQ(BytesOf(buffer), std::vector<uint8_t>(10, 0));
    EXPECT_EQ(buffer.Tell(), 0);
    // The size itself is the last position allowed: 11 is refused, while 10 is accepted just
    // below.
    EXPECT_EQ(SuppCodeOf([&] { buffer.Seek(SeekOrigin::Begin, 11); }), 24);
    buffer.Seek(SeekOrigin::Begin, 10);
    const uint8_t two[2] = {7, 8};
    buffer.Write(two, 2);
    std::vector<uint8_t> expected(10, 0);
    expected.push_back(7);
    expected.push_back(8);
    EXPECT_EQ(BytesOf(buffer), expected);
    EXPECT_EQ(buffer.Size(), 12);
}

TEST(HeapWriter, OverwritingInsideNeverShrinks)
{
    OHeapBinary buffer;
    buffer.Write(kFour, 4);
    buffer.Seek(SeekOrigin::Begin, 1);
    const uint8_t nine = 9;
    buffer.Write(&nine, 1);
    EXPECT_EQ(BytesOf(buffer), (std::vector<uint8_t>{1, 9, 3, 4}));
    EXPECT_EQ(buffer.Tell(), 2);
    buffer.Seek(SeekOrigin::Begin, 3);
    // Writing four bytes at position 3 replaces the last byte and appends three, giving 7 in all.
    buffer.Write(kFour, 4);
    EXPECT_EQ(BytesOf(buffer), (std::vector<uint8_t>{1, 9, 3, 1, 2, 3, 4}));
}

TEST(HeapWriter, WritingItsOwnBytesWhileGrowing)
{
    OHeapBinary buffer;
    buffer.Write(kFour, 4);
    buffer.Write(buffer.Data(), 4); // the vector reallocates under the source
    buffer.Seek(SeekOrigin::Begin, 6);
    // The source lies inside the buffer being grown. The contents are 1 2 3 4 1 2 3 4, the source
    // is 2 3 4 and the target starts at 6, so two bytes are overwritten and one is appended.
    buffer.Write(buffer.Data() + 1, 3);
    EXPECT_EQ(BytesOf(buffer), (std::vector<uint8_t>{1, 2, 3, 4, 1, 2, 2, 3, 4}));
}

TEST(HeapWriter, ResizePullsThePositionBack)
{
    OHeapBinary buffer;
    buffer.Write(kFour, 4);
    buffer.Write(kFour, 1);
    ASSERT_EQ(buffer.Tell(), 5);
    // Shrinking below the position 5 pulls it back to the new size, 3. Growing again later neither
    // moves it nor brings the cut bytes back: the new ones are zero.
    buffer.Resize(3);
    EXPECT_EQ(buffer.Tell(), 3);
    EXPECT_EQ(BytesOf(buffer), (std::vector<uint8_t>{1, 2, 3}));
    buffer.Resize(6);
    EXPECT_EQ(buffer.Tell(), 3);
    EXPECT_EQ(BytesOf(buffer), (std::vector<uint8_t>{1, 2, 3, 0, 0, 0}));
}

TEST(HeapWriter, ClearEmptiesAndResetsPosition)
{
    CBinary buffer;
    buffer.Write(kFour, 4);
    buffer.Clear();
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_EQ(buffer.Tell(), 0);
    // After Clear, Data() gives null without complaint, whereas GetData() throws code 20 on an
    // empty buffer.
    EXPECT_EQ(buffer.Data(), nullptr);
    EXPECT_EQ(SuppCodeOf([&] { buffer.GetData(); }), 20);
}

TEST(HeapWriter, NullSourceWithBytesIsRefused)
{
    OHeapBinary buffer;
    // A null source is fine as long as there is nothing to copy from it.
    EXPECT_NO_THROW(buffer.Write(nullptr, 0));
    EXPECT_EQ(SuppCodeOf([&] { buffer.Write(nullptr, 1); }), 2);
    EXPECT_TRUE(buffer.IsEmpty());
}

TEST(ByteBuffer, CopyTakesBytesAndPositionButOnlyAssignmentTakesFlags)
{
    CBinary source;
    source.Write(kFour, 4);
    source.Seek(SeekOrigin::Begin, 1);
    source.SetStorageFlags(StorageFlags::Length64);

    CBinary copied(source);
    EXPECT_EQ(copied, source);
    EXPECT_EQ(copied.Tell(), 1);
    EXPECT_EQ(copied.GetStorageFlags(), StorageFlags::Default);

    // Declared first and assigned on the next line on purpose: writing both in one statement would
    // call the copy constructor, which leaves the flags at their default.
    CBinary assigned;
    assigned = source;
    EXPECT_EQ(assigned, source);
    EXPECT_EQ(assigned.Tell(), 1);
    EXPECT_EQ(assigned.GetStorageFlags(), StorageFlags::Length64);

    // The copy is independent of the source.
    const uint8_t zero = 0;
    // The copy's position is 1, so this overwrites its second byte; the source must still hold 2
    // there.
    copied.Write(&zero, 1);
    EXPECT_EQ(source.GetData()[1], 2);
}

TEST(ByteBuffer, EqualityComparesCountAndBytes)
{
    struct Case
    {
        std::vector<uint8_t> a;
        std::vector<uint8_t> b;
        bool equal;
    };
    const Case cases[] = {{{}, {}, true},
                          {{1, 2}, {1, 2}, true},
                          {{1, 2}, {1, 3}, false},
                          {{1, 2}, {1, 2, 0}, false},
                          {{}, {0}, false}};
    for (const Case& c : cases)
    {
        CBinary a;
        CBinary b;
        // For an empty vector the pointer may be null, which Write accepts with a count of 0.
        a.Write(c.a.data(), c.a.size());
        b.Write(c.b.data(), c.b.size());
        b.Seek(SeekOrigin::Begin, 0); // the position is not part of the value
        EXPECT_EQ(a == b, c.equal);
    }
}

TEST(ByteBuffer, MovedFromBufferIsEmpty)
{
    CBinary source;
    source.Write(kFour, 4);
    CBinary moved(std::move(source));
    // The bytes and the position move together, and the source is left empty at position 0, ready
    // for checks and reuse.
    EXPECT_EQ(moved.GetCount(), 4u);
    EXPECT_EQ(moved.Tell(), 4);
    EXPECT_TRUE(source.IsEmpty()); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(source.Tell(), 0);   // NOLINT(bugprone-use-after-move)
}

TEST(ByteBuffer, ReaderSeesTheBytesWithoutCopy)
{
    CBinary buffer;
    buffer.Write(kFour, 4);
    CBinaryReader reader(buffer);
    IHeapBinary heap(buffer);
    EXPECT_EQ(reader.Size(), 4);
    EXPECT_EQ(heap.Size(), 4);
    // The byte is changed after the reader was made, and the reader still sees 42. It looks at the
    // buffer's own storage, so the buffer has to outlive it.
    buffer.GetData()[0] = 42;
    uint8_t first = 0;
    reader.Read(&first, 1);
    EXPECT_EQ(first, 42);
}

TEST(StorageFlags, SaverRestoresAlsoOnException)
{
    CBinary buffer;
    try
    {
        CStorageFlagsSaver saver(buffer);
        buffer.SetStorageFlags(StorageFlags::Length64 | StorageFlags::OptionalTag);
        // Leaving the block by this exception destroys the saver, and that puts back the flags it
        // found when it was made.
        throw std::runtime_error("x");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ(buffer.GetStorageFlags(), StorageFlags::Default);
}

// ---------------------------------------------------------------------------
// History stream
// ---------------------------------------------------------------------------

TEST(HistoryStream, RewoundBytesComeFromTheHistory)
{
    CCountingStream wrapped({1, 2, 3, 4, 5, 6});
    IHistoryBinary history(wrapped, true);
    uint8_t first[4] = {};
    history.Read(first, 4);
    EXPECT_EQ(wrapped.Delivered(), 4u);

    history.SetPosition(0);
    // Turning recording off does not discard what is already held: the next four bytes still come
    // from the history, and the wrapped stream's count stays at 4.
    history.SetRecording(false);
    uint8_t again[4] = {};
    history.Read(again, 4);
    EXPECT_EQ(std::memcmp(first, again, 4), 0);
    EXPECT_EQ(wrapped.Delivered(), 4u);

    uint8_t rest[2] = {};
    // The history is used up here, so these two bytes come from the wrapped stream.
    history.Read(rest, 2);
    EXPECT_EQ(rest[0], 5);
    EXPECT_EQ(rest[1], 6);
    EXPECT_TRUE(history.AtEnd());
}

TEST(HistoryStream, ReadThatStraddlesHistoryAndWrappedStream)
{
    CCountingStream wrapped({1, 2, 3, 4, 5, 6});
    IHistoryBinary history(wrapped, true);
    uint8_t two[2] = {};
    history.Read(two, 2);
    history.SetPosition(1);
    uint8_t four[4] = {};
    // From position 1 the history can supply only the byte 2; the other three, 3 4 5, are read
    // from the wrapped stream and recorded in turn.
    history.Read(four, 4);
    EXPECT_EQ(std::vector<uint8_t>(four, four + 4), (std::vector<uint8_t>{2, 3, 4, 5}));
    history.SetPosition(0);
    uint8_t all[6] = {};
    // Five bytes are held by now, so only the sixth is new.
    EXPECT_EQ(history.ReadSome(all, 6), 6u);
    EXPECT_EQ(all[5], 6);
}

TEST(HistoryStream, ShortReadThrowsOutOfBounds)
{
    CCountingStream wrapped({1, 2, 3});
    IHistoryBinary history(wrapped, true);
    uint8_t target[4] = {};
    // The wrapped stream gives its three bytes and runs dry. They stay in the history, which is
    // why the later read of three succeeds.
    EXPECT_EQ(SuppCodeOf([&] { history.Read(target, 4); }), 21);
    // With recording on nothing read is lost: the position went back.
    EXPECT_EQ(history.GetPosition(), 0u);
    uint8_t three[3] = {};
    history.Read(three, 3);
    EXPECT_EQ(three[2], 3);
}

TEST(HistoryStream, SetPositionBeyondFilledPartThrows)
{
    CCountingStream wrapped({1, 2, 3});
    IHistoryBinary history(wrapped, true);
    uint8_t byte = 0;
    history.Read(&byte, 1);
    // Only one byte has been recorded, so 1 is the furthest position allowed and 2 is refused with
    // the seek error.
    EXPECT_EQ(SuppCodeOf([&] { history.SetPosition(2); }), 24);
    EXPECT_EQ(history.GetPosition(), 1u);
    EXPECT_NO_THROW(history.SetPosition(1));
}

TEST(HistoryStream, SkipRecordsOrPassesOn)
{
    struct Case
    {
        bool recording;
        uint64_t count;
        uint64_t delivered; // bytes the wrapped stream handed over by reading
        bool atEnd;
    };
    // When recording, a skip has to read the bytes in order to keep them, so they count as
    // delivered. Without recording it is handed to the wrapped stream and nothing is delivered. A
    // count of 2^40 over 3000 bytes simply ends at the end, with no error.
    const Case cases[] = {
        {true, 3, 3, false},
        {false, 3, 0, false},
        {true, SkipToEnd, 3000, true},
        {false, SkipToEnd, 0, true},
        {true, uint64_t{1} << 40, 3000, true},
        {true, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        CCountingStream wrapped(std::vector<uint8_t>(3000, 7));
        IHistoryBinary history(wrapped, c.recording);
        history.Skip(c.count);
        EXPECT_EQ(wrapped.Delivered(), c.delivered) << c.recording << "/" << c.count;
        EXPECT_EQ(history.AtEnd(), c.atEnd) << c.recording << "/" << c.count;
        if (c.recording)
        {
            // Skipped bytes stay in the history and can be read again.
            history.SetPosition(0);
            uint8_t byte = 0;
            // In the row with count 0 nothing was recorded, so this byte comes from the wrapped
            // stream instead.
            EXPECT_EQ(history.ReadSome(&byte, 1), 1u);
            EXPECT_EQ(byte, 7);
        }
    }
}

TEST(HistoryStream, HandsItsFlagsBackToTheWrappedStream)
{
    CBinary data;
    data.Write(kFour, 4);
    CBinaryReader reader(data);
    reader.SetStorageFlags(StorageFlags::Length64);
    {
        // The history takes over the wrapped stream's flags when it is made and hands its own back
        // when this block ends.
        IHistoryBinary history(reader, false);
        EXPECT_EQ(history.GetStorageFlags(), StorageFlags::Length64);
        history.SetStorageFlags(StorageFlags::Length32 | StorageFlags::NoTupleTag);
    }
    EXPECT_EQ(reader.GetStorageFlags(), StorageFlags::Length32 | StorageFlags::NoTupleTag);
}

// ---------------------------------------------------------------------------
// Count checks
// ---------------------------------------------------------------------------

TEST(CountCheck, KnownSizeRefusesCountsBeyondTheBytesLeft)
{
    const std::vector<uint8_t> ten(10, 0);
    struct Case
    {
        uint64_t skip;
        uint64_t count;
        uint64_t elementSize;
        bool fits;
    };
    // A row fits when count times elementSize is at most 10 - skip: after 4 bytes, 3 elements of 2
    // need exactly the 6 left, while 2 of 4 need 8. For 2^62 elements of 8 the product is 2^65,
    // which wraps to 0 in 64 bits, so multiplying without a check would let it pass.
    const Case cases[] = {
        {0, 10, 1, true}, {0, 2, 5, true},   {0, 11, 1, false},
        {4, 2, 4, false}, {4, 3, 2, true},   {0, uint64_t{1} << 62, 8, false}, // the byte count overflows
        {0, 0, 8, true},  {10, 1, 1, false},
    };
    for (const Case& c : cases)
    {
        IHeapBinary stream(ten.data(), ten.size());
        stream.Skip(c.skip);
        const int64_t code = SuppCodeOf([&] { CheckCountFits(stream, c.count, c.elementSize); });
        EXPECT_EQ(code, c.fits ? -1 : 21) << c.skip << "/" << c.count << "/" << c.elementSize;
        if (c.fits)
        {
            EXPECT_EQ(CheckCountFits(stream, c.count, c.elementSize), c.count);
        }
    }
}

TEST(CountCheck, HistoryOverKnownStreamCountsHistoryAndWrappedBytes)
{
    const std::vector<uint8_t> ten(10, 0);
    IHeapBinary heap(ten.data(), ten.size());
    IHistoryBinary history(heap, true);
    uint8_t four[4] = {};
    history.Read(four, 4);
    history.SetPosition(1);
    // Three of the four recorded bytes lie ahead of position 1, and six are unread in the wrapped
    // stream: 3 + 6 = 9.
    EXPECT_EQ(BytesLeft(history), std::optional<uint64_t>(9));
    EXPECT_EQ(SuppCodeOf([&] { CheckCountFits(history, 10, 1); }), 21);
    EXPECT_EQ(CheckCountFits(history, 9, 1), 9u);
}

TEST(CountCheck, UnknownSizeAllowsOnlyABoundedChunkUpFront)
{
    CCountingStream pipe(std::vector<uint8_t>(16, 0));
    EXPECT_FALSE(BytesLeft(pipe).has_value());
    // Here the 12 bytes stay within one chunk, so the count comes back unchanged. A larger claim
    // is cut to the elements that fill one chunk, and the caller has to continue from there.
    EXPECT_EQ(CheckCountFits(pipe, 3, 4), 3u);
    EXPECT_EQ(CheckCountFits(pipe, uint64_t{1} << 40, 8), UncheckedChunkBytes / 8);
    // An element larger than the whole chunk would round down to none; at least 1 is returned, so
    // that a reading loop can advance.
    EXPECT_EQ(CheckCountFits(pipe, uint64_t{1} << 40, UncheckedChunkBytes * 4), 1u);
    // A byte count beyond 64 bits is refused even when the length of the stream is unknown.
    EXPECT_EQ(SuppCodeOf([&] { CheckCountFits(pipe, uint64_t{1} << 62, 8); }), 21);
}

TEST(CountCheck, RawBlockFromUnknownSizeFailsWithoutAllocatingTheClaim)
{
    // 64 GiB claimed, 100 bytes present: the read fails once the bytes run
    // out, having grown its storage only by what arrived.
    CCountingStream pipe(std::vector<uint8_t>(100, 1));
    std::vector<uint64_t> values{5};
    // 2^33 elements of 8 bytes are the 64 GiB claimed.
    EXPECT_EQ(SuppCodeOf([&] { ReadRawBlock(pipe, values, uint64_t{1} << 33); }), 21);
    EXPECT_EQ(values, std::vector<uint64_t>{5}); // target untouched

    CCountingStream small(std::vector<uint8_t>(12, 1));
    std::vector<uint32_t> three;
    ReadRawBlock(small, three, 3);
    // All four bytes of each value are equal, so the result does not depend on the byte order of
    // the machine.
    EXPECT_EQ(three, std::vector<uint32_t>(3, 0x01010101u));
}

TEST(CountCheck, RawBlockLargerThanOneChunkFromUnknownSize)
{
    // One chunk holds UncheckedChunkBytes / 4 of these values, so this makes three chunks and five
    // values more, and the block cannot arrive in one piece.
    const uint64_t count = UncheckedChunkBytes / 4 * 3 + 5;
    std::vector<uint8_t> bytes(count * 4);
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        // Neighbouring bytes differ, so a piece stored a few bytes out of place would show in the
        // comparison.
        bytes[i] = static_cast<uint8_t>(i * 7);
    }
    CCountingStream pipe(bytes);
    std::vector<uint32_t> values;
    ReadRawBlock(pipe, values, count);
    // Fatal, because the comparison below reads as many bytes as were sent and needs a vector of
    // that length.
    ASSERT_EQ(values.size(), count);
    EXPECT_EQ(std::memcmp(values.data(), bytes.data(), bytes.size()), 0);
}

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

class FileStreams : public ::testing::Test
{
protected:
    std::filesystem::path Make(const std::string& name, const std::string& content)
    {
        const std::filesystem::path path = m_Dir / name;
        // The temporary stream is closed at the end of this statement, so the content is on disk
        // before the path is handed out.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    KORU::TEST::CScratchDir m_Scratch{"binstream"};
    // Initialised from m_Scratch, so it has to stay declared after it.
    std::filesystem::path m_Dir = m_Scratch.Path();
};

TEST_F(FileStreams, WriteTruncateAppendAndSizeOfUnflushedBytes)
{
    const std::filesystem::path path = Make("out.bin", "old content");
    {
        OFileBinary out(path, FileMode::Truncate);
        out.Write("abcd", 4);
        EXPECT_EQ(out.Tell(), 4);
        EXPECT_EQ(out.Size(), 4); // the bytes still in the stream's buffer count
        EXPECT_EQ(out.GetStorageFlags(), StorageFlags::Default);
    }
    {
        // The first stream was closed by its block. Append keeps the four bytes written there, and
        // the size counts them too: 4 + 2 = 6.
        OFileBinary out(path, FileMode::Append);
        out.Write("ef", 2);
        EXPECT_EQ(out.Size(), 6);
    }
    IFileBinary in(path, FileMode::Read);
    char text[6] = {};
    in.Read(text, 6);
    EXPECT_EQ(std::string(text, 6), "abcdef");
    EXPECT_TRUE(in.AtEnd());
}

TEST_F(FileStreams, ReadPastEndFailsAndKeepsPosition)
{
    IFileBinary in(Make("four.bin", "wxyz"), FileMode::Read);
    char text[8] = {};
    in.Read(text, 1);
    try
    {
        in.Read(text, 8);
        FAIL() << "no exception";
    }
    catch (const std::ios_base::failure& e)
    {
        EXPECT_NE(std::string(e.what()).find("IFileBinary hit EOF during reading."), std::string::npos)
            << e.what();
    }
    // The failed read went back to where it began and left the stream usable, so the three
    // remaining bytes can still be fetched.
    EXPECT_EQ(in.Tell(), 1);
    EXPECT_EQ(in.ReadSome(text, 8), 3u);
    EXPECT_EQ(std::string(text, 3), "xyz");
    EXPECT_EQ(in.ReadSome(text, 8), 0u);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(in.Tell(), 4);
}

TEST_F(FileStreams, OpenedAtEndIsAtEndUntilSoughtBack)
{
    IFileBinary in(Make("data.bin", "0123456789"), FileMode::ReadAtEnd);
    EXPECT_TRUE(in.AtEnd());
    // Asked twice because the question itself must not change the state of the stream.
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(in.Tell(), 10);
    // This gives 10 - 3 = 7. The memory streams subtract the offset instead, so there the same
    // place would need +3.
    in.Seek(SeekOrigin::End, -3); // files add the offset to the end
    EXPECT_FALSE(in.AtEnd());
    char c = 0;
    in.Read(&c, 1);
    EXPECT_EQ(c, '7');
    in.Seek(SeekOrigin::Begin, 0);
    in.Read(&c, 1);
    EXPECT_EQ(c, '0');
    // Memory streams stay where they are for an undefined origin, so the two kinds are not
    // interchangeable here.
    in.Seek(static_cast<SeekOrigin>(9), 4); // an unknown origin counts from the start
    in.Read(&c, 1);
    EXPECT_EQ(c, '4');
    EXPECT_EQ(in.Size(), 10);
}

TEST_F(FileStreams, SkipForwardAndToEnd)
{
    IFileBinary in(Make("data.bin", "0123456789"), FileMode::Read);
    in.Skip(3);
    EXPECT_EQ(in.Tell(), 3);
    in.Skip(SkipToEnd);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(in.Tell(), 10);
    EXPECT_NO_THROW(in.Skip(5));
    in.Seek(SeekOrigin::Begin, 8);
    // Position 8 plus 100 lies far beyond the ten bytes, and the skip stops at the end without an
    // error.
    in.Skip(100);
    EXPECT_TRUE(in.AtEnd());
}

TEST_F(FileStreams, OpenFailuresAndModes)
{
    try
    {
        IFileBinary in(m_Dir / "missing.bin", FileMode::Read);
        FAIL() << "no exception";
    }
    catch (const std::ios_base::failure& e)
    {
        EXPECT_NE(std::string(e.what()).find("Invalid stream state"), std::string::npos) << e.what();
    }
    // Opening for writing does not create missing parent folders.
    EXPECT_THROW(OFileBinary(m_Dir / "no" / "such" / "dir.bin", FileMode::Truncate), std::ios_base::failure);
    const std::filesystem::path path = Make("x.bin", "x");
    // The file exists, so the refusal comes from the mode: each class accepts only the modes of
    // its own direction.
    EXPECT_THROW(IFileBinary(path, FileMode::Append), std::invalid_argument);
    EXPECT_THROW(OFileBinary(path, FileMode::Read), std::invalid_argument);
}

TEST_F(FileStreams, CountCheckUsesTheFileSize)
{
    IFileBinary in(Make("data.bin", "0123456789"), FileMode::Read);
    in.Skip(4);
    EXPECT_EQ(BytesLeft(in), std::optional<uint64_t>(6));
    EXPECT_EQ(SuppCodeOf([&] { CheckCountFits(in, 7, 1); }), 21);
    in.Skip(SkipToEnd);
    EXPECT_EQ(BytesLeft(in), std::optional<uint64_t>(0));
}

TEST_F(FileStreams, HistoryOverAFile)
{
    IFileBinary in(Make("data.bin", "0123456789"), FileMode::Read);
    {
        IHistoryBinary history(in, true);
        char four[4] = {};
        history.Read(four, 4);
        history.SetPosition(0);
        history.SetRecording(false);
        char all[10] = {};
        // Four bytes come from the history and six from the file, in one read.
        history.Read(all, 10);
        EXPECT_EQ(std::string(all, 10), "0123456789");
        EXPECT_TRUE(history.AtEnd());
    }
    // The history read no further than it was asked to and left the file at its end, with nothing
    // put back.
    EXPECT_TRUE(in.AtEnd());
}
