// The tangential baseline (filter type 7, parameter type id 8): a chain of
// straight segments under the spectrum, each from one point to the point of
// least slope ahead of it within a window, subtracted from y. Option1 o of
// the parameter sets the window, max(10, (1 - 0.99 o) n) points; unset, the
// window reaches the last point and the chain is the lower convex hull of
// the whole spectrum.
#pragma once

#include "toolbox/filters/FilterBaseImp.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace KORU::QOR
{

// x or y missing.
inline constexpr uint32_t kTangentialMissingData = 701;

struct STangentSegment
{
    int32_t startIndex;
    int32_t endIndex;
    double startValue;
    double endValue;
};

class CTangentialBaseLineImp : public CBaseLineFilterImp
{
public:
    CTangentialBaseLineImp();

    // 1940 for another parameter class; an exception while the parameter is
    // exchanged writes 1900 and is thrown on.
    void SetParameter(const CParameter& parameter, uint32_t* status) override;
    // Status 1 (also for fewer than two points, which stay), 701 without x
    // or y. The result is never written.
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;

    // The segments of the last run.
    const std::vector<STangentSegment>& GetSegments() const { return m_vSegments; }
    // Subtracts the stored segments from y: each segment's line from its
    // start up to but not including its end point.
    void SubtractSegments(std::vector<double>& y) const;
    // The same on the values that start at values.data(); the points of a
    // segment beyond values.size() are left alone.
    void SubtractSegments(std::span<double> values) const;

    // Subtracts start + step * (k - first) from y[k] for first <= k < end,
    // the ramp accumulated by adding step per point; the range is cut to y.
    static void SubtractRamp(std::span<double> y, size_t first, size_t end, double start, double step);
    // Copies the first min(k, n) values of y (n values) into the buffer of k
    // values, and back; the number copied.
    static size_t CopyToBuffer(std::span<const double> y, std::span<double> buffer);
    static size_t CopyFromBuffer(std::span<const double> buffer, std::span<double> y);

    // The segments of y with windows of `window` points.
    static std::vector<STangentSegment> ComputeSegments(const std::vector<double>& y, int32_t window);

private:
    std::vector<STangentSegment> m_vSegments;
};

} // namespace KORU::QOR
