// The isotope pattern record and the pattern container.
#include "toolbox/chemistry/isotopes/IsotopePatternAttributes.h"
#include "toolbox/chemistry/isotopes/IsotopePatternsContainer.h"

#include <gtest/gtest.h>

using namespace KORU::QOR;

namespace
{

// Builds small pattern records and checks each operation on their lists and reference masses, then
// checks the container that holds a shared list of patterns and the strings it was made from. In a
// record, masses and intensities pair up by index, while the extra values may be fewer. Operations
// change the record in place, so each case starts from a new one.
CIsotopePatternAttributes Record(std::vector<double> masses, std::vector<double> intensities,
                                 std::vector<double> extras = {})
{
    CIsotopePatternAttributes record;
    record.SetMasses(masses);
    record.SetIntensities(intensities);
    record.SetExtraValues(extras);
    return record;
}

} // namespace

TEST(IsotopePatternAttributes, ReferenceMassesAreStoredInKindOrderZeroOneThreeTwo)
{
    CIsotopePatternAttributes record;
    record.SetReferenceMass0(10.0);
    record.SetReferenceMass1(11.0);
    record.SetReferenceMass2(12.0);
    record.SetReferenceMass3(13.0);
    struct SCase
    {
        uint32_t kind;
        double expected;
    };
    // Four different values reveal any mix-up between kinds 2 and 3. A kind outside 0 to 3, here
    // 7, gets reference mass 1.
    for (const SCase& c : {SCase{0, 10.0}, SCase{1, 11.0}, SCase{2, 12.0}, SCase{3, 13.0}, SCase{7, 11.0}})
    {
        EXPECT_EQ(record.GetReferenceMass(c.kind), c.expected) << c.kind;
    }
    // Reference masses move even though this record has no peaks.
    record.ShiftMasses(2.0);
    EXPECT_EQ(record.GetReferenceMass3(), 15.0);
    EXPECT_EQ(record.GetReferenceMass2(), 14.0);
}

