// The sequence filters over an analysis written with the library's own QEL
// writer and read back through the data-access read interfaces: sixty TOF
// profile spectra with retention times and their line spectra, the last
// ten written with a calibration whose masses lie 150 ppm high.
//
// - The sequence operation (type 19, selector 2, sub-mode 1) over the
//   spectra of one calibration gives their point-by-point mean.
// - The sequence calibration operation (type 20) brings the peaks of the
//   shifted spectra back onto the reference masses.
// - The peak-list condensation (type 25) over the line spectra returns the
//   peaks that recur, with their frequencies.
#include "FakeSumFinder.h"
#include "SequenceTestSupport.h"

#include "tests/formats/qel/DamagedAnalysisSupport.h"
#include "tests/support/ScratchDir.h"
#include "toolbox/peaks/finders/FinderFactory.h"
#include "toolbox/sequences/PeaklistCondensation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace KORU::TEST::SEQUENCES
{
namespace
{

namespace QT = KORU::OMRA::QEL::TEST;
namespace DA = KORU::OMRA::WRITE;
namespace READ = KORU::OMRA::READ;

constexpr uint32_t kSpectra = 60;
constexpr uint32_t kFirstShifted = 50;
constexpr uint32_t kPoints = 12000;
constexpr double kShift = 150e-6;
const Values kReferences{300.0, 500.0, 800.0, 1100.0, 1400.0};

// Index i at the flight time 7800 + i, mass (t / 500)^2: 243 to 1568. The
// shifted calibration reads every mass 150 ppm high.
CCalibrator Calibration(bool shifted)
{
    return PlainTOF(7800.0, 4e6 * (shifted ? 1.0 + kShift : 1.0));
}

double HeightOf(uint32_t s, size_t k)
{
    return 1000.0 * (1.0 + 0.2 * std::sin(0.37 * s + static_cast<double>(k)));
}

// The peaks of spectrum s: the references in every spectrum, 950 in every
// second, 650 in every fourth.
std::vector<std::pair<double, double>> PeaksOf(uint32_t s)
{
    std::vector<std::pair<double, double>> peaks;
    for (size_t k = 0; k < kReferences.size(); ++k)
    {
        peaks.emplace_back(kReferences[k], HeightOf(s, k));
    }
    if (s % 2 == 0)
    {
        peaks.emplace_back(950.0, 400.0);
    }
    if (s % 4 == 0)
    {
        peaks.emplace_back(650.0, 300.0);
    }
    std::sort(peaks.begin(), peaks.end());
    return peaks;
}

// The profile on the true mass axis: peaks of width 0.15 on a baseline.
std::vector<float> ProfileOf(uint32_t s)
{
    CCalibrator truth = Calibration(false);
    std::vector<float> y(kPoints);
    for (uint32_t i = 0; i < kPoints; ++i)
    {
        const double m = truth.IndexToMass(i);
        double value = 2.0 + 0.01 * s;
        for (const auto& [mass, height] : PeaksOf(s))
        {
            const double d = (m - mass) / 0.15;
            value += height * std::exp(-0.5 * d * d);
        }
        y[i] = static_cast<float>(value);
    }
    return y;
}

void WriteAnalysis(const std::string& folder)
{
    std::shared_ptr<DA::IAcquiredData> writer;
    QT::NewQelWriter(folder, "sequences", writer);
    ASSERT_TRUE(writer);
    std::shared_ptr<DA::ISegment> segmentData;
    QT::ExpectDelivered(writer->CreateSegment(segmentData));
    KORU::DRL::GENERIC::CGuid segment;
    QT::ExpectDelivered(writer->AddSegment(segment, segmentData));
    const TransformatorPtr calibrations[2] = {Koru::WUN::Transformation::ToTransformator(Calibration(false)),
                                             Koru::WUN::Transformation::ToTransformator(Calibration(true))};
    CCalibrator truth = Calibration(false);
    for (uint32_t s = 0; s < kSpectra; ++s)
    {
        DA::SpectrumParameterPtr parameter;
        QT::ExpectDelivered(writer->CreateSpectrumParameter(parameter));
        QT::ExpectDelivered(parameter->SetRetentionTime(2.0 * s));
        QT::ExpectDelivered(parameter->SetAcquisitionModeCode(1));
        QT::ExpectDelivered(parameter->SetCalibrationTransformator(calibrations[s >= kFirstShifted ? 1 : 0]));
        DA::RawDataPtr raw;
        QT::ExpectDelivered(writer->CreateRawData(raw));
        const std::vector<float> profile = ProfileOf(s);
        QT::ExpectDelivered(raw->SetIntensityReal32(profile));
        QT::ExpectDelivered(raw->SetPointCount(kPoints));
        // The line spectrum: the peaks at their flight times.
        Values times;
        Values heights;
        for (const auto& [mass, height] : PeaksOf(s))
        {
            times.push_back(truth.MassToRaw(mass));
            heights.push_back(height);
        }
        DA::ReducedDataPtr lines;
        QT::ExpectDelivered(writer->CreateReducedData(lines));
        QT::ExpectDelivered(lines->SetRawAxis(times));
        QT::ExpectDelivered(lines->SetIntensity(heights));
        KORU::DRL::GENERIC::CGuid spectrum;
        QT::ExpectDelivered(writer->AddRawAndReducedSpectrumToSegment(spectrum, segment, parameter, raw, lines));
    }
    auto* qel = dynamic_cast<KORU::OMRA::QEL::CQelWriteAcqData*>(writer.get());
    ASSERT_NE(qel, nullptr);
    qel->Finish();
}

struct ReadSpectrum
{
    double retentionTime = 0.0;
    TransformatorPtr calibration;
    Values x;
    Values y;
    Values lineX;
    Values lineY;
};

std::vector<ReadSpectrum> ReadAnalysis(const std::string& folder)
{
    std::vector<ReadSpectrum> spectra;
    const std::shared_ptr<READ::IAcquiredData> analysis = READ::IAcquiredData::Open(folder);
    READ::SpectrumList list;
    analysis->GetSpectra(list);
    for (const auto& spectrum : list)
    {
        ReadSpectrum read;
        std::shared_ptr<READ::IMSSpectrumParameter> parameter;
        spectrum->GetSpectrumParameter(parameter);
        parameter->GetRetentionTime(read.retentionTime);
        parameter->GetCalibrationTransformator(read.calibration);
        std::shared_ptr<READ::IMSSpectrumRawData> raw;
        spectrum->GetRawData(raw);
        raw->GetMZ(read.x);
        raw->GetIntensity(read.y);
        std::shared_ptr<READ::IMSSpectrumReducedData> lines;
        spectrum->GetReducedData(lines);
        lines->GetMZ(read.lineX);
        lines->GetIntensity(read.lineY);
        spectra.push_back(std::move(read));
    }
    return spectra;
}

class SequencesEndToEnd : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterAll();
        // The library's sum peak finder once it is registered; until then a
        // stand-in.
        if (!CreateFinderImplementation(4))
        {
            RegisterFakeSumFinder();
        }
        s_Dir = new CScratchDir("sequences");
        WriteAnalysis(s_Dir->File("analysis"));
        s_Spectra = new std::vector<ReadSpectrum>(ReadAnalysis(s_Dir->File("analysis")));
    }
    static void TearDownTestSuite()
    {
        delete s_Spectra;
        delete s_Dir;
    }
    void SetUp() override { ASSERT_EQ(s_Spectra->size(), kSpectra); }

    static CScratchDir* s_Dir;
    static std::vector<ReadSpectrum>* s_Spectra;
};

