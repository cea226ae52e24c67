/*
 * Exercises reading, writing, repairing and checking companion files, working on real files in a
 * scratch folder. Most tests let a writable file produce a good companion, damage or cut its
 * bytes, then read it back and check status, position and exception codes. Waits, log lines and
 * the disk-space answer go through replaceable hooks, so retry loops run without real delays and
 * their length can be asserted. A second file handle stands in for a writer still at work, which
 * decides whether the reader waits for missing bytes or treats the file as finished. A writable
 * file must go out of scope before its bytes are compared, since closing adds the end record.
 */
#include "QelTestSupport.h"

#include "dataaccess/DataAccessException.h"
#include "dataaccess/PathStatus.h"
#include "formats/qel/AcquisitionFile.h"
#include "formats/qel/QELFileHelper.h"

#include <gtest/gtest.h>

#include <thread>

using namespace KORU::OMRA::QEL;
using namespace KORU::OMRA::QEL::TEST;
using KORU::DRL::GENERIC::CGuid;
using KORU::OMRA::COMRAContentException;
using KORU::OMRA::COMRAFileException;
using KORU::OMRA::COMRAVersionException;

namespace
{

const CGuid kAnalysis("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
// The last 12 bytes of a normally closed companion; tests cut exactly this many bytes to imitate a
// writer that has not finished.
const std::vector<uint8_t> kEndRecordBytes = {0x0C, 0, 0, 0, 0x03, 0x50, 0xA0, 0xBF, 0, 0, 0, 0};

// The number fixes the other fields: Entry(9) has sequence 8 and offset 9000, so a test can tell
// records apart by any of them. Numbers start at 1, because 0 would wrap the sequence, and the
// 32-bit product for the offset overflows above 4294967.
IndexEntry Entry(uint32_t number)
{
    IndexEntry entry;
    entry.m_Type = ResourceType::SpectrumCondition;
    entry.m_Number = number;
    entry.m_Sequence = number - 1;
    entry.m_Offset = 1000 * number;
    return entry;
}

CBlockWriter Encoded(const IndexEntry& entry)
{
    CBlockWriter out;
    entry.Encode(out);
    return out;
}

// A framed record as the companion layout gives it, built independently of
// the writer.
std::vector<uint8_t> Framed(const std::vector<uint8_t>& body, uint32_t crc)
{
    // The length counts the whole frame: 12 bytes of head, the body, and 12 bytes of tail with the
    // CRC in its last four. A 24-byte index entry therefore gives 48. The CRC is written as given,
    // so passing 0 yields a record whose tail must still be patched if it is to be accepted.
    return CBytes()
        .Head(12, 0x5001)
        .U32(static_cast<uint32_t>(body.size() + 24))
        .Raw(body)
        .Head(12, 0x5002)
        .U32(crc)
        .Bytes();
}

class AcquisitionFileTest : public ScratchFolderTest
{
protected:
    // The disk-space query is held outside the fixture, so one left installed would answer for
    // later tests too. It is reset before the base class cleans up.
    void TearDown() override
    {
        SetDiskSpaceQuery(nullptr);
        ScratchFolderTest::TearDown();
    }

    // An index companion with the table head and count entries, closed
    // normally.
    void WriteIndex(uint32_t count, const std::string& folder = "")
    {
        // The writer is a local on purpose: the end record is in the file only once this function
        // has returned and the writer is destroyed.
        CAcquisitionWritableFile writer(ResourceType::IndexFileHead);
        writer.Open(folder.empty() ? m_Dir : folder, "analysis.qel_idx", kAnalysis);
        CBlockWriter head;
        IndexTableHead().Encode(head);
        writer.WriteFramed(head);
        for (uint32_t i = 1; i <= count; ++i)
        {
            writer.WriteFramed(Encoded(Entry(i)));
        }
    }
    // Needs a reader placed at the table head, directly after Open. The loop ends at the first
    // result other than complete, so a corrupt record looks like the end of the list; callers
    // therefore check the count and often the end record. EXPECT is used because ASSERT cannot
    // leave a function that returns a value.
    std::vector<IndexEntry> ReadAllEntries(CAcquisitionReadableFile& reader)
    {
        IndexTableHead head;
        EXPECT_EQ(reader.ReadFramed(head), CAcquisitionReadableFile::FramedComplete);
        std::vector<IndexEntry> entries;
        IndexEntry entry;
        while (reader.ReadFramed(entry) == CAcquisitionReadableFile::FramedComplete)
        {
            entries.push_back(entry);
        }
        return entries;
    }
    void AlwaysFreeBytes(uint64_t available)
    {
        // The amount is captured by value because the query outlives this call. The free total is
        // one more than the caller's share, so a message that mixes up the two numbers is noticed.
        SetDiskSpaceQuery(
            [available](const std::string&, KORU::PLATFORM::DiskSpace& space)
            {
                space.availableToCaller = available;
                space.total = 5000;
                space.totalFree = available + 1;
                return std::error_code();
            });
    }
};

// Pins the layout by absolute offsets, so a change of any size or field order in the heads fails
// here first.
TEST_F(AcquisitionFileTest, NormallyClosedCompanionHasTheFixedHeadsAndEndRecord)
{
    WriteIndex(2);
    const std::vector<uint8_t> bytes = FileBytes("analysis.qel_idx");
    // 152 bytes of fixed heads (52 + 100), 42 for the table head, 48 for each of two entries and
    // 12 for the end record make 302.
    ASSERT_EQ(bytes.size(), 152u + 42 + 2 * 48 + 12);
    // Framed file head: frame head, 28-byte body, frame tail.
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 0), 12u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 4), 0x5001);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 8), 52u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 12), 28u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 16), 0x7001);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 18), 0xBFA0);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 20), 0xBFA00005u);
    // The file head stores where the data records begin: 52 + 100 = 152, the same position at
    // which the opened reader stands below.
    EXPECT_EQ(ValueAt<uint64_t>(bytes, 24), 152u);
    EXPECT_EQ(ValueAt<uint64_t>(bytes, 32), 0u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 44), 0x5002);
    // Framed q-information from 52.
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 60), 100u);
    // The body of the second head starts at 52 + 12 = 64 and has 76 bytes; with 24 bytes of
    // framing that gives the 100 checked above.
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 64), 76u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 68), 0x4001);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 72), "OMRA4.9.443.0");
    EXPECT_EQ(bytes[72 + 31], 0);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 64 + 56), 0x0a1b2c3du);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 64 + 72, bytes.begin() + 64 + 76),
              (std::vector<uint8_t>{1, 1, 1, 1}));
    // The first data record: the index table head.
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 152 + 8), 42u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 152 + 12 + 4), 0x7002);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 152 + 12 + 8), 42u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 12, bytes.end()), kEndRecordBytes);

    CAcquisitionReadableFile reader(ResourceType::IndexFileHead);
    ASSERT_EQ(reader.Open(m_Dir, "analysis.qel_idx"), 0u);
    EXPECT_EQ(reader.GetFile().Tell(), 152u);
    EXPECT_EQ(reader.GetGuid(), kAnalysis);
    const auto entries = ReadAllEntries(reader);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].m_Number, 2u);
    EXPECT_EQ(entries[1].m_Offset, 2000u);
    EXPECT_TRUE(reader.IsAtEndRecord());
    // A finished file must open and read to its end without a single wait.
    EXPECT_TRUE(m_Sleeper->m_Waits.empty());
}

