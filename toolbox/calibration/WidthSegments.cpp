#include "toolbox/calibration/WidthSegments.h"

#include "toolbox/core/NumericCast.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

namespace KORU::QOR
{

using namespace WIDTH_SEGMENTS;
using TransformatorPtr = Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator>;

namespace
{

// The boundary search moves at most this often; it also ends once its step
// has fallen below the resolution of the mass.
constexpr int kMaxSearchMoves = 1000;

int32_t AsIndex(uint32_t index)
{
    return static_cast<int32_t>(
        std::min<uint32_t>(index, static_cast<uint32_t>(std::numeric_limits<int32_t>::max())));
}

// x + 0.5 truncated to a whole width, at least `smallest`; a width that is
// not a number counts as the smallest one.
uint32_t RoundedWidth(double x, uint32_t smallest)
{
    return std::max(TruncateToUInt32(x + 0.5), smallest);
}

} // namespace

uint32_t IndexRangeToWidthSegments(TransformatorPtr transformator, uint32_t first, uint32_t last,
                                   double resolution, uint32_t smallestWidth,
                                   std::vector<uint32_t>& boundaries, std::vector<uint32_t>& widths)
{
    if (!transformator)
    {
        return kEmptyTransformator;
    }
    const double d = resolution < 1.0 ? 1.0 : resolution;
    const uint32_t smallest = std::max<uint32_t>(smallestWidth, 2);
    try
    {
        const double m0 = transformator->IndexToMass(AsIndex(first));
        const double m1 = transformator->IndexToMass(AsIndex(last));
        const double d0 = (transformator->MassToDIndex(m0 + 10.0) - transformator->MassToDIndex(m0)) / 10.0;
        const double d1 = (transformator->MassToDIndex(m1) - transformator->MassToDIndex(m1 - 10.0)) / 10.0;
        if (!(m1 - m0 > 1e-8))
        {
            return kRangeTooShort;
        }
        const double p0 = d0 * m0 / d;
        const double p1 = d1 * m1 / d;
        const uint32_t w0 = RoundedWidth(p0, smallest);
        const uint32_t w1 = RoundedWidth(p1, w0);

        // One segment for each width from w0 to w1, both included.
        const size_t count = static_cast<size_t>(w1 - w0) + 1;
        boundaries.assign(count + 1, 0);
        widths.assign(count, 0);
        boundaries[0] = first;
        widths[0] = w0;

        const double slope = (p1 - p0) / (m1 - m0);
        const auto widthAt = [&](double m) { return transformator->MassWidthToIndexWidth(m, 1.0) * m / d; };
        for (uint32_t k = w0 + 1; k > w0 && k <= w1; ++k)
        {
            const double t = static_cast<double>(k) - 0.5;
            double m = std::fabs(slope) > 0.0 ? m0 + (t - p0) / slope : m0;
            double step = 10.0;
            int previous = 0; // -1 down, +1 up, 0 no move yet
            double p = widthAt(m);
            for (int move = 0; move < kMaxSearchMoves && (p > t + 0.1 || p < t - 0.1); ++move)
            {
                if (step < 1e-12 * std::fabs(m))
                {
                    break;
                }
                if (p > t + 0.1)
                {
                    if (previous > 0)
                    {
                        step *= 0.5;
                    }
                    m -= step;
                    previous = -1;
                }
                else
                {
                    if (previous < 0)
                    {
                        step *= 0.5;
                    }
                    m += step;
                    previous = 1;
                }
                p = widthAt(m);
            }
            const int32_t index = transformator->MassToIndex(m);
            const uint32_t boundary = index < 0 ? 0U : static_cast<uint32_t>(index);
            boundaries[k - w0] = std::clamp(boundary, first, std::max(first, last));
            widths[k - w0] = k;
        }
        boundaries[count] = last;

        // Two searches that came out in the wrong order: the later boundary
        // goes with its width, so that both vectors stay non-decreasing.
        size_t j = 1;
        while (j < widths.size())
        {
            if (widths[j] < widths[j - 1] || boundaries[j] < boundaries[j - 1])
            {
                widths.erase(widths.begin() + static_cast<std::ptrdiff_t>(j));
                boundaries.erase(boundaries.begin() + static_cast<std::ptrdiff_t>(j));
            }
            else
            {
                ++j;
            }
        }
        return kDone;
    }
    catch (const std::bad_alloc&)
    {
        throw;
    }
    catch (...)
    {
        return kExceptionCaught;
    }
}

uint32_t IndexRangeToFixedWidthSegment(TransformatorPtr transformator, uint32_t first, uint32_t last,
                                       double massWidth, std::vector<uint32_t>& boundaries,
                                       std::vector<uint32_t>& widths)
{
    if (!transformator)
    {
        return kEmptyTransformator;
    }
    if (last <= first)
    {
        return kEmptyRange;
    }
    const uint32_t n = last - first + 1;
    double r = 0.0;
    try
    {
        const double span =
            transformator->IndexToMass(AsIndex(last)) - transformator->IndexToMass(AsIndex(first));
        if (n > 1 && span != 0.0)
        {
            r = static_cast<double>(n - 1) * massWidth / span;
        }
    }
    catch (...)
    {
        return kExceptionCaught;
    }
    boundaries.assign({first, last});
    widths.assign({RoundedWidth(r, 2)});
    return kDone;
}

} // namespace KORU::QOR
