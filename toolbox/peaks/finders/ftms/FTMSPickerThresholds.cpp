// The picker's noise model: the segment layout, the heights of the maxima,
// their subsamples per segment, the robust statistics per segment and the
// selection of candidates, with the interpolation and the medians they use.
#include "toolbox/peaks/finders/ftms/FTMSPicker.h"

#include <algorithm>
#include <cmath>

namespace KORU::MSALGO
{

// The layout is built from the end of the spectrum downwards and reversed at the end. It yields
// one more boundary than segments and one anchor per segment plus one at each end, which is the
// count ComputeSegmentStatistics pads its lists to. spacing * scale must come to at least 1, or
// pos would never move.
void CFTMSPickerCore::BuildSegments(int32_t n, double spacing, double growth, double scale)
{
    m_vBoundaries.clear();
    m_vAnchors.clear();
    // The arithmetic of the layout is that of 32-bit integers; 64 bits keep
    // the growing half-width from overflowing near the largest lengths.
    const auto w0 = static_cast<int64_t>(spacing * scale);
    int64_t w = w0;
    double g = growth;
    int64_t pos = n;
    m_vBoundaries.push_back(n);
    m_vAnchors.push_back(n);
    // Only the single boundary n is left here, which RunOn takes as no segments and stops.
    if (n <= w0)
    {
        return;
    }
    // With w0 = 20, growth 1.5 and n = 200 the half-widths run 20, 45, 151; the boundaries become
    // 0, 70, 160, 200 and the anchors 0, 35, 138, 190, 200.
    for (;;)
    {
        const int64_t start = pos - 2 * w;
        // A remainder shorter than w0 is not made a segment of its own: the segment that would
        // leave it reaches down to 0 instead.
        if (start < w0)
        {
            m_vAnchors.push_back(pos / 2);
            m_vAnchors.push_back(0);
            m_vBoundaries.push_back(0);
            break;
        }
        m_vAnchors.push_back(pos - w / 2);
        m_vBoundaries.push_back(start);
        // The factor itself is multiplied each round, so the widths grow faster than a geometric
        // series.
        g *= growth;
        w = static_cast<int64_t>(static_cast<double>(w) * g);
        pos = start;
    }
    std::reverse(m_vBoundaries.begin(), m_vBoundaries.end());
    std::reverse(m_vAnchors.begin(), m_vAnchors.end());
}

// A height is the fourth root of the squared top less the squared minima interpolated at its
// position: a top of 5 over an envelope of 9 gives sqrt(sqrt(25 - 9)) = 2.
void CFTMSPickerCore::ComputeMaximumHeights(const double* y)
{
    const size_t minima = m_vMinima.size();
    const size_t maxima = m_vMaxima.size();
    m_vHeights.assign(maxima, 0.0);
    if (minima == 0)
    {
        return;
    }
    std::vector<double> squares(minima);
    for (size_t i = 0; i < minima; ++i)
    {
        squares[i] = y[m_vMinima[i]] * y[m_vMinima[i]];
    }
    std::vector<double> envelope(maxima, 0.0);
    InterpolateAtPositions(m_vMinima.data(), squares.data(), minima, m_vMaxima.data(), envelope.data(),
                           maxima, squares.front(), squares.back());
    for (size_t k = 0; k < maxima; ++k)
    {
        const double top = y[m_vMaxima[k]];
        // A negative radicand gives NaN, which never becomes a candidate.
        m_vHeights[k] = std::sqrt(std::sqrt(top * top - envelope[k]));
    }
}

// Thins the maxima to roughly target heights per segment. With target 100 and spacing 10 the
// divisor is 1000, so a segment of 5000 points, holding about 500 maxima, is read in steps of 5.
// Needs the heights of the same run.
void CFTMSPickerCore::SampleSegments(uint32_t target, double spacing)
{
    const size_t segments = m_vBoundaries.empty() ? 0 : m_vBoundaries.size() - 1;
    m_vSamples.resize(segments);
    const auto divisor = std::max<uint64_t>(static_cast<uint64_t>(static_cast<double>(target) * spacing), 1);
    // The cursor runs on across segments and is not reset: a step past a boundary decides which
    // maximum the next segment starts with.
    size_t cursor = 0;
    const size_t maxima = m_vMaxima.size();
    for (size_t j = 0; j < segments; ++j)
    {
        const auto end = static_cast<uint64_t>(m_vBoundaries[j + 1]);
        const auto length = static_cast<uint64_t>(m_vBoundaries[j + 1] - m_vBoundaries[j]);
        const uint64_t step = std::max<uint64_t>(length / divisor, 1);
        std::vector<double>& samples = m_vSamples[j];
        samples.clear();
        while (cursor < maxima && m_vMaxima[cursor] < end)
        {
            // A NaN height would make the segment's median and threshold NaN.
            if (!std::isnan(m_vHeights[cursor]))
            {
                samples.push_back(m_vHeights[cursor]);
            }
            cursor += step;
        }
    }
}

void CFTMSPickerCore::ComputeSegmentStatistics()
{
    // The lists must be rebuilt on each run, since EvaluateCandidates squares the medians in
    // place.
    m_vMedians.clear();
    m_vSpreads.clear();
    m_vThresholds.clear();
    for (const std::vector<double>& samples : m_vSamples)
    {
        // A segment without samples gets median, spread and threshold 0.
        const double median = Median(samples);
        const double spread = MedianAbsoluteDeviation(samples, median) * kSpreadScale;
        m_vMedians.push_back(median);
        m_vSpreads.push_back(spread);
        m_vThresholds.push_back(spread * m_dThresholdFactor + median);
    }
    // Entry i belongs to anchor i: the first and last values repeated at
    // the two ends.
    for (std::vector<double>* list : {&m_vMedians, &m_vSpreads, &m_vThresholds})
    {
        if (!list->empty())
        {
            list->insert(list->begin(), list->front());
            list->push_back(list->back());
        }
    }
}

void CFTMSPickerCore::SelectCandidates()
{
    m_vCandidates.clear();
    m_vCandidatePositions.clear();
    const size_t maxima = m_vMaxima.size();
    // Minima and maxima alternate, beginning and ending with a minimum, so minima k and k + 1
    // flank maximum k. The size check guards that indexing.
    if (m_vThresholds.empty() || m_vThresholds.size() != m_vAnchors.size() || m_vMinima.size() != maxima + 1)
    {
        return;
    }
    std::vector<double> thresholds(maxima, 0.0);
    InterpolateAtPositions(m_vAnchors.data(), m_vThresholds.data(), m_vThresholds.size(), m_vMaxima.data(),
                           thresholds.data(), maxima, m_vThresholds.front(), m_vThresholds.back());
    for (size_t k = 0; k < maxima; ++k)
    {
        if (m_vHeights[k] > thresholds[k])
        {
            m_vCandidates.push_back({m_vMinima[k], m_vMaxima[k], m_vMinima[k + 1]});
            m_vCandidatePositions.push_back(m_vMaxima[k]);
        }
    }
}

// Linear interpolation in one pass; both xs and qs must be ascending. Queries at or before the
// first knot get left, those beyond the last get right, and with no knots out is not written.
template <class X>
void CFTMSPickerCore::InterpolateAtPositions(const X* xs, const double* ys, size_t nx, const Position* qs,
                                             double* out, size_t nq, double left, double right)
{
    if (nx == 0)
    {
        return;
    }
    // Knots and queries may differ in integer type, so both are compared as doubles; lengths
    // within 32 bits convert exactly.
    const auto at = [xs](size_t j) { return static_cast<double>(xs[j]); };
    const auto query = [qs](size_t i) { return static_cast<double>(qs[i]); };
    size_t i = 0;
    while (i < nq && query(i) <= at(0))
    {
        out[i++] = left;
    }
    size_t j = 0;
    for (; i < nq; ++i)
    {
        const double q = query(i);
        if (q > at(nx - 1))
        {
            std::fill(out + i, out + nq, right);
            return;
        }
        // The search resumes at the last interval found, not after it, because several queries can
        // fall into one. The strict lower comparison keeps a zero-width interval from matching and
        // so from dividing by zero.
        for (size_t k = j; k + 1 < nx; ++k)
        {
            if (at(k) < q && q <= at(k + 1))
            {
                const double slope = (ys[k + 1] - ys[k]) / (at(k + 1) - at(k));
                out[i] = slope * q + (ys[k] - slope * at(k));
                j = k;
                break;
            }
        }
    }
}

// The template body is visible only in this source file, while EvaluateCandidates calls it from
// another; a further knot type used there needs its own instantiation here.
template void CFTMSPickerCore::InterpolateAtPositions<CFTMSPickerCore::Position>(const Position*,
                                                                                 const double*, size_t,
                                                                                 const Position*, double*,
                                                                                 size_t, double, double);
template void CFTMSPickerCore::InterpolateAtPositions<int64_t>(const int64_t*, const double*, size_t,
                                                               const Position*, double*, size_t, double,
                                                               double);

// Works on a copy because the selection reorders its range.
double CFTMSPickerCore::Median(const std::vector<double>& values)
{
    std::vector<double> copy(values);
    return MedianOfRange(copy.data(), copy.data() + copy.size());
}

double CFTMSPickerCore::MedianOfRange(double* first, double* last)
{
    const auto n = static_cast<size_t>(last - first);
    if (n == 0)
    {
        return 0.0;
    }
    if (n == 1)
    {
        return *first;
    }
    if (n % 2 == 1)
    {
        double* middle = first + (n - 1) / 2;
        std::nth_element(first, middle, last);
        return *middle;
    }
    double* lowerPlace = first + (n / 2 - 1);
    std::nth_element(first, lowerPlace, last);
    // The value is taken out before the second selection, which may move it. For 4, 1, 3, 2 the
    // two middle values are 2 and 3, giving 2.5.
    const double lower = *lowerPlace;
    double* upperPlace = first + n / 2;
    std::nth_element(first, upperPlace, last);
    const double upper = *upperPlace;
    return (lower + upper) * 0.5;
}

// For 1, 2, 3, 4, 100 around 3 the deviations are 2, 1, 0, 1, 97 and the result is 1: a few tall
// peaks hardly move it. The result is unscaled; the caller applies kSpreadScale.
double CFTMSPickerCore::MedianAbsoluteDeviation(const std::vector<double>& values, double centre)
{
    std::vector<double> deviations(values.size());
    for (size_t i = 0; i < values.size(); ++i)
    {
        deviations[i] = std::fabs(centre - values[i]);
    }
    return MedianOfRange(deviations.data(), deviations.data() + deviations.size());
}

} // namespace KORU::MSALGO
