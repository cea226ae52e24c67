// Fuzz entry point of the QEL analysis reader. The input is either the
// "analysis.qel" of a scratch folder byte for byte, or a whole analysis
// folder (tests/support/FuzzFolder.h): the analysis file with its companions
// "analysis.qel_idx", "analysis.qel_xtr" and "calib.bin". The reader opens
// the folder (from the index companion when there is one, else from the
// in-file tables) and every segment, spectrum form and analysis-level object
// is read and its values taken out: instrument information, analysis
// condition, meta information with the calibration states of "calib.bin",
// the quick information of the companion or the in-file table, and every
// spectrum's condition (precursors, calibration), line, scan (expanded when
// compressed) and extension. An input that is the file alone is also read
// by each object's own block reader, as one block of its kind. A hostile
// file may fail with the library's
// exceptions; it must never read out of bounds, allocate from an unchecked
// count, hang or crash. The folder is emptied before each input.
//
// Built as a libFuzzer program (fuzz_qel_reader) when the compiler is
// clang; to let the fuzzer see the library's coverage, configure with
//   CXX=clang++ cmake -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link ...
// The test suite runs the same entry over a seed corpus of the reader's
// fixtures, folders the writer made, and their mutations
// (test_reader_fuzz_corpus). Both register the test compressor plug-in, so
// that compressed scans are expanded.
#include "../QelObjectTestSupport.h"

#include "dataaccess/CompressorCatalogue.h"
#include "dataaccess/DataAccessException.h"
#include "formats/qel/objects/AnalysisCondition.h"
#include "formats/qel/objects/AnalysisMetaInfo.h"
#include "formats/qel/objects/ExtensionData.h"
#include "formats/qel/objects/InstrumentInfo.h"
#include "formats/qel/objects/LineSpectrum.h"
#include "formats/qel/objects/ScanSpectrum.h"
#include "formats/qel/objects/SegmentCondition.h"
#include "formats/qel/objects/SpectrumCondition.h"
#include "formats/qel/reader/AnalysisReadImpl.h"
#include "formats/qel/reader/QuickInfoCollection.h"
#include "foundation/DrlException.h"
#include "foundation/RegistryHelper.h"
#include "foundation/StatsException.h"
#include "objectmodel/ZopException.h"
#include "tests/support/FuzzFolder.h"
#include "tests/support/FuzzProcess.h"
#include "tests/support/ScratchDir.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{

using namespace KORU::OMRA::QEL;

// Spectra and segments walked per input, so that one run stays short.
constexpr uint32_t kWalkLimit = 64;

// The scratch folder of the process (its registry store, and the analysis
// folder inside it), the test serialisation factory for the
// conditions' calibrations and a sleeper that never waits.
class CFuzzSetup
{
public:
    CFuzzSetup()
    {
        m_Factory = KORU::OMRA::QEL::TEST::RegisterTestFactory();
        KORU::TEST::FuzzSkipWaits();
        SetUpCompressor();
    }
    CFuzzSetup(const CFuzzSetup&) = delete;
    CFuzzSetup& operator=(const CFuzzSetup&) = delete;

    const std::string& Folder() const { return m_Folder; }

private:
    // The test compressor, so that compressed scans are expanded: the
    // catalogue (built once, on first use) finds it through the registry's
    // location value, in a registry store of the process's own unless the
    // caller already gave one. One compressor is held for the life of the
    // process: its library then stays loaded, as libFuzzer needs of an
    // instrumented library.
    void SetUpCompressor()
    {
#ifdef KORU_TEST_PLUGIN_FULL
        KORU::TEST::FuzzRegistryStoreIn(m_Root.Path());
        KORU::DRL::GENERIC::CRegistryHelper::SetString(
            0, "SOFTWARE\\Vantor Selvane\\OMRA\\Compression", "Location_x64",
            std::filesystem::path(KORU_TEST_PLUGIN_FULL).parent_path().string());
        KORU::OMRA::CompressorCatalogue::Instance().CreateCompressor(
            m_Compressor, KORU::DRL::GENERIC::CGuid(KORU_TEST_COMPRESSOR_GUID));
        if (!m_Compressor)
        {
            std::abort();
        }
#endif
    }

