// Fuzz entry point of the KEZ reader. The input holds the contents of the
// blocks of a fixture analysis, one after the other, each as a 32-bit
// length and its bytes; a block the input does not reach keeps its fixture
// content. The blocks are laid out in a container with valid digests, so
// that the reader's decoders see the bytes; the analysis is opened and
// everything is read: meta information, parameter definitions, every
// spectrum's parameters, profile and line data, and the quick information.
// A hostile block may fail with the library's exceptions; it must never
// read out of bounds, allocate from an unchecked count, hang or crash.
//
// Built as a libFuzzer program (fuzz_kez_reader) when the compiler is
// clang. The test suite runs the same entry over a seed corpus
// (test_kez_damage).
#include "../KezTestSupport.h"

#include "dataaccess/CalibrationFactoryRegistry.h"
#include "formats/kez/KezReadAnalysis.h"
#include "objectmodel/ZopException.h"
#include "wun/CalibrationServices.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace KORU::OMRA;
using namespace KORU::OMRA::KEZ::TEST;

// Spectra walked per input, so that one run stays short.
constexpr size_t kSpectrumLimit = 16;

struct CFuzzSetup
{
    CFuzzSetup()
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        RegisterInternalTransformatorFactories();
    }
    KORU::TEST::CScratchDir dir{"kezfuzz"};
    CFixtureWriter fixture = StandardKez().Container();
};

void Try(const std::function<void()>& step)
{
    try
    {
        step();
    }
    catch (const std::exception&)
    {
    }
    catch (const Koru::ZOP::CZOPPtr<Koru::ZOP::IException>&)
    {
    }
}

template <typename Data> void TakeValues(Data& data)
{
    std::vector<double> values;
    std::vector<float> floats;
    std::vector<int32_t> integers;
    std::vector<uint32_t> unsigneds;
    double low = 0;
    double high = 0;
    Try([&] { data.GetIntensity(values); });
    Try([&] { data.GetIntensityReal32(floats); });
    Try([&] { data.GetIntensityInt32(integers); });
    Try([&] { data.GetIntensityOther(unsigneds); });
    Try([&] { data.GetMZ(values); });
    Try([&] { data.GetRawAxis(values); });
    Try([&] { data.GetRange(low, high); });
}

void Walk(READ::IAcquiredData& analysis)
{
    std::shared_ptr<READ::IAcquiredDataMetaInfo> meta;
    analysis.GetMetaInfo(meta);
    if (meta)
    {
        std::string text;
        uint32_t number = 0;
        InstrumentFamilyRecord family;
        READ::ParameterKeyMap keys;
        READ::ParameterDefinitionMap definitions;
        Try([&] { meta->GetParameterKeys(keys); });
        Try([&] { meta->GetParameterDefinitions(definitions); });
        Try([&] { meta->GetAnalysisName(text); });
        Try([&] { meta->GetOperatorName(text); });
        Try([&] { meta->GetAcquisitionDateTime(text); });
        Try([&] { meta->GetInstrumentFamily(family); });
        Try([&] { meta->GetInstrumentDescription(text); });
        Try([&] { meta->GetFormatText2(text); });
        Try([&] { meta->GetFormatText3(text); });
        Try([&] { meta->GetMethodName(text); });
        Try([&] { meta->GetSampleName(text); });
        Try([&] { meta->GetFormatNumber2(number); });
    }
    Try([&] { analysis.IsAcquiring(); });
    READ::RetentionTimeIndex index;
    analysis.GetRetentionTimeIndex(index);
    READ::SpectrumList spectra;
    analysis.GetSpectra(spectra);
    for (size_t i = 0; i < spectra.size() && i < kSpectrumLimit; ++i)
    {
        std::shared_ptr<READ::IMSSpectrumParameter> parameter;
        std::shared_ptr<READ::IMSSpectrumRawData> raw;
        std::shared_ptr<READ::IMSSpectrumReducedData> line;
        Try([&] { spectra[i]->GetSpectrumParameter(parameter); });
        Try([&] { spectra[i]->GetRawData(raw); });
        Try([&] { spectra[i]->GetReducedData(line); });
        if (parameter)
        {
            DoubleValues doubles;
            IntValues integers;
            std::vector<double> precursors;
            CalibrationTransformatorPtr transformator;
            uint32_t code = 0;
            double seconds = 0;
            Try([&] { parameter->GetDoubleValues(doubles); });
            Try([&] { parameter->GetIntValues(integers); });
            Try([&] { parameter->GetPrecursorMasses(precursors); });
            Try([&] { parameter->GetCalibrationTransformator(transformator); });
            Try([&] { parameter->GetPolarity(code); });
            Try([&] { parameter->GetScanModeCode(code); });
            Try([&] { parameter->GetRetentionTime(seconds); });
        }
        if (raw)
        {
            TakeValues(*raw);
        }
        if (line)
        {
            TakeValues(*line);
            double low = 0;
            double high = 0;
            Try([&] { line->GetPositionRange(low, high); });
        }
    }
    std::shared_ptr<READ::IQuickInfo> quick;
    Try([&] { analysis.GetQuickInfo(quick); });
    if (quick)
    {
        std::vector<double> values;
        std::vector<int32_t> codes;
        Try([&] { quick->GetRetentionTimes(values); });
        Try([&] { quick->GetIonPolarities(codes); });
        Try([&] { quick->GetScanModes(codes); });
        Try([&] { quick->GetMSLevels(codes); });
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CFuzzSetup setup;
    CFixtureWriter writer = setup.fixture;
    size_t at = 0;
    for (FixtureBlock& block : writer.sessions[0].blocks)
    {
        if (at + 4 > size)
        {
            break;
        }
        const uint32_t length = static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
                                static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
        at += 4;
        const size_t n = std::min<size_t>(length, size - at);
        block.content.assign(data + at, data + at + n);
        at += n;
    }
    Tamrin::TEST::WriteFileBytes(setup.dir, "analysis.d/analysis.kez", writer.Build());
    std::shared_ptr<READ::IAcquiredData> analysis;
    Try([&] { analysis = KEZ::CKezReadAnalysis::Create(setup.dir.File("analysis.d")); });
    if (analysis)
    {
        Walk(*analysis);
    }
    return 0;
}
