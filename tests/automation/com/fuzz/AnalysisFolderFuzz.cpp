// Fuzz entry point of an analysis folder opened as a client opens it: the
// input is a whole folder (tests/support/FuzzFolder.h), unpacked into a
// fresh scratch folder "analysis.d" and removed again after the input. The
// server shell of NUVO is built into the program: it is registered in a
// scratch registry store of the process, "NUVO.MSAnalysis" is found by its
// ProgID there, and each input gets a new analysis object from the class
// factory of that class, which opens the folder: the server finds the
// format from the folder's files, opens the QEL, KEZ or TORVE reader and
// reads the calibration file "Calibrator.ami". When the open succeeds
// everything a client reads is read: the descriptive properties, each
// per-spectrum array of GetAnalysisData, and for every spectrum its
// retention time, polarity, MS/MS stage, isolation and fragmentation data,
// parameters and both spectrum types' masses and intensities, recalibrated
// too. The folder is then opened once more through the data-access
// interfaces, as their other clients open it, and walked with the calls the
// server does not make (tests/support/FuzzAcquiredDataWalk.h): the
// parameters' list values, the calibration states and the spectra of one,
// the spectrum lists of every form. The folder's analysis-level extension
// file "extension.qel", which
// the KEZ reader reads for its MS/MS items, is also read as the extension
// reader's other clients read it: the items of a kind, the items read on
// from there, and each item's bytes. A failing call (its HRESULT and error
// information) is a normal
// outcome; a hostile folder must never read out of bounds, allocate from an
// unchecked count, hang or crash the server.
//
// The server is built in rather than loaded so that the readers' fixed
// waits for companion files still being written (200 ms each) can be
// skipped, as in the format entries: the waits would otherwise make up most
// of the run time of a damaged folder.
//
// Built as a libFuzzer program (fuzz_analysis_folder) when the compiler is
// clang. The test suite runs the same entry over the seed corpus
// (test_analysis_folder_fuzz_seeds).
#include "automation/com/NuvoInterfaces.h"
#include "dataaccess/read/AcquiredData.h"
#include "formats/qel/adapters/AnalysisExtension.h"
#include "foundation/BinaryStream.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComClient.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"
#include "platform/com/server/ServerExports.h"
#include "tests/support/FuzzAcquiredDataWalk.h"
#include "tests/support/FuzzFolder.h"
#include "tests/support/FuzzProcess.h"
#include "tests/support/FuzzSteps.h"
#include "tests/support/ScratchDir.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{

using namespace KORU::NUVO;
using namespace KORU::PLATFORM;

// Spectra read per input, so that one run stays short.
constexpr LONG kSpectrumLimit = 16;
// Parameters read per spectrum.
constexpr LONG kParameterLimit = 64;

constexpr const char16_t* kDataNames[] = {
    u"RetentionTime", u"IonPolarity", u"MSLevel", u"MSPrecursor", u"FirstLineIntensity",
    u"MaxIntensity", u"SumIntensity", u"HighResolutionMass", u"MZMeasurementIntervalStart",
    u"MZMeasurementIntervalEnd", u"NoSuchData"};

// The scratch folder of the process with its registry store (unless the
// caller named one), the server registered in it, the class factory of
// "NUVO.MSAnalysis" as the registry names it, and a sleeper that never
// waits.
class CFuzzSetup
{
public:
    CFuzzSetup()
    {
        KORU::TEST::FuzzRegistryStoreIn(m_Root.Path());
        KORU::TEST::FuzzSkipWaits();
        CLSID clsid{};
        const std::u16string progId = Utf8ToUtf16(kProgIdMSAnalysis);
        if (DllRegisterServer() != S_OK || CLSIDFromProgID(progId.c_str(), &clsid) != S_OK ||
            DllGetClassObject(clsid, IID_IClassFactory, m_Factory.ReceiveVoid()) != S_OK || !m_Factory)
        {
            std::abort();
        }
    }
    CFuzzSetup(const CFuzzSetup&) = delete;
    CFuzzSetup& operator=(const CFuzzSetup&) = delete;

    const std::string& Folder() const { return m_Folder; }
    IClassFactory& Factory() const { return *m_Factory.Get(); }

private:
    const KORU::TEST::CScratchDir m_Root{"folderfuzz"};
    // The analysis folder, made anew for each input.
    const std::string m_Folder = m_Root.File("analysis.d");
    CComPtr<IClassFactory> m_Factory;
};

// Drops the error information that a failed call left.
void Forget(HRESULT hr)
{
    if (FAILED(hr))
    {
        CComPtr<IErrorInfo> info;
        GetErrorInfo(0, info.Receive());
    }
}

void ReadText(IMSAnalysis2& analysis, HRESULT (IMSAnalysis2::*getter)(BSTR*))
{
    CComBSTR text;
    Forget((analysis.*getter)(text.Receive()));
}

