// The correlation-enhanced peak finder (type 7) with the real filter chain:
// its statuses, the peaks it finds, their intensities from the smoothed
// unfiltered spectrum, the Gaussian areas, the copy-out and the search near
// a mass with its cached search.
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"
#include "toolbox/peaks/finders/CorrEnhPeakFinder.h"
#include "toolbox/peaks/finders/EnhSumPeakFinderParameter.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/FinderRegistration.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"
#include "toolbox/peaks/results/WispResult.h"
#include "wun/CalibrationServices.h"
#include "tests/support/OmpThreads.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <random>
#include <vector>

namespace KORU::TEST::FINDERS
{
namespace
{

using namespace KORU::QOR;

// Opens the finder's protected result list, its search-done flag and its stored intensities to the
// tests. Result and SearchDone return live references, so a test can plant peaks and mark them as
// searched without running a search.
class CCorrEnhProbe : public CCorrEnhPeakFinderImp
{
public:
    using CCorrEnhPeakFinderImp::CCorrEnhPeakFinderImp;
    CPeakFinderResult& Result() { return m_Result; }
    bool& SearchDone() { return m_SearchDone; }
    const std::vector<double>& Stored() const { return m_YData; }
};

// mass = 900 + 0.01 i.
TransformatorPtr Axis()
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    // Index 5000 maps to mass 950, index 12000.3 to 1020.003 and the last index of the default
    // spectrum, 20000, to 1100. The expected masses below come from this line.
    return Koru::WUN::Transformation::ToTransformator(CCalibrator(CLinearCalibrationConstants(900.0, 0.01)));
}

// Gaussians (sigma in points) on a floor of 50 with noise of 1.
std::vector<double> Spectrum(const std::vector<std::pair<double, double>>& peaks, size_t n = 20001)
{
    // The generator is seeded anew on each call, so two spectra of equal length carry the same
    // noise and differ in their peaks alone.
    std::mt19937_64 random(3);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<double> y(n, 50.0);
    for (double& v : y)
    {
        v += normal(random);
    }
    for (const auto& [centre, height] : peaks)
    {
        for (size_t i = 0; i < n; ++i)
        {
            // Sigma is 8 points for every peak, which is 0.08 in mass on the axis above.
            const double z = (static_cast<double>(i) - centre) / 8.0;
            y[i] += height * std::exp(-0.5 * z * z);
        }
    }
    return y;
}

CCorrEnhPeakFinderParameter Settings()
{
    CCorrEnhPeakFinderParameter p;
    p.SetCalibrationTransformator(Axis());
    p.SetThreshSN(3.0);
    return p;
}

class CorrEnhFinder : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterPeakFinders(); }
};

TEST_F(CorrEnhFinder, Statuses)
{
    CCorrEnhProbe finder;
    uint32_t status = 0;
    CEnhSumPeakFinderParameter other;
    // A parameter of another finder's type is refused. The finder stays without a transformator,
    // which the later steps of this test rely on.
    finder.SetParameter(other, &status);
    EXPECT_EQ(status, kCorrEnhWrongParameter);
    // Both the intensities and the transformator are absent here, and the status names the
    // intensities: they are checked first.
    finder.Find(nullptr, nullptr, &status);
    EXPECT_EQ(status, kCorrEnhNoIntensities);
    std::vector<double> y = Spectrum({{5000.0, 1000.0}});
    finder.Find(nullptr, &y, &status);
    EXPECT_EQ(status, kCorrEnhNoTransformator);
    CPeakFinderResult list;
    // The search near a mass reports a missing transformator with a status of its own, distinct
    // from the one Find gives.
    EXPECT_FALSE(finder.FindPeakAtMass(950.0, list, &status));
    EXPECT_EQ(status, kCorrEnhNoTransformatorAtMass);
    CWispResult wisp;
    finder.GetResult(wisp, &status);
    EXPECT_EQ(status, kCorrEnhWrongResult);
}

