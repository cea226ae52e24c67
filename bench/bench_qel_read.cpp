// Read throughput and opening cost of QEL analyses. Analyses of profile
// spectra of float intensities with a TOF calibration are written once
// through the data-access write interfaces:
//
// (a) 1,000 spectra of 100,000 points and (b) 10,000 spectra of 1,000
//     points, each read by
//   - BM_BareReferenceLoop: nothing but positioned reads of the scan
//     blocks, conversion of the intensities to doubles and the TOF mass
//     formula;
//   - BM_AutomationPath: as a client does, "NUVO.MSAnalysis" created by its
//     ProgID, every spectrum's masses and intensities fetched through
//     IDispatch into safe arrays, each member's DISPID looked up once as an
//     automation client does.
//   Both report MB/s of stored intensity data (bytes_per_second) and minor
//   page faults per spectrum ("faults_per_spectrum"); the automation path
//   also its rate relative to the bare loop on the same analysis
//   ("ratio_to_bare", from the bare loop's run just before it).
// (c) Opening only, of analyses of 1,000, 10,000 and 100,000 spectra of 100
//     points: BM_BareOpen reads the in-file index with one read and takes
//     the scan offsets out of it; BM_AutomationOpen opens the analysis
//     through the server and asks its spectrum count. Both report the time
//     per spectrum ("us_per_spectrum"); the automation open also the growth
//     of resident memory per spectrum while the analysis is open
//     ("resident_bytes_per_spectrum") and its time relative to the bare open.
// (d) BM_AutomationWalk: the analysis of 100,000 spectra of 100 points
//     opened through the server, each spectrum taken from the collection
//     by Item, its masses and intensities fetched, and released; the
//     growth of resident memory and of the heap per spectrum over the walk
//     after its first 10,000 spectra ("resident_growth_bytes_per_spectrum",
//     "heap_growth_bytes_per_spectrum"), which stays near zero when the
//     collection keeps no spectrum that the client released.
//
// The analyses and the registry store of the server live in a temporary
// folder that is removed at exit.
#include "bench/BenchMemory.h"
#include "bench/BenchRates.h"
#include "bench/BenchScratch.h"
#include "bench/QelIndexOffsets.h"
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
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
namespace DA = KORU::OMRA::WRITE;
using namespace KORU::PLATFORM;

constexpr double kIndexOffset = 0.0;
constexpr double kC1 = 1.0e5;

// The bare loop's rate per analysis (spectra, points), for the ratio.
std::map<std::pair<uint32_t, uint32_t>, double> g_BareBytesPerSecond;
std::map<uint32_t, double> g_BareOpenSeconds;
// The description of the last failed automation call.
std::string g_LastError;

double StoredBytes(uint32_t spectra, uint32_t points)
{
    return double(spectra) * points * sizeof(float);
}

long MinorFaults()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

using KORU::BENCH::HeapBytes;
using KORU::BENCH::ResidentBytes;

// The root folder of the benchmark's analyses with the registry store;
// removed at exit.
class CBenchRoot
{
public:
    CBenchRoot()
    {
        ::setenv("KORU_REGISTRY_FILE", (m_Scratch.Root() / "registry.txt").c_str(), 1);
        KORU::OMRA::InternalTransformatorRegistry::RegisterSerializationFactory(
            Koru::ZOP::NewZOPObject<Koru::WUN::CCalibrationTransformatorFactorySerialization>());
    }
    const fs::path& Path() const { return m_Scratch.Root(); }

private:
    KORU::BENCH::CBenchScratch m_Scratch{"koru_bench_qel_"};
};

CBenchRoot& Root()
{
    static CBenchRoot root;
    return root;
}

