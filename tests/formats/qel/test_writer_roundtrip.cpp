// Round trips: an analysis written through the write interfaces (and the
// QEL writer's own forms for what those do not reach) is read back by the
// QEL analysis reader with the values that were written.
#include "QelObjectTestSupport.h"
#include "WriterTestSupport.h"
#include "dataaccess/CalibrationInformationImpl.h"
#include "dataaccess/CreatorRegistry.h"
#include "dataaccess/ParameterDefinitionEntryImpl.h"
#include "dataaccess/SerializableData.h"
#include "dataaccess/read/AcquiredData.h"
#include "dataaccess/read/MetaInfo.h"
#include "dataaccess/read/Spectrum.h"
#include "formats/qel/adapters/QelLibrary.h"
#include "formats/qel/adapters/QelWriteAcqData.h"
#include "formats/qel/reader/AnalysisReadImpl.h"
#include "formats/qel/reader/QuickInfoCollection.h"
#include "formats/qel/writer/AnalysisWriter.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace KORU::OMRA::QEL::TEST
{
namespace
{

namespace DA = KORU::OMRA::WRITE;
using KORU::DRL::GENERIC::CGuid;

// Extension payload for the line layout tests. Serialize writes the bytes bare, with no length in
// front, so Deserialize has to bring the length itself.
class CRoundTripItem : public ISerializableData
{
public:
    // One source for the id: GetClassGuid reports it when the item is stored, and the test looks
    // the extension up by it. If the two differed, the lookup would ask for another class.
    static CGuid Guid() { return CGuid("AAAAAAAA-2222-3333-4444-555555555555"); }
    void GetClassGuid(CGuid& guid) const override { guid = Guid(); }
    void Serialize(KORU::DRL::GENERIC::OBinaryBase& stream) const override
    {
        stream.Write(m_Bytes.data(), m_Bytes.size());
    }
    void Deserialize(KORU::DRL::GENERIC::IBinaryBase& stream) override
    {
        // Read fills the buffer in place, so the vector must have its full size before the call.
        // The 3 has to match the length of the default below; an item of another length would not
        // come back whole.
        m_Bytes.assign(3, 0);
        stream.Read(m_Bytes.data(), m_Bytes.size());
    }
    // These defaults are what the layout test writes and what it expects at its end, so a change
    // here needs the same change there.
    std::vector<uint8_t> m_Bytes{4, 5, 6};
};

// Shared ground of the round trips: a scratch folder and a registered serialization factory for
// each test. The factory pointer is a member so that it is held through both the writing and the
// reading half.
class RoundTripTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Factory = RegisterTestFactory(); }

    // Opens the folder as it is on disk at that moment, so the tests call it only after the block
    // that holds their writer has ended. The meta number is passed as 0 and not looked at
    // afterwards.
    std::unique_ptr<READ::IAnalysis> Open()
    {
        uint32_t metaNumber = 0;
        return std::make_unique<CAnalysisReadImpl>(m_Dir.Str(), metaNumber);
    }

    // The writing and the reading half meet through this folder; no writer object is passed on to
    // the reader.
    KORU::TEST::CScratchDir m_Dir;
    Koru::ZOP::CZOPPtr<CTestSerializationFactory> m_Factory;
};

