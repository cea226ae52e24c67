// Fuzz entry point of the QEL analysis reader: the input bytes become the
// "analysis.qel" of a scratch folder, the reader opens it (from its in-file
// tables, as there is no index companion) and every segment, spectrum form
// and analysis-level object is read and its values taken out. A hostile file
// may fail with the library's exceptions; it must never read out of bounds,
// allocate from an unchecked count, hang or crash.
//
// Built as a libFuzzer program (fuzz_qel_reader) when the compiler is
// clang; to let the fuzzer see the library's coverage, configure with
//   CXX=clang++ cmake -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link ...
// The test suite runs the same entry over a seed corpus of the reader's
// fixtures and their mutations (test_reader_fuzz_corpus). Both register the
// test compressor plug-in, so that compressed scans are expanded.
#include "../QelObjectTestSupport.h"

#include "dataaccess/CompressorCatalogue.h"
#include "dataaccess/DataAccessException.h"
#include "formats/qel/objects/AnalysisCondition.h"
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
#include "platform/Clock.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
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

class CNoSleep : public KORU::PLATFORM::ISleeper
{
public:
    void SleepFor(std::chrono::milliseconds) override {}
};

// The scratch folder of the process, the test serialisation factory for the
// conditions' calibrations and a sleeper that never waits.
class CFuzzSetup
{
public:
    CFuzzSetup()
    {
        const char* base = std::getenv("KORU_TEST_TMP");
        const std::filesystem::path root = base != nullptr && *base != '\0'
                                               ? std::filesystem::path(base)
                                               : std::filesystem::temp_directory_path();
        std::filesystem::create_directories(root);
        std::string pattern = (root / "qelfuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
        {
            std::abort();
        }
        m_Folder = pattern;
        m_Factory = KORU::OMRA::QEL::TEST::RegisterTestFactory();
        KORU::PLATFORM::SetSleeper(std::make_shared<CNoSleep>());
        SetUpCompressor();
    }
    ~CFuzzSetup()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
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
        const char* store = std::getenv("KORU_REGISTRY_FILE");
        if (store == nullptr || *store == '\0')
        {
            ::setenv("KORU_REGISTRY_FILE", (m_Folder + "/registry.txt").c_str(), 1);
        }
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

    std::string m_Folder;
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
    Try([&] { line->GetPositions(values); });
    Try([&] { line->GetIntensities(values); });
    Try([&] { line->GetValuesD(values); });
    Try([&] { line->GetMasses(values); });
    Try([&] { line->GetValuesAOnMassAxis(values); });
}

void TakeValues(READ::IScanSpectrum* scan)
{
    if (scan == nullptr)
    {
        return;
    }
    std::vector<double> values;
    std::vector<int32_t> integers;
    float low = 0;
    float high = 0;
    Try([&] { scan->GetIntensities(values); });
    Try([&] { scan->GetIntensities(integers); });
    Try([&] { scan->GetIntensityRange(low, high); });
    Try([&] { scan->GetMasses(values); });
}

void TakeValues(READ::ISpectrumCondition* condition)
{
    if (condition == nullptr)
    {
        return;
    }
    KORU::OMRA::StringListValues texts;
    KORU::OMRA::DoubleValues doubles;
    std::vector<float> masses;
    Try([&] { condition->GetStringVectorValues(texts); });
    Try([&] { condition->GetDoubleValues(doubles); });
    Try([&] { condition->GetPrecursorMasses(masses); });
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
    READ::InstrumentInfoPtr info;
    Try([&] { reader.GetInstrumentInfo(info); });
    READ::AnalysisConditionPtr condition;
    Try([&] { reader.GetAnalysisCondition(condition); });
    READ::AnalysisMetaInfoPtr metaInfo;
    reader.GetAnalysisMetaInfo(metaInfo);
    if (metaInfo)
    {
        ParameterDefinitionMap definitions;
        KORU::OMRA::CalibrationInformationMap states;
        Try([&] { metaInfo->GetParameterDefinitions(definitions); });
        Try([&] { metaInfo->GetCalibrationStates(states); });
    }
    READ::QuickInfoCollectionPtr quickInfo;
    Try([&] { reader.GetQuickInfoCollection(quickInfo); });
    if (quickInfo)
    {
        std::vector<uint64_t> times;
        Try([&] { quickInfo->GetTimeStamps(times); });
    }
    uint32_t segments = 0;
    reader.GetSegmentCount(segments);
    for (uint32_t i = 0; i < segments && i < kWalkLimit; ++i)
    {
        READ::SegmentConditionPtr segment;
        uint32_t number = 0;
        Try([&] { reader.GetSegment(segment, number, i); });
        if (segment)
        {
            std::vector<KORU::OMRA::SpectrumTypeKey> keys;
            Try([&] { segment->GetSpectrumTypeKeys(keys); });
        }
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const CFuzzSetup setup;
    {
        std::ofstream out(setup.Folder() + "/analysis.qel", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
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
