// End to end: a run of profile and line spectra written by the QEL writer
// over retention time (a slowly drifting background with a little noise,
// one transient peak), read back through the data-access read interfaces
// and offered to the toolbox by a sequence access whose sequence axis is
// the retention times. Both sequence baselines recover the background at
// every node, the transient reaches none of them, and the line container
// shows the written lines.
#include "dataaccess/CalibrationFactoryRegistry.h"
#include "dataaccess/CreatorRegistry.h"
#include "dataaccess/read/AcquiredData.h"
#include "dataaccess/read/Spectrum.h"
#include "formats/qel/adapters/QelLibrary.h"
#include "formats/qel/adapters/QelWriteAcqData.h"
#include "objectmodel/ZopObject.h"
#include "tests/support/ScratchDir.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/sequences/data/SpectraSeqData.h"
#include "toolbox/sequences/processors/SpectraSeqProc.h"
#include "wun/CalibrationServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace KORU::QOR::TEST
{
namespace
{

namespace READ = KORU::OMRA::READ;
namespace WRITE = KORU::OMRA::WRITE;

constexpr uint32_t kSpectra = 100;
constexpr uint32_t kPoints = 1000;
constexpr uint32_t kTransientSpectrum = 50;
constexpr uint32_t kTransientPoint = 500;
// The nodes may lie below the background by the noise amplitude (the
// remedian keeps low values) and away from it by the drift across a node
// window (0.02 per second over at most 130 s).
constexpr double kNoise = 3.0;
constexpr double kTolerance = kNoise + 0.02 * 130.0 + 0.5;

double RetentionTime(uint32_t i)
{
    return 1.0 + 2.0 * i;
}

// The background at point k and time t: rising along the axis, drifting
// slowly over the run.
double Background(uint32_t k, double t)
{
    return 200.0 + 0.05 * k + 0.02 * t;
}

double Noise(uint32_t i, uint32_t k)
{
    return static_cast<double>((i * 31u + k * 17u) % 7u) - kNoise;
}

double Transient(uint32_t i, uint32_t k)
{
    if (i != kTransientSpectrum)
    {
        return 0.0;
    }
    const double d = (static_cast<double>(k) - kTransientPoint) / 4.0;
    return 5000.0 * std::exp(-0.5 * d * d);
}

// The lines of spectrum i: four in every spectrum, a fifth in the even
// ones, their raw positions jittering by a twentieth of a point.
std::map<double, double> LinesOf(uint32_t i)
{
    const double jitter = 0.05 * (static_cast<double>(i % 3) - 1.0);
    std::map<double, double> lines;
    for (uint32_t j = 0; j < 4; ++j)
    {
        lines[200.0 * (j + 1) + jitter] = 1000.0 + 10.0 * i + 100.0 * j;
    }
    if (i % 2 == 0)
    {
        lines[500.0 + jitter] = 50.0 + i;
    }
    return lines;
}

KORU::OMRA::CalibrationTransformatorPtr TofCalibration()
{
    Koru::WUN::CCalibrationTransformatorFactory factory;
    KORU::OMRA::CalibrationTransformatorPtr transformator;
    factory.CreateCompatibilityTransformator(transformator, 0.0, 2.5e8);
    return transformator;
}

void Delivered(uint32_t status)
{
    ASSERT_EQ(status, 2u);
}

void WriteRun(const std::string& folder)
{
    KORU::OMRA::InternalTransformatorRegistry::RegisterSerializationFactory(
        Koru::ZOP::NewZOPObject<Koru::WUN::CCalibrationTransformatorFactorySerialization>());
    ASSERT_TRUE(KORU::OMRA::QEL::InitialiseLibrary());
    const auto create = WRITE::CreatorRegistry::Instance().AcquiredDataTable().LookUp(16);
    ASSERT_NE(create, nullptr);
    const std::shared_ptr<WRITE::IAcquiredData> writer = create(folder, 0, 0);
    std::shared_ptr<WRITE::IAcquiredDataMetaInfo> meta;
    Delivered(writer->GetMetaInfo(meta));
    Delivered(meta->SetAnalysisName("sequence baseline run"));
    Delivered(writer->WriteMetaInfo(meta));
    std::shared_ptr<WRITE::ISegment> segmentData;
    Delivered(writer->CreateSegment(segmentData));
    KORU::DRL::GENERIC::CGuid segment;
    Delivered(writer->AddSegment(segment, segmentData));
    for (uint32_t i = 0; i < kSpectra; ++i)
    {
        WRITE::SpectrumParameterPtr parameter;
        Delivered(writer->CreateSpectrumParameter(parameter));
        Delivered(parameter->SetRetentionTime(RetentionTime(i)));
        Delivered(parameter->SetPolarity(0));
        Delivered(parameter->SetScanModeCode(0));
        Delivered(parameter->SetAcquisitionModeCode(1));
        Delivered(parameter->SetCalibrationTransformator(TofCalibration()));
        std::vector<float> profile(kPoints);
        for (uint32_t k = 0; k < kPoints; ++k)
        {
            profile[k] = static_cast<float>(Background(k, RetentionTime(i)) + Noise(i, k) + Transient(i, k));
        }
        WRITE::RawDataPtr raw;
        Delivered(writer->CreateRawData(raw));
        Delivered(raw->SetIntensityReal32(profile));
        Delivered(raw->SetPointCount(kPoints));
        std::vector<double> positions;
        std::vector<double> heights;
        for (const auto& [position, height] : LinesOf(i))
        {
            positions.push_back(position);
            heights.push_back(height);
        }
        WRITE::ReducedDataPtr lines;
        Delivered(writer->CreateReducedData(lines));
        Delivered(lines->SetRawAxis(positions));
        Delivered(lines->SetIntensity(heights));
        KORU::DRL::GENERIC::CGuid spectrum;
        Delivered(writer->AddRawAndReducedSpectrumToSegment(spectrum, segment, parameter, raw, lines));
    }
    auto* qel = dynamic_cast<KORU::OMRA::QEL::CQelWriteAcqData*>(writer.get());
    ASSERT_NE(qel, nullptr);
    qel->Finish();
}

// The run as the toolbox sees it: one spectrum per retention time, its
// profile (kind 3: the spectra share one calibration and so one axis) or
// its lines (kind 2), read through the data-access interfaces.
class CQelRunAccess : public ISpectraSeqAccess
{
public:
    CQelRunAccess(const std::shared_ptr<READ::IAcquiredData>& analysis, bool lines) : m_bLines(lines)
    {
        analysis->GetSpectra(m_Spectra);
        for (const auto& spectrum : m_Spectra)
        {
            std::shared_ptr<READ::IMSSpectrumParameter> parameter;
            spectrum->GetSpectrumParameter(parameter);
            double seconds = 0.0;
            parameter->GetRetentionTime(seconds);
            m_Times.push_back(seconds);
        }
    }

    uint32_t GetSequenceAxis(std::vector<double>& axis) override
    {
        axis = m_Times;
        return 1;
    }
    uint32_t GetSpectrumWithCalibration(uint32_t index, std::vector<double>& x, std::vector<double>& y,
                                        SeqTransformatorPtr& calibration, uint32_t& kind) override
    {
        if (index >= m_Spectra.size())
        {
            return 3011;
        }
        const auto& spectrum = m_Spectra[index];
        std::shared_ptr<READ::IMSSpectrumParameter> parameter;
        spectrum->GetSpectrumParameter(parameter);
        parameter->GetCalibrationTransformator(calibration);
        if (m_bLines)
        {
            std::shared_ptr<READ::IMSSpectrumReducedData> data;
            spectrum->GetReducedData(data);
            data->GetMZ(x);
            data->GetIntensity(y);
            kind = 2;
        }
        else
        {
            std::shared_ptr<READ::IMSSpectrumRawData> data;
            spectrum->GetRawData(data);
            data->GetMZ(x);
            data->GetIntensity(y);
            kind = 3;
        }
        return 1;
    }

private:
    bool m_bLines;
    READ::SpectrumList m_Spectra;
    std::vector<double> m_Times;
};

class QelRunBaselines : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_pDir = new KORU::TEST::CScratchDir("seqrun");
        s_Folder = s_pDir->Str() + "/run";
        WriteRun(s_Folder);
        s_pAnalysis = new std::shared_ptr<READ::IAcquiredData>(READ::IAcquiredData::Open(s_Folder));
    }
    static void TearDownTestSuite()
    {
        delete s_pAnalysis;
        delete s_pDir;
    }

    // Every node of the processor's result lies within the tolerance of the
    // background at its retention time.
    static void ExpectBackgroundAtEveryNode(const char* name, CSpectraSeqProc& processor, CSpectraSeqData& input,
                                            size_t nodes)
    {
        uint32_t status = 0;
        processor.Process(input, &status);
        ASSERT_EQ(status, 1u);
        CSpectraSeqData result;
        processor.GetResultData(result, &status);
        std::vector<double> positions;
        std::vector<double> axis;
        std::vector<std::vector<double>> traces;
        ASSERT_EQ(result.GetTraces(positions, axis, traces, nullptr, nullptr), 1u);
        ASSERT_EQ(positions.size(), nodes);
        EXPECT_EQ(positions.front(), RetentionTime(0));
        EXPECT_EQ(positions.back(), RetentionTime(kSpectra - 1));
        ASSERT_EQ(traces.size(), kPoints);
        double worst = 0.0;
        for (uint32_t k = 0; k < kPoints; ++k)
        {
            for (size_t node = 0; node < nodes; ++node)
            {
                const double deviation = std::fabs(traces[k][node] - Background(k, positions[node]));
                worst = std::max(worst, deviation);
                EXPECT_LE(deviation, kTolerance) << "point " << k << ", node at " << positions[node];
            }
        }
        RecordProperty(std::string(name) + "_worst_deviation", std::to_string(worst));
    }

    static KORU::TEST::CScratchDir* s_pDir;
    static std::string s_Folder;
    static std::shared_ptr<READ::IAcquiredData>* s_pAnalysis;
};

