// Tree components: merging by resolution, normalising, pruning, joining.
#include "toolbox/chemistry/isotopes/TreeComponent.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>

using namespace KORU::QOR::ISOCLUSTERTREE;

namespace
{

// The factor is 1.0, so the weight, which is probability times factor, equals the second argument.
ComponentPtr Node(double mass, double weight)
{
    return std::make_shared<CTreeComponent>(mass, weight, 1.0);
}

ComponentList Nodes(const std::vector<std::pair<double, double>>& list)
{
    ComponentList out;
    for (const auto& [m, w] : list)
    {
        out.push_back(Node(m, w));
    }
    return out;
}

} // namespace

TEST(TreeComponent, MergingJoinsOnlyMassesStrictlyCloserThanMassOverResolution)
{
    struct SCase
    {
        const char* name;
        double second;
        size_t peaks;
    };
    // Solving s - 1000 = s / 30000 for s gives about 1000.0333. The window is taken from the
    // heavier mass, and a distance equal to it must not merge.
    const double exactlyDm = 1000.0 / (1.0 - 1.0 / 30000.0); // second - 1000 == second / R
    const SCase cases[] = {
        {"0.02 apart", 1000.02, 1},
        {"0.04 apart", 1000.04, 2},
        {"exactly dm apart", exactlyDm, 2},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ComponentList merged = mergeByResolution(Nodes({{1000.0, 1.0}, {c.second, 3.0}}), 30000.0, false);
        ASSERT_EQ(merged.size(), c.peaks);
        if (c.peaks == 1)
        {
            EXPECT_DOUBLE_EQ(merged[0]->GetWeight(), 4.0);
            // The merged mass is the mean weighted by intensity: for 1000.02 it is (1000 + 3 *
            // 1000.02) / 4 = 1000.015.
            EXPECT_DOUBLE_EQ(merged[0]->GetMass(), (1.0 * 1000.0 + 3.0 * c.second) / 4.0);
            EXPECT_EQ(merged[0]->GetChildren().size(), 2U);
        }
        else
        {
            EXPECT_LT(merged[0]->GetMass(), merged[1]->GetMass());
        }
    }
}

TEST(TreeComponent, ThreeInOneWindowStayFlatAndWeightZeroIsDropped)
{
    const ComponentList input = Nodes({{1000.0, 1.0}, {1000.01, 1.0}, {500.0, 0.0}, {1000.02, 1.0}});
    const ComponentList merged = mergeByResolution(input, 30000.0, true);
    ASSERT_EQ(merged.size(), 1U);
    const ComponentPtr& node = merged[0];
    EXPECT_TRUE(node->IsPeak());
    ASSERT_EQ(node->GetChildren().size(), 3U);
    // The children are the input nodes themselves, not copies, and they hang directly below the
    // merged node. Nesting the first pair under an intermediate node would leave two children
    // instead of three. Index 2 is missing because its weight is 0.
    EXPECT_EQ(node->GetChildren()[0], input[0]);
    EXPECT_EQ(node->GetChildren()[1], input[1]);
    EXPECT_EQ(node->GetChildren()[2], input[3]);
    for (const ComponentPtr& child : node->GetChildren())
    {
        EXPECT_TRUE(child->GetChildren().empty());
    }
    EXPECT_DOUBLE_EQ(node->GetWeight(), 3.0);
}

TEST(TreeComponent, MergingJoinsTheNearestAndKeepsMassOrder)
{
    // 2000.05 lies within dm of both 2000.0 and 2000.1 (dm 0.0667); the
    // nearer, 2000.1, takes it.
    const ComponentList merged =
        mergeByResolution(Nodes({{2000.1, 1.0}, {1500.0, 1.0}, {2000.0, 1.0}, {2000.06, 1.0}}), 30000.0, false);
    ASSERT_EQ(merged.size(), 3U);
    EXPECT_DOUBLE_EQ(merged[0]->GetMass(), 1500.0);
    EXPECT_DOUBLE_EQ(merged[1]->GetMass(), 2000.0);
    // 2000.06 is 0.04 from 2000.1 and 0.06 from 2000.0. Joined with the nearer one it gives a mean
    // of 2000.08, now 0.08 from 2000.0 and so outside the window, which leaves that peak alone.
    EXPECT_DOUBLE_EQ(merged[2]->GetMass(), 2000.08);
}

TEST(TreeComponent, PruningKeepsOnlyWeightsAboveTheThreshold)
{
    ComponentList peaks = Nodes({{1.0, 0.001}, {2.0, 1.0}, {3.0, 0.0011}});
    ComponentList molecules = Nodes({{10.0, 1.0}, {20.0, 1.0}, {30.0, 1.0}});
    // The weights of the peaks decide for both lists, and molecules are removed by position
    // whatever their own weight. A weight equal to the threshold goes: 0.001 is dropped and 0.0011
    // stays.
    pruneByThreshold(peaks, molecules, 0.001);
    ASSERT_EQ(peaks.size(), 2U);
    ASSERT_EQ(molecules.size(), 2U);
    EXPECT_DOUBLE_EQ(peaks[0]->GetMass(), 2.0);
    EXPECT_DOUBLE_EQ(peaks[1]->GetMass(), 3.0);
    EXPECT_DOUBLE_EQ(molecules[0]->GetMass(), 20.0);
    EXPECT_DOUBLE_EQ(molecules[1]->GetMass(), 30.0);

    ComponentList shorter = Nodes({{1.0, 1.0}});
    // Lists of different length would lose their pairing, so they are refused before anything is
    // removed.
    EXPECT_THROW(pruneByThreshold(peaks, shorter, 0.001), std::out_of_range);
    EXPECT_DOUBLE_EQ(peaks[0]->GetMass(), 2.0);
}

