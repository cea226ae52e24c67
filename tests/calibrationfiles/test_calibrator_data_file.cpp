/*
 * Writes small calibration files byte by byte into a scratch folder and reads them back through
 * CCalibratorDataFile. A file starts with a kind and an entry count; length-prefixed entries or a
 * blob follow, and reads move forward through them after a successful Open. The tests fix what a
 * caller may rely on when data is missing, cut or has an impossible length: the call returns false
 * and the output arguments keep their values.
 */
#include "calibrationfiles/CalibratorDataFile.h"
#include "tests/calibrationfiles/CalibrationFileBytes.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

namespace
{

using KORU::TEST::CCalibrationFileBytes;
using KORU::TEST::CScratchDir;

class CalibratorDataFileTest : public ::testing::Test
{
protected:
    void WriteFile(const std::string& bytes) { m_Folder.Write(CCalibratorDataFile::FileName, bytes); }

    CScratchDir m_Folder{"calfile"};
};

TEST_F(CalibratorDataFileTest, PathJoinsFolderAndFileNameWithOneSeparator)
{
    WriteFile(CCalibrationFileBytes(1, 0).Str());
    CCalibratorDataFile plain;
    ASSERT_TRUE(plain.Open(m_Folder.Str()));
    EXPECT_EQ(plain.GetPath(), m_Folder.Str() + "/Calibrator.ami");
    plain.Close();
    CCalibratorDataFile trailing;
    ASSERT_TRUE(trailing.Open(m_Folder.Str() + "/"));
    EXPECT_EQ(trailing.GetPath(), m_Folder.Str() + "/Calibrator.ami");
}

TEST_F(CalibratorDataFileTest, LongFolderPathIsNotCutToAFixedBuffer)
{
    std::string deep = "d";
    // Each pass adds 27 characters, so the loop ends with a path of 400 to 426 characters, longer
    // than a typical 260-character path buffer.
    while (m_Folder.File(deep).size() < 400)
    {
        deep += "/abcdefghijklmnopqrstuvwxyz";
    }
    m_Folder.Write(deep + "/Calibrator.ami", CCalibrationFileBytes(2, 7).Str());
    CCalibratorDataFile file;
    ASSERT_TRUE(file.Open(m_Folder.File(deep)));
    int32_t count = 0;
    EXPECT_TRUE(file.GetEntryCount(count));
    EXPECT_EQ(count, 7);
    EXPECT_EQ(file.GetKind(), 2);
}

TEST_F(CalibratorDataFileTest, MissingShortOrLockedFileDoesNotOpen)
{
    CCalibratorDataFile file;
    EXPECT_FALSE(file.Open(m_Folder.Str()));
    int32_t count = 0;
    EXPECT_FALSE(file.GetEntryCount(count));

    // The explicit size 6 keeps the embedded zero bytes; without it the string would end after the
    // first byte. Six bytes hold the kind but only half of the count, so Open has to fail.
    WriteFile(std::string("\x01\x00\x00\x00\x05\x00", 6));
    EXPECT_FALSE(file.Open(m_Folder.Str()));

    WriteFile(CCalibrationFileBytes(1, 3).Str());
    CCalibratorDataFile holder;
    ASSERT_TRUE(holder.Open(m_Folder.Str()));
    // The refusal comes from the other open object alone: the same file opens two lines further
    // on, once holder has closed it.
    EXPECT_FALSE(file.Open(m_Folder.Str()));
    holder.Close();
    EXPECT_TRUE(file.Open(m_Folder.Str()));
}

TEST_F(CalibratorDataFileTest, EntriesEndAtTheirFirstZeroByteOrTheirLength)
{
    // Entry 1 stores five bytes with a zero in the middle, so its text stops at "de". Entry 0 has
    // no zero byte and ends at its length, 3.
    WriteFile(CCalibrationFileBytes(1, 3)
                  .Entry(0, 4, "abc")
                  .Entry(1, 5, std::string("de\0fg", 5))
                  .Entry(2, 6, "")
                  .Str());
    CCalibratorDataFile file;
    ASSERT_TRUE(file.Open(m_Folder.Str()));
    struct Expected
    {
        int32_t first;
        int32_t second;
        std::string text;
    };
    for (const Expected& expected : {Expected{0, 4, "abc"}, Expected{1, 5, "de"}, Expected{2, 6, ""}})
    {
        int32_t first = -1;
        int32_t second = -1;
        // A non-empty start value shows that the empty third entry really overwrites the text.
        std::string text = "unchanged";
        ASSERT_TRUE(file.ReadEntry(first, second, text));
        EXPECT_EQ(first, expected.first);
        EXPECT_EQ(second, expected.second);
        EXPECT_EQ(text, expected.text);
    }
    int32_t first = 0;
    int32_t second = 0;
    std::string text;
    EXPECT_FALSE(file.ReadEntry(first, second, text));
}

TEST_F(CalibratorDataFileTest, MalformedEntriesAreRefusedWithoutReadingPastTheEnd)
{
    // Each case breaks a different bound. With 0x7FFFFFFF, adding the current offset to the length
    // would overflow an int32, so the length has to be compared with the bytes left. "cut inside
    // the keys" has four bytes for the first key but only two for the second.
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"negative length", CCalibrationFileBytes(1, 1).Int32(0).Int32(0).Int32(-1).Bytes("xyz").Str()},
        {"length beyond the end",
         CCalibrationFileBytes(1, 1).Int32(0).Int32(0).Int32(100).Bytes("xyz").Str()},
        {"huge length", CCalibrationFileBytes(1, 1).Int32(0).Int32(0).Int32(0x7FFFFFFF).Str()},
        {"cut inside the keys", CCalibrationFileBytes(1, 1).Int32(0).Bytes("\x01\x02").Str()},
        {"no entry at all", CCalibrationFileBytes(1, 1).Str()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteFile(c.bytes);
        CCalibratorDataFile file;
        ASSERT_TRUE(file.Open(m_Folder.Str()));
        // In the three length cases both keys are readable as 0, so 11 and 12 survive only if the
        // outputs are assigned after the whole entry has been checked.
        int32_t first = 11;
        int32_t second = 12;
        std::string text = "unchanged";
        EXPECT_FALSE(file.ReadEntry(first, second, text));
        EXPECT_EQ(first, 11);
        EXPECT_EQ(second, 12);
        EXPECT_EQ(text, "unchanged");
    }
}

