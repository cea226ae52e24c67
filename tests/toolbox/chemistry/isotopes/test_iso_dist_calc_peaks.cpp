// The calculator's method table: dispatch, the cluster methods and their
// fallbacks, formula strings, the charge step, and every method against
// IsoSpec through CalcPeaks.
#include "IsotopeTestSupport.h"

#include "toolbox/chemistry/isotopes/IsotopeClusterTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

using namespace KORU::QOR;
using namespace KORU::TEST;

namespace
{

// Builds a new calculator for each call, so no peaks or tree of an earlier method can influence
// the result. The peaks are returned as copies and outlive the calculator.
SPeaks Calculated(const AtomComposition_t& composition, int charge, int method, double threshold,
           double resolution = 30000.0)
{
    CIsoDist dist(composition, charge);
    dist.CalcPeaks(method, threshold, resolution, false);
    return PeaksOf(dist);
}

} // namespace

TEST(IsoDistCalcPeaks, EachMethodReportsItsNumberAndUnknownNumbersKeepThePeaks)
{
    const AtomComposition_t glucose = Formula("C6H12O6");
    struct SCase
    {
        int method;
        uint32_t reported;
    };
    // The reported number names the calculation that supplied the peaks, not the one requested.
    // Method 6 is the tree calculation with a limit on the combinations, so it reports 5 when it
    // stays within that limit.
    const SCase cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 5}, {7, 7}, {8, 8}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.method);
        CIsoDist dist(glucose, 1);
        dist.CalcPeaks(c.method, 0.001, 30000.0, false);
        EXPECT_EQ(dist.GetCalculationMethod(), c.reported);
        EXPECT_FALSE(PeaksOf(dist).masses.empty());
        EXPECT_EQ(dist.GetNumberOfPeaks(), PeaksOf(dist).masses.size());
        const SPeaks before = PeaksOf(dist);
        // These values lie on both sides of the valid range 1 to 8. An unknown number resets the
        // reported method to 0 but leaves the masses alone, so a reported 0 does not mean that
        // there are no peaks.
        for (const int unknown : {0, 9, -1})
        {
            dist.CalcPeaks(unknown, 0.001, 30000.0, false);
            EXPECT_EQ(dist.GetCalculationMethod(), 0U);
            EXPECT_EQ(PeaksOf(dist).masses, before.masses);
        }
    }
}

// A fallback raises no error; callers can recognise it only by the reported method 8. The cases
// exceed different limits: the atom count for method 4, the combinations for method 6 and the
// atoms of one element for method 5.
TEST(IsoDistCalcPeaks, ClusterMethodsFallBackToTheConvolution)
{
    // 1001 atoms: beyond the isotope cluster; method 4 gives method 8's peaks.
    const AtomComposition_t big = Entries({{"C", 1001}, {"H", 1500}});
    CIsoDist four(big, 1);
    four.CalcPeaks(4, 0.001, 30000.0, false);
    EXPECT_EQ(four.GetCalculationMethod(), 8U);
    EXPECT_EQ(PeaksOf(four).masses, Calculated(big, 1, 8, 0.001).masses);

    // Method 6: 1000 sulphur atoms make C(1003, 3) = 1.7e8 combinations, more
    // than its limit. Method 5 has none and meets the element's own bound
    // (the peaks stay as they were). The fallback still replaces the tree
    // and hands it the convolution peaks.
    const AtomComposition_t sulphur = Entries({{"S", 1000}});
    // Sulphur has four stable isotopes, so n atoms give C(n + 3, 3) combinations; for n = 1000
    // that is 1003 * 1002 * 1001 / 6 = 167668501. The same calculator runs methods 5 and 6 so that
    // the tree left by the first can be compared with that of the second.
    CIsoDist six(sulphur, 1);
    EXPECT_THROW(six.CalcPeaks(5, 0.001, 30000.0, false), std::length_error);
    EXPECT_EQ(six.GetCalculationMethod(), 0U);
    EXPECT_TRUE(PeaksOf(six).masses.empty());
    // The failed run has already installed its tree, so a non-null tree is no sign that a
    // calculation succeeded.
    const auto first = six.GetClusterTree();
    ASSERT_TRUE(first);
    six.CalcPeaks(6, 0.001, 30000.0, false);
    EXPECT_EQ(six.GetCalculationMethod(), 8U);
    EXPECT_NE(six.GetClusterTree(), first);
    std::vector<double> treeMasses;
    six.GetClusterTree()->GetMasses(treeMasses);
    EXPECT_EQ(treeMasses, PeaksOf(six).masses);
    std::vector<std::string> formulas;
    six.GetFormulaStrings(formulas);
    // There must be one string per mass even though the masses came from the convolution, so that
    // the two lists can be read side by side.
    EXPECT_EQ(formulas.size(), treeMasses.size());

    // 2024 atoms of one element: the tree cannot compute; method 5 falls back.
    CIsoDist five(Entries({{"C", 2024}}), 1);
    five.CalcPeaks(5, 0.001, 30000.0, false);
    EXPECT_EQ(five.GetCalculationMethod(), 8U);
    EXPECT_FALSE(PeaksOf(five).masses.empty());
}