CScratchDir* SequencesEndToEnd::s_Dir = nullptr;
std::vector<ReadSpectrum>* SequencesEndToEnd::s_Spectra = nullptr;

TEST_F(SequencesEndToEnd, TheAnalysisReadsBackWithItsRetentionTimesAndCalibrations)
{
    for (uint32_t s = 0; s < kSpectra; ++s)
    {
        const ReadSpectrum& read = (*s_Spectra)[s];
        EXPECT_EQ(read.retentionTime, 2.0 * s);
        ASSERT_TRUE(read.calibration);
        ASSERT_EQ(read.x.size(), kPoints);
        ASSERT_EQ(read.y.size(), kPoints);
        const double scale = s >= kFirstShifted ? 1.0 + kShift : 1.0;
        EXPECT_NEAR(read.x[1000], Calibration(false).IndexToMass(1000u) * scale, 1e-9 * read.x[1000]);
        EXPECT_EQ(read.lineX.size(), PeaksOf(s).size());
    }
}

TEST_F(SequencesEndToEnd, TheOperationOverTheSpectraOfOneCalibrationGivesTheirPointByPointMean)
{
    OpSettings settings{.selector = 2, .subMode = 1};
    settings.calibration = (*s_Spectra)[0].calibration;
    auto filter = MakeOperation(settings);
    Values mean(kPoints, 0.0);
    for (uint32_t s = 0; s < kFirstShifted; ++s)
    {
        const ReadSpectrum& read = (*s_Spectra)[s];
        ASSERT_EQ(Add(*filter, {read.x, read.y, 1.0, read.calibration}), 1u);
        for (size_t i = 0; i < kPoints; ++i)
        {
            mean[i] += read.y[i] / kFirstShifted;
        }
    }
    const Columns r = ColumnsOf(ResultOf(*filter));
    ASSERT_EQ(r.x.size(), kPoints);
    for (size_t i = 0; i < kPoints; ++i)
    {
        EXPECT_NEAR(r.x[i], (*s_Spectra)[0].x[i], 1e-9 * r.x[i]) << i;
        EXPECT_NEAR(r.y[i], mean[i], 1e-9 * mean[i]) << i;
    }
}