TEST_F(CalibratorDataFileTest, BlobIsReadWhenItsLengthFitsTheFile)
{
    WriteFile(CCalibrationFileBytes(2, 0).Blob({1, 2, 3}).Str());
    CCalibratorDataFile file;
    ASSERT_TRUE(file.Open(m_Folder.Str()));
    std::vector<uint8_t> blob;
    ASSERT_TRUE(file.ReadBlob(blob));
    EXPECT_EQ(blob, (std::vector<uint8_t>{1, 2, 3}));

    WriteFile(CCalibrationFileBytes(2, 0).Blob({}).Str());
    ASSERT_TRUE(file.Open(m_Folder.Str()));
    // An empty blob counts as success but does not clear the vector: the 9 stays. A caller that
    // reuses a vector can't take its content for the blob.
    std::vector<uint8_t> kept{9};
    EXPECT_TRUE(file.ReadBlob(kept));
    EXPECT_EQ(kept, std::vector<uint8_t>{9});

    // In turn: a length of 4 with three bytes left, the largest uint32 length with none left, and
    // a single byte where the four-byte length belongs.
    for (const std::string& bytes : {CCalibrationFileBytes(2, 0).UInt32(4).Bytes("abc").Str(),
                                     CCalibrationFileBytes(2, 0).UInt32(0xFFFFFFFFu).Str(),
                                     CCalibrationFileBytes(2, 0).Bytes("\x05").Str()})
    {
        WriteFile(bytes);
        ASSERT_TRUE(file.Open(m_Folder.Str()));
        std::vector<uint8_t> untouched{7, 7};
        EXPECT_FALSE(file.ReadBlob(untouched));
        EXPECT_EQ(untouched, (std::vector<uint8_t>{7, 7}));
    }
}

} // namespace
