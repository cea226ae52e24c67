// Read throughput of QEL profile spectra. An analysis of 1,000 profile
// spectra of 100,000 float intensities with a TOF calibration is written
// once through the data-access write interfaces; then
//
// - BM_BareReferenceLoop reads it with nothing but positioned reads of the
//   scan blocks, conversion of the intensities to doubles and the TOF mass
//   formula;
// - BM_AutomationPath opens it as a client does: "NUVO.MSAnalysis" created
//   by its ProgID, every spectrum's masses and intensities fetched through
//   IDispatch into safe arrays.
//
// Both report MB/s of stored intensity data (bytes_per_second); the
// automation path also reports its rate relative to the bare loop
// ("ratio_to_bare", from the bare loop's run just before it). The analysis
// and the registry store of the server live in a temporary folder that is
// removed at exit.
#include "bench/BenchRates.h"
#include "bench/BenchScratch.h"
#include "dataaccess/CalibrationFactoryRegistry.h"
#include "dataaccess/FileAccessLOWSTDIO.h"
#include "formats/qel/BlockView.h"
#include "formats/qel/FileBlocks.h"
#include "formats/qel/FixedBlocks.h"
#include "formats/qel/adapters/QelWriteAcqData.h"
#include "foundation/Guid.h"
#include "objectmodel/ZopObject.h"
#include "platform/DynamicLibrary.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComClient.h"
#include "platform/com/ComPtr.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"
#include "wun/CalibrationServices.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
namespace DA = KORU::OMRA::WRITE;
using namespace KORU::PLATFORM;

constexpr uint32_t kSpectra = 1000;
constexpr uint32_t kPoints = 100000;
constexpr double kIndexOffset = 0.0;
constexpr double kC1 = 1.0e5;
constexpr double kStoredBytes = double(kSpectra) * kPoints * sizeof(float);

double g_BareBytesPerSecond = 0.0;
// The description of the last failed automation call.
std::string g_LastError;

// The analysis folder with its registry store; removed at exit.
class CBenchAnalysis
{
public:
    CBenchAnalysis()
    {
        ::setenv("KORU_REGISTRY_FILE", (m_Scratch.Root() / "registry.txt").c_str(), 1);
        m_Folder = (m_Scratch.Root() / "analysis").string();
        Write();
    }
    const std::string& Folder() const { return m_Folder; }

private:
    void Write()
    {
        KORU::OMRA::InternalTransformatorRegistry::RegisterSerializationFactory(
            Koru::ZOP::NewZOPObject<Koru::WUN::CCalibrationTransformatorFactorySerialization>());
        Koru::WUN::CCalibrationTransformatorFactory factory;
        KORU::OMRA::CalibrationTransformatorPtr tof;
        factory.CreateCompatibilityTransformator(tof, kIndexOffset, kC1);

        auto writer = std::dynamic_pointer_cast<KORU::OMRA::QEL::CQelWriteAcqData>(
            KORU::OMRA::QEL::CQelWriteAcqData::Create(m_Folder, 16, 0, 0));
        std::shared_ptr<DA::IAcquiredDataMetaInfo> meta;
        writer->GetMetaInfo(meta);
        meta->SetAnalysisName("read throughput");
        writer->WriteMetaInfo(meta);
        std::vector<float> intensities(kPoints);
        for (uint32_t k = 0; k < kSpectra; ++k)
        {
            for (uint32_t i = 0; i < kPoints; ++i)
            {
                intensities[i] = static_cast<float>((i * 31u + k) % 1000u);
            }
            DA::SpectrumParameterPtr parameter;
            writer->CreateSpectrumParameter(parameter);
            parameter->SetRetentionTime(0.1 * k);
            parameter->SetCalibrationTransformator(tof);
            DA::RawDataPtr raw;
            writer->CreateRawData(raw);
            raw->SetIntensityReal32(intensities);
            KORU::DRL::GENERIC::CGuid spectrum;
            writer->AddSpectrum(spectrum, parameter, raw);
        }
        writer->Finish();
    }

    KORU::BENCH::CBenchScratch m_Scratch{"koru_bench_qel_"};
    std::string m_Folder;
};

CBenchAnalysis& Analysis()
{
    static CBenchAnalysis analysis;
    return analysis;
}

// The offsets of the scan blocks from the file's in-file index.
std::vector<uint64_t> ScanOffsets(KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO& file)
{
    using namespace KORU::OMRA::QEL;
    std::vector<uint8_t> headerBytes(FileHeader::kSize);
    uint64_t done = 0;
    file.ReadAt(0, headerBytes.data(), headerBytes.size(), done);
    CBlockReader headerIn(headerBytes);
    FileHeader header;
    header.Decode(headerIn);
    std::vector<uint8_t> indexBytes(file.GetLength() - header.m_IndexOffset);
    file.ReadAt(header.m_IndexOffset, indexBytes.data(), indexBytes.size(), done);
    CBlockReader indexIn(indexBytes);
    FileIndexBlock index;
    index.Read(indexIn);
    std::vector<uint64_t> offsets;
    for (const FileIndexEntry& entry : index.m_Lists[FileIndexBlock::ScanSpectra])
    {
        offsets.push_back(entry.m_Offset);
    }
    return offsets;
}

