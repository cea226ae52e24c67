// A whole deisotoping run on a peak list of peptide-like isotope clusters
// (made by make_cluster_peaks.py beside this file): every cluster gives one
// accepted record with its charge and monoisotopic m/z, and no accepted
// record comes from anything else. The run uses the engine's own
// building-block patterns; the peak list is handed in, so no peak search
// runs, and the deconvolution fit is a seam.
#include "tests/toolbox/annotation/deisotoping/DeisotopingTestSupport.h"
#include "toolbox/peaks/results/WispResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

using namespace KORU::QOR;
using namespace KORU::TEST::DEISOTOPING;

namespace
{

struct SCluster
{
    double mono = 0.0;
    int32_t charge = 0;
};

struct SFixture
{
    std::vector<SCluster> clusters;
    std::vector<double> masses;
    std::vector<double> intensities;
    std::vector<double> sn;
    std::vector<double> fwhm;
    std::vector<double> areas;
};

SFixture ReadFixture()
{
    SFixture f;
    std::ifstream in(std::string(KORU_DEISOTOPING_FIXTURES) + "/cluster_peaks.txt");
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream row(line);
        std::string kind;
        row >> kind;
        if (kind == "cluster")
        {
            SCluster c;
            double height = 0.0;
            row >> c.mono >> c.charge >> height;
            f.clusters.push_back(c);
        }
        else if (kind == "peak")
        {
            double v[5] = {};
            row >> v[0] >> v[1] >> v[2] >> v[3] >> v[4];
            f.masses.push_back(v[0]);
            f.intensities.push_back(v[1]);
            f.sn.push_back(v[2]);
            f.fwhm.push_back(v[3]);
            f.areas.push_back(v[4]);
        }
    }
    return f;
}

// The tolerance of the monoisotopic m/z (the records lie within 0.0004 of
// it): the patterns are the engine's own building-block patterns over its
// own element table, not the fixture's, placed by the observed peaks.
constexpr double kMassTolerance = 0.002;

class DeisotopingEndToEnd : public ::testing::TestWithParam<uint32_t>
{
};

} // namespace

TEST_P(DeisotopingEndToEnd, EveryClusterGivesOneRecordWithItsChargeAndMonoisotopicMass)
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    const SFixture f = ReadFixture();
    ASSERT_GT(f.clusters.size(), 20u);
    auto list = std::make_shared<CSumPeakFinderResult>();
    list->SetMasses(f.masses);
    list->SetAbsIntensities(f.intensities);
    list->SetSignalToNoises(f.sn);
    list->SetFwhms(f.fwhm);
    list->SetAreas(f.areas);
    std::shared_ptr<CBasePeakFinderResult> peaks = list;

    DeisotopingEngine engine;
    engine.SetDeconvolutionSeam([](CWispResult&, CCalibrator&, uint32_t, double, bool, double, double)
                                { return 0u; });
    CWisp2Parameter parameter = ParameterWith(TofCalibrator());
    parameter.SetOption17(GetParam());
    CWispResult result;
    ASSERT_EQ(engine.Run(nullptr, nullptr, 0, peaks, parameter, result), 0u);

    const std::vector<tagWispFinderResult>& records = result.GetWispPeaks();
    std::vector<int> matches(f.clusters.size(), 0);

    for (const tagWispFinderResult& r : records)
    {
        bool matched = false;
        for (size_t c = 0; c < f.clusters.size(); ++c)
        {
            if (std::fabs(r.m_dMass - f.clusters[c].mono) < kMassTolerance &&
                r.m_nCharge == f.clusters[c].charge)
            {
                ++matches[c];
                matched = true;
            }
        }
        EXPECT_TRUE(matched) << "a record from residue at " << r.m_dMass << " charge " << r.m_nCharge;
    }
    EXPECT_EQ(records.size(), f.clusters.size());
    for (size_t c = 0; c < f.clusters.size(); ++c)
    {
        EXPECT_EQ(matches[c], 1) << "cluster at " << f.clusters[c].mono << " charge " << f.clusters[c].charge;
    }
}

INSTANTIATE_TEST_SUITE_P(WidthModels, DeisotopingEndToEnd, ::testing::Values(5u, 1u));
