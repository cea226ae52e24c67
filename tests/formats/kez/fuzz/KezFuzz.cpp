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
#include "tests/support/FuzzSteps.h"
#include "wun/CalibrationServices.h"

#include <cstdint>
#include <cstdlib>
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

using KORU::TEST::FuzzStep;
using KORU::TEST::FuzzTakeValues;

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
        FuzzStep([&] { meta->GetParameterKeys(keys); });
        FuzzStep([&] { meta->GetParameterDefinitions(definitions); });
        FuzzStep([&] { meta->GetAnalysisName(text); });
        FuzzStep([&] { meta->GetOperatorName(text); });
        FuzzStep([&] { meta->GetAcquisitionDateTime(text); });
        FuzzStep([&] { meta->GetInstrumentFamily(family); });
        FuzzStep([&] { meta->GetInstrumentDescription(text); });
        FuzzStep([&] { meta->GetFormatText2(text); });
        FuzzStep([&] { meta->GetFormatText3(text); });
        FuzzStep([&] { meta->GetMethodName(text); });
        FuzzStep([&] { meta->GetSampleName(text); });
        FuzzStep([&] { meta->GetFormatNumber2(number); });
    }
    FuzzStep([&] { analysis.IsAcquiring(); });
    READ::RetentionTimeIndex index;
    analysis.GetRetentionTimeIndex(index);
    READ::SpectrumList spectra;
    analysis.GetSpectra(spectra);
    for (size_t i = 0; i < spectra.size() && i < kSpectrumLimit; ++i)
    {
        std::shared_ptr<READ::IMSSpectrumParameter> parameter;
        std::shared_ptr<READ::IMSSpectrumRawData> raw;
        std::shared_ptr<READ::IMSSpectrumReducedData> line;
        FuzzStep([&] { spectra[i]->GetSpectrumParameter(parameter); });
        FuzzStep([&] { spectra[i]->GetRawData(raw); });
        FuzzStep([&] { spectra[i]->GetReducedData(line); });
        if (parameter)
        {
            DoubleValues doubles;
            IntValues integers;
            std::vector<double> precursors;
            CalibrationTransformatorPtr transformator;
            uint32_t code = 0;
            double seconds = 0;
            FuzzStep([&] { parameter->GetDoubleValues(doubles); });
            FuzzStep([&] { parameter->GetIntValues(integers); });
            FuzzStep([&] { parameter->GetPrecursorMasses(precursors); });
            FuzzStep([&] { parameter->GetCalibrationTransformator(transformator); });
            FuzzStep([&] { parameter->GetPolarity(code); });
            FuzzStep([&] { parameter->GetScanModeCode(code); });
            FuzzStep([&] { parameter->GetRetentionTime(seconds); });
        }
        if (raw)
        {
            FuzzTakeValues(*raw);
        }
        if (line)
        {
            FuzzTakeValues(*line);
            double low = 0;
            double high = 0;
            FuzzStep([&] { line->GetPositionRange(low, high); });
        }
    }
    std::shared_ptr<READ::IQuickInfo> quick;
    FuzzStep([&] { analysis.GetQuickInfo(quick); });
    if (quick)
    {
        std::vector<double> values;
        std::vector<int32_t> codes;
        FuzzStep([&] { quick->GetRetentionTimes(values); });
        FuzzStep([&] { quick->GetIonPolarities(codes); });
        FuzzStep([&] { quick->GetScanModes(codes); });
        FuzzStep([&] { quick->GetMSLevels(codes); });
    }
    // The spectrum table read once more, over the summaries gathered above.
    FuzzStep([&] { analysis.Refresh(); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CFuzzSetup setup;
    const Bytes file = size > 0 && (data[0] & kWholeFile) != 0 ? Bytes(data + 1, data + size)
                                                               : ContainerOfInput(setup.fixture, data, size);
    Tamrin::TEST::WriteFileBytes(setup.dir, "analysis.d/analysis.kez", file);
    std::shared_ptr<READ::IAcquiredData> analysis;
    FuzzStep([&] { analysis = KEZ::CKezReadAnalysis::Create(setup.dir.File("analysis.d")); });
    if (analysis)
    {
        Walk(*analysis);
    }
    return 0;
}