KORU::TEST::CScratchDir* QelRunBaselines::s_pDir = nullptr;
std::string QelRunBaselines::s_Folder;
std::shared_ptr<READ::IAcquiredData>* QelRunBaselines::s_pAnalysis = nullptr;

TEST_F(QelRunBaselines, BothBaselinesRecoverTheBackgroundAndTheTransientReachesNoNode)
{
    CQelRunAccess access(*s_pAnalysis, false);
    CSpectraSeqData input(&access, 1);
    ASSERT_EQ(input.GetStatus(), 1u);
    uint32_t count = 0;
    ASSERT_EQ(input.GetNumberOfPoints(&count), 1u);
    ASSERT_EQ(count, kPoints) << "the shared axis of the run";
    std::vector<double> peak;
    ASSERT_EQ(input.GetIntensities(kTransientSpectrum, peak), 1u);
    ASSERT_GT(peak[kTransientPoint], 4000.0) << "the transient was written";

    // Three segments: 0.02 gives 3 for both; the hierarchical one keeps 3
    // since 100 spectra hold more than 32 per segment.
    CSlidingBaseLineParameter sliding;
    sliding.SetOption1(0.02);
    uint32_t status = 0;
    CSpectraSeqProc constant(1, sliding, &status);
    ASSERT_EQ(status, 1u);
    ExpectBackgroundAtEveryNode("constant", constant, input, 4);

    CHierarchBaseLineParameter hierarchical;
    hierarchical.CBaseLineParameter::SetOption1(0.02);
    CSpectraSeqProc pyramid(2, hierarchical, &status);
    ASSERT_EQ(status, 1u);
    ExpectBackgroundAtEveryNode("hierarchical", pyramid, input, 4);
}

