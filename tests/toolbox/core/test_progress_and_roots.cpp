/*
 * Checks two independent helpers: the progress object that maps the reports of single steps onto a
 * parent's whole, and the cloning of a calibration transformator. The progress test is one
 * sequence in which every check depends on the ranges opened before it.
 */
#include "tests/dataaccess/FakeTransformator.h"
#include "toolbox/core/Progress.h"
#include "toolbox/core/TransformatorClone.h"

#include <gtest/gtest.h>

#include <vector>

using namespace KORU::QOR;

namespace
{

class CRecorder : public IProgressEvent
{
public:
    void Report(double fraction) override { m_vReports.push_back(fraction); }
    std::vector<double> m_vReports;
};

} // namespace

TEST(RecursiveProgress, StepsMapOntoTheirSpanOfTheWhole)
{
    CRecorder parent;
    CRecursiveProgress progress(&parent);
    // The first number is the step's share of the whole, the second scales its reports: 0.5 * (0.5
    // * 1.0) = 0.25.
    progress.NextRange(0.5, 1.0);
    progress.Report(0.5);
    EXPECT_DOUBLE_EQ(progress.GetCurrent(), 0.25);
    progress.NextRange(0.5, 2.0);
    // The offset is now 0.5 and the scale 2, so 0.5 + 0.5 * (0.4 * 2) = 0.9.
    progress.Report(0.4);
    EXPECT_DOUBLE_EQ(progress.GetCurrent(), 0.9);
    // Scaled reports beyond 1 or below 0 are held to the step's span.
    progress.Report(3.0);
    EXPECT_DOUBLE_EQ(progress.GetCurrent(), 1.0);
    progress.Report(-1.0);
    EXPECT_DOUBLE_EQ(progress.GetCurrent(), 0.5);
    // The parent hears each new offset and each report.
    EXPECT_EQ(parent.m_vReports, (std::vector<double>{0.0, 0.25, 0.5, 0.9, 1.0, 0.5}));
    // The offset never passes 1.
    progress.NextRange(0.8, 1.0);
    // Unlimited, the offset would now be 1.0 + 0.8.
    progress.NextRange(0.8, 1.0);
    EXPECT_DOUBLE_EQ(parent.m_vReports.back(), 1.0);

    // Without a parent the position is still tracked.
    CRecursiveProgress orphan(nullptr);
    orphan.NextRange(1.0, 1.0);
    orphan.Report(0.3);
    EXPECT_DOUBLE_EQ(orphan.GetCurrent(), 0.3);
}

TEST(CloneCalibrationTransformator, MakesAnIndependentCopyAndKeepsEmptyEmpty)
{
    using KORU::OMRA::TEST::MakeFakeTransformator;
    EXPECT_FALSE(CloneCalibrationTransformator({}));
    // Counts living fakes: two while original and clone exist, none after the inner scope has
    // destroyed both.
    int live = 0;
    {
        auto original = MakeFakeTransformator(3, &live);
        original->SetIndexOffset(2.5);
        auto clone = CloneCalibrationTransformator(original);
        ASSERT_TRUE(clone);
        EXPECT_EQ(live, 2);
        EXPECT_NE(clone.get(), original.get());
        EXPECT_EQ(clone->GetCalibrationMode(), 3);
        EXPECT_EQ(clone->GetIndexOffset(), 2.5);
        clone->SetIndexOffset(7.0);
        EXPECT_EQ(original->GetIndexOffset(), 2.5);
    }
    EXPECT_EQ(live, 0);
}
