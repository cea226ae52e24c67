// The toolbox on a spectrum read through the NUVO automation server: the
// program opens the analysis folder given on the command line through the
// typed interfaces of automation/com/NuvoInterfaces.h, takes the profile of
// the first spectrum that has one, fits a calibration to the spectrum's own
// mass axis (the calibrator from a mass axis, which also puts the spectrum
// onto its index grid), smooths the profile (Savitzky-Golay, filter type 1),
// finds its peaks with the sum finder (finder type 4) on that calibration
// and prints them, then prints the isotope pattern of a sum formula.
//
//   toolbox_example <analysis folder> [sum formula, default C6H12O6]
//
// The server must be registered first (koru_regsvr <path of libkoru_nuvo.so>),
// in the registry store that KORU_REGISTRY_FILE names. Exits with status 1
// when a step fails (with the error text), 2 on a usage error.
#include "CallFailure.h"

#include "automation/com/NuvoInterfaces.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComClient.h"
#include "platform/com/ComPtr.h"
#include "toolbox/calibration/CalibSerializationFactory.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/chemistry/AtomComposition.h"
#include "toolbox/chemistry/isotopes/IsoDist.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/core/parameters/SumPeakFinderParameter.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"
#include "toolbox/init/ToolboxInit.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/results/PeakFinderResult.h"
#include "wun/CalibrationServices.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace KORU::PLATFORM;
using namespace KORU::NUVO;