// Four spectra are written, numbered 0 to 3 by the order of the add calls. They differ in
// intensity type, and the last also has lines and precursors. The expectation tables further down
// are indexed by the same order, so an inserted spectrum shifts them.
TEST_F(RoundTripTest, AnalysisWrittenThroughTheWriteInterfacesReadsBackUnchanged)
{
    // The fractions used are exact in binary, which is why plain equality is enough when they are
    // read back.
    const std::vector<double> doubles = {1.25, 2.5, 1e6, 0.0};
    const std::vector<float> floats = {3.5f, 4.5f, 5.5f};
    // 4000000000 is above the largest signed 32-bit value (2147483647), so a detour through a
    // signed type would show as a changed count.
    const std::vector<uint32_t> counts = {7, 8, 4000000000u};
    const std::vector<double> positions = {10.5, 20.25, 30.0};
    const std::vector<double> lineIntensities = {100.0, 50.0, 25.0};
    {
        // 16 is also the key under which the last test looks up its creator in the registry.
        auto writer = CQelWriteAcqData::Create(m_Dir.Str(), 16, 0, 0);
        std::shared_ptr<DA::IAcquiredDataMetaInfo> meta;
        writer->GetMetaInfo(meta);
        meta->SetAnalysisName("round trip");
        meta->SetOperatorName("operator");
        meta->SetSampleName("sample");
        meta->SetMethodName("method.m");
        meta->SetInstrumentDescription("instrument");
        meta->SetAnalysisDescription("description");
        // The two sides use different names: text 2 is read back as the acquisition software, text
        // 3 as its version, and number 2 as the ion source type.
        meta->SetFormatText2("software");
        meta->SetFormatText3("9.9");
        meta->SetFormatNumber2(5);
        // Numeric values take their types from the definitions, which
        // come before the objects that hold values.
        DA::ParameterDefinitionCollectionAllTypes definitions;
        // The map key repeats the id inside the definition. Ids 1 and 2 serve the segment's
        // values, 11 and 12 those of the spectra; the string value with id 3 is written without a
        // definition.
        definitions[1] =
            std::make_shared<ParameterDefinitionEntryImpl<int>>(ParameterDefinitionData<int>(1, "count"));
        definitions[2] = std::make_shared<ParameterDefinitionEntryImpl<double>>(
            ParameterDefinitionData<double>(2, "voltage"));
        definitions[11] =
            std::make_shared<ParameterDefinitionEntryImpl<int>>(ParameterDefinitionData<int>(11, "shift"));
        definitions[12] = std::make_shared<ParameterDefinitionEntryImpl<double>>(
            ParameterDefinitionData<double>(12, "gain"));
        // 2 is the result expected from the write calls that are checked in this block.
        EXPECT_EQ(meta->SetParameterDefinitionCollection(definitions), 2u);
        auto reference = std::make_shared<CalibrationInformationBaseImpl>();
        // Offset 3 and step 4 differ from the spectra's 100 and 0.5, so a mix-up of the two
        // calibrations would show in the masses checked below.
        reference->SetTransformator(MakeTestTransformator(3.0, 4.0));
        EXPECT_EQ(meta->AddReferenceCalibrator(reference), 2u);
        writer->WriteMetaInfo(meta);

        std::shared_ptr<DA::ISegment> segment;
        writer->CreateSegment(segment);
        segment->AddIntValues({{1, 42}});
        segment->AddDoubleValues({{2, 1.5}});
        segment->AddStringValues({{3, "segment text"}});
        CGuid segmentGuid;
        // AddSegment fills the guid that the first spectrum uses to name its segment. The three
        // later spectra name none, and yet segment number 0 is expected for them too.
        writer->AddSegment(segmentGuid, segment);

        // Makes a fresh parameter object for each spectrum, so spectra share no state. Only the
        // time and the precursors vary; the read loop can therefore check the remaining values
        // with the same constants for each spectrum.
        const auto parameter = [&](double seconds, std::vector<double> precursors)
        {
            DA::SpectrumParameterPtr p;
            writer->CreateSpectrumParameter(p);
            p->SetRetentionTime(seconds);
            p->SetPolarity(1);
            p->SetScanModeCode(3);
            p->SetAcquisitionModeCode(2);
            // The mass at a position is offset + step * position, here 100 + 0.5 * position.
            p->SetCalibrationTransformator(MakeTestTransformator(100.0, 0.5));
            p->AddIntValues({{11, -3}});
            p->AddDoubleValues({{12, 2.75}});
            // Without precursors the setter is not called at all. The last test covers the other
            // way, an empty list that is set explicitly.
            if (!precursors.empty())
            {
                p->SetPrecursorMasses(precursors);
            }
            return p;
        };
        // Picks the intensity type: 0 gives doubles, 1 floats, any other value unsigned 32-bit
        // counts. On reading these appear as the type flags 256, 16 and 1.
        const auto raw = [&](int kind)
        {
            DA::RawDataPtr r;
            writer->CreateRawData(r);
            if (kind == 0)
                r->SetIntensity(doubles);
            else if (kind == 1)
                r->SetIntensityReal32(floats);
            else
                r->SetIntensityOther(counts);
            // Deliberately unlike the vector lengths of 3 and 4: reading 1234 back shows that the
            // count was stored and not derived from the intensities.
            r->SetPointCount(1234);
            return r;
        };
        DA::ReducedDataPtr reduced;
        writer->CreateReducedData(reduced);
        // Positions are checked unchanged through the reader's own interface; turning them into
        // masses is checked in the last test.
        reduced->SetRawAxis(positions);
        reduced->SetIntensity(lineIntensities);
        reduced->SetLineValuesA({1, 2, 3});

        CGuid spectrum;
        EXPECT_EQ(writer->AddRawSpectrumToSegment(spectrum, segmentGuid, parameter(1.5, {}), raw(0)), 2u);
        EXPECT_EQ(writer->AddSpectrum(spectrum, parameter(2.5, {}), raw(1)), 2u);
        EXPECT_EQ(writer->AddSpectrum(spectrum, parameter(3.5, {}), raw(2)), 2u);
        // The one spectrum with a scan and lines together. Its line intensities add up to 100 + 50
        // + 25 = 175, the sum expected in the quick information.
        EXPECT_EQ(
            writer->AddRawAndReducedSpectrum(spectrum, parameter(4.5, {609.25, 300.5}), raw(1), reduced), 2u);
        // The cast reaches the concrete writer. In its reference form it throws std::bad_cast if
        // Create ever returns another type, instead of giving a null pointer.
        dynamic_cast<CQelWriteAcqData&>(*writer).Finish();
    }

    auto analysis = Open();
    READ::AnalysisMetaInfoPtr meta;
    analysis->GetAnalysisMetaInfo(meta);
    std::string text;
    meta->GetAnalysisName(text);
    EXPECT_EQ(text, "round trip");
    meta->GetOperator(text);
    EXPECT_EQ(text, "operator");
    meta->GetSampleName(text);
    EXPECT_EQ(text, "sample");
    meta->GetMethodName(text);
    EXPECT_EQ(text, "method.m");
    meta->GetInstrumentDescription(text);
    EXPECT_EQ(text, "instrument");
    meta->GetAnalysisDescription(text);
    EXPECT_EQ(text, "description");
    meta->GetAcquisitionSoftware(text);
    EXPECT_EQ(text, "software");
    meta->GetAcquisitionSoftwareVersion(text);
    EXPECT_EQ(text, "9.9");
    uint32_t number = 0;
    EXPECT_EQ(meta->GetIonSourceType(number), 5u);
    EXPECT_TRUE(meta->HasReferenceCalibrators()) << "calib.bin read back";
    CalibrationInformationMap states;
    meta->GetCalibrationStates(states);
    EXPECT_EQ(states.size(), 1u);

    uint32_t count = 0;
    EXPECT_EQ(analysis->GetSegmentCount(count), 1u);
    READ::SegmentConditionPtr segment;
    uint32_t segmentNumber = 99;
    analysis->GetSegment(segment, segmentNumber, 0);
    IntValues ints;
    segment->GetIntValues(ints);
    EXPECT_EQ(ints, (IntValues{{1, 42}}));
    DoubleValues reals;
    segment->GetDoubleValues(reals);
    EXPECT_EQ(reals, (DoubleValues{{2, 1.5}}));
    StringValues texts;
    segment->GetStringValues(texts);
    EXPECT_EQ(texts, (StringValues{{3, "segment text"}}));

    ASSERT_EQ(analysis->GetSpectrumCount(count), 4u);
    // Times are set in seconds and read here in microseconds: 1.5 becomes 1500000. The flags
    // follow the order of the raw calls 0, 1, 2, 1.
    const std::vector<int64_t> times = {1500000, 2500000, 3500000, 4500000};
    const std::vector<uint32_t> flags = {256, 16, 1, 16};
    for (uint32_t k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        READ::SpectrumConditionPtr condition;
        READ::ScanSpectrumPtr scan;
        uint32_t spectrumNumber = 0;
        uint32_t scanNumber = 0;
        analysis->GetSpectrum(condition, spectrumNumber, scan, scanNumber, segmentNumber, k);
        EXPECT_EQ(spectrumNumber, k);
        EXPECT_EQ(scanNumber, k);
        EXPECT_EQ(segmentNumber, 0u);
        int64_t micro = 0;
        EXPECT_EQ(condition->GetTimeStampMicroseconds(micro), times[k]);
        uint32_t code = 0;
        EXPECT_EQ(condition->GetPolarity(code), 1u);
        EXPECT_EQ(condition->GetScanMode(code), 3u);
        EXPECT_EQ(condition->GetAcquisitionKind(code), 2u);
        IntValues conditionInts;
        condition->GetIntValues(conditionInts);
        EXPECT_EQ(conditionInts, (IntValues{{11, -3}}));
        DoubleValues conditionReals;
        condition->GetDoubleValues(conditionReals);
        EXPECT_EQ(conditionReals, (DoubleValues{{12, 2.75}}));
        EXPECT_EQ(scan->GetIntensityType(), flags[k]);
        EXPECT_EQ(scan->GetProfileCount(code), 1234u);
        std::vector<double> masses;
        scan->GetMasses(masses);
        ASSERT_FALSE(masses.empty());
        // Position 1 gives 100 + 0.5 * 1 = 100.5.
        EXPECT_EQ(masses[1], 100.5) << "masses through the written calibration";
    }
    READ::ScanSpectrumPtr scan;
    uint32_t own = 0;
    std::vector<double> readDoubles;
    // The type of the first argument selects what is fetched: a scan here, a line spectrum or an
    // extension elsewhere. The pointer is replaced by each call, so intensities are read before
    // the next spectrum is asked for.
    analysis->GetSpectrum(scan, own, 0);
    scan->GetIntensities(readDoubles);
    EXPECT_EQ(readDoubles, doubles);
    std::vector<float> readFloats;
    analysis->GetSpectrum(scan, own, 1);
    scan->GetIntensities(readFloats);
    EXPECT_EQ(readFloats, floats);
    std::vector<uint32_t> readCounts;
    analysis->GetSpectrum(scan, own, 2);
    scan->GetIntensities(readCounts);
    EXPECT_EQ(readCounts, counts);

    READ::SpectrumConditionPtr msms;
    READ::LineSpectrumPtr line;
    // Starts at 99 so that the expected 0 must come from the call. Line blocks are numbered apart
    // from scans: this spectrum has scan number 3 but line number 0, being the first with lines.
    uint32_t lineNumber = 99;
    analysis->GetSpectrum(msms, own, line, lineNumber, segmentNumber, 3);
    EXPECT_EQ(lineNumber, 0u);
    std::vector<float> precursors;
    msms->GetPrecursorMasses(precursors);
    // Masses set as doubles come back as floats. 609.25 and 300.5 are exact in both types, so
    // equality holds, and the order is kept.
    EXPECT_EQ(precursors, (std::vector<float>{609.25f, 300.5f}));
    std::vector<double> values;
    line->GetPositions(values);
    EXPECT_EQ(values, positions);
    line->GetIntensities(values);
    EXPECT_EQ(values, lineIntensities);
    line->GetValuesA(values);
    EXPECT_EQ(values, (std::vector<double>{1, 2, 3}));
    // Lines given through the write interface end up in layout 256, one of the three layouts run
    // by the next test.
    EXPECT_EQ(line->GetLineType(), 256u);

    READ::QuickInfoCollectionPtr quickInfo;
    analysis->GetQuickInfoCollection(quickInfo);
    ASSERT_TRUE(quickInfo);
    EXPECT_EQ(quickInfo->GetNumberOfEntries(), 4u);
    std::vector<uint64_t> stamps;
    quickInfo->GetTimeStamps(stamps);
    EXPECT_EQ(stamps, (std::vector<uint64_t>{1500000, 2500000, 3500000, 4500000}));
    std::vector<uint32_t> kinds;
    quickInfo->GetSpectrumKinds(kinds);
    // The value is a sum of bits, 1 for a scan and 2 for lines, so the last spectrum gives 3.
    EXPECT_EQ(kinds, (std::vector<uint32_t>{1, 1, 1, 3}));
    std::vector<uint32_t> precursorCounts;
    quickInfo->GetPrecursorCounts(precursorCounts);
    EXPECT_EQ(precursorCounts, (std::vector<uint32_t>{0, 0, 0, 2}));
    std::vector<float> sums;
    quickInfo->GetIntensitySums(sums);
    EXPECT_EQ(sums.back(), 175.0f);
}