void BM_BareReferenceLoop(benchmark::State& state)
{
    const std::string path = Analysis().Folder() + "/analysis.qel";
    KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO file;
    if (!file.Open(path, KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO::ModeReadShared))
    {
        state.SkipWithError("cannot open analysis.qel");
        return;
    }
    const std::vector<uint64_t> offsets = ScanOffsets(file);
    std::vector<uint8_t> head(44);
    std::vector<float> stored;
    std::vector<double> intensities;
    std::vector<double> masses;
    double checksum = 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        for (const uint64_t offset : offsets)
        {
            uint64_t done = 0;
            file.ReadAt(offset, head.data(), head.size(), done);
            uint32_t count = 0;
            for (int b = 0; b < 4; ++b)
            {
                count |= static_cast<uint32_t>(head[24 + b]) << (8 * b);
            }
            stored.resize(count);
            file.ReadAt(offset + 44, stored.data(), count * sizeof(float), done);
            intensities.assign(stored.begin(), stored.end());
            masses.resize(count);
            for (uint32_t i = 0; i < count; ++i)
            {
                const double t = i + kIndexOffset;
                masses[i] = kC1 * 1e-12 * t * t;
            }
            checksum += masses[count / 2] + intensities[count / 2];
        }
        benchmark::DoNotOptimize(checksum);
    }
    g_BareBytesPerSecond = KORU::BENCH::ReportStoredBytes(state, start, kStoredBytes);
}
BENCHMARK(BM_BareReferenceLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef KORU_NUVO_SERVER
// One IDispatch call by name; false when it fails.
bool Call(IDispatch* object, const char* name, std::vector<VARIANT> arguments, VARIANT* result)
{
    const std::u16string wide = Utf8ToUtf16(name);
    LPOLESTR names[1] = {const_cast<LPOLESTR>(wide.c_str())};
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)))
    {
        return false;
    }
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    EXCEPINFO exception{};
    UINT argError = 0;
    const HRESULT hr =
        object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params,
                       result, &exception, &argError);
    if (FAILED(hr) && exception.bstrDescription != nullptr)
    {
        g_LastError = std::string(name) + ": " + Utf8FromBstr(exception.bstrDescription);
    }
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    for (VARIANT& argument : arguments)
    {
        if (argument.vt == VT_BSTR)
        {
            VariantClear(&argument);
        }
    }
    return SUCCEEDED(hr);
}

VARIANT Long(LONG value)
{
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

VARIANT Out(VARIANT* target)
{
    VARIANT v{};
    v.vt = VT_BYREF | VT_VARIANT;
    v.pvarVal = target;
    return v;
}

// The first element of a double safe array, touched through its data.
double Touch(const VARIANT& value)
{
    if (value.vt != (VT_ARRAY | VT_R8) || value.parray == nullptr)
    {
        return 0.0;
    }
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(value.parray, &data)))
    {
        return 0.0;
    }
    const double first = *static_cast<const double*>(data);
    SafeArrayUnaccessData(value.parray);
    return first;
}

void BM_AutomationPath(benchmark::State& state)
{
    const std::string folder = Analysis().Folder();
    static CDynamicLibrary server;
    std::string error;
    if (!server.IsLoaded() && !server.Load(KORU_NUVO_SERVER, error))
    {
        state.SkipWithError(("cannot load the server: " + error).c_str());
        return;
    }
    auto registerServer = reinterpret_cast<PFN_DllRegisterServer>(server.GetSymbol("DllRegisterServer"));
    if (registerServer == nullptr || FAILED(registerServer()))
    {
        state.SkipWithError("the server did not register");
        return;
    }
    CComPtr<IDispatch> analysis;
    if (FAILED(CreateInstanceByProgID("NUVO.MSAnalysis", IID_IDispatch, analysis.ReceiveVoid())))
    {
        state.SkipWithError("cannot create NUVO.MSAnalysis");
        return;
    }
    VARIANT path{};
    path.vt = VT_BSTR;
    path.bstrVal = BstrFromUtf8(folder);
    CComVariant ignored;
    if (!Call(analysis.Get(), "Open", {path}, &ignored))
    {
        state.SkipWithError(("Open failed: " + g_LastError).c_str());
        return;
    }
    CComVariant collection;
    if (!Call(analysis.Get(), "MSSpectrumCollection", {}, &collection) || collection.vt != VT_DISPATCH)
    {
        state.SkipWithError("no spectrum collection");
        return;
    }
    IDispatch* spectra = collection.pdispVal;
    double checksum = 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        for (LONG number = 1; number <= static_cast<LONG>(kSpectra); ++number)
        {
            CComVariant spectrum;
            if (!Call(spectra, "Item", {Long(number)}, &spectrum) || spectrum.vt != VT_DISPATCH)
            {
                state.SkipWithError("Item failed");
                return;
            }
            CComVariant masses;
            CComVariant intensities;
            CComVariant points;
            if (!Call(spectrum.pdispVal, "GetMassIntensityValues", {Long(1), Out(&masses), Out(&intensities)},
                      &points))
            {
                state.SkipWithError("GetMassIntensityValues failed");
                return;
            }
            checksum += Touch(masses) + Touch(intensities);
        }
        benchmark::DoNotOptimize(checksum);
    }
    KORU::BENCH::ReportRatioToBare(state, KORU::BENCH::ReportStoredBytes(state, start, kStoredBytes),
                                   g_BareBytesPerSecond);
}
BENCHMARK(BM_AutomationPath)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace
