// The constant sequence baseline (processor kind 1 and every kind but 2):
// the sequence is cut by spectrum index into S segments of equal length
// (the last takes the remainder), each boundary is a node, each node has a
// window of spectra around it, and the node's value at a common-axis point
// is a robust low value of that point's intensities over the window: a
// remedian of base 3 (medians of three, repeated level by level), then the
// minimum of what reaches the top level.
//
// S comes from Option1 of the baseline parameter (a CSlidingBaseLineParameter,
// type id 2): max(1, FractionToPercent(Option1)), 1 without it, at most one
// fewer than the spectra so that no window is empty. Fewer than 2 spectra
// give 3019 and leave the result as it was. Exceptions of the processing
// pass to the front.
#pragma once

#include "toolbox/sequences/processors/SpectraSeqProc.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CSSPConstBaseLineImp : public CSpectraSeqProcImp
{
public:
    // The pending values of every common-axis point's remedian: at each
    // lower level up to two values wait for a third; the top level keeps
    // only the smallest value that reached it.
    struct SRemedianStacks
    {
        SRemedianStacks(size_t points, uint32_t levels);

        size_t m_nPoints;
        uint32_t m_nLevels;
        // Point p, level k: m_Pending[(p * (levels - 1) + k) * 2 + slot].
        std::vector<double> m_Pending;
        std::vector<uint8_t> m_Count;
        std::vector<double> m_Top;
        std::vector<uint8_t> m_HasTop;
    };

    CSSPConstBaseLineImp();

    void Process(CSpectraSeqData& input, uint32_t* status) override;

    // The node value of every common-axis point over the spectra (groups)
    // first .. end - 1: n values, 0 where nothing reached the top level.
    static void ComputeWindowBaseLine(CSpectraSeqData& input, uint32_t first, uint32_t end,
                                      std::vector<double>& out);
    // Adds one spectrum to the stacks; one of another length than the
    // stacks (or empty) is left out.
    static void AddToRemedian(SRemedianStacks& stacks, const std::vector<double>& intensities);
    // The median of three values. NaN counts as larger than every number,
    // so the median is NaN only when two or three of them are.
    static double MedianOfThree(double a0, double a1, double a2);
};

} // namespace KORU::QOR