TEST_F(CorrEnhFinder, FindsThePeaksWithSmoothedIntensitiesAndGaussianAreas)
{
    const std::vector<double> y0 = Spectrum({{5000.0, 1000.0}, {12000.3, 400.0}});
    CCorrEnhProbe finder(Settings());
    // Find overwrites the vector it is given, so it works on a copy. y0 stays as the reference for
    // the comparison and for the smoothing below.
    std::vector<double> y = y0;
    uint32_t status = 0;
    finder.Find(nullptr, &y, &status);
    ASSERT_EQ(status, 1u);
    // The caller's vector holds the enhanced intensities.
    EXPECT_NE(y, y0);

    // The unfiltered intensities smoothed with sigma 4, as the finder does.
    std::vector<double> light = y0;
    std::vector<double> x;
    // The range ends at the last index, 20000, not at the length. Its mass of 1100 becomes the
    // range end of the smoothing.
    Axis()->IndexRangeToMasses(0, static_cast<int32_t>(y0.size() - 1), x);
    CGaussParameter gauss;
    gauss.SetCalibrationTransformator(Axis());
    gauss.SetSigma(4);
    gauss.SetWidthFactor(4);
    gauss.SetRangeEnd(x.back());
    CFilter smoothing(2);
    smoothing.SetParameter(gauss, &status);
    smoothing.Filter(&x, &light, &status);
    ASSERT_EQ(status, 1u);

    std::vector<const tagPeakFinderResult*> found;
    for (const tagPeakFinderResult& p : finder.GetPeakList().GetPeaks())
    {
        // The area flag is set on each peak, even on one without a width, whose area is then 0.
        ASSERT_TRUE(p.m_bHasArea);
        if (p.m_bHasIndex)
        {
            // The intensity must come from the smoothed original spectrum at the peak's index.
            // Reading it from the enhanced vector y would give other values.
            EXPECT_DOUBLE_EQ(p.m_dAbsIntensity, light[p.m_nIndex]);
        }
        if (p.m_bHasFwhm)
        {
            // Area of a Gaussian: the full width at half maximum is turned into sigma by 1 /
            // 2.35482, then multiplied by the height and the square root of 2 pi. A width of 2 and
            // an intensity of 100 give about 212.9.
            EXPECT_DOUBLE_EQ(p.m_dArea,
                             p.m_dFwhm * p.m_dAbsIntensity * 0.4246609001440095 * 2.506628274631001);
        }
        else
        {
            EXPECT_EQ(p.m_dArea, 0.0);
        }
        // The list may also hold small maxima of the noise near the floor of 50. The limit of 200
        // parts them from the planted peaks of 400 and 1000.
        if (p.m_dAbsIntensity > 200.0)
        {
            found.push_back(&p);
        }
    }
    ASSERT_EQ(found.size(), 2u);
    // The tolerance of 0.02 is two points of the axis.
    EXPECT_NEAR(found[0]->m_dMass, 950.0, 0.02);
    EXPECT_NEAR(found[1]->m_dMass, 1020.003, 0.02);

    CSumPeakFinderResult columns;
    finder.GetResult(columns, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(columns.GetNumPeaks(), finder.GetPeakList().GetNumPeaks());
    // From the peaks of this search.
    finder.SearchDone() = true;
    CWispResult wisp;
    // A peak near 950 exists, yet the call fails, because this type of result cannot take it.
    EXPECT_FALSE(finder.FindPeakAtMass(950.0, wisp, &status));
    EXPECT_EQ(status, kCorrEnhWrongResult);
}

TEST_F(CorrEnhFinder, PositionsOfAnotherLengthCountAsAbsent)
{
    const std::vector<double> y0 = Spectrum({{5000.0, 1000.0}});
    CCorrEnhProbe a(Settings());
    CCorrEnhProbe b(Settings());
    std::vector<double> ya = y0;
    std::vector<double> yb = y0;
    const std::vector<double> shortX(3, 1.0);
    uint32_t status = 0;
    a.Find(nullptr, &ya, &status);
    ASSERT_EQ(status, 1u);
    // Three positions against 20001 intensities: the search must run as if no positions had been
    // passed, so it ends with status 1 and the same enhanced data as finder a.
    b.Find(&shortX, &yb, &status);
    ASSERT_EQ(status, 1u);
    EXPECT_EQ(ya, yb);
    ASSERT_EQ(a.GetPeakList().GetNumPeaks(), b.GetPeakList().GetNumPeaks());
}

TEST_F(CorrEnhFinder, PeakNearAMassLiesInItsWindowWithTheEarlierRecordOnTies)
{
    // Around mass 1000 (index 10000) the window is 989.85 .. 1010.15.
    CCorrEnhProbe finder(Settings());
    const auto record = [](double index)
    {
        tagPeakFinderResult r;
        r.SetDoubleIndex(index);
        r.SetMass(900.0 + 0.01 * index);
        return r;
    };
    struct Case
    {
        std::vector<double> indexes;
        bool found;
        double mass;
    };
    // Index 8984 is mass 989.84 and 11016 is 1010.16, both just outside the window; 8986 is
    // 989.86, just inside. 9990 and 10010 lie 0.1 to either side of 1000, and the record appended
    // first wins.
    const Case cases[] = {
        {{8984.0, 11016.0}, false, 0.0},
        {{8986.0, 11016.0}, true, 989.86},
        {{9990.0, 10010.0}, true, 999.9},
        {{11014.0}, true, 1010.14},
    };
    for (const Case& c : cases)
    {
        finder.Result().GetPeaks().clear();
        for (const double i : c.indexes)
        {
            finder.Result().AppendPeak(record(i));
        }
        // With the flag set, the call takes the planted records instead of starting a search, for
        // which this finder has no data.
        finder.SearchDone() = true;
        CPeakFinderResult one;
        // The odd start value shows that the call itself writes the status. It is 1 even when no
        // peak lies in the window, so the return value alone tells whether one was found.
        uint32_t status = 77;
        EXPECT_EQ(finder.FindPeakAtMass(1000.0, one, &status), c.found);
        EXPECT_EQ(status, 1u);
        if (c.found)
        {
            ASSERT_EQ(one.GetPeaks().size(), 1u);
            EXPECT_NEAR(one.GetPeaks()[0].m_dMass, c.mass, 1e-9);
        }
    }
}

TEST_F(CorrEnhFinder, SearchNearAMassWorksOnACopyAndNewDataAreSearchedAnew)
{
    CCorrEnhProbe finder(Settings());
    const std::vector<double> first = Spectrum({{5000.0, 1000.0}});
    uint32_t status = 0;
    finder.SetData(nullptr, &first, &status);
    CPeakFinderResult one;
    ASSERT_TRUE(finder.FindPeakAtMass(950.0, one, &status));
    const double height = one.GetPeaks()[0].m_dAbsIntensity;
    // Unlike Find, which enhances the caller's vector in place, the search near a mass must leave
    // the stored intensities as they were set. The repeated search below depends on this.
    EXPECT_EQ(finder.Stored(), first);
    // A new parameter searches the same stored data again: the same peak,
    // not one of doubly enhanced data.
    finder.SetParameter(Settings(), &status);
    ASSERT_TRUE(finder.FindPeakAtMass(950.0, one, &status));
    EXPECT_DOUBLE_EQ(one.GetPeaks()[0].m_dAbsIntensity, height);

    // New data replace the cached search.
    const std::vector<double> second = Spectrum({{15000.0, 1000.0}});
    finder.SetData(nullptr, &second, &status);
    // The only planted peak is now at index 15000, mass 1050. A search kept from the first data
    // would still answer for 950.
    EXPECT_FALSE(finder.FindPeakAtMass(950.0, one, &status));
    EXPECT_TRUE(finder.FindPeakAtMass(1050.0, one, &status));
}

// A spectrum long enough for every threaded step of the chain (270,000
// points): peaks of 8 points' sigma every 2,999 points on the noisy floor.
std::vector<double> LongSpectrum()
{
    std::vector<double> y = Spectrum({}, 270000);
    // Starting at 1500 and stopping 100 points before the end keeps each peak's 80 points on
    // either side inside the vector, and centre - 80 cannot wrap below 0. This plants 90 peaks.
    for (size_t centre = 1500; centre + 100 < y.size(); centre += 2999)
    {
        // Heights vary between 200 and 1100: centre 1500 leaves 2 and gets 500, centre 4499 leaves
        // 5 and gets 950.
        const double height = 200.0 + static_cast<double>(centre % 7) * 150.0;
        for (size_t i = centre - 80; i <= centre + 80; ++i)
        {
            const double z = (static_cast<double>(i) - static_cast<double>(centre)) / 8.0;
            y[i] += height * std::exp(-0.5 * z * z);
        }
    }
    return y;
}

struct SSearch
{
    std::vector<double> enhanced;
    std::vector<tagPeakFinderResult> peaks;
};

SSearch Search(CCorrEnhPeakFinderImp& finder, const std::vector<double>& y0, int threads)
{
    // The enhanced vector starts as the input and holds the output after Find, so y0 can serve
    // several searches.
    SSearch out{y0, {}};
    uint32_t status = 0;
    KORU::TEST::OnThreads(threads, [&] { finder.Find(nullptr, &out.enhanced, &status); });
    EXPECT_EQ(status, 1u);
    CPeakFinderResult list;
    finder.GetResult(list, &status);
    out.peaks = list.GetPeaks();
    return out;
}

// Every field bit for bit (a relative tolerance of 0 passes equal values
// alone; the absolute tests are left out).
void ExpectSameSearch(const SSearch& actual, const SSearch& expected, const char* what)
{
    EXPECT_EQ(actual.enhanced, expected.enhanced) << what;
    // A fatal check, so that the loop does not index past a shorter list. It leaves this helper
    // only; the calling test goes on.
    ASSERT_EQ(actual.peaks.size(), expected.peaks.size()) << what;
    for (size_t k = 0; k < expected.peaks.size(); ++k)
    {
        EXPECT_TRUE(actual.peaks[k].IsEqual(expected.peaks[k], -1.0, -1.0, -1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0))
            << what << " record " << k;
    }
}

TEST_F(CorrEnhFinder, RepeatedSearchesCopiesAndThreadsGiveTheRecordsOfAFreshSearchOnOneThread)
{
    // The finder keeps its work arrays from one search to the next: a
    // search after others, a copy of a finder that searched, and a search
    // on all threads give what a fresh finder gives on one thread.
    const std::vector<double> longY = LongSpectrum();
    const std::vector<double> shortY = Spectrum({{5000.0, 1000.0}, {12000.3, 400.0}});
    // Each reference gets a finder of its own, so neither starts with work arrays left by the
    // other.
    CCorrEnhPeakFinderImp freshLong(Settings());
    CCorrEnhPeakFinderImp freshShort(Settings());
    const SSearch expectedLong = Search(freshLong, longY, 1);
    const SSearch expectedShort = Search(freshShort, shortY, 1);
    // Guards against comparing empty lists: 90 peaks are planted and at least 80 records must come
    // out.
    ASSERT_GE(expectedLong.peaks.size(), 80u);
    // At least three threads are requested, even where the default is one.
    const int all = std::max(omp_get_max_threads(), 3);

    CCorrEnhPeakFinderImp finder(Settings());
    ExpectSameSearch(Search(finder, longY, all), expectedLong, "long, all threads");
    // The work arrays were last used for 270000 points and now serve 20001. Values left from the
    // longer search must not reach the result.
    ExpectSameSearch(Search(finder, shortY, all), expectedShort, "short after long");
    ExpectSameSearch(Search(finder, longY, 3), expectedLong, "long after short, three threads");
    // Copied after the finder has searched, so the copy is taken from a finder already in use.
    CCorrEnhPeakFinderImp copy(finder);
    ExpectSameSearch(Search(copy, shortY, 1), expectedShort, "copy");
}

TEST_F(CorrEnhFinder, HandleOfTypeSevenSearches)
{
    // The finder is chosen by its type number alone, so this checks the path through the handle;
    // the peaks' values are checked on the class itself above.
    CFinder finder(kCorrEnhPeakFinderType);
    uint32_t status = 0;
    finder.SetParameter(Settings(), &status);
    ASSERT_EQ(status, 1u);
    std::vector<double> y = Spectrum({{5000.0, 1000.0}});
    finder.Find(nullptr, &y, &status);
    EXPECT_EQ(status, 1u);
    CPeakFinderResult list;
    finder.GetResult(list, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_GE(list.GetNumPeaks(), 1u);
}

} // namespace
} // namespace KORU::TEST::FINDERS