TEST(IsoDistCalcPeaks, FormulaStringsNeedATreeAndOutliveOtherMethods)
{
    CIsoDist dist(Formula("C2H6O"), 1);
    std::vector<std::string> formulas;
    // Written as try and catch instead of EXPECT_THROW because the exact message is checked too.
    // FAIL() covers the case that nothing is thrown.
    try
    {
        dist.GetFormulaStrings(formulas);
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "CIsoDist::GetFormulaStrings: No formula strings have been calculated.");
    }
    // Method 5 builds the tree; method 3 then replaces the peaks but keeps that tree. The strings
    // read afterwards describe the tree run, not the current peaks.
    dist.CalcPeaks(5, 0.001, 30000.0, false);
    dist.CalcPeaks(3, 0.001, 30000.0, false);
    dist.GetFormulaStrings(formulas);
    ASSERT_FALSE(formulas.empty());
    // Each element is written as ^mass number, symbol, count, and a count of 1 is left out, as for
    // the oxygen here.
    EXPECT_EQ(formulas.front(), "^12C2^1H6^16O");
}

TEST(IsoDistCalcPeaks, TwoTreeRunsInARowBothSucceed)
{
    CIsoDist dist(Formula("C43H66N12O12S2"), 1);
    dist.CalcPeaks(5, 0.001, 30000.0, false);
    const SPeaks first = PeaksOf(dist);
    // Runs on the same calculator, whose tree from the first run is still in place and must not
    // disturb the second.
    dist.CalcPeaks(5, 0.001, 30000.0, false);
    EXPECT_EQ(dist.GetCalculationMethod(), 5U);
    EXPECT_EQ(PeaksOf(dist).masses, first.masses);
    // The formula stays within method 6's limit, so 5 is reported and the masses must equal those
    // of method 5 exactly, also with the last argument switched to true.
    dist.CalcPeaks(6, 0.001, 30000.0, true);
    EXPECT_EQ(dist.GetCalculationMethod(), 5U);
    EXPECT_EQ(PeaksOf(dist).masses, first.masses);
    // Empties the tree's process-wide cache so that nothing from these runs reaches a later test.
    ISOCLUSTERTREE::CIsotopeClusterTree::ClearCache();
}

TEST(IsoDistCalcPeaks, NegativeChargesAddElectronsAndDivide)
{
    const AtomComposition_t glucose = Formula("C6H12O6");
    // Method 2 is not in the list because its separation of the clusters depends on the charge, so
    // its neutral and charged peaks need not pair up.
    for (const int method : {1, 3, 4, 7, 8})
    {
        SCOPED_TRACE(method);
        const SPeaks neutral = Calculated(glucose, 0, method, 0.001);
        const SPeaks ion = Calculated(glucose, -2, method, 0.001);
        ASSERT_EQ(ion.masses.size(), neutral.masses.size());
        for (size_t i = 0; i < ion.masses.size(); ++i)
        {
            // Charge -2 adds two electron masses and divides by 2: the lightest glucose peak at
            // 180.06339 moves to about 90.03224. The tolerance of 1e-9 lies far below one electron
            // mass, so a missing or doubled electron is noticed.
            EXPECT_NEAR(ion.masses[i], (neutral.masses[i] + 2 * 0.000548579911) / 2, 1e-9);
        }
    }
}