// Adds a test parameter, the line type, to the shared fixture. TEST_P needs both bases: one for
// the folder and factory, the other for GetParam.
class LineLayoutRoundTripTest : public RoundTripTest, public ::testing::WithParamInterface<unsigned int>
{
};

TEST_P(LineLayoutRoundTripTest, LineSpectrumOfEveryLayoutAndExtensionReadBack)
{
    const unsigned int lineType = GetParam();
    {
        WRITE::CAnalysisWriteImpl writer(0, m_Dir.Str(), "analysis");
        writer.WriteAnalysisMetaInfo(std::make_shared<CAnalysisMetaInfoImpl>(1));
        uint32_t segment = 0;
        writer.AddSegment(segment, NewSegment());
        // The layout is fixed in the constructor, which is why this test uses the QEL writer
        // directly and not the write interface.
        auto line = std::make_shared<CLineSpectrumImpl>(lineType);
        // These small values are exact in float as well as in double, so one set of expectations
        // can serve each layout even where it stores narrower numbers.
        line->SetPositions(std::vector<double>{1.5, 2.5});
        line->SetIntensities(std::vector<double>{10.0, 20.0});
        auto extension = std::make_shared<CExtensionDataImpl>();
        extension->AddExtension(CRoundTripItem());
        uint32_t spectrum = 0;
        uint32_t lineNumber = 0;
        uint32_t extensionNumber = 0;
        auto condition = NewCondition();
        // Offset 0 and step 1 map a position to itself.
        condition->SetCalibrationTransformator(MakeTestTransformator(0.0, 1.0));
        writer.AddSpectrum(spectrum, lineNumber, extensionNumber, 0, condition, line, extension);
    }
    auto analysis = Open();
    READ::LineSpectrumPtr line;
    uint32_t own = 0;
    analysis->GetSpectrum(line, own, 0);
    EXPECT_EQ(line->GetLineType(), lineType);
    std::vector<double> values;
    line->GetPositions(values);
    EXPECT_EQ(values, (std::vector<double>{1.5, 2.5}));
    line->GetIntensities(values);
    EXPECT_EQ(values, (std::vector<double>{10.0, 20.0}));

    bool has = false;
    analysis->HasSpectrumExtension(has, 0);
    ASSERT_TRUE(has);
    READ::ExtensionPtr extension;
    analysis->GetSpectrum(extension, own, 0);
    ASSERT_TRUE(extension);
    CRoundTripItem item;
    // Emptied first, because the defaults of a new item equal the expected bytes and would hide a
    // GetExtension that delivers nothing.
    item.m_Bytes.clear();
    EXPECT_TRUE(extension->GetExtension(CRoundTripItem::Guid(), item));
    EXPECT_EQ(item.m_Bytes, (std::vector<uint8_t>{4, 5, 6}));
}

