// A real WISP search through the finder handle on small synthetic spectra:
// the pipeline's own stages detect, annotate and fit isotope clusters of
// the default building block, which the result reports at their
// monoisotopic masses and charges.
#include "tests/support/TransformatorDoubles.h"
#include "toolbox/chemistry/PerioTab.h"
#include "toolbox/core/parameters/WispParameter.h"
#include "toolbox/filters/LinearCalibration.h"
#include "toolbox/filters/baselines/BaseLineFilters.h"
#include "toolbox/filters/smoothing/SmoothingFilterImp.h"
#include "toolbox/functions/FunctionRegistration.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/FinderRegistration.h"
#include "toolbox/peaks/finders/wisp/WispFinderRegistration.h"
#include "toolbox/peaks/results/WispResult.h"
#include "wun/CalibrationServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace KORU::QOR;

namespace
{

// One isotope cluster of the spectrum: its monoisotopic mass, charge,
// height of the first line, the relative intensities of its lines and the
// line width (sigma, mass units).
struct SCluster
{
    double mono;
    int charge;
    // Scales the whole list, so line k peaks at height * lines[k] above the baseline: 2000 with
    // kLines2000 gives 1800 for the first line and 2000 for the second.
    double height;
    std::vector<double> lines;
    double sigma;
};

struct SSpectrum
{
    std::vector<double> x;
    std::vector<double> y;
};

// mass = first + step i, a flat baseline of 20 with Gaussian noise of the
// given level. The mono-search workers read the charge from the spacing of
// the next detected peaks, so noise maxima between the lines of a doubly
// charged cluster would hide its spacing: that case runs on quiet data.
SSpectrum Make(const std::vector<SCluster>& clusters, double first, double step, size_t n, double noise = 2.0)
{
    // The fixed seed repeats the same noise from run to run, so a failing case can be reproduced.
    std::mt19937 random(7);
    // The distribution requires a deviation above zero, which is why the quiet case passes 0.05
    // and not 0.
    std::normal_distribution<double> normal(0.0, noise);
    SSpectrum s;
    for (size_t i = 0; i < n; ++i)
    {
        // Computed from the index rather than summed up, so no rounding error builds up and the
        // axis matches the linear calibration made from the same first and step.
        const double m = first + step * static_cast<double>(i);
        double v = 20.0 + normal(random);
        for (const SCluster& c : clusters)
        {
            for (size_t k = 0; k < c.lines.size(); ++k)
            {
                // The charge shows only in this spacing: 1.00235 at charge 1, about 0.501 at
                // charge 2, about 0.334 at charge 3.
                const double centre = c.mono + static_cast<double>(k) * 1.00235 / c.charge;
                const double z = (m - centre) / c.sigma;
                // Contributions add up, so lines that overlap would merge; the tests place their
                // clusters apart to avoid that.
                v += c.height * c.lines[k] * std::exp(-0.5 * z * z);
            }
        }
        s.x.push_back(m);
        s.y.push_back(v);
    }
    return s;
}

class WispFinderAnnotation : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        RegisterPerioTabSource();
        RegisterFunctionObjects();
        RegisterSmoothingFilters();
        RegisterBaseLineFilters();
        RegisterPeakFinders();
        RegisterWispFinders();
    }

    // first and step must be the values given to Make, or the calibration describes another mass
    // axis than the spectrum has.
    static CWispParameter Parameter(uint32_t kind, double first, double step)
    {
        CWispParameter p;
        p.SetCalibrationTransformator(
            CreateLinearCalibrationTransformator(CreateFunctionalLinearCalibrationConstants(first, step),
                                                 CreatePhysicalLinearCalibrationConstants()));
        p.SetOption1(kind);
        return p;
    }

    // The status handed back is that of Find; GetResult reports into its own variable so that it
    // can't overwrite a failure of the search. The spectrum is not const because Find takes the
    // intensities through a mutable pointer.
    static std::vector<tagWispFinderResult> Search(const CWispParameter& p, SSpectrum& s, uint32_t& status)
    {
        CFinder finder(2);
        status = 0;
        finder.SetParameter(p, &status);
        EXPECT_EQ(status, 1u);
        finder.Find(&s.x, &s.y, &status);
        CWispResult result;
        uint32_t got = 0;
        finder.GetResult(result, &got);
        return result.GetWispPeaks();
    }

    // Returns the first record closer than tol, not the closest one, or null. The pointer refers
    // into the caller's vector and is valid only as long as that vector is.
    static const tagWispFinderResult* Near(const std::vector<tagWispFinderResult>& records, double mass,
                                           double tol)
    {
        for (const tagWispFinderResult& r : records)
        {
            if (std::fabs(r.m_dMass - mass) < tol)
            {
                return &r;
            }
        }
        return nullptr;
    }
};

