// The isotope pattern simulator: peaks, formula strings, profiles and the
// formula validator.
#include "IsotopeTestSupport.h"

#include "toolbox/chemistry/isotopes/SimulateIsotopePattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <stdexcept>

using namespace KORU::QOR;
using namespace KORU::TEST;

TEST(SimulateIsotopePattern, ChargeZeroGivesNeutralMassesAndWarningsGoToTheirStreams)
{
    // Glucose is small enough that both calls return the same peaks, so the charge is the only
    // difference between the two mass lists.
    const CSimulateIsotopePatternPeaks glucose(std::string("C6H12O6"));
    std::vector<double> neutral;
    std::vector<double> ion;
    std::vector<double> intensities;
    glucose.calculatePeaks(neutral, intensities, 0, 0.001, 30000.0, 3);
    glucose.calculatePeaks(ion, intensities, 1, 0.001, 30000.0, 3);
    ASSERT_EQ(neutral.size(), ion.size());
    for (size_t i = 0; i < ion.size(); ++i)
    {
        // A positive ion of charge 1 lacks one electron, 0.000548579911 u. Division by a charge of
        // 1 changes nothing, so adding that mass back must give the neutral value. Charge 0
        // therefore means no electron correction and no division by zero.
        EXPECT_DOUBLE_EQ(neutral[i], ion[i] + 0.000548579911);
    }
    struct SCase
    {
        int32_t method;
        double resolution;
        double threshold;
        const char* out;
    };
    // The resolution warning depends on the method: with resolution 0, method 7 prints nothing and
    // method 3 prints the line. A negative threshold only warns as well; none of these calls
    // throws.
    const SCase cases[] = {
        {7, 0.0, 0.001, ""},
        {3, 0.0, 0.001, "Resolution is <= 0. Do you know what you are doing?\n"},
        {3, 30000.0, -0.5, "Warning: Intensity threshold < 0. Do you know what you are doing?\n"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.method);
        // The capture starts and ends inside the loop, so the text compared is the whole standard
        // output of one call. An extra line from any step of the calculation would fail the case.
        testing::internal::CaptureStdout();
        glucose.calculatePeaks(ion, intensities, 1, c.threshold, c.resolution, c.method);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
    }
    // An empty composition is reported on stderr, not stdout, and the call returns without an
    // exception. The 1.0 placed in the vector beforehand tells an untouched output from a cleared
    // one.
    const CSimulateIsotopePatternPeaks empty(AtomComposition_t{});
    std::vector<double> kept{1.0};
    testing::internal::CaptureStderr();
    empty.calculatePeaks(kept, intensities, 1, 0.001, 30000.0, 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: Formula atom composition object is empty [formulaAC_.empty()]. I can't work like this!\n");
    EXPECT_EQ(kept, (std::vector<double>{1.0}));
}

TEST(SimulateIsotopePattern, FormulaStringsComeFromTheClusterTreeOnly)
{
    const CSimulateIsotopePatternPeaks ethanol(std::string("C2H6O"));
    std::vector<double> masses;
    std::vector<double> intensities;
    std::vector<std::string> formulas;
    ethanol.calculateFormulaStrings(masses, intensities, formulas, 1, 0.001, 30000.0, 6);
    ASSERT_FALSE(formulas.empty());
    // The first string belongs to the lightest combination, with each element in its light
    // isotope: two 12C, six 1H and one 16O. A count of one is not written.
    EXPECT_EQ(formulas[0], "^12C2^1H6^16O");
    try
    {
        ethanol.calculateFormulaStrings(masses, intensities, formulas, 1, 0.001, 30000.0, 3);
        // FAIL() returns from the test instead of throwing, so the handler below cannot swallow
        // it.
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Currently, only polynomial isotope cluster tree supports formula string calculation.");
    }
    std::vector<double> profile;
    std::vector<double> values;
    std::vector<double> peaks;
    // Method 6 delivered strings through calculateFormulaStrings above, yet the profile variant
    // with strings refuses it with the same exception type.
    EXPECT_THROW(ethanol.simulatePatternWithFormulaStrings(profile, values, formulas, peaks, 1, 0.001, 30000.0, 100.0,
                                                           100.0, 6, 0.0, 0.0),
                 std::runtime_error);
    // The third argument may be null here; the call still fills the profile.
    ethanol.simulateFineStructure(profile, values, nullptr, 1, 0.001, 30000.0, 100.0, 100.0, 6, 0.0, 0.0);
    EXPECT_FALSE(profile.empty());

    // The formula functions use method 5.
    std::vector<double> direct;
    // This function takes no method argument, so the distribution computed by hand shows which one
    // it uses. The vectors are compared exactly: a method that agreed only within rounding would
    // fail.
    CalculateIsotopePeaks("C43H66N12O12S2", direct, intensities, 1, 0.001, 30000.0);
    CIsoDist dist(Formula("C43H66N12O12S2"), 1);
    dist.CalcPeaks(5, 0.001, 30000.0, false);
    EXPECT_EQ(direct, PeaksOf(dist).masses);

    std::shared_ptr<ISOCLUSTERTREE::CIsotopeClusterTree> tree;
    // The tree handed out must hold the very masses that calculatePeaks reports for the same
    // method and limits, without a tolerance.
    ethanol.getClusterTree(tree, 1, 0.001, 30000.0, 3);
    ASSERT_TRUE(tree);
    tree->GetMasses(masses);
    ethanol.calculatePeaks(direct, intensities, 1, 0.001, 30000.0, 3);
    EXPECT_EQ(masses, direct);
}

TEST(SimulateIsotopePattern, ProfilesPutAGaussianOfTheWidthOnEveryPeak)
{
    std::vector<double> x;
    std::vector<double> y;
    // Start and end both 0 select the automatic range, three widths to either side of the peaks.
    // With width 0.1 and 100 points per unit that is 999.7 to 1000.3 in steps of 0.01, or 61
    // points. Index 30 is the peak; 25 and 35 lie 0.05 away, where a full width at half maximum of
    // 0.1 gives half the height.
    CSimulateIsotopePatternBase::simulateProfile(x, y, {1000.0}, {1.0}, 0.1, 100.0, 100.0, 0.0, 0.0);
    ASSERT_EQ(x.size(), 61U);
    EXPECT_NEAR(x.front(), 999.7, 1e-9);
    EXPECT_NEAR(x.back(), 1000.3, 1e-9);
    EXPECT_NEAR(y[30], 100.0, 1e-9);
    EXPECT_NEAR(y[25], 50.0, 1e-9);
    EXPECT_NEAR(y[35], 50.0, 1e-9);

    // An end below the start is not refused. The start of 1000 is kept and the grid runs to 1001,
    // which is 10 steps of 0.1 and 11 points.
    CSimulateIsotopePatternBase::simulateProfile(x, y, {1000.5}, {1.0}, 0.1, 100.0, 10.0, 1000.0, 999.0);
    ASSERT_EQ(x.size(), 11U);
    EXPECT_DOUBLE_EQ(x.front(), 1000.0);
    EXPECT_DOUBLE_EQ(x.back(), 1001.0);

    // A start of 0 with a positive end is an explicit range: 0 to 5 at 10 points per unit gives 51
    // points. The automatic range around 2.0 would give only 7.
    CSimulateIsotopePatternBase::simulateProfile(x, y, {2.0}, {1.0}, 0.1, 100.0, 10.0, 0.0, 5.0);
    EXPECT_EQ(x.size(), 51U);
    // A maximum intensity of 0 is accepted and flattens the profile; only negative values are
    // refused, as the next test shows.
    CSimulateIsotopePatternBase::simulateProfile(x, y, {2.0}, {1.0}, 0.1, 0.0, 10.0, 0.0, 5.0);
    for (const double v : y)
    {
        EXPECT_EQ(v, 0.0);
    }
    // An automatic range without a peak: an empty profile.
    CSimulateIsotopePatternBase::simulateProfile(x, y, {}, {}, 0.1, 100.0, 10.0, 0.0, 0.0);
    EXPECT_TRUE(x.empty());
    EXPECT_TRUE(y.empty());
}

TEST(SimulateIsotopePattern, ProfileArgumentsAreCheckedBeforeAnyOutputChanges)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct SCase
    {
        const char* name;
        std::vector<double> masses;
        double width;
        double maxIntensity;
        double rate;
        double start;
        double end;
        const char* text; // a prefix of the message
    };
    // The intensities are {1.0} in every case, so the first fails by having two masses. NaN
    // compares false with every bound and a sign check alone lets it pass, hence the separate
    // cases for values that are not finite. The last one is finite throughout but asks for 4 * 1e9
    // steps, and must be refused before memory is reserved.
    const SCase cases[] = {
        {"sizes", {1.0, 2.0}, 0.1, 1.0, 10.0, 0.0, 0.0,
         "CSimulateIsotopePatternBase::simulateProfile: Size of mass and intensity vectors does not match."},
        {"negative start", {1.0}, 0.1, 1.0, 10.0, -1.0, 5.0, "start and end must not be negative. start = -1, end = 5"},
        {"rate 0", {1.0}, 0.1, 1.0, 0.0, 1.0, 5.0, "SamplingRate has to be positive for pattern simulation, but is 0"},
        {"maxIntensity", {1.0}, 0.1, -1.5, 10.0, 1.0, 5.0,
         "maxIntensity has to be positive for pattern simulation, but is -1.5"},
        {"start NaN", {1.0}, 0.1, 1.0, 10.0, nan, 5.0, "CSimulateIsotopePatternBase::simulateProfile: width"},
        {"end infinite", {1.0}, 0.1, 1.0, 10.0, 1.0, inf, "CSimulateIsotopePatternBase::simulateProfile: width"},
        {"width NaN", {1.0}, nan, 1.0, 10.0, 0.0, 0.0, "CSimulateIsotopePatternBase::simulateProfile: width"},
        {"rate infinite", {1.0}, 0.1, 1.0, inf, 1.0, 5.0, "CSimulateIsotopePatternBase::simulateProfile: width"},
        {"grid too long", {1.0}, 0.1, 1.0, 1e9, 1.0, 5.0, "CSimulateIsotopePatternBase::simulateProfile: the grid"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The values 7 and 8 are markers: if a check ran after the outputs were cleared or
        // resized, the comparisons at the end of the loop would fail.
        std::vector<double> x{7.0};
        std::vector<double> y{8.0};
        try
        {
            CSimulateIsotopePatternBase::simulateProfile(x, y, c.masses, {1.0}, c.width, c.maxIntensity, c.rate,
                                                         c.start, c.end);
            FAIL();
        }
        catch (const std::runtime_error& e)
        {
            // rfind with position 0 can match only at the start of the message, which makes this a
            // prefix test.
            EXPECT_EQ(std::string(e.what()).rfind(c.text, 0), 0U) << e.what();
        }
        EXPECT_EQ(x, (std::vector<double>{7.0}));
        EXPECT_EQ(y, (std::vector<double>{8.0}));
    }
}

// Each peak visits only the grid points within 39 sigma; beyond, the
// Gaussian is 0.0 in double precision, so the profile is that of the full
// loop bit for bit.
TEST(SimulateIsotopePattern, TheWindowedProfileEqualsTheFullLoop)
{
    std::vector<double> masses;
    std::vector<double> intensities;
    CSimulateIsotopePatternBase::calculatePeaks(masses, intensities, Formula("C222H349N61O66S2"), 1, 0.001, 30000.0, 5);
    ASSERT_GT(masses.size(), 5U);
    // simulatePattern is given a resolution, not a width, so the exact comparison further down
    // holds only if it derives this same width from the first peak.
    const double width = masses.front() / 30000.0;
    std::vector<double> x;
    std::vector<double> windowed;
    std::vector<double> xFull;
    std::vector<double> full;
    // At 39 sigma the Gaussian is exp(-760.5), while the smallest positive double is about
    // exp(-744.4). The skipped terms are thus exactly zero, and a narrower window would break the
    // equality.
    CSimulateIsotopePatternBase::simulateProfile(x, windowed, masses, intensities, width, 1000.0, 2000.0, 0.0, 0.0);
    CSimulateIsotopePatternBase::simulateProfileFull(xFull, full, masses, intensities, width, 1000.0, 2000.0, 0.0,
                                                     0.0);
    ASSERT_EQ(windowed.size(), full.size());
    EXPECT_EQ(x, xFull);
    for (size_t i = 0; i < full.size(); ++i)
    {
        ASSERT_EQ(windowed[i], full[i]) << i;
    }
    const CSimulateIsotopePatternPeaks simulator(Formula("C222H349N61O66S2"));
    std::vector<double> profile;
    std::vector<double> values;
    // The order of arguments differs from simulateProfile: here the sampling rate of 2000 comes
    // before the maximum intensity of 1000.
    simulator.simulatePattern(profile, values, 1, 0.001, 30000.0, 2000.0, 1000.0, 5, 0.0, 0.0);
    EXPECT_EQ(values, windowed);

    // A peak mass that is not a number adds nothing, in either loop.
    const std::vector<double> odd{100.0, std::numeric_limits<double>::quiet_NaN(), 100.5};
    const std::vector<double> ones{1.0, 1.0, 1.0};
    CSimulateIsotopePatternBase::simulateProfile(x, windowed, odd, ones, 0.01, 1.0, 1000.0, 99.0, 102.0);
    CSimulateIsotopePatternBase::simulateProfileFull(xFull, full, odd, ones, 0.01, 1.0, 1000.0, 99.0, 102.0);
    // This equality also proves that no NaN reached the profile, because NaN is unequal even to
    // itself.
    EXPECT_EQ(windowed, full);
    // Index 1000 is mass 100.0 on a grid from 99.0 in steps of 0.001. The peak at 100.5 is 50
    // widths away and adds nothing there.
    EXPECT_NEAR(windowed[1000], 1.0, 1e-12);
}

TEST(SimulateIsotopePattern, FormulaValidationFollowsThePatternTheBracketsAndTheTable)
{
    for (const std::string formula : {"C6H12O6", "(CH3)2CO", "C6 H12 O6", "^13C6H12O6", "(H2O)2"})
    {
        EXPECT_TRUE(ValidateFormula(formula)) << formula;
    }
    // Xx and Qq have the shape of element symbols, so only the lookup in the table can refuse
    // them. The bracket cases cover one left open, one closed too often and one closed before it
    // opens.
    for (const std::string formula : {"", "(CH3", ")C", "C6H12O6)", "Xx6", "C6H12Qq", "((C)"})
    {
        EXPECT_FALSE(ValidateFormula(formula)) << formula;
    }
    // Where Perl's matcher refuses the text, so does the validator.
    std::ifstream in(std::string(KORU_ISOTOPE_FIXTURES) + "/formula_pattern.txt");
    std::string line;
    size_t refused = 0;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
        {
            continue;
        }
        // A line holds a flag, one separator and then the text, which may itself contain blanks.
        const std::string text = line.substr(2);
        // Only refusals are compared. A text that matches the pattern can still fail on its
        // brackets or on an unknown element, so the other rows prove nothing about the validator.
        if (line[0] == '0')
        {
            EXPECT_FALSE(ValidateFormula(text)) << text;
            ++refused;
        }
    }
    // If the fixture cannot be opened, the loop never runs and refused stays 0; this line turns
    // that into a failure.
    EXPECT_GT(refused, 5U);
    // A long hostile text is refused, never thrown.
    EXPECT_FALSE(ValidateFormula(std::string(20000, 'C') + "<"));
    EXPECT_FALSE(ValidateFormula("C<" + std::string(5000, '1') + ">"));
}

TEST(SimulateIsotopePattern, MassPercentagesAddUpToOneHundred)
{
    std::vector<std::pair<std::string, double>> percentages;
    CalculateElementalMassPercentages("H2O", percentages);
    ASSERT_EQ(percentages.size(), 2U);
    EXPECT_EQ(percentages[0].first, "H");
    EXPECT_NEAR(percentages[0].second + percentages[1].second, 100.0, 1e-9);
    // Oxygen has about 15.999 of the 18.015 mass units of water, which is 88.8 percent.
    EXPECT_NEAR(percentages[1].second, 88.8, 0.1);
}