// Only texts 1 and 3 and number 2 are set, with gaps between them, so a reader that is off by one
// field would return the wrong text.
TEST_F(RoundTripTest, InstrumentInformationAndAnalysisConditionReadBack)
{
    {
        WRITE::CAnalysisWriteImpl writer(0, m_Dir.Str(), "analysis");
        writer.WriteAnalysisMetaInfo(std::make_shared<CAnalysisMetaInfoImpl>(1));
        auto info = std::make_shared<CInstrumentInfoImpl>();
        info->SetText1("source");
        info->SetText3("detector");
        info->SetNumber2(77);
        writer.WriteInstrumentInfo(info);
        auto condition = std::make_shared<CAnalysisConditionImpl>();
        condition->AddStringValues({{5, "analysis text"}});
        writer.WriteAnalysisCondition(condition);
    }
    auto analysis = Open();
    READ::InstrumentInfoPtr info;
    analysis->GetInstrumentInfo(info);
    ASSERT_TRUE(info);
    std::string text;
    info->GetText1(text);
    EXPECT_EQ(text, "source");
    info->GetText3(text);
    EXPECT_EQ(text, "detector");
    uint32_t number = 0;
    EXPECT_EQ(info->GetNumber2(number), 77u);
    READ::AnalysisConditionPtr condition;
    analysis->GetAnalysisCondition(condition);
    ASSERT_TRUE(condition);
    StringValues texts;
    condition->GetStringValues(texts);
    EXPECT_EQ(texts, (StringValues{{5, "analysis text"}}));
}