// Averagine-like relative line intensities near 1000 and 2000.
const std::vector<double> kLines1000 = {1.0, 0.56, 0.2, 0.05};
// The second line is the highest here, so a search that reported the strongest line would miss the
// monoisotopic mass by one spacing.
const std::vector<double> kLines2000 = {0.9, 1.0, 0.6, 0.25, 0.08};

} // namespace

TEST_F(WispFinderAnnotation, KindOneAnnotatesSinglyChargedClustersAtTheirMonoisotopicMass)
{
    // The first cluster ends near 1006.5 and the second starts at 1011.2, so their lines can't be
    // confused.
    const std::vector<SCluster> clusters = {{1003.5, 1, 2000.0, kLines1000, 0.02},
                                            {1011.2, 1, 1000.0, kLines1000, 0.02}};
    SSpectrum s = Make(clusters, 1000.0, 0.002, 10000);
    uint32_t status = 0;
    const std::vector<tagWispFinderResult> records = Search(Parameter(1, 1000.0, 0.002), s, status);
    EXPECT_EQ(status, 1u);
    for (const SCluster& c : clusters)
    {
        // Half a sigma, or five steps of the axis: a record on the next isotope line, 1.00235
        // away, doesn't count.
        const tagWispFinderResult* r = Near(records, c.mono, 0.01);
        ASSERT_NE(r, nullptr) << c.mono;
        EXPECT_EQ(r->m_nCharge, 1) << c.mono;
    }
}

TEST_F(WispFinderAnnotation, ASpeciesAtChargesOneAndTwoGetsChargeTwoOnItsDoublyChargedCluster)
{
    const double carrier = 1.0078250321;
    const double single = 1208.6;
    // Both clusters stand for one neutral mass: (1208.6 - 1.0078) / 2 + 1.0078 gives about
    // 604.804.
    const double twice = (single - carrier) / 2.0 + carrier;
    const std::vector<SCluster> clusters = {{single, 1, 1500.0, kLines1000, 0.02},
                                            {twice, 2, 2000.0, {1.0, 0.35, 0.08}, 0.02}};
    // 123,000 steps of 0.005 reach from 600 to just under 1215, which takes in the doubly charged
    // cluster and the last line of the single one near 1211.6.
    SSpectrum s = Make(clusters, 600.0, 0.005, 123000, 0.05);
    CWispParameter p = Parameter(1, 600.0, 0.005);
    p.SetChargeLimit(2);
    p.SetMaxAcceptedCharge(2);
    uint32_t status = 0;
    const std::vector<tagWispFinderResult> records = Search(p, s, status);
    EXPECT_EQ(status, 1u);
    const tagWispFinderResult* r2 = Near(records, twice, 0.01);
    ASSERT_NE(r2, nullptr);
    EXPECT_EQ(r2->m_nCharge, 2);
    const tagWispFinderResult* r1 = Near(records, single, 0.01);
    ASSERT_NE(r1, nullptr);
    EXPECT_EQ(r1->m_nCharge, 1);
}

TEST_F(WispFinderAnnotation, KindsEightAndFiveGiveClustersOfChargesOneToThreeTheirCharges)
{
    const struct
    {
        uint32_t kind;
        double sigma;
        // Kind 5 gets lines seven times as wide on a coarser axis. At sigma 0.07 the lines of
        // charge 3, about 0.334 apart, are still separate.
        double step;
    } cases[] = {{8, 0.01, 0.002}, {5, 0.07, 0.02}};
    for (const auto& c : cases)
    {
        const std::vector<SCluster> clusters = {{1001.0, 1, 2000.0, kLines1000, c.sigma},
                                                {1005.0, 2, 2000.0, kLines2000, c.sigma},
                                                {1012.0, 3, 2000.0, {0.5, 1.0, 0.9, 0.5, 0.2}, c.sigma}};
        // The axis spans 20 mass units in both cases, about 10,000 points for kind 8 and 1,000 for
        // kind 5.
        SSpectrum s = Make(clusters, 1000.0, c.step, static_cast<size_t>(20.0 / c.step));
        CWispParameter p = Parameter(c.kind, 1000.0, c.step);
        p.SetChargeLimit(3);
        uint32_t status = 0;
        const std::vector<tagWispFinderResult> records = Search(p, s, status);
        EXPECT_EQ(status, 1u);
        for (const SCluster& k : clusters)
        {
            // The tolerance is far below the smallest spacing, 0.334, so the charge 3 cluster must
            // be found at its first line although that has half the height of the second.
            const tagWispFinderResult* r = Near(records, k.mono, 0.02);
            ASSERT_NE(r, nullptr) << c.kind << " " << k.mono;
            EXPECT_EQ(r->m_nCharge, k.charge) << c.kind << " " << k.mono;
        }
    }
}
