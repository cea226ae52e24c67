// Fuzz entry point of the TORVE reader. The input is split into the
// parameter texts and the data file of one spectrum folder (see
// TorveFuzzInput.h), written into a scratch tree that the reader opens;
// every spectrum's parameters, calibration, intensities in all forms,
// masses, axis and range are read. A hostile folder may fail with the
// library's exceptions; it must never read out of bounds, allocate from an
// unchecked count, convert a value its target cannot hold, hang or crash.
//
// Built as a libFuzzer program (fuzz_torve_reader) when the compiler is
// clang; to let the fuzzer see the library's coverage, configure with
//   CXX=clang++ cmake -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link ...
// The test suite runs the same entry over a seed corpus (test_torve_damage).
#include "TorveFuzzInput.h"

#include "formats/torve/TorveLibrary.h"
#include "formats/torve/TorveReadAcqData.h"
#include "tests/support/FuzzSteps.h"
#include "tests/support/ScratchDir.h"
#include "wun/CalibrationServices.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

namespace READ = KORU::OMRA::READ;
using namespace KORU::TEST::TORVE;

// Spectra walked per input, so that one run stays short.
constexpr size_t kSpectrumLimit = 4;

struct CFuzzSetup
{
    CFuzzSetup()
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        KORU::OMRA::TORVE::InitialiseLibrary();
    }
    KORU::TEST::CScratchDir dir{"torvefuzz"};
};

using KORU::TEST::FuzzStep;

void WalkSpectrum(READ::IMSSpectrum& spectrum)
{
    std::shared_ptr<READ::IMSSpectrumParameter> parameter;
    FuzzStep([&] { spectrum.GetSpectrumParameter(parameter); });
    if (parameter)
    {
        KORU::OMRA::CalibrationTransformatorPtr transformator;
        uint32_t code = 0;
        double seconds = 0;
        FuzzStep([&] { parameter->GetCalibrationTransformator(transformator); });
        FuzzStep([&] { parameter->GetPolarity(code); });
        FuzzStep([&] { parameter->GetRetentionTime(seconds); });
    }
    std::shared_ptr<READ::IMSSpectrumRawData> raw;
    FuzzStep([&] { spectrum.GetRawData(raw); });
    if (raw)
    {
        uint32_t count = 0;
        FuzzStep([&] { raw->GetPointCount(count); });
        KORU::TEST::FuzzTakeValues(*raw);
    }
    std::shared_ptr<READ::IMSSpectrumReducedData> line;
    FuzzStep([&] { spectrum.GetReducedData(line); });
}

void Walk(READ::IAcquiredData& analysis)
{
    std::shared_ptr<READ::IAcquiredDataMetaInfo> meta;
    FuzzStep([&] { analysis.GetMetaInfo(meta); });
    if (meta)
    {
        std::string text;
        uint32_t number = 0;
        READ::ParameterDefinitionMap definitions;
        FuzzStep([&] { meta->GetAnalysisName(text); });
        FuzzStep([&] { meta->GetFormatNumber2(number); });
        FuzzStep([&] { meta->GetParameterDefinitions(definitions); });
    }
    READ::SpectrumList spectra;
    FuzzStep([&] { analysis.GetSpectra(spectra); });
    for (size_t i = 0; i < spectra.size() && i < kSpectrumLimit; ++i)
    {
        WalkSpectrum(*spectra[i]);
    }
    READ::RetentionTimeIndex index;
    FuzzStep([&] { analysis.GetRetentionTimeIndex(index); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const CFuzzSetup setup;
    const TorveFuzzFiles files = TorveFuzzFilesOf(data, size);
    const std::string tree = setup.dir.File("tree");
    std::error_code ignored;
    std::filesystem::remove_all(tree, ignored);
    setup.dir.Write("tree/acqus", files.acqus);
    if (files.processed)
    {
        setup.dir.Write("tree/pdata/1/procs", files.procs);
        setup.dir.Write("tree/pdata/1/1r", files.data);
    }
    else
    {
        setup.dir.Write("tree/fid", files.data);
    }
    std::shared_ptr<READ::IAcquiredData> analysis;
    FuzzStep([&] { analysis = std::make_shared<KORU::OMRA::TORVE::CTorveReadAcquisitionData>(tree); });
    if (analysis)
    {
        Walk(*analysis);
    }
    return 0;
}