// Compares one stored entry with a frame assembled by hand, then checks the CRC separately, since
// the expected frame borrows its CRC from the file.
TEST_F(AcquisitionFileTest, FramedRecordBytesAndCrcMatchTheLayout)
{
    WriteIndex(1);
    const std::vector<uint8_t> bytes = FileBytes("analysis.qel_idx");
    const std::vector<uint8_t> entry(bytes.begin() + 152 + 42 + 12, bytes.begin() + 152 + 42 + 12 + 24);
    // The entry starts at 194; its tail follows 12 + 24 bytes later at 230, and the CRC lies 8
    // bytes into the tail.
    const uint32_t crc = ValueAt<uint32_t>(bytes, 152 + 42 + 36 + 8);
    const std::vector<uint8_t> expected =
        Framed(CBytes().U16(0x2002).Zeros(6).U32(1).U32(0).U64(1000).Bytes(), crc);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 152 + 42, bytes.begin() + 152 + 42 + 48), expected);
    KORU::OMRA::CONTAINER::CRCBufferAccess check;
    // Only the 24 body bytes go into the CRC; the frame head and tail are left out.
    check.Write(entry.data(), entry.size());
    EXPECT_EQ(check.ComputeCRC(), crc);
}

TEST_F(AcquisitionFileTest, FlippedBodyByteGivesStatusOneAndKeepsThePosition)
{
    WriteIndex(2);
    std::vector<uint8_t> bytes = FileBytes("analysis.qel_idx");
    // Byte 9 of the body is the second byte of the entry number, so the stored 2 becomes 2 +
    // 0x4000 = 16386 while the tail keeps the old CRC.
    bytes[152 + 42 + 48 + 12 + 9] ^= 0x40; // inside the body of the second entry
    PutFile("analysis.qel_idx", bytes);

    CAcquisitionReadableFile reader(ResourceType::IndexFileHead);
    ASSERT_EQ(reader.Open(m_Dir, "analysis.qel_idx"), 0u);
    IndexTableHead head;
    IndexEntry entry;
    ASSERT_EQ(reader.ReadFramed(head), CAcquisitionReadableFile::FramedComplete);
    ASSERT_EQ(reader.ReadFramed(entry), CAcquisitionReadableFile::FramedComplete);
    const uint64_t before = reader.GetFile().Tell();
    // Corrupt differs from none: all the bytes are there but the CRC disagrees. The position goes
    // back to the record's start, so the caller can decide how to go on.
    EXPECT_EQ(reader.ReadFramed(entry), CAcquisitionReadableFile::FramedCorrupt);
    EXPECT_EQ(reader.GetFile().Tell(), before);
    // The entry still holds the previous record, which shows that a body with a wrong CRC does not
    // reach the caller's object.
    EXPECT_EQ(entry.m_Number, 1u);
}