    const KORU::TEST::CScratchDir m_Root{"qelfuzz"};
    // The analysis folder, made anew for each input.
    const std::string m_Folder = m_Root.File("analysis");
    std::shared_ptr<KORU::OMRA::ICompressor> m_Compressor;
    Koru::ZOP::CZOPPtr<KORU::OMRA::QEL::TEST::CTestSerializationFactory> m_Factory;
};

// Runs one step; a failure of the kinds a hostile file may cause ends only
// that step: the library's own exception families, the object model's
// exceptions, and the standard exceptions that the streams, the tagged
// records, the compression plug-ins and the calibration record readers
// raise on purpose. Anything else (std::out_of_range, std::logic_error, a bad
// allocation from an unchecked count, ...) is a fault of the reader and
// reaches the fuzzer.
void Try(const std::function<void()>& step)
{
    try
    {
        step();
    }
    catch (const KORU::OMRA::COMRABaseException&)
    {
    }
    catch (const KORU::DRL::GENERIC::DRLBaseException&)
    {
    }
    catch (const KORU::STATS::EXCEPTION::CBaseException&)
    {
    }
    catch (const Koru::ZOP::CZOPPtr<Koru::ZOP::IException>&)
    {
    }
    catch (const std::runtime_error&)
    {
    }
    catch (const std::invalid_argument&)
    {
    }
    catch (const std::length_error&)
    {
    }
    catch (const std::bad_cast&)
    {
    }
}

void TakeValues(READ::ILineSpectrum* line)
{
    if (line == nullptr)
    {
        return;
    }
    std::vector<double> values;
    float low = 0;
    float high = 0;
    uint32_t attribute = 0;
    Try([&] { line->GetLineType(); });
    Try([&] { line->GetLineAttribute(attribute); });
    Try([&] { line->GetIntensityRange(low, high); });
    Try([&] { line->GetPositionRange(low, high); });
    Try([&] { line->GetPositions(values); });
    Try([&] { line->GetIntensities(values); });
    Try([&] { line->GetValuesA(values); });
    Try([&] { line->GetValuesB(values); });
    Try([&] { line->GetValuesC(values); });
    Try([&] { line->GetValuesD(values); });
    Try([&] { line->GetMasses(values); });
    Try([&] { line->GetAlternateAxisValues(values); });
    Try([&] { line->GetValuesAOnMassAxis(values); });
}

void TakeValues(READ::IScanSpectrum* scan)
{
    if (scan == nullptr)
    {
        return;
    }
    std::vector<double> values;
    std::vector<float> floats;
    std::vector<uint32_t> unsigneds;
    std::vector<int32_t> integers;
    float low = 0;
    float high = 0;
    uint32_t count = 0;
    Try([&] { scan->GetIntensityType(); });
    Try([&] { scan->GetProfileCount(count); });
    Try([&] { scan->GetIntensities(values); });
    Try([&] { scan->GetIntensities(floats); });
    Try([&] { scan->GetIntensities(unsigneds); });
    Try([&] { scan->GetIntensities(integers); });
    Try([&] { scan->GetIntensityRange(low, high); });
    Try([&] { scan->GetIndexAxis(values); });
    Try([&] { scan->GetMasses(values); });
    Try([&] { scan->GetAlternateAxisValues(values); });
}

// The six value tables of a condition: its own, or a segment's for one
// spectrum type.
struct ValueTables
{
    KORU::OMRA::StringListValues textLists;
    KORU::OMRA::DoubleListValues doubleLists;
    KORU::OMRA::IntListValues intLists;
    KORU::OMRA::StringValues texts;
    KORU::OMRA::DoubleValues doubles;
    KORU::OMRA::IntValues integers;
};

// The value tables that the conditions share.
template <typename Condition> void TakeTables(Condition& condition)
{
    ValueTables tables;
    Try([&] { condition.GetStringVectorValues(tables.textLists); });
    Try([&] { condition.GetDoubleVectorValues(tables.doubleLists); });
    Try([&] { condition.GetIntVectorValues(tables.intLists); });
    Try([&] { condition.GetStringValues(tables.texts); });
    Try([&] { condition.GetDoubleValues(tables.doubles); });
    Try([&] { condition.GetIntValues(tables.integers); });
}

// The value tables of a segment for one spectrum type.
void TakeTables(READ::ISegmentCondition& segment, const KORU::OMRA::SpectrumTypeKey& key)
{
    ValueTables tables;
    Try([&] { segment.GetKeyedStringVectorValues(tables.textLists, key); });
    Try([&] { segment.GetKeyedDoubleVectorValues(tables.doubleLists, key); });
    Try([&] { segment.GetKeyedIntVectorValues(tables.intLists, key); });
    Try([&] { segment.GetKeyedStringValues(tables.texts, key); });
    Try([&] { segment.GetKeyedDoubleValues(tables.doubles, key); });
    Try([&] { segment.GetKeyedIntValues(tables.integers, key); });
}

void TakeValues(READ::ISpectrumCondition* condition)
{
    if (condition == nullptr)
    {
        return;
    }
    std::vector<float> masses;
    KORU::OMRA::CalibrationTransformatorPtr transformator;
    KORU::DRL::GENERIC::CGuid guid;
    uint32_t code = 0;
    int64_t time = 0;
    float value = 0;
    TakeTables(*condition);
    Try([&] { condition->GetPrecursorMasses(masses); });
    Try([&] { condition->GetCalibrationTransformator(transformator); });
    Try([&] { condition->GetSpectrumGuid(guid); });
    Try([&] { condition->GetMsLevel(code); });
    Try([&] { condition->GetTimeStampMicroseconds(time); });
    Try([&] { condition->GetPolarity(code); });
    Try([&] { condition->GetAcquisitionKind(code); });
    Try([&] { condition->GetScanMode(code); });
    Try([&] { condition->GetConditionValue(value); });
}

void TakeValues(READ::ISegmentCondition* segment)
{
    if (segment == nullptr)
    {
        return;
    }
    std::vector<KORU::OMRA::SpectrumTypeKey> keys;
    TakeTables(*segment);
    Try([&] { segment->GetSpectrumTypeKeys(keys); });
    for (size_t k = 0; k < keys.size() && k < 4; ++k)
    {
        TakeTables(*segment, keys[k]);
    }
}

// Every column of the quick information and, for the first entries, their
// MS/MS records and parameters.
void TakeValues(READ::IQuickInfoCollection& quickInfo)
{
    std::vector<uint32_t> unsigneds;
    std::vector<uint64_t> times;
    std::vector<FloatPair> intervals;
    std::vector<float> floats;
    FloatLists lists;
    std::vector<KORU::OMRA::CalibrationTransformatorPtr> calibrations;
    uint32_t entries = 0;
    Try([&] { entries = quickInfo.GetNumberOfEntries(); });
    Try([&] { quickInfo.GetSpectrumIndexes(unsigneds); });
    Try([&] { quickInfo.GetSegmentIndexes(unsigneds); });
    Try([&] { quickInfo.GetTimeStamps(times); });
    Try([&] { quickInfo.GetSpectrumKinds(unsigneds); });
    Try([&] { quickInfo.GetMeasurementIntervals(intervals); });
    Try([&] { quickInfo.GetFirstPeakIntensities(floats); });
    Try([&] { quickInfo.GetMaximumIntensities(floats); });
    Try([&] { quickInfo.GetIntensitySums(floats); });
    Try([&] { quickInfo.GetPolarities(unsigneds); });
    Try([&] { quickInfo.GetAcquisitionKinds(unsigneds); });
    Try([&] { quickInfo.GetScanModes(unsigneds); });
    Try([&] { quickInfo.GetConditionValues(floats); });
    Try([&] { quickInfo.GetPrecursorCounts(unsigneds); });
    Try([&] { quickInfo.GetPrecursorMassLists(lists); });
    Try([&] { quickInfo.GetCalibrations(calibrations); });
    bool msms = false;
    Try([&] { msms = quickInfo.HasMsMsRecords(); });
    for (uint32_t i = 0; i < entries && i < kWalkLimit; ++i)
    {
        if (msms)
        {
            int32_t code = 0;
            KORU::OMRA::MsMsCodePair first{};
            KORU::OMRA::MsMsCodePair second{};
            std::vector<int32_t> codes;
            std::vector<KORU::OMRA::MsMsFloatPair> pairs;
            Try([&] { quickInfo.GetMsMsHeader(code, second, first, i); });
            Try([&] { quickInfo.GetMsMsList1(codes, i); });
            Try([&] { quickInfo.GetMsMsList2(lists, i); });
            Try([&] { quickInfo.GetMsMsList3(codes, i); });
            Try([&] { quickInfo.GetMsMsList4(lists, i); });
            Try([&] { quickInfo.GetMsMsList5(codes, i); });
            Try([&] { quickInfo.GetMsMsList6(lists, i); });
            Try([&] { quickInfo.GetMsMsList7(pairs, i); });
        }
        for (const int32_t key : {1, 2, 7, 10})
        {
            std::vector<double> vector;
            double real = 0;
            int32_t integer = 0;
            Try([&] { quickInfo.HasParameter(key); });
            Try([&] { quickInfo.GetDoubleVectorParameter(vector, key, i); });
            Try([&] { quickInfo.GetDoubleParameter(real, key, i); });
            Try([&] { quickInfo.GetIntParameter(integer, key, i); });
        }
    }
    // One entry past the end, which must be refused.
    std::vector<int32_t> beyond;
    Try([&] { quickInfo.GetMsMsList1(beyond, entries); });
}

void WalkSpectrum(CAnalysisReadImpl& reader, uint32_t index)
{
    READ::SpectrumConditionPtr condition;
    READ::LineSpectrumPtr line;
    READ::ScanSpectrumPtr scan;
    READ::ExtensionPtr extension;
    uint32_t n = 0;
    bool has = false;
    Try([&] { reader.HasScanSpectrum(has, index); });
    Try([&] { reader.HasLineSpectrum(has, index); });
    Try([&] { reader.HasSpectrumExtension(has, index); });
    Try([&] { reader.GetSpectrum(condition, n, n, index); });
    TakeValues(condition.get());
    Try([&] { reader.GetSpectrum(condition, n, line, n, scan, n, n, extension, n, index); });
    TakeValues(line.get());
    TakeValues(scan.get());
    Try([&] { reader.GetSpectrum(scan, n, index); });
    TakeValues(scan.get());
    Try([&] { reader.GetSpectrum(line, n, index); });
    TakeValues(line.get());
    Try([&] { reader.GetSpectrum(extension, n, index); });
    if (extension)
    {
        Try([&] { extension->HasExtension(KORU::DRL::GENERIC::CGuid()); });
    }
}