// Writes the analysis of that many spectra and points once and returns
// its folder.
const std::string& Analysis(uint32_t spectra, uint32_t points)
{
    static std::map<std::pair<uint32_t, uint32_t>, std::string> folders;
    const auto key = std::make_pair(spectra, points);
    const auto found = folders.find(key);
    if (found != folders.end())
    {
        return found->second;
    }
    const std::string folder =
        (Root().Path() / ("analysis_" + std::to_string(spectra) + "_" + std::to_string(points))).string();
    Koru::WUN::CCalibrationTransformatorFactory factory;
    KORU::OMRA::CalibrationTransformatorPtr tof;
    factory.CreateCompatibilityTransformator(tof, kIndexOffset, kC1);

    auto writer = std::dynamic_pointer_cast<KORU::OMRA::QEL::CQelWriteAcqData>(
        KORU::OMRA::QEL::CQelWriteAcqData::Create(folder, 16, 0, 0));
    std::shared_ptr<DA::IAcquiredDataMetaInfo> meta;
    writer->GetMetaInfo(meta);
    meta->SetAnalysisName("read throughput");
    writer->WriteMetaInfo(meta);
    std::vector<float> intensities(points);
    for (uint32_t k = 0; k < spectra; ++k)
    {
        for (uint32_t i = 0; i < points; ++i)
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
    return folders.emplace(key, folder).first->second;
}

void BM_BareReferenceLoop(benchmark::State& state)
{
    const auto spectra = static_cast<uint32_t>(state.range(0));
    const auto points = static_cast<uint32_t>(state.range(1));
    const std::string path = Analysis(spectra, points) + "/analysis.qel";
    KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO file;
    if (!file.Open(path, KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO::ModeReadShared))
    {
        state.SkipWithError("cannot open analysis.qel");
        return;
    }
    const std::vector<uint64_t> offsets =
        KORU::BENCH::QelBlockOffsets(file, KORU::OMRA::QEL::FileIndexBlock::ScanSpectra);
    std::vector<uint8_t> head(44);
    std::vector<float> stored;
    std::vector<double> intensities;
    std::vector<double> masses;
    double checksum = 0.0;
    const long faults = MinorFaults();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        for (const uint64_t offset : offsets)
        {
            uint64_t done = 0;
            file.ReadAt(offset, head.data(), head.size(), done);
            uint32_t count = 0;
            for (size_t b = 0; b < 4; ++b)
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
    g_BareBytesPerSecond[{spectra, points}] =
        KORU::BENCH::ReportStoredBytes(state, start, StoredBytes(spectra, points));
    state.counters["faults_per_spectrum"] =
        double(MinorFaults() - faults) / (double(spectra) * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BareReferenceLoop)
    ->Args({1000, 100000})
    ->Args({10000, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_BareOpen(benchmark::State& state)
{
    const auto spectra = static_cast<uint32_t>(state.range(0));
    const std::string path = Analysis(spectra, 100) + "/analysis.qel";
    const auto start = std::chrono::steady_clock::now();
    size_t found = 0;
    for (auto _ : state)
    {
        KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO file;
        if (!file.Open(path, KORU::OMRA::CONTAINER::CFileAccessLOWSTDIO::ModeReadShared))
        {
            state.SkipWithError("cannot open analysis.qel");
            return;
        }
        found += KORU::BENCH::QelBlockOffsets(file, KORU::OMRA::QEL::FileIndexBlock::ScanSpectra).size();
        benchmark::DoNotOptimize(found);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double perOpen = seconds / static_cast<double>(state.iterations());
    g_BareOpenSeconds[spectra] = perOpen;
    state.counters["us_per_spectrum"] = perOpen * 1e6 / spectra;
}
BENCHMARK(BM_BareOpen)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef KORU_NUVO_SERVER
// A member of an automation interface, called by name. As an automation
// client does, its DISPID is looked up with GetIDsOfNames once, on the
// first call, and reused for every object of the same interface.
struct CMember
{
    explicit CMember(const char* memberName) : name(memberName), wide(Utf8ToUtf16(memberName)) {}
    const char* name;
    std::u16string wide;
    DISPID id = DISPID_UNKNOWN;
};

// One IDispatch call of the member; false when it fails.
bool Call(IDispatch* object, CMember& member, std::vector<VARIANT> arguments, VARIANT* result)
{
    const char* name = member.name;
    if (member.id == DISPID_UNKNOWN)
    {
        LPOLESTR names[1] = {const_cast<LPOLESTR>(member.wide.c_str())};
        if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &member.id)))
        {
            member.id = DISPID_UNKNOWN;
            return false;
        }
    }
    const DISPID id = member.id;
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

// The server loaded and registered once; false with the reason in error.
bool ServerReady(std::string& error)
{
    static CDynamicLibrary server;
    if (!server.IsLoaded() && !server.Load(KORU_NUVO_SERVER, error))
    {
        return false;
    }
    auto registerServer = reinterpret_cast<PFN_DllRegisterServer>(server.GetSymbol("DllRegisterServer"));
    if (registerServer == nullptr || FAILED(registerServer()))
    {
        error = "the server did not register";
        return false;
    }
    return true;
}

// An analysis object opened on the folder, with its spectrum collection.
struct COpened
{
    CComPtr<IDispatch> analysis;
    CComVariant collection;
};

bool OpenThroughTheServer(const std::string& folder, COpened& opened, std::string& error)
{
    if (FAILED(CreateInstanceByProgID("NUVO.MSAnalysis", IID_IDispatch, opened.analysis.ReceiveVoid())))
    {
        error = "cannot create NUVO.MSAnalysis";
        return false;
    }
    VARIANT path{};
    path.vt = VT_BSTR;
    path.bstrVal = BstrFromUtf8(folder);
    static CMember open("Open");
    static CMember spectrumCollection("MSSpectrumCollection");
    CComVariant ignored;
    if (!Call(opened.analysis.Get(), open, {path}, &ignored))
    {
        error = "Open failed: " + g_LastError;
        return false;
    }
    if (!Call(opened.analysis.Get(), spectrumCollection, {}, &opened.collection) ||
        opened.collection.vt != VT_DISPATCH)
    {
        error = "no spectrum collection";
        return false;
    }
    return true;
}

void BM_AutomationPath(benchmark::State& state)
{
    const auto spectrumCount = static_cast<uint32_t>(state.range(0));
    const auto points = static_cast<uint32_t>(state.range(1));
    const std::string folder = Analysis(spectrumCount, points);
    std::string error;
    COpened opened;
    if (!ServerReady(error) || !OpenThroughTheServer(folder, opened, error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    IDispatch* spectra = opened.collection.pdispVal;
    CMember item("Item");
    CMember getValues("GetMassIntensityValues");
    double checksum = 0.0;
    const long faults = MinorFaults();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        for (LONG number = 1; number <= static_cast<LONG>(spectrumCount); ++number)
        {
            CComVariant spectrum;
            if (!Call(spectra, item, {Long(number)}, &spectrum) || spectrum.vt != VT_DISPATCH)
            {
                state.SkipWithError("Item failed");
                return;
            }
            CComVariant masses;
            CComVariant intensities;
            CComVariant count;
            if (!Call(spectrum.pdispVal, getValues, {Long(1), Out(&masses), Out(&intensities)},
                      &count))
            {
                state.SkipWithError("GetMassIntensityValues failed");
                return;
            }
            checksum += Touch(masses) + Touch(intensities);
        }
        benchmark::DoNotOptimize(checksum);
    }
    const double rate = KORU::BENCH::ReportStoredBytes(state, start, StoredBytes(spectrumCount, points));
    state.counters["faults_per_spectrum"] =
        double(MinorFaults() - faults) / (double(spectrumCount) * static_cast<double>(state.iterations()));
    KORU::BENCH::ReportRatioToBare(state, rate, g_BareBytesPerSecond[{spectrumCount, points}]);
}
BENCHMARK(BM_AutomationPath)
    ->Args({1000, 100000})
    ->Args({10000, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_AutomationOpen(benchmark::State& state)
{
    const auto spectrumCount = static_cast<uint32_t>(state.range(0));
    const std::string folder = Analysis(spectrumCount, 100);
    std::string error;
    if (!ServerReady(error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    KORU::BENCH::COpeningFigures figures;
    for (auto _ : state)
    {
        figures.Begin();
        COpened opened;
        if (!OpenThroughTheServer(folder, opened, error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
        static CMember countMember("Count");
        CComVariant count;
        if (!Call(opened.collection.pdispVal, countMember, {}, &count) || count.vt != VT_I4 ||
            count.lVal != static_cast<LONG>(spectrumCount))
        {
            state.SkipWithError("wrong spectrum count");
            return;
        }
        figures.End();
    }
    const double seconds = figures.Report(state, spectrumCount);
    const double iterations = static_cast<double>(state.iterations());
    const double bare = g_BareOpenSeconds[spectrumCount];
    if (bare > 0.0 && seconds > 0.0)
    {
        state.counters["ratio_to_bare"] = bare / (seconds / iterations);
    }
}
void BM_AutomationWalk(benchmark::State& state)
{
    constexpr uint32_t kWalked = 100000;
    constexpr uint32_t kSettled = 10000;
    const std::string folder = Analysis(kWalked, 100);
    std::string error;
    if (!ServerReady(error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    double resident = 0.0;
    double heap = 0.0;
    CMember item("Item");
    CMember getValues("GetMassIntensityValues");
    double checksum = 0.0;
    for (auto _ : state)
    {
        COpened opened;
        if (!OpenThroughTheServer(folder, opened, error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
        IDispatch* spectra = opened.collection.pdispVal;
        double residentSettled = 0.0;
        double heapSettled = 0.0;
        for (LONG number = 1; number <= static_cast<LONG>(kWalked); ++number)
        {
            if (number == kSettled + 1)
            {
                residentSettled = ResidentBytes();
                heapSettled = HeapBytes();
            }
            CComVariant spectrum;
            if (!Call(spectra, item, {Long(number)}, &spectrum) || spectrum.vt != VT_DISPATCH)
            {
                state.SkipWithError("Item failed");
                return;
            }
            CComVariant masses;
            CComVariant intensities;
            CComVariant count;
            if (!Call(spectrum.pdispVal, getValues, {Long(1), Out(&masses), Out(&intensities)}, &count))
            {
                state.SkipWithError("GetMassIntensityValues failed");
                return;
            }
            checksum += Touch(masses) + Touch(intensities);
        }
        resident += ResidentBytes() - residentSettled;
        heap += HeapBytes() - heapSettled;
    }
    benchmark::DoNotOptimize(checksum);
    const double perSpectrum = static_cast<double>(state.iterations()) * (kWalked - kSettled);
    state.counters["resident_growth_bytes_per_spectrum"] = resident / perSpectrum;
    state.counters["heap_growth_bytes_per_spectrum"] = heap / perSpectrum;
}
BENCHMARK(BM_AutomationWalk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

BENCHMARK(BM_AutomationOpen)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace
