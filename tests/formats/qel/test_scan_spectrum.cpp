// The QEL scan spectrum: typed and range setters, conversions into the four
// output types, intensity type flags, ranges, the index axis and the
// failures of empty, compressed and uncalibrated records.
#include "LayoutTestSupport.h"
#include "QelObjectTestSupport.h"

#include "dataaccess/DataAccessException.h"
#include "formats/qel/objects/ScanSpectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace KORU::OMRA;
using namespace KORU::OMRA::QEL;

namespace
{

// Passes only if the call throws a content exception with this text and code 5. An exception of
// another type is not caught here and fails the test in the framework.
template <typename F> void ExpectContent(F&& f, const std::string& text)
{
    try
    {
        f();
        ADD_FAILURE() << "no exception, expected " << text;
    }
    catch (const COMRAContentException& e)
    {
        EXPECT_EQ(e.GetText(), text);
        EXPECT_EQ(e.GetCode(), 5u);
    }
}

} // namespace

TEST(ScanSpectrum, NewObjectHasNoTypeAndCannotComputeItsRange)
{
    CScanSpectrumImpl scan;
    const ScanSpectrumBlock& r = scan.GetRecord();
    EXPECT_EQ(r.m_Head, BlockHead(0x1001));
    EXPECT_EQ(r.m_DataType, 255);
    EXPECT_EQ(r.m_UncompressedDataType, 255);
    EXPECT_EQ(scan.GetIntensityType(), 0xFFFFFFFFu);
    // Starts at 7 to show that the getter writes the 0 as well as returning it.
    uint32_t count = 7;
    EXPECT_EQ(scan.GetProfileCount(count), 0u);
    EXPECT_EQ(count, 0u);
    float low = 0, high = 0;
    ExpectContent([&] { scan.GetIntensityRange(low, high); }, "unknown scan data type");
    // A failed intensity read leaves the caller's vector as it was; the mass getters, tested
    // further down, clear it instead.
    std::vector<double> out{1.0};
    ExpectContent([&] { scan.GetIntensities(out); }, "unknown scan data type");
    EXPECT_EQ(out, std::vector<double>{1.0});
    ExpectContent([&] { scan.GetIndexAxis(out); }, "ScanSpectrumBlock::GetNumberOfEntries");
}

TEST(ScanSpectrum, IntensityTypeFlagsOfEveryStoredType)
{
    struct Case
    {
        uint8_t type;
        uint32_t flag;
    };
    // Int64 and Int32 answer with the flags the raw-data reader maps back to
    // them, so that such a profile is served like the others.
    const Case cases[] = {{6, 1},     {9, 16},          {10, 256},          {7, 4096},
                          {5, 65536}, {2, 0xFFFFFFFFu}, {255, 0xFFFFFFFFu}, {0, 0xFFFFFFFFu}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(ToScanDataTypeFlag(c.type), c.flag) << int(c.type);
    }
}

TEST(ScanSpectrum, RealValuesConvertByTruncationWithTheIntegerMinimumForOutOfRange)
{
    CScanSpectrumImpl scan;
    // One value for each kind of conversion: positive and negative fractions, a number beyond 32
    // bits, and a NaN.
    scan.SetIntensityData(std::vector<double>{1.5, -2.5, 3e10, std::nan("")});
    std::vector<int32_t> i32;
    scan.GetIntensities(i32);
    EXPECT_EQ(i32, (std::vector<int32_t>{1, -2, std::numeric_limits<int32_t>::min(),
                                         std::numeric_limits<int32_t>::min()}));
    std::vector<uint32_t> u32;
    scan.GetIntensities(u32);
    EXPECT_EQ(u32[0], 1u);
    // The unsigned results are the low 32 bits of the value as a 64-bit integer. So -2.5 gives
    // 4294967294 and 3e10 gives 4230196224. NaN gives 0, which is the low half of the 64-bit
    // minimum.
    EXPECT_EQ(u32[1], static_cast<uint32_t>(-2));
    EXPECT_EQ(u32[2], static_cast<uint32_t>(30000000000LL & 0xFFFFFFFF));
    EXPECT_EQ(u32[3], 0u);
    std::vector<float> f32;
    scan.GetIntensities(f32);
    EXPECT_EQ(f32[2], 3e10f);
    EXPECT_EQ(scan.GetIntensityType(), 256u);
}

TEST(ScanSpectrum, IntegerValuesKeepTheirBitsAndWidenExactly)
{
    CScanSpectrumImpl scan;
    scan.SetIntensityData(std::vector<uint32_t>{0xFFFFFFFFu, 3});
    std::vector<int32_t> i32;
    scan.GetIntensities(i32);
    EXPECT_EQ(i32, (std::vector<int32_t>{-1, 3}));
    // Three values go in and two come out, so the getter must set the size of its output and not
    // only overwrite.
    std::vector<double> f64{9, 9, 9};
    scan.GetIntensities(f64);
    EXPECT_EQ(f64, (std::vector<double>{4294967295.0, 3.0}));

    // Int64 values, as the reader fills them: low 32 bits, and rounded reals.
    ScanSpectrumBlock& r = scan.GetRecord();
    // The record is a reference into the scan, so these lines change the object itself. The type
    // decides which typed member is read, so it has to be set together with the values.
    // 0x100000005 is 4294967301, whose low 32 bits are 5.
    r.m_DataType = ScanDataInt64;
    r.m_ElementWidth = 8;
    r.m_Int64.m_Own = {0x100000005LL, -7};
    EXPECT_EQ(scan.GetIntensityType(), 4096u);
    scan.GetIntensities(i32);
    EXPECT_EQ(i32, (std::vector<int32_t>{5, -7}));
    scan.GetIntensities(f64);
    EXPECT_EQ(f64, (std::vector<double>{4294967301.0, -7.0}));

    // 16777217 is 2^24 + 1, the first positive integer a float cannot hold, so the float output is
    // rounded to 16777216. As uint32 the value -4 keeps its bits and reads as 0xFFFFFFFC.
    scan.SetIntensityData(std::vector<int32_t>{-4, 16777217});
    EXPECT_EQ(scan.GetIntensityType(), 65536u);
    std::vector<uint32_t> u32;
    scan.GetIntensities(u32);
    EXPECT_EQ(u32, (std::vector<uint32_t>{0xFFFFFFFCu, 16777217u}));
    std::vector<float> f32;
    scan.GetIntensities(f32);
    EXPECT_EQ(f32, (std::vector<float>{-4.0f, 16777216.0f}));
}

TEST(ScanSpectrum, RangeSetterUsesTheCallersMemoryWithoutCopy)
{
    std::vector<float> values{1.0f, 4.0f, 2.0f};
    CScanSpectrumImpl scan;
    // The result is a size in bytes, 3 values of 4 bytes, and not the number of values.
    EXPECT_EQ(scan.SetIntensityDataRange(values.data(), values.data() + values.size()), 12u);
    const ScanSpectrumBlock& r = scan.GetRecord();
    EXPECT_EQ(r.m_DataType, 9);
    EXPECT_EQ(r.m_ElementWidth, 4);
    EXPECT_EQ(r.m_NumberOfEntries, 3u);
    EXPECT_TRUE(r.m_Real32.m_Own.empty());
    // The change shows up in the next read because the scan only refers to this memory. The caller
    // has to keep the array alive and in place while the scan uses it; here the vector is declared
    // before the scan and so outlives it.
    values[0] = 8.0f;
    std::vector<double> out;
    scan.GetIntensities(out);
    EXPECT_EQ(out, (std::vector<double>{8.0, 4.0, 2.0}));
    scan.GetIndexAxis(out);
    EXPECT_EQ(out, (std::vector<double>{0.0, 1.0, 2.0}));
}

// A range setter after a copying setter of the same type takes the range,
// also an empty one.
TEST(ScanSpectrum, RangeSetterReplacesValuesOfAnEarlierCopyingSetter)
{
    const std::vector<double> range{7.0, 8.0};
    CScanSpectrumImpl scan;
    scan.SetIntensityData(std::vector<double>{1.0, 2.0, 3.0});
    // The record still owns 1, 2, 3 from the copying setter. Those must give way to the range, or
    // the old values would be read.
    scan.SetIntensityDataRange(range.data(), range.data() + 2);
    std::vector<double> out;
    scan.GetIntensities(out);
    EXPECT_EQ(out, range);

    scan.SetIntensityData(std::vector<double>{1.0, 2.0, 3.0});
    // A null end with a valid begin counts as an empty range: no bytes and no entries, but the
    // type is still set to 10. The three values copied just before must not reappear.
    EXPECT_EQ(scan.SetIntensityDataRange(range.data(), nullptr), 0u);
    EXPECT_EQ(scan.GetRecord().m_NumberOfEntries, 0u);
    EXPECT_EQ(scan.GetRecord().m_DataType, 10);
    scan.GetIntensities(out);
    EXPECT_TRUE(out.empty());
}