namespace
{

// A failed step, with what the server or the toolbox said.
class CStepFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Throws for a failed call, with the error description the server left.
void Check(HRESULT hr, const char* what)
{
    if (FAILED(hr))
        throw CStepFailure(CallFailure(hr, what));
}

// The doubles of a one-dimensional VT_ARRAY | VT_R8.
std::vector<double> Doubles(const VARIANT& value)
{
    std::vector<double> values;
    if (value.vt != (VT_ARRAY | VT_R8) || value.parray == nullptr || SafeArrayGetDim(value.parray) != 1)
        return values;
    LONG lower = 0;
    LONG upper = -1;
    SafeArrayGetLBound(value.parray, 1, &lower);
    SafeArrayGetUBound(value.parray, 1, &upper);
    for (LONG i = lower; i <= upper; ++i)
    {
        double element = 0.0;
        if (SUCCEEDED(SafeArrayGetElement(value.parray, &i, &element)))
            values.push_back(element);
    }
    return values;
}

// The profile (masses and intensities) of the first spectrum that has one.
void ReadProfile(const std::string& folder, std::vector<double>& masses, std::vector<double>& intensities)
{
    CComPtr<IMSAnalysis2> analysis;
    const HRESULT created = CreateInstanceByProgID(kProgIdMSAnalysis, IID_IMSAnalysis2, analysis.ReceiveVoid());
    if (FAILED(created))
        Check(created, "creating NUVO.MSAnalysis (register the server with koru_regsvr and set "
                       "KORU_REGISTRY_FILE to its registry store)");
    CComBSTR path(folder);
    Check(analysis->Open(path.Get()), "Open");

    CComPtr<IMSSpectrumCollection> spectra;
    Check(analysis->get_MSSpectrumCollection(spectra.Receive()), "MSSpectrumCollection");
    LONG count = 0;
    Check(spectra->get_Count(&count), "Count");
    for (LONG number = 1; number <= count; ++number)
    {
        CComPtr<IMSSpectrum> spectrum;
        Check(spectra->get_Item(number, spectrum.Receive()), "Item");
        CComPtr<IMSSpectrum2> spectrum2;
        Check(spectrum->QueryInterface(IID_IMSSpectrum2, spectrum2.ReceiveVoid()), "QueryInterface(IMSSpectrum2)");
        VARIANT_BOOL hasProfile = VARIANT_FALSE;
        Check(spectrum2->HasSpecType(SpectrumType_Profile, &hasProfile), "HasSpecType");
        if (hasProfile == VARIANT_FALSE)
            continue;
        CComVariant x;
        CComVariant y;
        LONG points = 0;
        Check(spectrum->GetMassIntensityValues(SpectrumType_Profile, &x, &y, &points), "GetMassIntensityValues");
        masses = Doubles(x);
        intensities = Doubles(y);
        std::printf("spectrum %ld: profile of %ld points, %.4f to %.4f\n", static_cast<long>(number),
                    static_cast<long>(points), masses.empty() ? 0.0 : masses.front(),
                    masses.empty() ? 0.0 : masses.back());
        return;
    }
    throw CStepFailure("no spectrum of " + folder + " has a profile");
}

// The calibrator from the mass axis: a TOF calibration fitted to the axis,
// with the spectrum put onto its index grid (index i at masses[i]). The
// factory hands out a facade that it destroys again.
struct CFacadeDeleter
{
    void operator()(KORU::QOR::ICalibSerialization* facade) const
    {
        KORU::QOR::CalibSerializationFactory().Destroy(facade);
    }
};
using FacadePtr = std::unique_ptr<KORU::QOR::ICalibSerialization, CFacadeDeleter>;

int Run(const std::string& folder, const std::string& formula)
{
    // Fills the filter and finder factories, the function objects, the
    // sequence filters (the calibrator from a mass axis needs one) and the
    // periodic table.
    KORU::QOR::InitialiseToolbox();
    // The calibration transformators that the toolbox makes of a calibrator
    // (for the finder's parameters, for the calibrator from a mass axis) are
    // classes of the calibration-interface library.
    Koru::WUN::RegisterCalibrationInterfaceClasses();

    std::vector<double> masses;
    std::vector<double> intensities;
    ReadProfile(folder, masses, intensities);

    FacadePtr facade(KORU::QOR::CalibSerializationFactory().CreateFromMassAxis(masses, intensities));
    auto* calibrator = dynamic_cast<KORU::QOR::CCalibrator*>(facade.get());
    if (calibrator == nullptr)
        throw CStepFailure("no calibration fits the spectrum's mass axis");
    std::printf("calibration fitted to the mass axis: %zu points on its grid\n", intensities.size());

    uint32_t status = 0;
    KORU::QOR::CSavitskyGolayParameter smoothing;
    smoothing.SetWidth(2);
    KORU::QOR::CFilter filter(1, smoothing, &status);
    filter.Filter(nullptr, &intensities, &status);
    if (status != 1)
        throw CStepFailure("smoothing failed with status " + std::to_string(status));

    // The sum finder on the fitted calibration: a median baseline, peaks of
    // about eight points, a signal-to-noise threshold of 3.
    KORU::QOR::CSumPeakFinderParameter parameter;
    parameter.SetCalibrator(*calibrator);
    const double middle = calibrator->IndexToMass(static_cast<uint32_t>(intensities.size() / 2));
    double width = 0.0;
    if (calibrator->DIndexWidthToMassWidth(middle, 8.0, width) == 1)
        parameter.SetPeakWidth(width);
    parameter.SetThreshSN(3.0);
    KORU::QOR::CMedianBaseLineParameter baseline;
    parameter.SetBaseLineParameter(&baseline);
    KORU::QOR::CFinder finder(4);
    finder.SetParameter(parameter, &status);
    if (status == 1)
        finder.Find(nullptr, &intensities, &status);
    KORU::QOR::CPeakFinderResult peaks;
    if (status == 1)
        finder.GetResult(peaks, &status);
    if (status != 1)
        throw CStepFailure("the sum finder failed with status " + std::to_string(status));
    std::printf("sum finder: %zu peaks\n", peaks.GetPeaks().size());
    std::printf("  %12s %14s %10s\n", "mass", "intensity", "s/n");
    for (const KORU::QOR::tagPeakFinderResult& peak : peaks.GetPeaks())
        std::printf("  %12.4f %14.2f %10.1f\n", peak.m_dMass, peak.m_dAbsIntensity, peak.m_dSignalToNoise);

    // The isotope pattern of the formula, singly charged, by the
    // convolution (method 8), peaks down to 0.1 % of the highest.
    const std::shared_ptr<KORU::QOR::AtomComposition_t> composition = KORU::QOR::MakeAtomComposition(formula);
    if (!composition || composition->empty())
        throw CStepFailure("\"" + formula + "\" is no sum formula");
    KORU::QOR::CIsoDist pattern(*composition, 1);
    pattern.CalcPeaks(8, 0.001, 30000.0, false);
    std::vector<double> patternMasses;
    std::vector<double> patternIntensities;
    pattern.GetMasses(patternMasses);
    pattern.GetIntensities(patternIntensities);
    std::printf("isotope pattern of %s, charge 1: %zu peaks\n", formula.c_str(), patternMasses.size());
    for (size_t i = 0; i < patternMasses.size() && i < patternIntensities.size(); ++i)
        std::printf("  %12.5f %10.4f\n", patternMasses[i], patternIntensities[i]);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3 || argv[1][0] == '\0')
    {
        std::fprintf(stderr, "usage: toolbox_example <analysis folder> [sum formula]\n");
        return 2;
    }
    try
    {
        return Run(argv[1], argc == 3 ? argv[2] : "C6H12O6");
    }
    catch (const std::exception& failure)
    {
        std::fprintf(stderr, "toolbox_example: %s\n", failure.what());
        return 1;
    }
}
