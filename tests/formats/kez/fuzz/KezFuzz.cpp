// Fuzz entry point of the KEZ reader. The input describes an analysis
// folder (see KezFuzzInput.h): either its "analysis.kez" byte for byte, or
// the blocks of a fixture analysis laid out by the fixture writer, with a
// chosen form of the spectrum records, chosen blocks whose digest is wrong
// and, if asked, a session that a writer left unfinished or a file cut
// short. So the decoders see every byte behind valid digests, and the
// reader's handling of digest mismatches, of the old record forms and of
// unfinished containers is reached as well. The analysis is opened and
// everything is read: meta information, parameter definitions, every
// spectrum's parameters, profile and line data, and the quick information.
// A hostile file may fail with the library's exceptions; it must never
// read out of bounds, allocate from an unchecked count, hang or crash.
//
// Built as a libFuzzer program (fuzz_kez_reader) when the compiler is
// clang. The test suite runs the same entry over a seed corpus
// (test_kez_damage).
#include "KezFuzzInput.h"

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
    // The spectrum table read once more, over the summaries gathered above.
    Try([&] { analysis.Refresh(); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CFuzzSetup setup;
    const Bytes file = size > 0 && (data[0] & kWholeFile) != 0 ? Bytes(data + 1, data + size)
                                                               : ContainerOfInput(setup.fixture, data, size);
    Tamrin::TEST::WriteFileBytes(setup.dir, "analysis.d/analysis.kez", file);
    std::shared_ptr<READ::IAcquiredData> analysis;
    Try([&] { analysis = KEZ::CKezReadAnalysis::Create(setup.dir.File("analysis.d")); });
    if (analysis)
    {
        Walk(*analysis);
    }
    return 0;
}