TEST(IsoDistCalcPeaks, RangeMaximumAndTextWithNoneOneAndSeveralPeaks)
{
    // Fluorine has one stable isotope, which gives the smallest non-empty result: range 0, index 0
    // and an intensity printed as a plain 1.
    CIsoDist none(Formula("F"), 1);
    EXPECT_EQ(none.GetMassRange(), 0.0);
    EXPECT_EQ(none.GetIndexOfMaxIntensity(), 0U);
    none.CalcPeaks(8, 0.001, 30000.0, false);
    ASSERT_EQ(PeaksOf(none).masses.size(), 1U);
    EXPECT_EQ(none.GetMassRange(), 0.0);
    EXPECT_EQ(none.GetIndexOfMaxIntensity(), 0U);
    std::ostringstream text;
    text << none;
    std::ostringstream expected;
    expected << "Charge: 1\nMasses\tIntensities\n" << PeaksOf(none).masses[0] << "\t1\n";
    EXPECT_EQ(text.str(), expected.str());

    CIsoDist empty(Formula("C6H12O6"), 1);
    // Heights are relative to the largest peak, which is 1, so a threshold of 1.5 drops them all.
    // This counts as a successful run with no peaks and still reports 8, whereas a failed run
    // reports 0.
    empty.CalcPeaks(8, 1.5, 30000.0, false);
    EXPECT_EQ(empty.GetCalculationMethod(), 8U);
    EXPECT_TRUE(PeaksOf(empty).masses.empty());
}

// The comparisons of the method tests, once more through the method table.
TEST(IsoDistCalcPeaks, EveryMethodMatchesIsoSpecThroughTheTable)
{
    for (const std::string& formula : ReferenceFormulas())
    {
        SCOPED_TRACE(formula);
        const AtomComposition_t composition = Formula(formula);
        const auto binned = FixtureRows("binned", formula);
        // Binned rows hold the nominal shift, the height and the mean mass. The floor is the
        // threshold given to the method, so the number of bins kept must match the number of peaks
        // exactly.
        auto binsAbove = [&](double floor) {
            SPeaks bins;
            for (const auto& row : binned)
            {
                if (row[1] > floor)
                {
                    bins.masses.push_back(row[2]);
                    bins.intensities.push_back(row[1]);
                }
            }
            return bins;
        };
        struct SUnitMass
        {
            int method;
            double threshold;
            bool masses;
        };
        for (const SUnitMass& c : {SUnitMass{1, 0.001, false}, SUnitMass{3, 0.0001, true}, SUnitMass{8, 1e-9, true}})
        {
            SCOPED_TRACE(c.method);
            const SPeaks peaks = Calculated(composition, 0, c.method, c.threshold);
            const SPeaks bins = binsAbove(c.threshold);
            ASSERT_EQ(peaks.masses.size(), bins.masses.size());
            for (size_t i = 0; i < bins.masses.size(); ++i)
            {
                EXPECT_NEAR(peaks.intensities[i], bins.intensities[i], 1e-6);
                if (c.masses)
                {
                    EXPECT_NEAR(peaks.masses[i], bins.masses[i], 1e-6);
                }
            }
        }
        // Method 2 separates the clusters only where the resolution does
        // (never for charge 0): at charge 1 and R = 1000 it gives method 3's
        // clusters at m/z.
        const SPeaks two = Calculated(composition, 1, 2, 0.0001, 1000.0);
        // Method 3 keeps the default resolution of 30000 while method 2 gets 1000; the two are
        // still expected to agree.
        const SPeaks three = Calculated(composition, 1, 3, 0.0001);
        ASSERT_EQ(two.masses.size(), three.masses.size());
        for (size_t i = 0; i < two.masses.size(); ++i)
        {
            EXPECT_NEAR(two.intensities[i], three.intensities[i], 1e-6);
            EXPECT_NEAR(two.masses[i], three.masses[i], 1e-6);
        }
        // Method 7: IsoSpec's isotopologues above t^2, below method 1's
        // last cluster.
        const auto fine = FixtureRows("fine", formula);
        const double t = fine.front()[0];
        const SPeaks seven = Calculated(composition, 0, 7, t);
        // The search runs from the calculated peaks to the fixture, not the other way round: each
        // peak needs a row, but rows without a peak are accepted. Those are the ones beyond method
        // 1's last cluster.
        for (size_t i = 0; i < seven.masses.size(); ++i)
        {
            const auto row = std::find_if(fine.begin(), fine.end(), [&](const std::vector<double>& r) {
                return std::fabs(r[1] - seven.masses[i]) < 1e-6;
            });
            ASSERT_NE(row, fine.end()) << seven.masses[i];
            // The relative part governs tall peaks, the fixed 5e-9 small ones; they are equal at a
            // height of 5e-3. For a height of 1e-3 the allowance is 1e-9 + 5e-9 = 6e-9.
            EXPECT_NEAR(seven.intensities[i], (*row)[2], 1e-6 * (*row)[2] + 5e-9);
        }
    }
    // Methods 4, 5 and 6 at a resolution that merges nothing.
    for (const std::string formula : {"H2O", "C6H12O6", "C8H10N4O2", "CCl4", "C4H12Sn", "C43H66N12O12S2"})
    {
        SCOPED_TRACE(formula);
        const auto rows = FixtureRows("relative", formula);
        ASSERT_FALSE(rows.empty());
        // Each row repeats the threshold in its first field, followed by mass and intensity, so
        // the first row is enough to set up the calculation.
        const double t = rows.front()[0];
        for (const int method : {4, 5, 6})
        {
            SCOPED_TRACE(method);
            const SPeaks peaks = Calculated(Formula(formula), 0, method, t, 1e9);
            ASSERT_EQ(peaks.masses.size(), rows.size());
            for (size_t i = 0; i < rows.size(); ++i)
            {
                EXPECT_NEAR(peaks.masses[i], rows[i][1], 1e-6);
                // Method 4 hands dropped probability to the peaks it keeps, so its bounds are
                // lopsided. With t = 0.001 and a reference of 0.5, anything from 0.4995 to 0.502
                // passes. The tree methods must match closely on both sides.
                if (method == 4)
                {
                    EXPECT_LE(peaks.intensities[i], rows[i][2] + 2 * t);
                    EXPECT_GE(peaks.intensities[i], rows[i][2] * (1.0 - t));
                }
                else
                {
                    EXPECT_NEAR(peaks.intensities[i], rows[i][2], 1e-6 * rows[i][2]);
                }
            }
        }
    }
}