// A reader following a running acquisition must be able to ask again for a record that was half
// written the first time.
TEST_F(AcquisitionFileTest, TornRecordIsAcceptedOnceItsRestArrives)
{
    WriteIndex(1);
    const std::vector<uint8_t> complete = FileBytes("analysis.qel_idx");
    const std::vector<uint8_t> record = Framed(Encoded(Entry(9)).ToVector(), 0);
    std::vector<uint8_t> torn(complete.begin(), complete.end() - 12); // no end record: being written
    std::vector<uint8_t> next = CBytes().Raw(record).Bytes();
    {
        KORU::OMRA::CONTAINER::CRCBufferAccess crc;
        const auto body = Encoded(Entry(9)).ToVector();
        crc.Write(body.data(), body.size());
        const uint32_t value = crc.ComputeCRC();
        // Replaces the placeholder CRC at offset 44 (head 12, body 24, then 8 into the tail);
        // without it the completed record would be reported as corrupt.
        std::memcpy(next.data() + 12 + 24 + 8, &value, 4);
    }
    // 30 of 48 bytes: the whole frame head and 18 bytes of the body, so the reader knows the
    // length but cannot yet have the rest.
    torn.insert(torn.end(), next.begin(), next.begin() + 30);
    PutFile("analysis.qel_idx", torn);

    // A writer holds the file: the reader skips the end-record check.
    KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO acquisition;
    ASSERT_TRUE(acquisition.Open(Path("analysis.qel_idx"), 1));
    CAcquisitionReadableFile reader(ResourceType::IndexFileHead);
    ASSERT_EQ(reader.Open(m_Dir, "analysis.qel_idx"), 0u);
    EXPECT_TRUE(reader.IsBeingWritten());
    IndexTableHead head;
    ASSERT_EQ(reader.ReadFramed(head), CAcquisitionReadableFile::FramedComplete);
    IndexEntry entry;
    ASSERT_EQ(reader.ReadFramed(entry), CAcquisitionReadableFile::FramedComplete);
    const uint64_t start = reader.GetFile().Tell();
    // Incomplete data is no error here: the result is none and the position stays put, which lets
    // the same call succeed after the append.
    EXPECT_EQ(reader.ReadFramed(entry), CAcquisitionReadableFile::FramedNone);
    EXPECT_EQ(reader.GetFile().Tell(), start);

    AppendFile("analysis.qel_idx", std::vector<uint8_t>(next.begin() + 30, next.end()));
    ASSERT_EQ(reader.ReadFramed(entry), CAcquisitionReadableFile::FramedComplete);
    EXPECT_EQ(entry.m_Number, 9u);
    EXPECT_EQ(reader.GetFile().Tell(), start + 48);
}

TEST_F(AcquisitionFileTest, FramedLengthBeyondTheFileIsNoRecord)
{
    WriteIndex(0);
    std::vector<uint8_t> bytes = FileBytes("analysis.qel_idx");
    // The table head claims nearly 4 GiB.
    const uint32_t huge = 0xFFFFFFF0u;
    // Overwrites the total length in the table head's frame. The reader must compare it with what
    // the file holds and treat the record as not yet there, leaving the position at 152.
    std::memcpy(bytes.data() + 152 + 8, &huge, 4);
    bytes.resize(bytes.size() - 12);
    PutFile("analysis.qel_idx", bytes);
    // The held handle marks the file as being written; otherwise the missing end record would lead
    // Open into the repair instead of to this read.
    KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO acquisition;
    ASSERT_TRUE(acquisition.Open(Path("analysis.qel_idx"), 1));
    CAcquisitionReadableFile reader(ResourceType::IndexFileHead);
    ASSERT_EQ(reader.Open(m_Dir, "analysis.qel_idx"), 0u);
    IndexTableHead head;
    EXPECT_EQ(reader.ReadFramed(head), CAcquisitionReadableFile::FramedNone);
    EXPECT_EQ(reader.GetFile().Tell(), 152u);
}

