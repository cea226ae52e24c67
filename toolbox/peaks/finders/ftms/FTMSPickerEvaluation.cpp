// The evaluation of the picker's candidates into peak records and the
// profile of the candidates above their local base.
#include "toolbox/peaks/finders/ftms/FTMSPicker.h"
#include "toolbox/peaks/finders/ftms/GetIndexPeak.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace KORU::MSALGO
{

void CFTMSPickerCore::EvaluateCandidates(const double* y, size_t n, std::vector<WORKFLOW::MSPeak>* out)
{
    const size_t count = m_vCandidates.size();
    if (count == 0 || m_vMedians.empty() || m_vMedians.size() != m_vAnchors.size() ||
        m_vSpreads.size() != m_vAnchors.size())
    {
        return;
    }
    // The medians are heights in the square-root domain: their squares are
    // the local base on the intensity scale.
    for (double& median : m_vMedians)
    {
        median *= median;
    }
    std::vector<double> base(count, 0.0);
    std::vector<double> spread(count, 0.0);
    InterpolateAtPositions(m_vAnchors.data(), m_vMedians.data(), m_vMedians.size(),
                           m_vCandidatePositions.data(), base.data(), count, m_vMedians.front(),
                           m_vMedians.back());
    InterpolateAtPositions(m_vAnchors.data(), m_vSpreads.data(), m_vSpreads.size(),
                           m_vCandidatePositions.data(), spread.data(), count, m_vSpreads.front(),
                           m_vSpreads.back());

    m_vProfileValues.clear();
    m_vProfilePositions.clear();
    // Each candidate adds at most its points and two zeros; the spacing of a
    // layout kept from another spectrum may be far off.
    const double expected = static_cast<double>(count) * m_dSpacing;
    const auto bound = static_cast<double>(n + 2 * count);
    m_vProfileValues.reserve(static_cast<size_t>(std::min(expected, bound)));
    m_nProfileLength = n;

    constexpr double kSmallest = std::numeric_limits<double>::min();
    const auto raise = [](double v) { return v < kSmallest ? kSmallest : v; };
    for (size_t k = 0; k < count; ++k)
    {
        const Candidate& candidate = m_vCandidates[k];
        const Position x = candidate.top;
        const double a = raise(y[x - 1] - base[k]);
        const double b = raise(y[x] - base[k]);
        const double c = raise(y[x + 1] - base[k]);

        WORKFLOW::MSPeak peak;
        const double noise = spread[k] * kSpreadScale;
        // A top whose curvature is too small to divide by counts as flat.
        const double kappa = 2.0 * b - c - a;
        if (2.0 * b > a + c && kappa > PeakPickerUtils::kFlatCurvature)
        {
            double g[3];
            PeakPickerUtils::GetIndexPeak(g, a, b, c);
            peak.position = static_cast<double>(x) + g[0];
            peak.height = static_cast<float>(g[1]);
            peak.width = static_cast<float>(g[2]);
            peak.signalToNoise = static_cast<float>(std::sqrt(g[1]) / noise);
        }
        else
        {
            double top = a > b ? a : b;
            if (c > top)
            {
                top = c;
            }
            peak.position = static_cast<double>(x);
            peak.height = static_cast<float>(top);
            peak.width = static_cast<float>(m_dSpacing * 0.5);
            peak.signalToNoise = static_cast<float>(std::sqrt(0.0) / noise);
            if (std::isinf(peak.height))
            {
                std::printf("%f\n", static_cast<double>(peak.height));
            }
        }
        out->push_back(peak);
        AppendProfile(y, candidate.left, candidate.right, base[k]);
    }
}

void CFTMSPickerCore::AppendProfile(const double* y, Position left, Position right, double base)
{
    std::vector<double>& values = m_vProfileValues;
    std::vector<Position>& positions = m_vProfilePositions;
    if (!positions.empty())
    {
        if (left > 0 && left - 1 > positions.back())
        {
            // A zero separates this candidate from the previous one.
            values.push_back(0.0);
            positions.push_back(left - 1);
        }
        else if (left < positions.back())
        {
            // This candidate's points replace the overlapping tail of the
            // previous one.
            while (!positions.empty() && left <= positions.back())
            {
                positions.pop_back();
                values.pop_back();
            }
        }
    }
    for (Position i = left; i <= right; ++i)
    {
        const double v = y[i] - base;
        values.push_back(v <= 0.0 ? 0.0 : v);
        positions.push_back(i);
    }
    values.push_back(0.0);
    positions.push_back(right + 1);
}

} // namespace KORU::MSALGO
