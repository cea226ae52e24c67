/*
 * Computes a slowly varying baseline along the sequence, one trace per common-axis point. Process
 * reads the axes, checks that the spectra can be read, places the nodes and calls
 * ComputeWindowBaseLine for each node's window. That method feeds the window's spectra through
 * AddToRemedian into stacks made for this window alone, so nothing carries over between nodes.
 * Process finally turns the node values into traces and hands them to SetResult.
 */
#include "toolbox/sequences/processors/ConstBaseLineProc.h"

#include "toolbox/core/Routines.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/sequences/data/SpectraSeqCodes.h"
#include "toolbox/sequences/processors/SpectraSeqProcCodes.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

using namespace SEQCODES;

namespace
{

// The order of the remedian: NaN above every number.
bool Below(double a, double b)
{
    // A strict order even with NaN: two NaN values are not below each other, and a number is below
    // NaN.
    return a < b || (std::isnan(b) && !std::isnan(a));
}

double Lower(double a, double b)
{
    return Below(b, a) ? b : a;
}

double Higher(double a, double b)
{
    return Below(a, b) ? b : a;
}

// trunc(ln(c) / ln(3) + 1): the levels a window of c spectra needs so that
// at least one median reaches the top.
uint32_t RemedianLevels(uint32_t count)
{
    // For 10 spectra this is trunc(2.096 + 1) = 3: two levels of medians below the top. Nine
    // values yield one median of medians, and the tenth stays pending and does not count. One or
    // two spectra give a single level, so that their plain minimum is the result.
    return static_cast<uint32_t>(std::log(static_cast<double>(count)) / std::log(3.0) + 1.0);
}

} // namespace

// levels must be at least 1, since levels - 1 is unsigned. With exactly 1 there are no pending
// slots and values go straight to the top.
CSSPConstBaseLineImp::SRemedianStacks::SRemedianStacks(size_t points, uint32_t levels)
    : m_nPoints(points), m_nLevels(levels), m_Pending(points * (levels - 1) * 2, 0.0),
      m_Count(points * (levels - 1), 0), m_Top(points, 0.0), m_HasTop(points, 0)
{
}

CSSPConstBaseLineImp::CSSPConstBaseLineImp() : CSpectraSeqProcImp(std::make_unique<CSlidingBaseLineParameter>()) {}

double CSSPConstBaseLineImp::MedianOfThree(double a0, double a1, double a2)
{
    // For 5, 1, 3 the lower of the first pair is 1, the higher is 5, the lower of 5 and 3 is 3,
    // and the higher of 1 and 3 gives the median 3.
    return Higher(Lower(a0, a1), Lower(Higher(a0, a1), a2));
}

void CSSPConstBaseLineImp::AddToRemedian(SRemedianStacks& stacks, const std::vector<double>& intensities)
{
    if (intensities.size() != stacks.m_nPoints || intensities.empty())
    {
        return;
    }
    const uint32_t lower = stacks.m_nLevels - 1;
    for (size_t p = 0; p < stacks.m_nPoints; ++p)
    {
        double value = intensities[p];
        uint32_t level = 0;
        // Each level passes the median of three values on to the next.
        for (; level < lower; ++level)
        {
            const size_t slot = p * lower + level;
            uint8_t& count = stacks.m_Count[slot];
            double* pending = &stacks.m_Pending[slot * 2];
            if (count < 2)
            {
                pending[count++] = value;
                break;
            }
            // The third value is never stored: it completes the triple, whose median becomes the
            // value for the next level while this level starts empty again.
            value = MedianOfThree(pending[0], pending[1], value);
            count = 0;
        }
        // Reached only by a value that passed all lower levels; the break above leaves level
        // smaller than this.
        if (level == lower)
        {
            if (stacks.m_HasTop[p] == 0 || Below(value, stacks.m_Top[p]))
            {
                stacks.m_Top[p] = value;
                stacks.m_HasTop[p] = 1;
            }
        }
    }
}