// With no writer holding the file, a missing end record means that the writing broke off, and Open
// itself mends the file before it returns.
TEST_F(AcquisitionFileTest, FinishedIndexWithoutEndRecordIsRepaired)
{
    WriteIndex(3);
    const std::vector<uint8_t> complete = FileBytes("analysis.qel_idx");
    // A crashed writer: no end record, half of a fourth record.
    std::vector<uint8_t> damaged(complete.begin(), complete.end() - 12);
    const std::vector<uint8_t> half = Framed(Encoded(Entry(4)).ToVector(), 0);
    // 20 of 48 bytes of the fourth entry, which the repair has to drop while it keeps the three
    // complete ones.
    damaged.insert(damaged.end(), half.begin(), half.begin() + 20);
    PutFile("analysis.qel_idx", damaged);

    CAcquisitionReadableFile reader(ResourceType::IndexFileHead);
    ASSERT_EQ(reader.Open(m_Dir, "analysis.qel_idx"), 0u);
    EXPECT_EQ(reader.GetFile().Tell(), 152u);
    EXPECT_EQ(ReadAllEntries(reader).size(), 3u);
    EXPECT_TRUE(reader.IsAtEndRecord());
    // The repaired file equals the normally closed one byte for byte, end record included. The
    // damaged bytes are kept beside it, and the temporary repair file must be gone.
    EXPECT_EQ(FileBytes("analysis.qel_idx"), complete);
    EXPECT_EQ(FileBytes("analysis.qel_idx.corrupt"), damaged);
    EXPECT_FALSE(fs::exists(Path("analysis.qel_idx.repair")));
    ASSERT_FALSE(m_Log->m_Lines.empty());
    EXPECT_NE(m_Log->m_Lines[0].first.find(Path("analysis.qel_idx") + " : missing file end identifier"),
              std::string::npos);
    EXPECT_EQ(m_Log->m_Lines[0].second, 16u);
}

// The same repair for the other table kind, with a tail so short that not even a frame head can be
// read from it.
TEST_F(AcquisitionFileTest, FinishedQuickInfoCompanionIsCutAfterItsLastCompleteEntry)
{
    {
        CAcquisitionWritableFile writer(ResourceType::QuickInfoFileHead);
        writer.Open(m_Dir, "analysis.qel_xtr", kAnalysis);
        CBlockWriter head;
        QuickInfoTableHead().Encode(head);
        writer.WriteFramed(head);
        QuickInfoEntry entry;
        entry.Record.SpectrumNumber = 1;
        entry.Record.PrecursorMasses = {400.5f};
        CBlockWriter body;
        entry.Encode(body);
        writer.WriteFramed(body);
    }
    const std::vector<uint8_t> complete = FileBytes("analysis.qel_xtr");
    std::vector<uint8_t> damaged(complete.begin(), complete.end() - 12);
    damaged.insert(damaged.end(), {0x0C, 0, 0, 0, 0x01, 0x50}); // a frame head cut short
    PutFile("analysis.qel_xtr", damaged);

    CAcquisitionReadableFile reader(ResourceType::QuickInfoFileHead);
    ASSERT_EQ(reader.Open(m_Dir, "analysis.qel_xtr"), 0u);
    EXPECT_EQ(FileBytes("analysis.qel_xtr"), complete);
    QuickInfoTableHead head;
    ASSERT_EQ(reader.ReadFramed(head), CAcquisitionReadableFile::FramedComplete);
    QuickInfoEntry entry;
    ASSERT_EQ(reader.ReadFramed(entry), CAcquisitionReadableFile::FramedComplete);
    EXPECT_EQ(entry.Record.PrecursorMasses, std::vector<float>{400.5f});
}

// An extension file is not rewritten: the damaged bytes stay under the original name and a copy
// gets the corrupt suffix. Its complete records remain readable.
TEST_F(AcquisitionFileTest, ExtensionFileWithoutEndRecordIsOnlyMovedAside)
{
    {
        CAcquisitionWritableFile writer(ResourceType::ExtensionFileHead);
        writer.Open(m_Dir, "extension.qel", kAnalysis);
        CBlockWriter item;
        AnonymousDataRecord record;
        // 36 head bytes plus the 4-byte payload written below; the reader derives the payload
        // count of 4 from these two sizes.
        record.m_Head.m_Size = 40;
        record.m_HeadSize = 36;
        record.m_ItemNumber = 3;
        record.EncodeHead(item);
        item.U32(0xCAFEF00Du);
        writer.WriteFramed(item);
    }
    std::vector<uint8_t> damaged = FileBytes("extension.qel");
    damaged.resize(damaged.size() - 12);
    PutFile("extension.qel", damaged);
    CAcquisitionReadableFile reader(m_Dir, "extension.qel");
    EXPECT_EQ(FileBytes("extension.qel"), damaged);
    EXPECT_EQ(FileBytes("extension.qel.corrupt"), damaged);
    AnonymousDataRecord record;
    ASSERT_EQ(reader.ReadFramed(record), CAcquisitionReadableFile::FramedComplete);
    EXPECT_EQ(record.m_ItemNumber, 3u);
    EXPECT_EQ(record.m_Payload.GetCount(), 4u);
    // No end record and nothing more: not at the end.
    EXPECT_FALSE(reader.IsAtEndRecord());
    EXPECT_TRUE(m_Sleeper->m_Waits.empty());
}

