// Writes a small QEL analysis and a small TORVE analysis through the
// data-access write interfaces, as a program of one's own does (the steps
// of docs/writing.md), then opens both through the NUVO automation server
// and prints what it serves of them.
//
//   write_example <new folder>
//
// The folder must not exist yet; the program writes <folder>/qel (one
// segment: an MS spectrum with profile and line data, an MS/MS spectrum
// with line data) and <folder>/torve (two profile spectra). Both carry the
// TOF calibration of an m/z 400 to 2000 axis that starts at index 0. The
// server must be registered (koru_regsvr <path of libkoru_nuvo.so>) in the
// registry store that KORU_REGISTRY_FILE names. Exits with status 1 when a
// step fails (with the error text), 2 on a usage error.
#include "CallFailure.h"

#include "automation/com/NuvoInterfaces.h"
#include "dataaccess/CalibrationFactoryRegistry.h"
#include "dataaccess/CreatorRegistry.h"
#include "dataaccess/DataAccessException.h"
#include "formats/qel/adapters/QelLibrary.h"
#include "formats/qel/adapters/QelWriteAcqData.h"
#include "formats/torve/TorveLibrary.h"
#include "objectmodel/ZopException.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComClient.h"
#include "platform/com/ComPtr.h"
#include "toolbox/calibration/CalibSerializationFactory.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "wun/CalibrationServices.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace WRITE = KORU::OMRA::WRITE;
using KORU::DRL::GENERIC::CGuid;
using namespace KORU::PLATFORM;
using namespace KORU::NUVO;