TEST(ScanSpectrum, LaterSetterOfAnotherTypeDecidesWhatIsRead)
{
    CScanSpectrumImpl scan;
    scan.SetIntensityData(std::vector<double>{1.0, 2.0});
    // The record has a separate member for each value type. The setter called last sets the type,
    // so the single 5 is read and the two doubles are not.
    scan.SetIntensityData(std::vector<int32_t>{5});
    std::vector<double> out;
    scan.GetIntensities(out);
    EXPECT_EQ(out, std::vector<double>{5.0});
    EXPECT_EQ(scan.GetRecord().GetNumberOfEntries(), 1u);
}

TEST(ScanSpectrum, IntensityRangeIsStoredOrComputedWhenAnEndIsMissing)
{
    CScanSpectrumImpl scan;
    scan.SetIntensityData(std::vector<uint32_t>{4, 1, 9, 1});
    float low = 0, high = 0;
    // With both ends set, the stored pair is returned even though the values run from 1 to 9.
    scan.SetIntensityRange(2.0f, 5.0f);
    scan.GetIntensityRange(low, high);
    EXPECT_EQ(low, 2.0f);
    EXPECT_EQ(high, 5.0f);
    // A low end of -1, the default, counts as missing. Then both ends are computed from the
    // values, so the stored high end 5 is passed over in favour of 9.
    scan.SetIntensityRange(-1.0f, 5.0f);
    scan.GetIntensityRange(low, high);
    EXPECT_EQ(low, 1.0f);
    EXPECT_EQ(high, 9.0f);
    // Computing does not store.
    EXPECT_EQ(scan.GetRecord().m_LowIntensity, -1.0f);

    // With no values there is nothing to compute, and the stored pair comes back although its low
    // end is missing. It also shows that setting new intensities leaves the stored range alone.
    scan.SetIntensityData(std::vector<float>{});
    scan.GetIntensityRange(low, high);
    EXPECT_EQ(low, -1.0f);
    EXPECT_EQ(high, 5.0f);
}

TEST(ScanSpectrum, MassesNeedATransformatorAndClearTheOutput)
{
    CScanSpectrumImpl scan;
    scan.SetIntensityData(std::vector<double>{1.0});
    std::vector<double> out{1.0, 2.0};
    for (auto call : {&CScanSpectrumImpl::GetMasses, &CScanSpectrumImpl::GetAlternateAxisValues})
    {
        // Refilled for each getter, because the one before has emptied it.
        out = {1.0, 2.0};
        try
        {
            (scan.*call)(out);
            ADD_FAILURE() << "no exception";
        }
        catch (const COMRACalibrationException& e)
        {
            EXPECT_EQ(e.GetText(), "no valid calibrator");
            EXPECT_EQ(e.GetCode(), 66u);
            EXPECT_EQ(e.GetAdditionalValue(), 5u);
        }
        EXPECT_TRUE(out.empty());
    }
}

TEST(ScanSpectrum, ResetReturnsToTheDefaults)
{
    CScanSpectrumImpl scan;
    scan.SetIntensityData(std::vector<double>{1.0});
    scan.SetIntensityRange(1.0f, 2.0f);
    scan.SetProfileCount(3);
    scan.SetProfileValue(4.0f);
    // Numbers are passed in counting from 0 and stored counting from 1: parent 0 is stored as 1,
    // own number 4 as 5. The 0 after Reset can therefore be told from a number that was set.
    SetParentNumber(scan, 0);
    EXPECT_EQ(SetOwnNumber(scan, 4), 5u);
    uint32_t parent = 0;
    GetParentNumber(scan, parent);
    EXPECT_EQ(parent, 1u);
    EXPECT_EQ(scan.GetRecord().m_OwnNumber, 5u);

    scan.Reset();
    const ScanSpectrumBlock& r = scan.GetRecord();
    EXPECT_EQ(r.m_DataType, 255);
    EXPECT_EQ(r.m_ParentNumber, 0u);
    EXPECT_EQ(r.m_OwnNumber, 0u);
    EXPECT_EQ(r.m_ProfileCount, 0u);
    EXPECT_EQ(r.m_LowIntensity, -1.0f);
    EXPECT_EQ(r.m_HighIntensity, -1.0f);
    EXPECT_EQ(r.m_ProfileValue, -1.0f);
    EXPECT_TRUE(r.m_Real64.m_Own.empty());
    EXPECT_FALSE(scan.GetTransformator());
}

TEST(ScanSpectrum, CompressedValuesNeedAStandardCompressor)
{
    // The test programs run without a registry that names one.
    CScanSpectrumImpl scan;
    scan.SetIntensityData(std::vector<float>{1.0f});
    try
    {
        scan.SetCompressedIntensityData({1, 2, 3}, ScanDataReal32);
        ADD_FAILURE() << "no exception";
    }
    catch (const COMRACompressionException& e)
    {
        EXPECT_EQ(e.GetCode(), 1797u);
        EXPECT_EQ(e.GetText(), "CScanSpectrumImpl::SetCompressedIntensityData");
        EXPECT_EQ(e.GetCompressorId(), "00000000-0000-0000-0000-000000000000");
    }
    // The failed call leaves the earlier scan untouched: still one float, not the three bytes that
    // were passed.
    EXPECT_EQ(scan.GetRecord().m_DataType, ScanDataReal32);
    EXPECT_EQ(scan.GetRecord().m_NumberOfEntries, 1u);
}

TEST(ScanSpectrum, MassesComeFromThePointIndicesThroughTheTransformator)
{
    const CalibrationTransformatorPtr transformator = TEST::MakeTestTransformator(100.0, 0.5);
    CScanSpectrumImpl scan(transformator);
    scan.SetIntensityData(std::vector<float>{7.0f, 8.0f, 9.0f});
    std::vector<double> masses;
    scan.GetMasses(masses);
    EXPECT_EQ(masses, (std::vector<double>{100.0, 100.5, 101.0}));
    // The test transformator records the indices it was last given, which shows that masses are
    // computed from the positions in the scan, 0 to 2, and not from the intensities.
    EXPECT_EQ(dynamic_cast<const TEST::CTestTransformator&>(*transformator).m_LastIndices,
              (std::vector<uint32_t>{0, 1, 2}));
    std::vector<double> alternate;
    scan.GetAlternateAxisValues(alternate);
    EXPECT_EQ(alternate, (std::vector<double>{0.0, 2.0, 4.0}));

    // Reset drops the transformator along with the values, so masses cannot be computed until one
    // is set again.
    scan.Reset();
    EXPECT_THROW(scan.GetMasses(masses), COMRACalibrationException);
}

TEST(ScanSpectrum, BlockRoundTripKeepsHeadAndValues)
{
    CScanSpectrumImpl scan;
    scan.SetIntensityData(std::vector<uint32_t>{5, 6, 7});
    scan.SetProfileCount(3);
    scan.SetIntensityRange(5.0f, 7.0f);
    SetParentNumber(scan, 1);
    SetOwnNumber(scan, 0);
    const std::vector<uint8_t> bytes = TEST::Written(scan.GetRecord());
    // A head of 44 bytes, then three values of 4 bytes. The type code stands at byte 20 and the
    // number of entries at byte 24.
    ASSERT_EQ(bytes.size(), 44u + 12u);
    EXPECT_EQ(bytes[20], ScanDataUInt32);
    EXPECT_EQ(TEST::ValueAt<uint32_t>(bytes, 24), 3u);

    CScanSpectrumImpl back;
    CBlockReader in(bytes);
    back.ReadBlock(in);
    std::vector<uint32_t> values;
    back.GetIntensities(values);
    EXPECT_EQ(values, (std::vector<uint32_t>{5, 6, 7}));
    uint32_t parent = 0;
    // The getters return the stored form, one above what the setters were given: parent 1 reads as
    // 2 and own number 0 as 1.
    GetParentNumber(back, parent);
    EXPECT_EQ(parent, 2u);
    EXPECT_EQ(GetOwnNumber(back), 1u);
    uint32_t count = 0;
    EXPECT_EQ(back.GetProfileCount(count), 3u);
    EXPECT_EQ(back.GetIntensityType(), 1u);
}