TEST_F(AcquisitionFileTest, OtherFormatWordFailsWithTheVersionException)
{
    WriteIndex(0);
    std::vector<uint8_t> bytes = FileBytes("analysis.qel_idx");
    const uint32_t word = 0xBFA00004u;
    std::memcpy(bytes.data() + 20, &word, 4);
    // The CRC covers the head body: recompute it.
    KORU::OMRA::CONTAINER::CRCBufferAccess crc;
    // The body of the file head occupies bytes 12 to 39 and its CRC sits at 48. With a stale CRC
    // the head would count as unreadable and the version would not be what fails.
    crc.Write(bytes.data() + 12, 28);
    const uint32_t value = crc.ComputeCRC();
    std::memcpy(bytes.data() + 48, &value, 4);
    PutFile("analysis.qel_idx", bytes);
    CAcquisitionReadableFile reader(ResourceType::IndexFileHead);
    try
    {
        reader.Open(m_Dir, "analysis.qel_idx");
        FAIL();
    }
    catch (const COMRAVersionException& e)
    {
        EXPECT_EQ(e.GetCode(), 304u);
        // The text prints the expected word as signed and the found one as unsigned: 0xBFA00005 is
        // 3214934021, or -1080033275 as a signed 32-bit value.
        EXPECT_STREQ(e.what(), "expected version : -1080033275 got : 3214934020");
        EXPECT_EQ(e.GetFoundVersion(), word);
    }
}

TEST_F(AcquisitionFileTest, PathStatesGiveTheirCodes)
{
    // Creates a folder that bears the companion's name, for the case where the path exists but is
    // no file.
    fs::create_directories(Path("sub/analysis.qel_idx"));
    struct Case
    {
        std::string folder;
        uint32_t status;
    };
    // A missing folder and a missing file in an existing folder both give 120; a folder in place
    // of the file gives 123.
    const Case cases[] = {{Path("nowhere"), 120}, {Path("sub"), 123}, {m_Dir, 120}};
    for (const Case& c : cases)
    {
        CAcquisitionReadableFile reader(ResourceType::IndexFileHead);
        EXPECT_EQ(reader.Open(c.folder, "analysis.qel_idx"), c.status) << c.folder;
    }
    // Open returns the status, but the constructor that takes a path has no return value and
    // throws it as an exception code. Its message names the folder, not the file.
    try
    {
        CAcquisitionReadableFile reader(Path("nowhere"), "extension.qel");
        FAIL();
    }
    catch (const COMRAFileException& e)
    {
        EXPECT_EQ(e.GetCode(), 120u);
        EXPECT_EQ(std::string(e.what()), "opening " + Path("nowhere") + " for reading failed");
    }
}

TEST_F(AcquisitionFileTest, FileItselfCanBeNamedAsTheLocation)
{
    WriteIndex(1);
    CAcquisitionReadableFile reader(ResourceType::IndexFileHead);
    ASSERT_EQ(reader.Open(Path("analysis.qel_idx"), "ignored"), 0u);
    EXPECT_EQ(reader.GetFullPath(), Path("analysis.qel_idx"));
}

// Heads that cannot be read are waited for only while a writer holds the
// companion: with no writer the open fails at once as a damaged file, with
// one that holds on it times out after 20 waits, and one that lets go ends
// the wait.
TEST_F(AcquisitionFileTest, UnreadableHeadsAreWaitedForOnlyWhileAWriterHoldsTheFile)
{
    // Only a frame head that announces 52 bytes, with nothing behind it.
    PutFile("analysis.qel_idx", CBytes().Head(12, 0x5001).U32(52).Bytes());
    const struct
    {
        bool held;
        // The wait after which the writer lets go (0: it holds on).
        size_t letGoAfter;
        uint32_t code;
        std::string text;
        size_t waits;
    } cases[] = {
        {false, 0, 164, Path("analysis.qel_idx"), 0},
        {true, 0, 1537, Path("analysis.qel_idx") + " : reading time out", 20},
        {true, 4, 164, Path("analysis.qel_idx"), 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.waits);
        m_Sleeper->m_Waits.clear();
        KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO acquisition;
        if (c.held)
        {
            ASSERT_TRUE(acquisition.Open(Path("analysis.qel_idx"), 1));
        }
        // Waits are counted from 1, so the value 0 never matches and the writer holds on to the
        // end.
        m_Sleeper->m_OnWait = [&](size_t wait)
        {
            if (wait == c.letGoAfter)
            {
                acquisition.Close();
            }
        };
        CAcquisitionReadableFile reader(ResourceType::IndexFileHead);
        try
        {
            reader.Open(m_Dir, "analysis.qel_idx");
            FAIL();
        }
        catch (const COMRAContentException& e)
        {
            EXPECT_EQ(e.GetCode(), c.code);
            EXPECT_EQ(e.GetText(), c.text);
        }
        // Checks both the number of waits and that each asks for the same 200.
        EXPECT_EQ(m_Sleeper->m_Waits, std::vector<long long>(c.waits, 200));
    }
}