void ReadSpectrum(IMSSpectrum2& spectrum)
{
    DOUBLE seconds = 0;
    SpectrumPolarity polarity = IonPolarity_Unknown;
    LONG stage = 0;
    Forget(spectrum.get_RetentionTime(&seconds));
    Forget(spectrum.get_Polarity(&polarity));
    Forget(spectrum.get_MSMSStage(&stage));
    for (const SpectrumTypes type : {SpectrumType_Line, SpectrumType_Profile})
    {
        VARIANT_BOOL has = VARIANT_FALSE;
        Forget(spectrum.HasSpecType(type, &has));
        CComVariant masses;
        CComVariant intensities;
        LONG count = 0;
        Forget(spectrum.GetMassIntensityValues(type, &masses, &intensities, &count));
        for (const VARIANT_BOOL recalibrated : {VARIANT_FALSE, VARIANT_TRUE})
        {
            CComVariant moreMasses;
            CComVariant moreIntensities;
            Forget(spectrum.GetRecalibratedMassIntensityValues(type, recalibrated, &moreMasses, &moreIntensities,
                                                                &count));
        }
    }
    VARIANT_BOOL recalibrated = VARIANT_FALSE;
    Forget(spectrum.HasRecalibratedData(&recalibrated));
    for (const bool isolation : {true, false})
    {
        CComVariant masses;
        SAFEARRAY* modes = nullptr;
        LONG count = 0;
        Forget(isolation ? spectrum.GetIsolationData(&masses, &modes, &count)
                         : spectrum.GetFragmentationData(&masses, &modes, &count));
        if (modes != nullptr)
        {
            SafeArrayDestroy(modes);
        }
    }
    CComPtr<IMSSpectrumParameterCollection> parameters;
    Forget(spectrum.get_MSSpectrumParameterCollection(parameters.Receive()));
    if (!parameters)
    {
        return;
    }
    LONG count = 0;
    Forget(parameters->get_Count(&count));
    for (LONG i = 1; i <= count && i <= kParameterLimit; ++i)
    {
        CComVariant index;
        index.vt = VT_I4;
        index.lVal = i;
        CComPtr<IMSSpectrumParameter> parameter;
        Forget(parameters->get_Item(index, parameter.Receive()));
        if (!parameter)
        {
            continue;
        }
        CComBSTR text;
        Forget(parameter->get_GroupName(text.Receive()));
        Forget(parameter->get_ParameterName(text.Receive()));
        Forget(parameter->get_ParameterUnit(text.Receive()));
        CComVariant value;
        Forget(parameter->get_ParameterValue(&value));
    }
}

void ReadAnalysis(IMSAnalysis2& analysis)
{
    ReadText(analysis, &IMSAnalysis2::get_OperatorName);
    ReadText(analysis, &IMSAnalysis2::get_AnalysisName);
    ReadText(analysis, &IMSAnalysis2::get_AnalysisDateTimeIsoString);
    ReadText(analysis, &IMSAnalysis2::get_SampleName);
    ReadText(analysis, &IMSAnalysis2::get_MethodName);
    ReadText(analysis, &IMSAnalysis2::get_InstrumentDescription);
    ReadText(analysis, &IMSAnalysis2::get_AnalysisDescription);
    DATE date = 0;
    Forget(analysis.get_AnalysisDateTime(&date));
    InstrumentFamily family = InstrumentFamily_Unknown;
    Forget(analysis.get_InstrumentFamily(&family));
    for (const char16_t* name : kDataNames)
    {
        CComBSTR text{std::u16string_view(name)};
        BSTR in = text.Get();
        VARIANT_BOOL has = VARIANT_FALSE;
        Forget(analysis.HasAnalysisData(&in, &has));
        CComVariant values;
        Forget(analysis.GetAnalysisData(&in, &values));
    }
    CComPtr<IMSSpectrumCollection> spectra;
    Forget(analysis.get_MSSpectrumCollection(spectra.Receive()));
    if (!spectra)
    {
        return;
    }
    LONG count = 0;
    Forget(spectra->get_Count(&count));
    // Spectrum numbers are 1-based; one past the end must be refused.
    for (LONG number = 1; number <= count + 1 && number <= kSpectrumLimit; ++number)
    {
        CComPtr<IMSSpectrum> spectrum;
        Forget(spectra->get_Item(number, spectrum.Receive()));
        CComPtr<IMSSpectrum2> spectrum2;
        if (spectrum && SUCCEEDED(spectrum.QueryInterface(IID_IMSSpectrum2, spectrum2)) && spectrum2)
        {
            ReadSpectrum(*spectrum2.Get());
        }
    }
    Forget(analysis.Refresh());
}

// The items of the MS/MS kind, then every further item of the first item's
// kind, and the bytes of each.
void ReadExtension(const std::string& folder)
{
    std::error_code missing;
    if (!std::filesystem::exists(folder + "/extension.qel", missing))
    {
        return;
    }
    KORU::TEST::FuzzStep(
        [&]
        {
            const std::shared_ptr<KORU::OMRA::QEL::READ::IAnalysisExtension> reader =
                KORU::OMRA::QEL::CreateAnalysisExtensionReader(folder);
            KORU::OMRA::AnonymousDataList items;
            reader->GetAnonymousData(items, "BF94F629-5E79-482A-B9A4-0EE3D67D71AC");
            reader->GetMoreAnonymousData(items);
            KORU::DRL::GENERIC::OHeapBinary bytes;
            for (const auto& item : items)
            {
                if (item.second)
                {
                    item.second->GetData(bytes);
                }
            }
        });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const CFuzzSetup setup;
    KORU::TEST::RenewFuzzFolder(setup.Folder());
    KORU::TEST::WriteFuzzFolder(setup.Folder(), KORU::TEST::UnpackFuzzFolder(data, size));
    {
        CComPtr<IMSAnalysis2> analysis;
        if (setup.Factory().CreateInstance(nullptr, IID_IMSAnalysis2, analysis.ReceiveVoid()) != S_OK || !analysis)
        {
            std::abort();
        }
        CComBSTR path(setup.Folder());
        const HRESULT opened = analysis->Open(path.Get());
        Forget(opened);
        if (opened == S_OK)
        {
            ReadAnalysis(*analysis.Get());
        }
    }
    KORU::TEST::FuzzStep(
        [&]
        {
            if (const auto analysis = KORU::OMRA::READ::IAcquiredData::Open(setup.Folder()))
            {
                KORU::TEST::FuzzWalkAcquiredData(*analysis);
            }
        });
    ReadExtension(setup.Folder());
    std::error_code ignored;
    std::filesystem::remove_all(setup.Folder(), ignored);
    return 0;
}
