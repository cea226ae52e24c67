// A sum result whose second peak lacks width and borders, so that those
// columns carry -1.0 for it, and the check that a conversion of the result
// leaves those placeholders as they are.
#pragma once

#include "toolbox/peaks/results/PeakFinderResult.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"

#include <gtest/gtest.h>

namespace KORU::TEST::PEAKS
{

// Two peaks at `mass` with area `area`; the first also has `width` and the
// borders `left` and `right`.
inline KORU::QOR::CSumPeakFinderResult SumWithPlaceholders(double mass, double width, double area, double left,
                                                           double right)
{
    KORU::QOR::tagPeakFinderResult full;
    full.SetMass(mass);
    full.SetFwhm(width);
    full.SetArea(area);
    full.SetLeftIndex(left);
    full.SetRightIndex(right);
    KORU::QOR::tagPeakFinderResult bare;
    bare.SetMass(mass);
    bare.SetArea(area);
    KORU::QOR::CSumPeakFinderResult sum;
    sum.AppendPeakRecord(full);
    sum.AppendPeakRecord(bare);
    return sum;
}

// Both masses converted, the first peak's width and area converted, the
// second's -1.0 width and its area as they were, and the records made from
// the result still without width and borders for the second peak.
inline void ExpectPlaceholdersKept(const KORU::QOR::CSumPeakFinderResult& sum, double mass, double width,
                                   double area, double unconvertedArea)
{
    EXPECT_DOUBLE_EQ(sum.GetMass(1), mass);
    EXPECT_DOUBLE_EQ(sum.GetFwhm(0), width);
    EXPECT_EQ(sum.GetFwhm(1), -1.0);
    EXPECT_DOUBLE_EQ(sum.GetArea(0), area);
    EXPECT_EQ(sum.GetArea(1), unconvertedArea);
    const KORU::QOR::CPeakFinderResult back(sum);
    EXPECT_FALSE(back.GetPeaks()[1].m_bHasFwhm);
    EXPECT_FALSE(back.GetPeaks()[1].m_bHasLeftIndex);
}

} // namespace KORU::TEST::PEAKS