TEST_F(AcquisitionFileTest, HeadsThatArriveWhileWaitingAreRead)
{
    WriteIndex(0);
    const std::vector<uint8_t> complete = FileBytes("analysis.qel_idx");
    // 60 bytes hold the complete 52-byte file head and the first 8 bytes of the second head, so
    // the reader is stopped between the two.
    PutFile("analysis.qel_idx", std::vector<uint8_t>(complete.begin(), complete.begin() + 60));
    KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO acquisition;
    ASSERT_TRUE(acquisition.Open(Path("analysis.qel_idx"), 1));
    m_Sleeper->m_OnWait = [&](size_t wait)
    {
        if (wait == 3)
        {
            // The rest is appended without its end record, as a writer that is still open would
            // leave it. The open succeeds right after this third wait.
            AppendFile("analysis.qel_idx", std::vector<uint8_t>(complete.begin() + 60, complete.end() - 12));
        }
    };
    CAcquisitionReadableFile reader(ResourceType::IndexFileHead);
    ASSERT_EQ(reader.Open(m_Dir, "analysis.qel_idx"), 0u);
    EXPECT_EQ(m_Sleeper->m_Waits.size(), 3u);
    EXPECT_EQ(reader.GetGuid(), kAnalysis);
}

// Exactly 12 remaining bytes could be an end record in the making or the start of a new frame, so
// only that amount is worth waiting for. With nothing behind the position the answer comes at
// once.
TEST_F(AcquisitionFileTest, EndRecordProbeWaitsOnlyForTwelveStrangeBytes)
{
    WriteIndex(0);
    std::vector<uint8_t> bytes = FileBytes("analysis.qel_idx");
    bytes.resize(bytes.size() - 12);
    PutFile("analysis.qel_idx", bytes);
    KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO acquisition;
    ASSERT_TRUE(acquisition.Open(Path("analysis.qel_idx"), 1));
    CAcquisitionReadableFile reader(ResourceType::IndexFileHead);
    ASSERT_EQ(reader.Open(m_Dir, "analysis.qel_idx"), 0u);
    IndexTableHead head;
    ASSERT_EQ(reader.ReadFramed(head), CAcquisitionReadableFile::FramedComplete);
    EXPECT_FALSE(reader.IsAtEndRecord());
    EXPECT_TRUE(m_Sleeper->m_Waits.empty());

    // The first 12 bytes of a record still being written.
    const std::vector<uint8_t> record = Framed(Encoded(Entry(1)).ToVector(), 0);
    AppendFile("analysis.qel_idx", std::vector<uint8_t>(record.begin(), record.begin() + 12));
    EXPECT_FALSE(reader.IsAtEndRecord());
    EXPECT_EQ(m_Sleeper->m_Waits, std::vector<long long>(20, 200));
    // The probe only looks: the position is back at the start of the strange bytes after all 20
    // waits, so a later read can still take the record.
    EXPECT_EQ(reader.GetFile().Tell(), bytes.size());

    m_Sleeper->m_Waits.clear();
    m_Sleeper->m_OnWait = [&](size_t wait)
    {
        if (wait == 2)
        {
            AppendFile("analysis.qel_idx", std::vector<uint8_t>(record.begin() + 12, record.end()));
        }
    };
    // Once more than 12 bytes remain, a further record follows, and the probe answers after the
    // second wait instead of using up all 20.
    EXPECT_FALSE(reader.IsAtEndRecord());
    EXPECT_EQ(m_Sleeper->m_Waits.size(), 2u);

    // With the writer gone, twelve strange bytes stay what they are.
    acquisition.Close();
    std::vector<uint8_t> cut = bytes;
    cut.insert(cut.end(), record.begin(), record.begin() + 12);
    PutFile("analysis.qel_idx", cut);
    m_Sleeper->m_Waits.clear();
    EXPECT_FALSE(reader.IsAtEndRecord());
    EXPECT_TRUE(m_Sleeper->m_Waits.empty());
}

TEST_F(AcquisitionFileTest, CheckForWritingRefusesExistingFilesAndCreatesMissingFolders)
{
    WriteIndex(0);
    try
    {
        CheckForWriting(m_Dir, "analysis.qel_idx");
        FAIL();
    }
    catch (const COMRAFileException& e)
    {
        EXPECT_EQ(e.GetCode(), 125u);
        EXPECT_STREQ(e.what(), "CheckForWriting failed");
        // The folder is reported here, whereas CheckForReading reports the full path of the file.
        EXPECT_EQ(e.GetFileName(), m_Dir);
    }
    KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO acquisition;
    // The same existing file gives another code while a writer holds it: 128 instead of 125.
    ASSERT_TRUE(acquisition.Open(Path("analysis.qel_idx"), 1));
    try
    {
        CheckForWriting(m_Dir, "analysis.qel_idx");
        FAIL();
    }
    catch (const COMRAFileException& e)
    {
        EXPECT_EQ(e.GetCode(), 128u);
    }
    CheckForWriting(Path("new/deeper"), "analysis.qel_idx");
    EXPECT_TRUE(fs::is_directory(Path("new/deeper")));

    // A second writer never truncates an existing companion.
    CAcquisitionWritableFile writer(ResourceType::IndexFileHead);
    EXPECT_THROW(writer.Open(m_Dir, "analysis.qel_idx", kAnalysis), COMRAFileException);
}

TEST_F(AcquisitionFileTest, CheckForReadingThrowsTheResolvedStatus)
{
    std::string path;
    try
    {
        CheckForReading(path, m_Dir, "analysis.qel_idx");
        FAIL();
    }
    catch (const COMRAFileException& e)
    {
        EXPECT_EQ(e.GetCode(), 120u);
        EXPECT_STREQ(e.what(), "CheckForReading failed");
        EXPECT_EQ(e.GetFileName(), Path("analysis.qel_idx"));
    }
    WriteIndex(0);
    // Returns false for an existing file that no writer holds, and leaves the resolved path in the
    // first argument.
    EXPECT_FALSE(CheckForReading(path, m_Dir, "analysis.qel_idx"));
    EXPECT_EQ(path, Path("analysis.qel_idx"));
}

TEST_F(AcquisitionFileTest, DiskReportingZeroForEverIsRecheckedTenTimes)
{
    AlwaysFreeBytes(0);
    std::string message;
    EXPECT_EQ(DiskSizeCheck("/data", 10, message), DiskCheckResult::NotEnough);
    // The pause grows by 100 with each recheck; ten of them add up to 5500 before zero is accepted
    // as the real answer.
    EXPECT_EQ(m_Sleeper->m_Waits,
              (std::vector<long long>{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}));
    EXPECT_EQ(m_Sleeper->Total(), 5500);
    EXPECT_EQ(m_Log->CountAtLevel(256), 12u);
    EXPECT_EQ(m_Log->m_Lines.size(), 12u);
    EXPECT_NE(m_Log->m_Lines[0].first.find("Check disk space returned 0 bytes for /data, checking again..."),
              std::string::npos);
    EXPECT_NE(m_Log->m_Lines[10].first.find("Check 10 returned 0 free bytes"), std::string::npos);
    // The total of 5000 and the free value of 1 come from AlwaysFreeBytes(0), which reports one
    // byte more than the caller may use.
    EXPECT_EQ(message, "DiskSizeCheck required: 10  vs available: 0 (total: 5000, free: 1) for /data");
}

TEST_F(AcquisitionFileTest, DiskCheckStopsRecheckingWhenSpaceAppears)
{
    int calls = 0;
    SetDiskSpaceQuery(
        [&calls](const std::string&, KORU::PLATFORM::DiskSpace& space)
        {
            // The first two calls report 0 and the third 5000, hence two waits. The required 5000
            // equals the available amount, so equality counts as enough.
            space.availableToCaller = ++calls >= 3 ? 5000 : 0;
            return std::error_code();
        });
    std::string message;
    EXPECT_EQ(DiskSizeCheck("/data", 5000, message), DiskCheckResult::Enough);
    EXPECT_EQ(m_Sleeper->m_Waits, (std::vector<long long>{100, 200}));

    SetDiskSpaceQuery([](const std::string&, KORU::PLATFORM::DiskSpace&)
                      { return std::make_error_code(std::errc::io_error); });
    EXPECT_EQ(DiskSizeCheck("/data", 1, message), DiskCheckResult::QueryFailed);
    EXPECT_EQ(message, "GetDiskFreeSpaceEx failed for /data");
    // The real query of the scratch folder.
    SetDiskSpaceQuery(nullptr);
    EXPECT_EQ(DiskSizeCheck(m_Dir, 1, message), DiskCheckResult::Enough);
}

// A refused check must leave a readable file behind without ending the writer, which may go on
// once there is space.
TEST_F(AcquisitionFileTest, RefusedDiskCheckLeavesACompleteFileAndLosesNoLaterRecord)
{
    {
        CAcquisitionWritableFile writer(ResourceType::IndexFileHead);
        writer.Open(m_Dir, "analysis.qel_idx", kAnalysis);
        CBlockWriter head;
        IndexTableHead().Encode(head);
        writer.WriteFramed(head);
        writer.WriteFramed(Encoded(Entry(1)));

        // The check asks for 1000000 bytes beyond the 24 given: 1000024 available just passes,
        // while 1000000 below is refused.
        AlwaysFreeBytes(1000024);
        writer.CheckDiskSpace(24);
        AlwaysFreeBytes(1000000);
        try
        {
            writer.CheckDiskSpace(24);
            FAIL();
        }
        catch (const COMRAFileException& e)
        {
            EXPECT_EQ(e.GetCode(), 121u);
            EXPECT_EQ(e.GetFileName(), m_Dir);
            EXPECT_NE(std::string(e.what()).find("DiskSizeCheck required: 1000024  vs available: 1000000"),
                      std::string::npos);
        }
        // Complete as far as written: a reader sees the end record.
        const std::vector<uint8_t> now = FileBytes("analysis.qel_idx");
        EXPECT_EQ(std::vector<uint8_t>(now.end() - 12, now.end()), kEndRecordBytes);

        SetDiskSpaceQuery([](const std::string&, KORU::PLATFORM::DiskSpace&)
                          { return std::make_error_code(std::errc::io_error); });
        try
        {
            writer.CheckDiskSpace(24);
            FAIL();
        }
        catch (const COMRAFileException& e)
        {
            EXPECT_EQ(e.GetCode(), 127u);
            EXPECT_STREQ(e.what(), "GetDiskFreeSpaceEx failed");
        }
        // Space again: the next record replaces the end record.
        writer.WriteFramed(Encoded(Entry(2)));
    }
    const std::vector<uint8_t> bytes = FileBytes("analysis.qel_idx");
    // Room for two entries and a single end record, 302 bytes: the one written at the refusal was
    // overwritten, not left between the entries.
    EXPECT_EQ(bytes.size(), 152u + 42 + 2 * 48 + 12);
    CAcquisitionReadableFile reader(ResourceType::IndexFileHead);
    ASSERT_EQ(reader.Open(m_Dir, "analysis.qel_idx"), 0u);
    EXPECT_EQ(ReadAllEntries(reader).size(), 2u);
    EXPECT_TRUE(reader.IsAtEndRecord());
}

// The two number ranges, 1 to 300 and 100001 to 100300, do not overlap, so a record that strays
// into the other file fails the number check.
TEST_F(AcquisitionFileTest, CompanionsOnTwoThreadsKeepTheirRecordsApart)
{
    constexpr uint32_t kRecords = 300;
    const auto writeAndRead = [this](const std::string& folder, uint32_t base, bool& ok)
    {
        // Set to true only at the very end, so each early return counts as failure. The result is
        // asserted after the join; an exception that left this function on its thread would end
        // the whole test program.
        ok = false;
        {
            CAcquisitionWritableFile writer(ResourceType::IndexFileHead);
            writer.Open(folder, "analysis.qel_idx", kAnalysis);
            CBlockWriter head;
            IndexTableHead().Encode(head);
            writer.WriteFramed(head);
            for (uint32_t i = 1; i <= kRecords; ++i)
            {
                writer.WriteFramed(Encoded(Entry(base + i)));
            }
        }
        CAcquisitionReadableFile reader(ResourceType::IndexFileHead);
        if (reader.Open(folder, "analysis.qel_idx") != 0)
        {
            return;
        }
        IndexTableHead head;
        if (reader.ReadFramed(head) != CAcquisitionReadableFile::FramedComplete)
        {
            return;
        }
        for (uint32_t i = 1; i <= kRecords; ++i)
        {
            IndexEntry entry;
            if (reader.ReadFramed(entry) != CAcquisitionReadableFile::FramedComplete ||
                entry.m_Number != base + i)
            {
                return;
            }
        }
        ok = reader.IsAtEndRecord();
    };
    bool first = false;
    bool second = false;
    // std::thread copies its arguments, so the flags need std::ref to reach the variables here;
    // both outlive the threads because of the joins.
    std::thread a(writeAndRead, Path("a"), 0u, std::ref(first));
    std::thread b(writeAndRead, Path("b"), 100000u, std::ref(second));
    a.join();
    b.join();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
}

} // namespace