namespace
{

// The analysis kinds under which the writers are registered.
constexpr int32_t kQelKind = 16;
constexpr int32_t kTorveKind = 1;

// The TOF axis of every spectrum: index i at flight time 2 i + 20000, so
// that index 0 lies at m/z 400 and the last point near m/z 2000.
constexpr double kDelay = 20000.0;
constexpr double kTimebase = 2.0;
constexpr double kC1 = 1e6;
constexpr uint32_t kPoints = 12361;

// A status other than 2 (done) of a call that the format holds.
void Check(uint32_t status, const char* what)
{
    if (status != 2)
        throw std::runtime_error(std::string(what) + " answered " + std::to_string(status) + ", not 2");
}

KORU::OMRA::CalibrationTransformatorPtr TofCalibration()
{
    KORU::QOR::CalibSerializationFactory factory;
    KORU::QOR::ICalibSerialization* facade = factory.CreateFromTofConstants(kDelay, kTimebase, 0.0, kC1, 0.0);
    auto* calibrator = dynamic_cast<KORU::QOR::CCalibrator*>(facade);
    if (calibrator == nullptr)
    {
        factory.Destroy(facade);
        throw std::runtime_error("the TOF constants give no calibration");
    }
    KORU::OMRA::CalibrationTransformatorPtr transformator = Koru::WUN::Transformation::ToTransformator(*calibrator);
    factory.Destroy(facade);
    return transformator;
}

double MassAt(uint32_t index)
{
    const double t = index * kTimebase + kDelay;
    return t * t / kC1;
}

// Line positions are values of the calibration's raw axis (for a TOF
// calibration the flight time), not masses.
std::vector<double> RawAxisOf(const KORU::OMRA::CalibrationTransformatorPtr& calibration,
                              const std::vector<double>& masses)
{
    std::vector<double> raw;
    calibration->MassesToRaw(masses, raw);
    return raw;
}

// Gaussian peaks at the given m/z over a small noise floor.
std::vector<double> Profile(const std::vector<double>& peaks, double height)
{
    std::vector<double> values(kPoints);
    for (uint32_t i = 0; i < kPoints; ++i)
    {
        double value = 10.0 + (i * 7919u) % 5u;
        for (const double mz : peaks)
        {
            const double d = (MassAt(i) - mz) / 0.05;
            value += height * std::exp(-0.5 * d * d);
        }
        values[i] = value;
    }
    return values;
}

std::shared_ptr<WRITE::IAcquiredData> CreateWriter(int32_t kind, const std::string& folder)
{
    const WRITE::CreatorRegistry::AcquiredDataCreator create =
        WRITE::CreatorRegistry::Instance().AcquiredDataTable().LookUp(kind);
    if (create == nullptr)
        throw std::runtime_error("no writer is registered for analysis kind " + std::to_string(kind));
    return create(folder, 0, 0);
}

WRITE::SpectrumParameterPtr Parameters(WRITE::IAcquiredData& writer,
                                       const KORU::OMRA::CalibrationTransformatorPtr& calibration, double seconds,
                                       const std::vector<double>& precursors)
{
    WRITE::SpectrumParameterPtr parameters;
    Check(writer.CreateSpectrumParameter(parameters), "CreateSpectrumParameter");
    Check(parameters->SetCalibrationTransformator(calibration), "SetCalibrationTransformator");
    Check(parameters->SetRetentionTime(seconds), "SetRetentionTime");
    Check(parameters->SetPolarity(0), "SetPolarity");
    if (!precursors.empty())
        Check(parameters->SetPrecursorMasses(precursors), "SetPrecursorMasses");
    return parameters;
}

void WriteQel(const std::string& folder)
{
    std::shared_ptr<WRITE::IAcquiredData> writer = CreateWriter(kQelKind, folder);
    const KORU::OMRA::CalibrationTransformatorPtr calibration = TofCalibration();

    std::shared_ptr<WRITE::IAcquiredDataMetaInfo> meta;
    Check(writer->GetMetaInfo(meta), "GetMetaInfo");
    Check(meta->SetAnalysisName("write_example"), "SetAnalysisName");
    Check(meta->SetOperatorName("a newcomer"), "SetOperatorName");
    Check(meta->SetSampleName("two peptides"), "SetSampleName");
    Check(meta->SetAcquisitionDateTime("2026-03-01T09:15:00+01:00"), "SetAcquisitionDateTime");
    Check(writer->WriteMetaInfo(meta), "WriteMetaInfo");

    std::shared_ptr<WRITE::ISegment> segment;
    Check(writer->CreateSegment(segment), "CreateSegment");
    CGuid segmentGuid;
    Check(writer->AddSegment(segmentGuid, segment), "AddSegment");

    // An MS spectrum: its profile and the line data of its two peaks.
    WRITE::RawDataPtr profile;
    Check(writer->CreateRawData(profile), "CreateRawData");
    Check(profile->SetIntensity(Profile({609.28, 1200.5}, 5000.0)), "SetIntensity");
    Check(profile->SetPointCount(kPoints), "SetPointCount");
    WRITE::ReducedDataPtr lines;
    Check(writer->CreateReducedData(lines), "CreateReducedData");
    Check(lines->SetRawAxis(RawAxisOf(calibration, {609.28, 1200.5})), "SetRawAxis");
    Check(lines->SetIntensity({5000.0, 5000.0}), "SetIntensity");
    CGuid spectrum;
    Check(writer->AddRawAndReducedSpectrumToSegment(spectrum, segmentGuid, Parameters(*writer, calibration, 1.5, {}), profile,
                                                    lines),
          "AddRawAndReducedSpectrumToSegment");

    // An MS/MS spectrum of the first peak: line data only.
    WRITE::ReducedDataPtr fragments;
    Check(writer->CreateReducedData(fragments), "CreateReducedData");
    Check(fragments->SetRawAxis(RawAxisOf(calibration, {450.2})), "SetRawAxis");
    Check(fragments->SetIntensity({800.0}), "SetIntensity");
    Check(writer->AddReducedSpectrumToSegment(spectrum, segmentGuid, Parameters(*writer, calibration, 2.5, {609.28}), fragments),
          "AddReducedSpectrumToSegment");

    // Finish completes the files and throws what fails; the writer is then
    // released, so that the analysis is no longer one being written.
    dynamic_cast<KORU::OMRA::QEL::CQelWriteAcqData&>(*writer).Finish();
}

void WriteTorve(const std::string& folder)
{
    std::shared_ptr<WRITE::IAcquiredData> writer = CreateWriter(kTorveKind, folder);
    const KORU::OMRA::CalibrationTransformatorPtr calibration = TofCalibration();
    for (int k = 0; k < 2; ++k)
    {
        WRITE::SpectrumParameterPtr parameters;
        Check(writer->CreateSpectrumParameter(parameters), "CreateSpectrumParameter");
        Check(parameters->SetCalibrationTransformator(calibration), "SetCalibrationTransformator");
        WRITE::RawDataPtr profile;
        Check(writer->CreateRawData(profile), "CreateRawData");
        Check(profile->SetIntensity(Profile({800.0 + 100.0 * k}, 3000.0)), "SetIntensity");
        // The format takes the point count from the intensities: 1.
        if (profile->SetPointCount(kPoints) != 1)
            throw std::runtime_error("SetPointCount of a TORVE profile answered other than 1");
        CGuid spectrum;
        // Each spectrum is written whole as a numbered folder at once.
        Check(writer->AddSpectrum(spectrum, parameters, profile), "AddSpectrum");
    }
}

// Throws for a failed call, with the error description the server left.
void CheckCall(HRESULT hr, const char* what)
{
    if (FAILED(hr))
        throw std::runtime_error(CallFailure(hr, what));
}

void PrintThroughTheServer(const char* format, const std::string& folder)
{
    CComPtr<IMSAnalysis2> analysis;
    CheckCall(CreateInstanceByProgID(kProgIdMSAnalysis, IID_IMSAnalysis2, analysis.ReceiveVoid()),
              "creating NUVO.MSAnalysis (register the server with koru_regsvr first)");
    CComBSTR path(folder);
    CheckCall(analysis->Open(path.Get()), "Open");
    CComBSTR name;
    CheckCall(analysis->get_AnalysisName(name.Receive()), "AnalysisName");
    CComPtr<IMSSpectrumCollection> spectra;
    CheckCall(analysis->get_MSSpectrumCollection(spectra.Receive()), "MSSpectrumCollection");
    LONG count = 0;
    CheckCall(spectra->get_Count(&count), "Count");
    std::printf("%s analysis %s (\"%s\"): %ld spectra\n", format, folder.c_str(), Utf8FromBstr(name.Get()).c_str(),
                static_cast<long>(count));
    for (LONG number = 1; number <= count; ++number)
    {
        CComPtr<IMSSpectrum> spectrum;
        CheckCall(spectra->get_Item(number, spectrum.Receive()), "Item");
        DOUBLE seconds = 0.0;
        CheckCall(spectrum->get_RetentionTime(&seconds), "RetentionTime");
        LONG stage = 0;
        CheckCall(spectrum->get_MSMSStage(&stage), "MSMSStage");
        CComPtr<IMSSpectrum2> spectrum2;
        CheckCall(spectrum->QueryInterface(IID_IMSSpectrum2, spectrum2.ReceiveVoid()), "QueryInterface");
        VARIANT_BOOL hasProfile = VARIANT_FALSE;
        CheckCall(spectrum2->HasSpecType(SpectrumType_Profile, &hasProfile), "HasSpecType");
        const SpectrumTypes type = hasProfile != VARIANT_FALSE ? SpectrumType_Profile : SpectrumType_Line;
        CComVariant masses;
        CComVariant intensities;
        LONG points = 0;
        CheckCall(spectrum->GetMassIntensityValues(type, &masses, &intensities, &points), "GetMassIntensityValues");
        double first = 0.0;
        if (points > 0 && masses.vt == (VT_ARRAY | VT_R8))
        {
            LONG at = 0;
            SafeArrayGetElement(masses.parray, &at, &first);
        }
        std::printf("  spectrum %ld: retention time %g s, MS/MS stage %ld, %s data of %ld points from m/z %.2f\n",
                    static_cast<long>(number), seconds, static_cast<long>(stage),
                    type == SpectrumType_Profile ? "profile" : "line", static_cast<long>(points), first);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: write_example <new folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    try
    {
        // Before the first writer: the calibration-interface classes, the
        // calibration factories (which store the calibrations), then the
        // two formats' writers.
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        KORU::OMRA::RegisterInternalTransformatorFactories();
        if (!KORU::OMRA::QEL::InitialiseLibrary() || !KORU::OMRA::TORVE::InitialiseLibrary())
            throw std::runtime_error("the QEL or TORVE writer could not be registered");

        WriteQel(folder + "/qel");
        WriteTorve(folder + "/torve");
        PrintThroughTheServer("QEL", folder + "/qel");
        PrintThroughTheServer("TORVE", folder + "/torve");
        return 0;
    }
    catch (const std::exception& e)
    {
        // The data-access exceptions (KORU::OMRA::COMRABaseException) are
        // standard exceptions.
        std::fprintf(stderr, "write_example: %s\n", e.what());
    }
    catch (const Koru::ZOP::CZOPPtr<Koru::ZOP::IException>& e)
    {
        // The calibration objects throw the object model's exceptions.
        std::fprintf(stderr, "write_example: %s\n", Koru::ZOP::GetExceptionText(e).c_str());
    }
    return 1;
}
