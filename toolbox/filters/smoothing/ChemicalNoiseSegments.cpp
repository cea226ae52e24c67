/*
 * Supplies the building blocks of a segmented run over a mass spectrum. Prepare validates the
 * input and fills the range with its calibrator, limits and segment count; Segment then relies on
 * that calibrator to turn mass limits into data indices. The two numeric helpers keep no state.
 */
#include "toolbox/filters/smoothing/ChemicalNoiseSegments.h"

#include "toolbox/filters/smoothing/SmoothingFilterImp.h"

#include <algorithm>

namespace KORU::QOR::CHEMNOISE
{

bool Prepare(const CChemNoiseParameter& parameter, const std::vector<double>* x, const std::vector<double>* y,
             SRange& range, uint32_t* status)
{
    WriteStatus(status, 1);
    if (y == nullptr || y->empty() || x == nullptr || x->size() != y->size() ||
        !parameter.GetCalibrator(range.calibrator) || !range.calibrator)
    {
        WriteStatus(status, kSmoothingBadInput);
        return false;
    }
    range.start = x->front();
    range.end = x->back();
    parameter.GetRangeStart(range.start);
    parameter.GetRangeEnd(range.end);
    // Written as a negation so that a NaN limit ends here too; the status stays 1.
    if (!(range.end - range.start >= kShortestRange))
    {
        return false;
    }
    // Truncates: 25 mass units give 2 segments, and Segment called with s = 2 stops at range.end.
    range.segments = static_cast<size_t>((range.end - range.start) / kSegmentWidth);
    return true;
}

bool Segment(const SRange& range, size_t s, size_t n, size_t& first, size_t& last)
{
    const double lo = range.start + kSegmentWidth * static_cast<double>(s);
    const double hi = std::min(range.start + kSegmentWidth * static_cast<double>(s + 1), range.end);
    first = range.calibrator->MassToIndex(lo);
    last = std::min<size_t>(n, range.calibrator->MassToIndex(hi));
    return last > first + 4;
}

double InterpolateAt(const double* run, size_t n, double index)
{
    // Past the end both neighbours are the last point, so its value results whatever frac is;
    // below 0 the line through the first two points is extended.
    size_t j = 0;
    if (index >= static_cast<double>(n))
    {
        j = n - 1;
    }
    else if (index > 0.0)
    {
        j = static_cast<size_t>(index);
    }
    const size_t j1 = std::min(j + 1, n - 1);
    const double frac = index - static_cast<double>(j);
    return (1.0 - frac) * run[j] + frac * run[j1];
}

size_t PowerOfTwoAbove(size_t v)
{
    size_t n = 1;
    while (n <= v)
    {
        n *= 2;
    }
    return n;
}

} // namespace KORU::QOR::CHEMNOISE