TEST_F(QelRunBaselines, TheLineContainerShowsTheWrittenLinesOnTheirClusters)
{
    CQelRunAccess access(*s_pAnalysis, true);
    CSpectraSeqData lines(&access, 1);
    ASSERT_EQ(lines.GetStatus(), 1u);
    std::vector<double> axis;
    ASSERT_EQ(lines.GetCommonAxis(axis), 1u);
    ASSERT_EQ(axis.size(), 5u) << "four lines in every spectrum and one in every second";
    const auto calibration = TofCalibration();
    for (uint32_t i = 0; i < kSpectra; ++i)
    {
        std::vector<double> shown;
        ASSERT_EQ(lines.GetIntensities(i, shown), 1u);
        const std::map<double, double> written = LinesOf(i);
        std::vector<double> expected(axis.size(), 0.0);
        for (const auto& [position, height] : written)
        {
            // The cluster of the line: the axis point nearest its mass.
            const double mass = calibration->RawToMass(position);
            size_t nearest = 0;
            for (size_t p = 1; p < axis.size(); ++p)
            {
                if (std::fabs(axis[p] - mass) < std::fabs(axis[nearest] - mass))
                {
                    nearest = p;
                }
            }
            EXPECT_LT(std::fabs(axis[nearest] - mass), 0.22) << "spectrum " << i;
            expected[nearest] = height;
        }
        EXPECT_EQ(shown, expected) << "spectrum " << i;
    }
}

} // namespace
} // namespace KORU::QOR::TEST