TEST(TreeComponent, NormalisedCopiesLeaveTheSourceUnchanged)
{
    const ComponentList source = Nodes({{1.0, 2.0}, {2.0, 4.0}, {3.0, 1.0}});
    ComponentList destination;
    normaliseCopies(source, destination);
    ASSERT_EQ(destination.size(), 3U);
    // Weights are divided by the largest one, here 4, and not by their sum: 2 / 4 = 0.5.
    EXPECT_DOUBLE_EQ(destination[0]->GetWeight(), 0.5);
    EXPECT_DOUBLE_EQ(destination[1]->GetWeight(), 1.0);
    EXPECT_DOUBLE_EQ(destination[2]->GetWeight(), 0.25);
    EXPECT_DOUBLE_EQ(source[0]->GetWeight(), 2.0);
    // This compares pointers: the destination owns new nodes, so scaling them cannot reach the
    // source.
    EXPECT_NE(destination[0], source[0]);
    ComponentList none;
    normaliseCopies(ComponentList{}, none);
    EXPECT_TRUE(none.empty());
}

TEST(TreeComponent, NegativeMassOrProbabilityIsRefusedAndLeavesTheNode)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN needs its own cases, because a test for "less than zero" is false for it.
    for (const auto& [mass, probability] : {std::pair{-1.0, 1.0}, std::pair{1.0, -1.0}, std::pair{nan, 1.0},
                                            std::pair{1.0, nan}})
    {
        EXPECT_THROW(CTreeComponent(mass, probability, 1.0), std::runtime_error) << mass << " " << probability;
    }
    CTreeComponent node(5.0, 0.5, 2.0);
    EXPECT_DOUBLE_EQ(node.GetWeight(), 1.0);
    try
    {
        // The mass of 1.0 is valid on its own; both values have to be checked before either is
        // stored, or the node would keep half of the change.
        node.setValues(1.0, -0.1, 1.0);
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "CTreeComponent constructor: Masses and probabilities must be >= 0.0!");
    }
    EXPECT_DOUBLE_EQ(node.GetMass(), 5.0);
    EXPECT_DOUBLE_EQ(node.GetWeight(), 1.0);
}

TEST(TreeComponent, JoiningKeepsWeightFactorsAndAddsCountsOnlyWhereBothHoldThem)
{
    const auto isotope = std::make_shared<const CIsotope>(0, 12.0, 0.99, 12, "C");
    const auto isotope13 = std::make_shared<const CIsotope>(1, 13.003, 0.01, 13, "C");
    CTreeComponent leaf({isotope, isotope13}, {2, 1});
    leaf.setValues(37.0, 0.1, 3.0);
    // A copy by value, taken before any join, serves as the reference and later as the child of
    // the molecule.
    const CTreeComponent before = leaf;

    leaf.joinWithElement(nullptr);
    EXPECT_DOUBLE_EQ(leaf.GetWeight(), before.GetWeight());

    auto merged = std::make_shared<CTreeComponent>(26.0, 0.2, 1.0); // an element-level node without counts
    // Masses add, 37 + 26 = 63, while probabilities and factors multiply: 0.1 * 0.2 = 0.02 and 3 *
    // 1 = 3, so the weight is 0.06. The counts stay as they are because this node has none to add.
    leaf.joinWithElement(merged);
    EXPECT_DOUBLE_EQ(leaf.GetMass(), 63.0);
    EXPECT_DOUBLE_EQ(leaf.GetWeight(), 0.3 * 0.2);
    EXPECT_DOUBLE_EQ(leaf.GetFactor(), 3.0);
    EXPECT_DOUBLE_EQ(leaf.GetProbability(), 0.02);
    EXPECT_EQ(leaf.GetCounts(), (std::vector<uint64_t>{2, 1}));

    auto molecule = std::make_shared<CTreeComponent>();
    molecule->attachElement(std::make_shared<CTreeComponent>(before));
    molecule->setPeak(true);
    // A peak is refused as the argument as well as the target of a join.
    EXPECT_THROW(leaf.joinWithElement(molecule), std::runtime_error);
    try
    {
        molecule->joinWithElement(merged);
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "CTreeComponten::joinWithElement can only be called on non-peak nodes!");
    }
}

TEST(TreeComponent, IsotopeLabelIsTheGrammarsIsotopeNotation)
{
    // The label uses the mass number 13, not the index 1 or the exact mass.
    EXPECT_EQ(CIsotope(1, 13.0033548, 0.0107, 13, "C").GetLabel(), "^13C");
}
