#include "toolbox/filters/baselines/TangentialBaseLine.h"

#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/filters/baselines/BaseLineSupport.h"
#include "toolbox/filters/baselines/ConvexHull.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace KORU::QOR
{

namespace
{

size_t At(int32_t i)
{
    return static_cast<size_t>(i);
}

// The tangent point from c within (c, e]: the candidate moves to every
// point at or below the line from y[c] with the current least slope, so of
// equal slopes the farthest wins.
int32_t ScanTangent(const std::vector<double>& y, int32_t c, int32_t e)
{
    int32_t j = c + 1;
    double slope = y[At(c + 1)] - y[At(c)];
    for (int32_t k = c + 2; k <= e; ++k)
    {
        if (y[At(k)] <= y[At(c)] + slope * static_cast<double>(k - c))
        {
            j = k;
            slope = (y[At(k)] - y[At(c)]) / static_cast<double>(k - c);
        }
    }
    return j;
}

} // namespace

CTangentialBaseLineImp::CTangentialBaseLineImp()
{
    m_pParameter = std::make_unique<CTangentialBaseLineParameter>();
}

void CTangentialBaseLineImp::SetParameter(const CParameter& parameter, uint32_t* status)
{
    AcceptParameter(parameter, status, kBaseLineParameterRefused, true);
}

std::vector<STangentSegment> CTangentialBaseLineImp::ComputeSegments(const std::vector<double>& y, int32_t window)
{
    std::vector<STangentSegment> segments;
    const auto n = static_cast<int32_t>(y.size());
    if (n < 2)
    {
        return segments;
    }
    // A window that reaches the last point from every start asks for the
    // lower hull of the rest of the spectrum: its successors come from one
    // linear pass instead of a scan per segment. Values that are not finite
    // keep the scan, whose comparisons they decide.
    const bool wholeRest = window >= n - 1;
    const bool finite = std::all_of(y.begin(), y.end(), [](double v) { return std::isfinite(v); });
    std::vector<int32_t> next;
    if (wholeRest && finite)
    {
        next = LowerHullSuccessors(y, true);
    }
    int32_t c = 0;
    int32_t e = std::min(window, n - 1);
    while (c < n - 1)
    {
        int32_t t = next.empty() ? c : next[At(c)];
        // The hull pass names no successor where every slope ahead reaches
        // its ceiling (a step of some 3.4e38 or more): the scan finds it.
        if (t <= c)
        {
            t = ScanTangent(y, c, e);
        }
        segments.push_back({c, t, y[At(c)], y[At(t)]});
        c = t;
        e = c + std::min(window, n - 1 - c);
    }
    return segments;
}

void CTangentialBaseLineImp::SubtractSegments(std::vector<double>& y) const
{
    SubtractSegments(std::span<double>(y));
}

void CTangentialBaseLineImp::SubtractSegments(std::span<double> values) const
{
    for (const STangentSegment& s : m_vSegments)
    {
        if (s.startIndex < 0 || s.endIndex < s.startIndex)
        {
            continue;
        }
        const int32_t length = s.endIndex - s.startIndex;
        const double step = length == 0 ? 0.0 : (s.endValue - s.startValue) / static_cast<double>(length);
        SubtractRamp(values, At(s.startIndex), At(s.endIndex), s.startValue, step);
    }
}

void CTangentialBaseLineImp::SubtractRamp(std::span<double> y, size_t first, size_t end, double start, double step)
{
    double baseline = start;
    for (size_t k = first; k < end && k < y.size(); ++k)
    {
        y[k] -= baseline;
        baseline += step;
    }
}

size_t CTangentialBaseLineImp::CopyToBuffer(std::span<const double> y, std::span<double> buffer)
{
    const size_t count = std::min(y.size(), buffer.size());
    std::copy_n(y.begin(), count, buffer.begin());
    return count;
}

size_t CTangentialBaseLineImp::CopyFromBuffer(std::span<const double> buffer, std::span<double> y)
{
    const size_t count = std::min(y.size(), buffer.size());
    std::copy_n(buffer.begin(), count, y.begin());
    return count;
}

void CTangentialBaseLineImp::Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status)
{
    if (x == nullptr || y == nullptr)
    {
        WriteStatus(status, kTangentialMissingData);
        return;
    }
    WriteStatus(status, 1);
    m_vSegments.clear();
    const size_t n = y->size();
    if (n < 2)
    {
        return;
    }
    const auto& parameter = dynamic_cast<const CTangentialBaseLineParameter&>(*m_pParameter);
    double o = 0.0;
    parameter.GetOption1(o);
    o = std::clamp(o, 0.0, 1.0);
    const int32_t window = TruncToInt32(std::max(10.0, (1.0 - 0.99 * o) * static_cast<double>(n)));
    m_vSegments = ComputeSegments(*y, window);
    SubtractSegments(*y);
}

} // namespace KORU::QOR