void Walk(CAnalysisReadImpl& reader)
{
    Try([&] { reader.Refresh(); });
    Try([&] { reader.IsBeingWritten(); });
    Try([&] { reader.GetAnalysisGuid(); });
    READ::InstrumentInfoPtr info;
    Try([&] { reader.GetInstrumentInfo(info); });
    if (info)
    {
        std::string text;
        uint32_t number = 0;
        Try([&] { info->GetText1(text); });
        Try([&] { info->GetText2(text); });
        Try([&] { info->GetText3(text); });
        Try([&] { info->GetNumber1(number); });
        Try([&] { info->GetNumber2(number); });
    }
    READ::AnalysisConditionPtr condition;
    Try([&] { reader.GetAnalysisCondition(condition); });
    if (condition)
    {
        TakeTables(*condition);
    }
    READ::AnalysisMetaInfoPtr metaInfo;
    reader.GetAnalysisMetaInfo(metaInfo);
    if (metaInfo)
    {
        ParameterDefinitionMap definitions;
        std::map<std::string, int> identifiers;
        KORU::OMRA::CalibrationInformationMap states;
        KORU::DRL::GENERIC::CDateTimeTZI when;
        KORU::OMRA::InstrumentFamilyRecord family;
        std::string text;
        uint32_t number = 0;
        int64_t scaled = 0;
        Try([&] { metaInfo->GetParameterDefinitions(definitions); });
        Try([&] { metaInfo->GetParameterIdentifiers(identifiers); });
        Try([&] { metaInfo->GetCalibrationStates(states); });
        Try([&] { metaInfo->GetAnalysisName(text); });
        Try([&] { metaInfo->GetInstrumentFamily(family); });
        Try([&] { metaInfo->GetAcquisitionDateTime(when); });
        Try([&] { metaInfo->GetMetaInfoNumber(number); });
        Try([&] { metaInfo->GetTimeStampBase(number); });
        Try([&] { metaInfo->GetScaledTimeValue(scaled); });
        Try([&] { metaInfo->GetNumberB(number); });
        Try([&] { metaInfo->GetInstrumentDescription(text); });
        for (const auto& state : states)
        {
            if (state.second)
            {
                Try([&] { state.second->GetTransformator(); });
            }
        }
    }
    READ::QuickInfoCollectionPtr quickInfo;
    Try([&] { reader.GetQuickInfoCollection(quickInfo); });
    if (quickInfo)
    {
        TakeValues(*quickInfo);
        Try([&] { quickInfo->Refresh(); });
    }
    uint32_t segments = 0;
    reader.GetSegmentCount(segments);
    for (uint32_t i = 0; i < segments && i < kWalkLimit; ++i)
    {
        READ::SegmentConditionPtr segment;
        uint32_t number = 0;
        Try([&] { reader.GetSegment(segment, number, i); });
        TakeValues(segment.get());
    }
    uint32_t spectra = 0;
    reader.GetSpectrumCount(spectra);
    for (uint32_t i = 0; i < spectra && i < kWalkLimit; ++i)
    {
        WalkSpectrum(reader, i);
    }
    // One index past the end, which must be refused.
    WalkSpectrum(reader, spectra);
}

// The block readers of the file's objects, each over the input's bytes as
// one block of its kind: the reader reads the same blocks through the
// layouts' own functions, while these are the objects' entry points.
void ReadAsBlocks(const uint8_t* data, size_t size)
{
    const VarTabTypeListPtr types = std::make_shared<const VarTabTypeList>(
        VarTabTypeList{{1, VarDataType::Int32}, {2, VarDataType::Real64}});
    const auto read = [&](auto& object)
    {
        Try(
            [&]
            {
                CBlockReader in(data, size);
                object.ReadBlock(in);
            });
    };
    CAnalysisMetaInfoImpl metaInfo(100);
    CAnalysisConditionImpl analysisCondition;
    CInstrumentInfoImpl instrumentInfo;
    CSegmentConditionImpl segmentCondition(types);
    CSpectrumConditionImpl spectrumCondition(types, 100);
    CScanSpectrumImpl scan;
    CLineSpectrumImpl line(256u);
    CExtensionDataImpl extension;
    read(metaInfo);
    read(analysisCondition);
    read(instrumentInfo);
    read(segmentCondition);
    read(spectrumCondition);
    read(scan);
    read(line);
    read(extension);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const CFuzzSetup setup;
    KORU::TEST::RenewFuzzFolder(setup.Folder());
    if (KORU::TEST::IsFuzzFolder(data, size))
    {
        KORU::TEST::WriteFuzzFolder(setup.Folder(), KORU::TEST::UnpackFuzzFolder(data, size));
    }
    else
    {
        std::ofstream out(setup.Folder() + "/analysis.qel", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        ReadAsBlocks(data, size);
    }
    Try(
        [&]
        {
            uint32_t metaNumber = 0;
            CAnalysisReadImpl reader(setup.Folder(), metaNumber);
            Walk(reader);
        });
    return 0;
}
