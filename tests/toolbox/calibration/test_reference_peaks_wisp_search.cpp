// The reference-peak assignment of the Kite2 and KITE calibrators from end
// to end: the library's toolbox set-up fills the search slot with the real
// WISP search, which annotates the isotope clusters of a synthetic fragment
// profile on the calibrator's own mass axis, and the facade's
// AssignReferencePeaks takes for each reference the cluster found at its
// mass.
#include "automation/LibraryInit.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/FragmentCalibrationSlots.h"
#include "toolbox/calibration/WUN2QORConversion.h"

#include "tests/toolbox/calibration/Kite2TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace KORU::QOR;

namespace
{

using V = std::vector<double>;

// Singly charged fragments: monoisotopic mass and height of the first
// line. Lines 1.00235 apart with averagine-like relative intensities.
struct SFragment
{
    double mono;
    double height;
};

const std::vector<SFragment> kFragments = {{300.2, 1500.0}, {450.7, 3000.0}, {620.3, 2000.0}};
const V kLines = {1.0, 0.3, 0.06};
// The line width (sigma, mass units): about 3 to 4 points of the axes
// below, a resolution of about 1,500 at mass 500.
constexpr double kSigma = 0.15;
// The assigned mass lies this close to its reference: the monoisotopic
// mass the search reports is fitted from a few points per line (it comes
// within about 3e-4).
constexpr double kAccuracy = 0.005;
// The profile's length: the axes reach about mass 890.
constexpr size_t kPoints = 30000;

// The profile over the facade's mass axis (point i at index i): a flat
// baseline of 20 with Gaussian noise of 2 (fixed seed) and the clusters of
// the fragments.
V Profile(CCalibrator& facade)
{
    V indices(kPoints);
    for (size_t i = 0; i < kPoints; ++i)
    {
        indices[i] = static_cast<double>(i);
    }
    V axis;
    facade.DIndexToMass(indices, axis);
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, 2.0);
    V y(kPoints);
    for (size_t i = 0; i < kPoints; ++i)
    {
        double v = 20.0 + noise(random);
        const double m = i < axis.size() ? axis[i] : 0.0;
        for (const SFragment& f : kFragments)
        {
            for (size_t k = 0; k < kLines.size(); ++k)
            {
                const double z = (m - (f.mono + 1.00235 * static_cast<double>(k))) / kSigma;
                if (std::isfinite(z))
                {
                    v += f.height * kLines[k] * std::exp(-0.5 * z * z);
                }
            }
        }
        y[i] = v;
    }
    return y;
}

class ReferencePeaksWispSearch : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { KORU::HALBERDACCESS::InitialiseToolbox(); }
};

} // namespace

TEST_F(ReferencePeaksWispSearch, TheToolboxSetUpAloneGivesTheSearchWhatItNeeds)
{
    EXPECT_NE(GetReferencePeakSearchOpener(), nullptr);
    // The search hands the calibrator to the finder as a transformator of
    // the calibration-interface library, whose classes the set-up
    // registers as well.
    EXPECT_TRUE(Koru::WUN::Transformation::ToTransformator(CCalibrator(Kite2Test::Kite2Constants())));
}

TEST_F(ReferencePeaksWispSearch, EachReferenceIsAssignedTheClusterAtItsMass)
{
    struct Case
    {
        const char* name;
        CCalibrator facade;
        uint32_t choice;
        std::vector<std::string> buildingBlocks;
    };
    // Both calibrators give about 22 points per mass unit at mass 500:
    // Kite2 with t - TKite = 100 + 1000 sqrt(m) + 0.01 m, KITE with
    // m = 1e-6 (t - t0)^2.
    Case cases[] = {
        {"Kite2, nearest", CCalibrator(Kite2Test::Kite2Constants()), 1, {}},
        {"Kite2, intensity or goodness", CCalibrator(Kite2Test::Kite2Constants()), 0, {}},
        {"KITE", CCalibrator(Kite2Test::KITEConstants(5.0, {0.0, 0.0, 0.0, 0.0, 1e-6})), 0, {}},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const V profile = Profile(c.facade);
        // 540.0 has no cluster within its window [480, 600]: it is dropped,
        // and the kept references keep their order.
        V references = {620.3, 540.0, 300.2, 450.7};
        V measured = {1.0, 2.0};
        std::vector<tagPeakFinderResult> peaks;
        EXPECT_EQ(c.facade.AssignReferencePeaks(profile, measured, references, peaks, c.buildingBlocks, c.choice,
                                                0.5),
                  1u);
        ASSERT_EQ(references, (V{620.3, 300.2, 450.7}));
        ASSERT_EQ(measured.size(), references.size());
        ASSERT_EQ(peaks.size(), references.size());
        for (size_t k = 0; k < references.size(); ++k)
        {
            EXPECT_NEAR(measured[k], references[k], kAccuracy) << references[k];
            EXPECT_EQ(peaks[k].m_dMass, measured[k]) << references[k];
            EXPECT_GT(peaks[k].m_dAbsIntensity, 0.0) << references[k];
        }
    }
}

TEST_F(ReferencePeaksWispSearch, AReferenceAwayFromItsClusterIsDroppedByTheTolerance)
{
    // 301.0 has the cluster at 300.2 in its window but 0.8 away, beyond the
    // tolerance of 0.5; its isotope line at 301.2 is not a monoisotopic
    // peak of its own.
    CCalibrator facade(Kite2Test::Kite2Constants());
    const V profile = Profile(facade);
    V references = {301.0, 450.7};
    V measured;
    std::vector<tagPeakFinderResult> peaks;
    EXPECT_EQ(facade.AssignReferencePeaks(profile, measured, references, peaks, {}, 1, 0.5), 1u);
    ASSERT_EQ(references, V{450.7});
    ASSERT_EQ(measured.size(), 1u);
    EXPECT_NEAR(measured[0], 450.7, kAccuracy);
    ASSERT_EQ(peaks.size(), 1u);
}