// Either outcome is accepted for each combination, but nothing in between: a finite result, or an
// exception after which the earlier peaks are unchanged. A method that cleared its peaks before
// checking its arguments would fail here.
TEST(IsoDistCalcPeaks, HostileThresholdsAndResolutionsGiveFinitePeaksOrAnErrorThatKeepsThePeaks)
{
    const AtomComposition_t glucose = Formula("C6H12O6");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (int method = 1; method <= 8; ++method)
    {
        for (const double threshold : {nan, inf, -inf, -1.0, 2.0})
        {
            for (const double resolution : {nan, inf, 0.0, -5.0})
            {
                SCOPED_TRACE(::testing::Message() << "method " << method << ", threshold " << threshold
                                                  << ", resolution " << resolution);
                CIsoDist dist(glucose, 1);
                // A sound run comes first so that there are peaks to lose; on an empty calculator
                // the check after an exception would prove nothing.
                dist.CalcPeaks(method, 0.001, 30000.0, false);
                const SPeaks before = PeaksOf(dist);
                ASSERT_FALSE(before.masses.empty());
                try
                {
                    dist.CalcPeaks(method, threshold, resolution, false);
                }
                catch (const std::exception&)
                {
                    EXPECT_EQ(PeaksOf(dist).masses, before.masses);
                    EXPECT_EQ(PeaksOf(dist).intensities, before.intensities);
                    continue;
                }
                // An empty result passes as well, for instance when the threshold lies above every
                // peak. Unlike the cluster and tree tests, this one asks only for finite
                // intensities, not for values between 0 and 1.
                const SPeaks after = PeaksOf(dist);
                ASSERT_EQ(after.masses.size(), after.intensities.size());
                for (size_t i = 0; i < after.masses.size(); ++i)
                {
                    EXPECT_TRUE(std::isfinite(after.masses[i])) << i;
                    EXPECT_TRUE(std::isfinite(after.intensities[i])) << i;
                }
            }
        }
    }
}
