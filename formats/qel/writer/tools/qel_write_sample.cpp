// Writes a small sample QEL analysis through the data-access write
// interfaces, as an acquisition program of the library's users would: the
// QEL writer is taken from the writer registry (analysis kind 16), filled
// with meta information, two segments, profile and line spectra with a
// time-of-flight calibration, MS/MS spectra with their precursor masses,
// and finished explicitly so that a failure is reported.
//
//   qel_write_sample <new analysis folder>
//
// Exit status 0 when the analysis was written, 1 when writing failed (with
// the message of the data-access or object-model exception), 2 on a usage
// error. The folder must not hold an analysis yet.
#include "dataaccess/CalibrationFactoryRegistry.h"
#include "dataaccess/CreatorRegistry.h"
#include "dataaccess/DataAccessException.h"
#include "formats/qel/adapters/QelWriteAcqData.h"
#include "objectmodel/ZopException.h"
#include "objectmodel/ZopObject.h"
#include "wun/CalibrationServices.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace
{

namespace DA = KORU::OMRA::WRITE;
using KORU::DRL::GENERIC::CGuid;

constexpr uint32_t kPoints = 2000;
// The TOF calibration of every spectrum: flight times are point index +
// kIndexOffset (time base 1), masses up to 1000 over the points.
constexpr double kIndexOffset = 0.0;
constexpr double kC1 = 2.5e8;

struct Peak
{
    double position;
    double height;
};

KORU::OMRA::CalibrationTransformatorPtr MakeTofCalibration()
{
    Koru::WUN::CCalibrationTransformatorFactory factory;
    KORU::OMRA::CalibrationTransformatorPtr transformator;
    factory.CreateCompatibilityTransformator(transformator, kIndexOffset, kC1);
    return transformator;
}

// A profile of Gaussian peaks over a small noise floor.
std::vector<float> Profile(const std::vector<Peak>& peaks)
{
    std::vector<float> values(kPoints);
    for (uint32_t i = 0; i < kPoints; ++i)
    {
        double value = 5.0 + static_cast<double>((i * 7919u) % 13u);
        for (const Peak& peak : peaks)
        {
            const double d = (i - peak.position) / 2.5;
            value += peak.height * std::exp(-0.5 * d * d);
        }
        values[i] = static_cast<float>(value);
    }
    return values;
}

void Check(uint32_t status, const char* what)
{
    if (status != 2)
    {
        throw std::runtime_error(std::string(what) + " was not done (status " + std::to_string(status) + ")");
    }
}

DA::SpectrumParameterPtr Parameter(DA::IAcquiredData& writer, double seconds, uint32_t polarity,
                                   const std::vector<double>& precursors)
{
    DA::SpectrumParameterPtr parameter;
    Check(writer.CreateSpectrumParameter(parameter), "CreateSpectrumParameter");
    Check(parameter->SetRetentionTime(seconds), "SetRetentionTime");
    Check(parameter->SetPolarity(polarity), "SetPolarity");
    Check(parameter->SetScanModeCode(precursors.empty() ? 0 : 2), "SetScanModeCode");
    Check(parameter->SetAcquisitionModeCode(1), "SetAcquisitionModeCode");
    Check(parameter->SetCalibrationTransformator(MakeTofCalibration()), "SetCalibrationTransformator");
    if (!precursors.empty())
    {
        Check(parameter->SetPrecursorMasses(precursors), "SetPrecursorMasses");
    }
    return parameter;
}

DA::RawDataPtr Raw(DA::IAcquiredData& writer, const std::vector<Peak>& peaks)
{
    DA::RawDataPtr raw;
    Check(writer.CreateRawData(raw), "CreateRawData");
    Check(raw->SetIntensityReal32(Profile(peaks)), "SetIntensityReal32");
    Check(raw->SetPointCount(kPoints), "SetPointCount");
    return raw;
}

DA::ReducedDataPtr Lines(DA::IAcquiredData& writer, const std::vector<Peak>& peaks)
{
    DA::ReducedDataPtr reduced;
    Check(writer.CreateReducedData(reduced), "CreateReducedData");
    std::vector<double> positions;
    std::vector<double> heights;
    std::vector<double> widths;
    for (const Peak& peak : peaks)
    {
        positions.push_back(peak.position);
        heights.push_back(peak.height);
        widths.push_back(5.9);
    }
    Check(reduced->SetRawAxis(positions), "SetRawAxis");
    Check(reduced->SetIntensity(heights), "SetIntensity");
    Check(reduced->SetLineValuesA(widths), "SetLineValuesA");
    return reduced;
}

void WriteSample(const std::string& folder)
{
    // The calibration states of the spectra are stored through the
    // process's serialisation factory.
    KORU::OMRA::InternalTransformatorRegistry::RegisterSerializationFactory(
        Koru::ZOP::NewZOPObject<Koru::WUN::CCalibrationTransformatorFactorySerialization>());
    if (!KORU::OMRA::QEL::RegisterQelWriter())
    {
        throw std::runtime_error("the QEL writer could not be registered");
    }
    const auto create = DA::CreatorRegistry::Instance().AcquiredDataTable().LookUp(16);
    if (create == nullptr)
    {
        throw std::runtime_error("no writer for analysis kind 16");
    }
    const std::shared_ptr<DA::IAcquiredData> writer = create(folder, 0, 0);

    std::shared_ptr<DA::IAcquiredDataMetaInfo> meta;
    Check(writer->GetMetaInfo(meta), "GetMetaInfo");
    Check(meta->SetAnalysisName("Sample analysis"), "SetAnalysisName");
    Check(meta->SetOperatorName("Koru demo"), "SetOperatorName");
    Check(meta->SetSampleName("Reserpine 10 pg/ul"), "SetSampleName");
    Check(meta->SetMethodName("tof_msms_demo.m"), "SetMethodName");
    Check(meta->SetInstrumentDescription("QEL demonstration TOF"), "SetInstrumentDescription");
    Check(meta->SetAnalysisDescription("Two segments: MS profile and line spectra, then MS/MS"),
          "SetAnalysisDescription");
    Check(meta->SetAcquisitionDateTime("2026-12-24T10:30:00+01:00"), "SetAcquisitionDateTime");
    KORU::OMRA::InstrumentFamilyRecord family;
    family.m_First = 6;
    Check(meta->SetInstrumentFamily(family), "SetInstrumentFamily");
    Check(meta->SetFormatText2("qel_write_sample"), "SetFormatText2");
    Check(meta->SetFormatText3("1.0"), "SetFormatText3");
    Check(writer->WriteMetaInfo(meta), "WriteMetaInfo");

    // Segment 1: MS spectra with profile and line data.
    std::shared_ptr<DA::ISegment> ms;
    Check(writer->CreateSegment(ms), "CreateSegment");
    CGuid msSegment;
    Check(writer->AddSegment(msSegment, ms), "AddSegment");
    for (int k = 0; k < 3; ++k)
    {
        const std::vector<Peak> peaks = {
            {400.0 + 10 * k, 1200.0}, {950.0, 5000.0 - 800 * k}, {1500.0, 800.0}};
        CGuid spectrum;
        Check(writer->AddRawAndReducedSpectrumToSegment(spectrum, msSegment,
                                                        Parameter(*writer, 1.5 + k, 0, {}),
                                                        Raw(*writer, peaks), Lines(*writer, peaks)),
              "AddRawAndReducedSpectrumToSegment");
    }

    // Segment 2: MS/MS spectra of one precursor, line data only, and one
    // negative-mode profile spectrum.
    std::shared_ptr<DA::ISegment> msms;
    Check(writer->CreateSegment(msms), "CreateSegment");
    CGuid msmsSegment;
    Check(writer->AddSegment(msmsSegment, msms), "AddSegment");
    for (int k = 0; k < 2; ++k)
    {
        const std::vector<Peak> fragments = {{300.0, 900.0}, {720.0 + 5 * k, 2600.0}, {1100.0, 400.0}};
        CGuid spectrum;
        Check(writer->AddReducedSpectrumToSegment(spectrum, msmsSegment,
                                                  Parameter(*writer, 10.0 + k, 0, {609.28}),
                                                  Lines(*writer, fragments)),
              "AddReducedSpectrumToSegment");
    }
    CGuid spectrum;
    Check(writer->AddRawSpectrumToSegment(spectrum, msmsSegment,
                                          Parameter(*writer, 12.0, 1, {609.28, 397.21}),
                                          Raw(*writer, {{640.0, 3000.0}})),
          "AddRawSpectrumToSegment");

    auto* qel = dynamic_cast<KORU::OMRA::QEL::CQelWriteAcqData*>(writer.get());
    if (qel != nullptr)
    {
        qel->Finish();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: qel_write_sample <new analysis folder>\n");
        return 2;
    }
    try
    {
        WriteSample(argv[1]);
        std::printf("wrote the sample QEL analysis into %s: 2 segments, 6 spectra\n", argv[1]);
        return 0;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "qel_write_sample: %s\n", e.what());
        return 1;
    }
    catch (const Koru::ZOP::CZOPPtr<Koru::ZOP::IException>& e)
    {
        // The calibration objects fail with the object model's exceptions,
        // which are no standard exceptions.
        std::fprintf(stderr, "qel_write_sample: %s\n", Koru::ZOP::GetExceptionText(e).c_str());
        return 1;
    }
}
