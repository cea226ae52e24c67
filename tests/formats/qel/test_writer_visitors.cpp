// The writer's visitors and the external handlers: the quick-information
// entry of a spectrum, scan compression that leaves the object as it was,
// and single blocks written into a caller's device.
#include "QelObjectTestSupport.h"
#include "WriterTestSupport.h"
#include "dataaccess/DataAccessException.h"
#include "dataaccess/SerializableData.h"
#include "formats/qel/writer/ExternalHandlers.h"
#include "formats/qel/writer/Visitors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace KORU::OMRA::QEL::TEST
{
namespace
{

using WRITE::CExternalSizeHandler;
using WRITE::CExternalWriteHandler;

// A device that keeps every write and can refuse the n-th one.
class CRecordingDevice : public WRITE::IWriteDevice
{
public:
    // Calls are counted from 1 before the comparison, so the default refusal number 0 never
    // matches and everything is accepted. A refused call leaves the stored bytes as they were.
    bool Write(const void* data, uint64_t count) override
    {
        ++m_Calls;
        if (m_Calls == m_RefuseCall)
        {
            return false;
        }
        const auto* bytes = static_cast<const uint8_t*>(data);
        // Successive writes are joined without gaps, so an index into m_Bytes is the offset within
        // the written block.
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + count);
        return true;
    }
    std::vector<uint8_t> m_Bytes;
    int m_Calls = 0;
    int m_RefuseCall = 0;
};

// Compresses by keeping the first byte of every value.
class CFakeCompressor : public ICompressor
{
public:
    bool GetGuid(std::string& guid) override
    {
        guid = "01234567-89AB-CDEF-0123-456789ABCDEF";
        return true;
    }
    bool GetDescription(std::string& description) override
    {
        description = "fake";
        return true;
    }
    // Type 9 is the float type that NewScan produces; doubles, type 10, are turned down, which the
    // compression test relies on.
    bool IsSupported(uint32_t dataType) override { return dataType == 9; }
    bool CompressReal64(const double*, uint32_t, const uint8_t*&, uint32_t&) override { return false; }
    // Converts each value to one byte and drops the fraction, so 3.0f becomes 3. Inputs must lie
    // within the range of uint8_t, as the conversion is undefined outside it. The returned pointer
    // refers to m_Out and holds until the next call or the end of the compressor.
    bool CompressReal32(const float* values, uint32_t count, const uint8_t*& bytes,
                        uint32_t& byteCount) override
    {
        m_Out.assign(count, 0);
        for (uint32_t k = 0; k < count; ++k)
        {
            m_Out[k] = static_cast<uint8_t>(values[k]);
        }
        bytes = m_Out.data();
        byteCount = count;
        return true;
    }
    bool CompressInt64(const int64_t*, uint32_t, const uint8_t*&, uint32_t&) override { return false; }
    bool CompressUInt32(const uint32_t*, uint32_t, const uint8_t*&, uint32_t&) override { return false; }
    bool CompressInt32(const int32_t*, uint32_t, const uint8_t*&, uint32_t&) override { return false; }
    // Decompression is left empty because the tests here look at the stored bytes and at the
    // object's own values; nothing is expanded from a block.
    void DecompressReal64(const std::vector<uint8_t>&, std::vector<double>&) override {}
    void DecompressReal32(const std::vector<uint8_t>&, std::vector<float>&) override {}
    void DecompressInt64(const std::vector<uint8_t>&, std::vector<int64_t>&) override {}
    void DecompressUInt32(const std::vector<uint8_t>&, std::vector<uint32_t>&) override {}
    void DecompressInt32(const std::vector<uint8_t>&, std::vector<int32_t>&) override {}
    std::vector<uint8_t> m_Out;
};

// Extension payload with fixed content, so two extensions built from it can be compared byte by
// byte. It is written but not read back, hence the empty Deserialize.
class CTestItem : public ISerializableData
{
public:
    void GetClassGuid(KORU::DRL::GENERIC::CGuid& guid) const override
    {
        guid = KORU::DRL::GENERIC::CGuid("11111111-2222-3333-4444-555555555555");
    }
    void Serialize(KORU::DRL::GENERIC::OBinaryBase& stream) const override
    {
        const uint8_t bytes[3] = {7, 8, 9};
        stream.Write(bytes, sizeof bytes);
    }
    void Deserialize(KORU::DRL::GENERIC::IBinaryBase&) override {}
};

// One row of the table below: which blocks the visitor is shown, and the sum of bits expected for
// them, 1 for a scan and 2 for a line.
struct KindsCase
{
    bool scan;
    bool line;
    uint32_t kinds;
};

class QuickInfoKindsTest : public ::testing::TestWithParam<KindsCase>
{
};

// The condition is visited in each case but adds no bit, as the row without scan and line shows
// with its 0.
TEST_P(QuickInfoKindsTest, SpectrumKindsNameTheBlocksVisited)
{
    const KindsCase c = GetParam();
    // No table is given, since no meta information is visited here.
    CQuickInfoVisitor visitor(nullptr);
    CSetVisitor numbers("a.qel", 0);
    auto condition = NewCondition();
    condition->Accept(visitor);
    if (c.scan)
    {
        NewScan({1, 2})->Accept(visitor);
    }
    if (c.line)
    {
        auto line = NewLine({100, 200}, {5, 7});
        line->Accept(numbers);
        line->Accept(visitor);
    }
    const QuickInfoRecord& record = visitor.GetEntry().Record;
    EXPECT_EQ(record.SpectrumKinds, c.kinds);
    // -1 marks summaries for which no line was visited. With intensities 5 and 7 at positions 100
    // and 200 the sum is 12, the first peak 5, the maximum 7, and the interval runs from 100 to
    // 200.
    if (!c.line)
    {
        EXPECT_EQ(record.IntensitySum, -1.0f);
        EXPECT_EQ(record.FirstPeakIntensity, -1.0f);
        EXPECT_EQ(record.IntervalLow, -1.0f);
    }
    else
    {
        EXPECT_EQ(record.IntensitySum, 12.0f);
        EXPECT_EQ(record.FirstPeakIntensity, 5.0f);
        EXPECT_EQ(record.MaximumIntensity, 7.0f);
        EXPECT_EQ(record.IntervalLow, 100.0f);
        EXPECT_EQ(record.IntervalHigh, 200.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, QuickInfoKindsTest,
                         ::testing::Values(KindsCase{true, false, 1}, KindsCase{false, true, 2},
                                           KindsCase{true, true, 3}, KindsCase{false, false, 0}));

// Separates a line block without entries from no line block at all: the sums and interval become
// 0, while the first peak stays at -1 because there is none to report.
TEST(QuickInfoVisitorTest, LineWithoutLinesGivesZeroSummariesAndNoFirstPeak)
{
    CQuickInfoVisitor visitor(nullptr);
    CSetVisitor numbers("a.qel", 0);
    auto line = NewLine({}, {});
    line->Accept(numbers);
    line->Accept(visitor);
    const QuickInfoRecord& record = visitor.GetEntry().Record;
    EXPECT_EQ(record.IntensitySum, 0.0f);
    EXPECT_EQ(record.MaximumIntensity, 0.0f);
    EXPECT_EQ(record.IntervalLow, 0.0f);
    EXPECT_EQ(record.IntervalHigh, 0.0f);
    EXPECT_EQ(record.FirstPeakIntensity, -1.0f);
}

// One visitor serves three conditions in turn: without calibration, with a null one, and with a
// real one.
TEST(QuickInfoVisitorTest, ConditionWithoutCalibrationLeavesCalibrationFieldsAsTheyAre)
{
    auto factory = RegisterTestFactory();
    CQuickInfoVisitor visitor(nullptr);
    auto plain = NewCondition();
    plain->SetPrecursorMasses({500.5f, 250.25f});
    EXPECT_NO_THROW(plain->Accept(visitor));
    const QuickInfoRecord& record = visitor.GetEntry().Record;
    EXPECT_EQ(record.PrecursorCount, 2u);
    EXPECT_EQ(record.PrecursorMasses, (std::vector<float>{500.5f, 250.25f}));
    EXPECT_EQ(record.CalibrationHead1, 0u);
    EXPECT_TRUE(record.CalibrationData.empty());

    // An empty calibration block is no calibration either.
    auto emptied = NewCondition();
    emptied->SetCalibrationTransformator(nullptr);
    // Clears what the previous condition left, so the next checks see only what the new condition
    // supplies.
    visitor.Reset();
    EXPECT_NO_THROW(emptied->Accept(visitor));
    EXPECT_TRUE(visitor.GetEntry().Record.CalibrationData.empty());

    auto calibrated = NewCondition();
    calibrated->SetCalibrationTransformator(MakeTestTransformator(1.0, 2.0));
    visitor.Reset();
    calibrated->Accept(visitor);
    // The first byte of the serialized form is the low byte of the head, the second the high byte:
    // 'T' and 0 give 0x0054.
    EXPECT_EQ(visitor.GetEntry().Record.CalibrationHead1, 'T' | (0u << 8)) << "first two bytes of the form";
    // The form has 26 bytes. The first four are kept out of the data, which leaves 22.
    EXPECT_EQ(visitor.GetEntry().Record.CalibrationData.size(), 26u - 4u);
}

// The visitor gets a pointer to the table and fills it directly, so the table must outlive it. Of
// the family number only the low 16 bits arrive: 0x12345 becomes 0x2345. The 7 comes from the
// constructor argument.
TEST(QuickInfoVisitorTest, MetaInformationFillsTheTableHead)
{
    QuickInfoTableBlock table;
    CQuickInfoVisitor visitor(&table);
    CAnalysisMetaInfoImpl meta(7);
    InstrumentFamilyRecord family;
    family.m_First = 0x12345;
    meta.SetInstrumentFamily(family);
    meta.Accept(visitor);
    EXPECT_EQ(table.m_InstrumentFamily, 0x2345u);
    EXPECT_EQ(table.m_MetaValue, 7u);
}

TEST(ScanCompressionTest, StoredCompressedWhileTheObjectKeepsItsValues)
{
    CFakeCompressor compressor;
    auto scan = NewScan({1, 2, 3, 4, 5});
    CRecordingDevice device;
    WRITE::DETAIL::WriteDeviceAdapter adapter(device);
    // The compressor is a local variable, so the shared pointer gets a deleter that does nothing.
    // The compressor must outlive the writer.
    CWriteVisitor<WRITE::DETAIL::WriteDeviceAdapter> writer(
        adapter, std::shared_ptr<ICompressor>(&compressor, [](ICompressor*) {}));
    scan->Accept(writer);
    // A head of 44 bytes is followed by one byte for each of the five values, where plain floats
    // would take 20. The size is asserted because the checks below index into the bytes.
    ASSERT_EQ(device.m_Bytes.size(), 44u + 5u);
    EXPECT_EQ(At<uint8_t>(device.m_Bytes, 20), 2u) << "data type: compressed";
    EXPECT_EQ(At<uint8_t>(device.m_Bytes, 21), 1u) << "element size";
    EXPECT_EQ(At<uint8_t>(device.m_Bytes, 22), 9u) << "type before compression";
    EXPECT_EQ(At<uint32_t>(device.m_Bytes, 24), 5u) << "compressed byte count";
    // The third value, 3.0f, as the third byte after the head.
    EXPECT_EQ(device.m_Bytes[44 + 2], 3u);

    EXPECT_EQ(scan->GetRecord().m_DataType, 9u);
    std::vector<float> values;
    scan->GetIntensities(values);
    EXPECT_EQ(values, (std::vector<float>{1, 2, 3, 4, 5}));

    // A type the compressor does not support is written as it is.
    auto doubles = std::make_shared<CScanSpectrumImpl>();
    doubles->SetIntensityData(std::vector<double>{1.5, 2.5});
    CRecordingDevice plain;
    WRITE::DETAIL::WriteDeviceAdapter plainAdapter(plain);
    CWriteVisitor<WRITE::DETAIL::WriteDeviceAdapter> plainWriter(
        plainAdapter, std::shared_ptr<ICompressor>(&compressor, [](ICompressor*) {}));
    doubles->Accept(plainWriter);
    // Two doubles of 8 bytes follow the head unpacked, and the type byte keeps its 10 instead of
    // the 2 for compressed.
    EXPECT_EQ(plain.m_Bytes.size(), 44u + 16u);
    EXPECT_EQ(At<uint8_t>(plain.m_Bytes, 20), 10u);
}

TEST(ExternalHandlerTest, ScanBlockCarriesTheGivenNumbersAndTheMeasuredSize)
{
    auto scan = NewScan({1, 2, 3});
    CExternalWriteHandler handler;
    CRecordingDevice device;
    // The numbers are passed counting from 0 and stored counting from 1: 4 becomes 5 and 0 becomes
    // 1, both in the written block and in the object itself.
    handler.WriteScanSpectrum(&device, scan, 4, 0);
    EXPECT_EQ(At<uint32_t>(device.m_Bytes, 12), 5u);
    EXPECT_EQ(At<uint32_t>(device.m_Bytes, 16), 1u);
    EXPECT_EQ(scan->ParentNumberField(), 5u);
    EXPECT_EQ(scan->OwnNumberField(), 1u);
    CExternalSizeHandler sizes;
    // The size handler must agree with what was really written, as a caller may reserve space by
    // it. A null scan has size 0.
    EXPECT_EQ(sizes.GetScanSpectrumSize(scan), device.m_Bytes.size());
    EXPECT_EQ(sizes.GetScanSpectrumSize(nullptr), 0u);

    handler.WriteScanSpectrum(nullptr, scan, 0, 0);
    EXPECT_EQ(scan->OwnNumberField(), 1u) << "a null device writes nothing and numbers nothing";
}

TEST(ExternalHandlerTest, RefusedWriteStopsAfterTheHead)
{
    CExternalWriteHandler handler;
    CRecordingDevice device;
    // The head is the first write and the values are the second, so refusing call 2 leaves exactly
    // the 44 head bytes on the device.
    device.m_RefuseCall = 2;
    try
    {
        handler.WriteScanSpectrum(&device, NewScan({1, 2, 3}), 0, 0);
        FAIL() << "refused write accepted";
    }
    catch (const COMRAContentException& e)
    {
        EXPECT_EQ(e.GetCode(), 101u);
        EXPECT_STREQ(e.what(), "writing incomplete");
    }
    EXPECT_EQ(device.m_Bytes.size(), 44u);
}

// The last argument decides whether the object takes on the numbers. With true they go only into
// the written bytes and the object's own number stays 0; with false the object also gets 6 + 1 =
// 7. Two separate objects are needed because the second call changes its extension.
TEST(ExternalHandlerTest, ExtensionKeptUnchangedIsWrittenLikeANumberedOne)
{
    CTestItem item;
    auto kept = std::make_shared<CExtensionDataImpl>();
    kept->AddExtension(item);
    auto numbered = std::make_shared<CExtensionDataImpl>();
    numbered->AddExtension(item);
    CExternalWriteHandler handler;
    CRecordingDevice keptBytes;
    CRecordingDevice numberedBytes;
    handler.WriteExtension(&keptBytes, kept, 2, 6, true);
    handler.WriteExtension(&numberedBytes, numbered, 2, 6, false);
    EXPECT_EQ(keptBytes.m_Bytes, numberedBytes.m_Bytes);
    EXPECT_EQ(At<uint32_t>(keptBytes.m_Bytes, 16), 3u);
    EXPECT_EQ(At<uint32_t>(keptBytes.m_Bytes, 20), 7u);
    EXPECT_EQ(kept->GetRecord().m_OwnNumber, 0u);
    EXPECT_EQ(numbered->GetRecord().m_OwnNumber, 7u);
}

// Without a condition the size is 0, even when a scan and a line are given. With one, scan and
// line may both be null, and the 68 bytes include the two precursor masses.
TEST(ExternalHandlerTest, QuickInfoRecordSizeCountsPrecursorsAndNeedsACondition)
{
    CExternalSizeHandler sizes;
    EXPECT_EQ(sizes.GetQuickInfoRecordSize(nullptr, NewScan({1}), NewLine({1}, {1})), 0u);
    auto condition = NewCondition();
    condition->SetPrecursorMasses({1.0f, 2.0f});
    EXPECT_EQ(sizes.GetQuickInfoRecordSize(condition, nullptr, nullptr), 68u);
}

} // namespace
} // namespace KORU::OMRA::QEL::TEST