TEST(IsotopePatternAttributes, RelativeThresholdKeepsPeaksReachingTheFraction)
{
    struct SCase
    {
        double fraction;
        std::vector<double> masses;
        std::vector<double> extras;
    };
    // The cut is the fraction times the intensity at the largest peak index, here 4. At 0.5 it is
    // 2, so 3 and 4 stay and 1 goes. At 1.0 a peak equal to the cut still stays, and the extra
    // value goes with its dropped first peak.
    const SCase cases[] = {
        {0.0, {1.0, 2.0, 3.0}, {7.0}},
        {0.5, {1.0, 2.0}, {7.0}}, // 2.0 has exactly half the largest
        {1.0, {2.0}, {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.fraction);
        CIsotopePatternAttributes record = Record({1.0, 2.0, 3.0}, {3.0, 4.0, 1.0}, {7.0});
        record.SetLargestPeakIndex(1);
        record.ApplyRelativeThreshold(c.fraction);
        EXPECT_EQ(record.MassesRef(), c.masses);
        EXPECT_EQ(record.ExtraValuesRef(), c.extras);
        EXPECT_EQ(record.IntensitiesRef().size(), c.masses.size());
        EXPECT_EQ(record.GetLargestPeakIndex(), 1U);
    }
}

TEST(IsotopePatternAttributes, ZeroPointsGoMidwayBetweenNeighbours)
{
    CIsotopePatternAttributes record = Record({100.0, 101.0, 102.5}, {0.5, 1.0, 0.25}, {9.0});
    record.InsertZeroPoints();
    // A zero goes between each pair, so three peaks become five points; (101 + 102.5) / 2 is
    // 101.75.
    EXPECT_EQ(record.MassesRef(), (std::vector<double>{100.0, 100.5, 101.0, 101.75, 102.5}));
    EXPECT_EQ(record.IntensitiesRef(), (std::vector<double>{0.5, 0.0, 1.0, 0.0, 0.25}));
    // The one extra value stays with its peak, and zeros fill the list to the new length.
    EXPECT_EQ(record.ExtraValuesRef(), (std::vector<double>{9.0, 0.0, 0.0, 0.0, 0.0}));
    CIsotopePatternAttributes single = Record({100.0}, {1.0});
    // One peak has no neighbour, so nothing is inserted and the empty extras are not padded.
    single.InsertZeroPoints();
    EXPECT_EQ(single.MassesRef(), (std::vector<double>{100.0}));
    EXPECT_TRUE(single.ExtraValuesRef().empty());
}

TEST(IsotopePatternAttributes, ScalingAndShiftingTouchOnlyTheirLists)
{
    CIsotopePatternAttributes record = Record({1000.0, 1001.0}, {1.0, 0.5}, {2.0});
    record.SetReferenceMass0(1000.0);
    record.SetReferenceMass1(1000.5);
    record.SetReferenceMass2(1001.0);
    record.SetReferenceMass3(1000.7);
    record.ShiftMasses(2.0);
    EXPECT_EQ(record.MassesRef(), (std::vector<double>{1002.0, 1003.0}));
    EXPECT_EQ(record.GetReferenceMass0(), 1002.0);
    EXPECT_EQ(record.GetReferenceMass1(), 1002.5);
    EXPECT_EQ(record.GetReferenceMass2(), 1003.0);
    // Exact equality holds because 1000.7 and 1002.7 have the same spacing between doubles, and
    // adding 2 causes no rounding.
    EXPECT_EQ(record.GetReferenceMass3(), 1002.7);
    EXPECT_EQ(record.IntensitiesRef(), (std::vector<double>{1.0, 0.5}));
    record.ScaleIntensities(2.0);
    record.ScaleExtraValues(3.0);
    EXPECT_EQ(record.IntensitiesRef(), (std::vector<double>{2.0, 1.0}));
    EXPECT_EQ(record.ExtraValuesRef(), (std::vector<double>{6.0}));
    const CIsotopePatternAttributes copy = record;
    // Assigning the record to itself must not lose its lists; the copy taken before serves as the
    // reference.
    record = *&record;
    EXPECT_EQ(record.MassesRef(), copy.MassesRef());
    EXPECT_EQ(record.GetReferenceMass3(), copy.GetReferenceMass3());
}

TEST(IsotopePatternsContainer, StoresASharedListAndComparesStringsExactly)
{
    CIsotopePatternsContainer container;
    std::shared_ptr<IsotopePatternList> list;
    EXPECT_FALSE(container.GetIsotopePatterns(list));
    EXPECT_TRUE(container.HasBuildingBlockStrings({}));
    EXPECT_FALSE(container.HasBuildingBlockStrings({"C 4.9 H 7.7"}));

    auto shared = std::make_shared<IsotopePatternList>();
    container.SetIsotopePatterns(shared);
    // Added after the list was handed over, so it shows up only if the container shares the list
    // instead of copying it.
    shared->push_back(nullptr);
    ASSERT_TRUE(container.GetIsotopePatterns(list));
    EXPECT_EQ(list, shared);
    EXPECT_EQ(list->size(), 1U);

    // Order, trailing spaces and the number of strings all count, and an empty string is an entry
    // like any other.
    container.SetBuildingBlockStrings({"C 4.9 H 7.7", ""});
    EXPECT_TRUE(container.HasBuildingBlockStrings({"C 4.9 H 7.7", ""}));
    EXPECT_FALSE(container.HasBuildingBlockStrings({"", "C 4.9 H 7.7"}));
    EXPECT_FALSE(container.HasBuildingBlockStrings({"C 4.9 H 7.7 ", ""}));
    EXPECT_FALSE(container.HasBuildingBlockStrings({"C 4.9 H 7.7"}));

    container.SetIsotopePatterns(nullptr);
    // The variable starts out non-null, so the last check shows that a stored null is really
    // written to it. Setting null still counts as set, hence the true result.
    list = shared;
    EXPECT_TRUE(container.GetIsotopePatterns(list));
    EXPECT_FALSE(list);
}