// The test body runs once for each of these line types, each run with a new fixture and so a new
// folder.
INSTANTIATE_TEST_SUITE_P(Layouts, LineLayoutRoundTripTest, ::testing::Values(16u, 256u, 4096u));

// The same path a client takes: the folder opened through the reader
// registry, everything read through the data-access read interfaces.
TEST_F(RoundTripTest, SpectraWrittenThroughTheWriteInterfacesReadBackThroughTheReadInterfaces)
{
    // Comes before the creator lookup and before Open. If it fails, the test ends here and not
    // later at a missing creator.
    ASSERT_TRUE(InitialiseLibrary());
    const std::vector<float> profile = {1.5f, 2.5f, 3.5f, 4.5f};
    {
        const auto create = DA::CreatorRegistry::Instance().AcquiredDataTable().LookUp(16);
        // The creator is called on the next line, so a missing one has to end the test first.
        ASSERT_NE(create, nullptr);
        auto writer = create(m_Dir.Str(), 0, 0);
        std::shared_ptr<DA::IAcquiredDataMetaInfo> meta;
        writer->GetMetaInfo(meta);
        meta->SetAnalysisName("through the interfaces");
        meta->SetSampleName("sample 7");
        writer->WriteMetaInfo(meta);
        for (int k = 0; k < 2; ++k)
        {
            DA::SpectrumParameterPtr parameter;
            writer->CreateSpectrumParameter(parameter);
            // Time and polarity both depend on k, so spectra returned in the wrong order would
            // fail the comparison.
            parameter->SetRetentionTime(2.0 + k);
            parameter->SetPolarity(static_cast<uint32_t>(k));
            parameter->SetCalibrationTransformator(MakeTestTransformator(10.0, 2.0));
            // An empty list is set on purpose for the first spectrum; it must come back as an
            // empty list.
            parameter->SetPrecursorMasses(k == 0 ? std::vector<double>{} : std::vector<double>{512.5});
            DA::RawDataPtr raw;
            writer->CreateRawData(raw);
            raw->SetIntensityReal32(profile);
            DA::ReducedDataPtr reduced;
            writer->CreateReducedData(reduced);
            // Positions are in units of profile points, not masses. With offset 10 and step 2 they
            // become 10 + 2 * 1 = 12 and 10 + 2 * 3 = 16, the masses of profile points 1 and 3.
            reduced->SetRawAxis({1.0, 3.0});
            reduced->SetIntensity({40.0, 60.0});
            CGuid spectrum;
            ASSERT_EQ(writer->AddRawAndReducedSpectrum(spectrum, parameter, raw, reduced), 2u);
        }
    }

    auto analysis = KORU::OMRA::READ::IAcquiredData::Open(m_Dir.Str());
    ASSERT_TRUE(analysis);
    std::shared_ptr<KORU::OMRA::READ::IAcquiredDataMetaInfo> meta;
    analysis->GetMetaInfo(meta);
    ASSERT_TRUE(meta);
    std::string text;
    meta->GetAnalysisName(text);
    EXPECT_EQ(text, "through the interfaces");
    meta->GetSampleName(text);
    EXPECT_EQ(text, "sample 7");

    KORU::OMRA::READ::SpectrumList spectra;
    analysis->GetSpectra(spectra);
    ASSERT_EQ(spectra.size(), 2u);
    for (size_t k = 0; k < spectra.size(); ++k)
    {
        SCOPED_TRACE(k);
        std::shared_ptr<KORU::OMRA::READ::IMSSpectrumParameter> parameter;
        spectra[k]->GetSpectrumParameter(parameter);
        ASSERT_TRUE(parameter);
        double seconds = 0.0;
        parameter->GetRetentionTime(seconds);
        // This interface gives the time in seconds, unlike the microseconds of the QEL reader's
        // condition.
        EXPECT_EQ(seconds, 2.0 + static_cast<double>(k));
        // The first spectrum has polarity 0, so a start value of 0 would hide a call that sets
        // nothing.
        uint32_t polarity = 99;
        parameter->GetPolarity(polarity);
        EXPECT_EQ(polarity, k);
        std::vector<double> precursors;
        parameter->GetPrecursorMasses(precursors);
        EXPECT_EQ(precursors, k == 0 ? std::vector<double>{} : std::vector<double>{512.5});

        std::shared_ptr<KORU::OMRA::READ::IMSSpectrumRawData> raw;
        spectra[k]->GetRawData(raw);
        ASSERT_TRUE(raw);
        std::vector<float> intensities;
        raw->GetIntensityReal32(intensities);
        EXPECT_EQ(intensities, profile);
        std::vector<double> masses;
        raw->GetMZ(masses);
        // One mass for each of the four profile points: 10 + 2 * k for k from 0 to 3.
        EXPECT_EQ(masses, (std::vector<double>{10.0, 12.0, 14.0, 16.0}));

        std::shared_ptr<KORU::OMRA::READ::IMSSpectrumReducedData> reduced;
        spectra[k]->GetReducedData(reduced);
        ASSERT_TRUE(reduced);
        std::vector<double> lines;
        reduced->GetIntensity(lines);
        EXPECT_EQ(lines, (std::vector<double>{40.0, 60.0}));
        // The vector is reused: it held the line intensities and now receives the masses.
        reduced->GetMZ(lines);
        EXPECT_EQ(lines, (std::vector<double>{12.0, 16.0}));
    }
}

} // namespace
} // namespace KORU::OMRA::QEL::TEST