TEST_F(SequencesEndToEnd, TheCalibrationOperationBringsTheShiftedPeaksBackOntoTheReferences)
{
    CSpectraSeqOpCalibParameter parameter;
    parameter.SetReferenceSource(1);
    parameter.SetReferenceMasses(kReferences);
    parameter.SetResultMode(1);
    uint32_t status = 0;
    CFilter filter(20u, parameter, &status);
    ASSERT_EQ(status, 1u);
    CCalibrator truth = Calibration(false);
    for (uint32_t s = kFirstShifted - 5; s < kSpectra; ++s)
    {
        SCOPED_TRACE(s);
        const ReadSpectrum& read = (*s_Spectra)[s];
        CSpectrumDataParameter data;
        ASSERT_TRUE(data.SetCalibrationTransformator(read.calibration));
        Values y = read.y;
        filter.FilterWithData(&read.x, &y, data, &status);
        ASSERT_EQ(status, 1u);
        TransformatorPtr recalibrated;
        ASSERT_TRUE(data.GetCalibrationTransformator(recalibrated));
        for (const double m : kReferences)
        {
            // The peak's flight time, as the spectrum's data place it.
            const double raw = truth.MassToRaw(m);
            const double before = read.calibration->RawToMass(raw);
            const double after = recalibrated->RawToMass(raw);
            if (s >= kFirstShifted)
            {
                EXPECT_GT(std::fabs(before - m), 100e-6 * m);
            }
            EXPECT_NEAR(after, m, 20e-6 * m) << m;
        }
    }
}

TEST_F(SequencesEndToEnd, TheCondensationOfTheLineSpectraReturnsTheRecurringPeaks)
{
    auto filter = std::make_unique<CFilter>(25u);
    // A relative tolerance of 300 ppm takes the shifted spectra's peaks into
    // the clusters of the others.
    CPeaklistCondensationParameter parameter;
    ASSERT_TRUE(parameter.SetTolerancePpm(300.0));
    uint32_t status = 0;
    filter->SetParameter(parameter, &status);
    ASSERT_EQ(status, 1u);
    for (const ReadSpectrum& read : *s_Spectra)
    {
        Values y = read.lineY;
        filter->Filter(&read.lineX, &y, &status);
        ASSERT_EQ(status, 1u);
    }
    CPeaklistCondensationResult result;
    filter->GetResult(result, &status);
    ASSERT_EQ(status, 1u);
    Values masses;
    Values frequencies;
    result.GetValues1(masses);
    result.GetValues3(frequencies);
    // 650 recurs in a quarter of the spectra, below the 0.3 kept.
    const std::map<double, double> expected{{300.0, 1.0}, {500.0, 1.0}, {800.0, 1.0},
                                            {950.0, 0.5}, {1100.0, 1.0}, {1400.0, 1.0}};
    ASSERT_EQ(masses.size(), expected.size());
    size_t k = 0;
    for (const auto& [mass, frequency] : expected)
    {
        EXPECT_NEAR(masses[k], mass, kShift * mass) << mass;
        EXPECT_DOUBLE_EQ(frequencies[k], frequency) << mass;
        ++k;
    }
}

} // namespace
} // namespace KORU::TEST::SEQUENCES