void CSSPConstBaseLineImp::ComputeWindowBaseLine(CSpectraSeqData& input, uint32_t first, uint32_t end,
                                                 std::vector<double>& out)
{
    uint32_t status = kSuccess;
    const size_t n = input.GetCommonAxis(&status).size();
    out.assign(n, 0.0);
    const uint32_t count = first < end ? end - first : 0;
    // Also keeps a count of 0 away from the logarithm in RemedianLevels.
    if (count == 0)
    {
        return;
    }
    SRemedianStacks stacks(n, RemedianLevels(count));
    for (uint32_t j = first; j < end; ++j)
    {
        // The read status is not looked at here. A spectrum left out for its length still counted
        // towards the levels: with three spectra there are two levels, so if one is left out no
        // triple completes and the value stays 0.
        AddToRemedian(stacks, input.ReadGroupIntensities(j, &status));
    }
    for (size_t p = 0; p < n; ++p)
    {
        if (stacks.m_HasTop[p] != 0)
        {
            out[p] = stacks.m_Top[p];
        }
    }
}

void CSSPConstBaseLineImp::Process(CSpectraSeqData& input, uint32_t* status)
{
    uint32_t read = kSuccess;
    // Copies: the reference forms of the input share one buffer.
    const std::vector<double> x = input.GetCommonAxis(&read);
    uint32_t result = read;
    const std::vector<double> sequence = input.GetSeqAxis(&read);
    if (read != kSuccess && result == kSuccess)
    {
        result = read;
    }
    const auto m = static_cast<uint32_t>(sequence.size());
    if (m < 2)
    {
        // No window holds a spectrum: nothing is computed.
        PutStatus(status, result == kSuccess ? kTooFewSpectra : result);
        return;
    }
    // Reads the whole sequence once just to find the first failure, because the window computation
    // does not report any. Processing goes on after a failure, which ends up in the status.
    for (uint32_t j = 0; j < m; ++j)
    {
        input.ReadGroupIntensities(j, &read);
        if (read != kSuccess && result == kSuccess)
        {
            result = read;
        }
    }
    uint32_t segments = 1;
    double option = 0.0;
    const auto* parameter = dynamic_cast<const CBaseLineParameter*>(m_pParameter.get());
    // The qualified call takes the base class's Option1 even if the parameter's own class
    // overrides it.
    if (parameter != nullptr && parameter->CBaseLineParameter::GetOption1(option))
    {
        segments = static_cast<uint32_t>(std::max(1, FractionToPercent(option)));
    }
    // At least one spectrum per segment, so that every window holds one.
    if (m < segments + 1)
    {
        segments = std::max(1u, m - 1);
    }
    // The step is truncated and the last node pinned to the last index. For m = 11 and 3 segments
    // the step is 3 and the nodes are 0, 3, 6 and 10.
    const auto step = static_cast<uint32_t>(static_cast<double>(m - 1) / static_cast<double>(segments));
    std::vector<uint32_t> nodes(segments + 1, 0);
    for (uint32_t k = 1; k < segments; ++k)
    {
        nodes[k] = nodes[k - 1] + step;
    }
    nodes[segments] = m - 1;

    const size_t n = x.size();
    std::vector<std::vector<double>> traces(n, std::vector<double>(segments + 1, 0.0));
    std::vector<double> values;
    for (uint32_t k = 0; k <= segments; ++k)
    {
        // A window spans the segments on both sides of its node, end exclusive: for nodes 0, 3, 6,
        // 10 these are [0, 3), [0, 6), [3, 10) and [6, 10). With a single segment both nodes share
        // one window and the baseline is level.
        const uint32_t first = k == 0 ? nodes[0] : nodes[k - 1];
        const uint32_t end = k == 0 ? nodes[1] : (k == segments ? nodes[segments] : nodes[k + 1]);
        ComputeWindowBaseLine(input, first, end, values);
        const size_t count = std::min(n, values.size());
        for (size_t p = 0; p < count; ++p)
        {
            traces[p][k] = values[p];
        }
    }
    std::vector<double> positions(segments + 1);
    for (uint32_t k = 0; k <= segments; ++k)
    {
        positions[k] = sequence[nodes[k]];
    }
    uint32_t samplingMode = 0;
    double tolerance = 0.0;
    input.GetSampling(&samplingMode, &tolerance);
    SetResult(positions, x, traces, samplingMode, tolerance);
    PutStatus(status, result);
}

} // namespace KORU::QOR
