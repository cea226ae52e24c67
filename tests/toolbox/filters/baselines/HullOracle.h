// The convex-hull construction written the plain way, as a reference for
// the fast one on small inputs: the walk scans every later position for the
// least slope, and the refinement recurses.
#pragma once

#include "toolbox/filters/baselines/ConvexHull.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace KORU::TEST::FILTERS
{

// Walks the extended sequence along least slopes, then arches the chord between two stops to
// decide which inner points join the hull. Build drives the walk: ScanNext picks the next stop,
// Refine splits the chord by Distance, and Append copies chosen positions to the caller's vectors.
// Positions are therefore indices into the sequence held in the members, not into the input. A
// separate function merges anchors that lie too close together.
class CHullOracle
{
public:
    CHullOracle(double divisor, int32_t longSegmentLimit, QOR::EHullForm form)
        : m_dDivisor(divisor), m_nLimit(longSegmentLimit), m_Form(form)
    {
    }

    // The hull points in the order the plain construction appends them
    // (x order for every form: the stacked form finds the same set).
    void Build(const std::vector<double>& x, const std::vector<double>& y, int32_t first, int32_t last, int32_t w,
               std::vector<double>& hx, std::vector<double>& hy)
    {
        QOR::BuildExtendedSequence(x, y, first, last, m_Form, m_vX, m_vY);
        m_pHx = &hx;
        m_pHy = &hy;
        // An empty sequence gives -1 here and a single point gives 0, so in both cases the walk
        // never starts.
        const auto end = static_cast<int32_t>(m_vY.size()) - 1;
        int32_t i = 0;
        bool firstStep = true;
        while (i < end)
        {
            const int32_t s = QOR::SkipZeroRun(m_vY, i, end);
            const int32_t j = ScanNext(m_vY, s, end);
            // A first stop at position 11 adds position 0, one at 10 does not. The caller's
            // vectors are not cleared, so entries left in hx suppress this point.
            if (hx.empty() && j > 10)
            {
                Append(0);
            }
            Refine(s, j, w);
            // The stop follows the points Refine found before it, which keeps x order. The last
            // position is added only after an earlier step, and only if it lies more than 10 from
            // i, counted from before the zero skip.
            if (j < end || (!firstStep && j - i > 10))
            {
                Append(j);
            }
            firstStep = false;
            // ScanNext returns s itself when it finds no smaller slope; stepping one further then
            // keeps the loop from standing still.
            i = j == s ? j + 1 : j;
        }
    }

    // The walk's step from s: the first position of the least slope.
    static int32_t ScanNext(const std::vector<double>& ye, int32_t s, int32_t end)
    {
        int32_t j = s;
        double least = 3.4028234663852886e38;
        for (int32_t k = s + 1; k <= end; ++k)
        {
            const double slope = (ye[static_cast<std::size_t>(k)] - ye[static_cast<std::size_t>(s)]) / static_cast<double>(k - s);
            // The strict comparison keeps the nearest of equal slopes: values 0, 1, 2 give slopes
            // 1 and 1 from position 0, so the step goes to 1.
            if (slope < least)
            {
                least = slope;
                j = k;
            }
        }
        return j;
    }

    std::vector<double> m_vX;
    std::vector<double> m_vY;

private:
    double Y(int32_t k) const { return m_vY[static_cast<std::size_t>(k)]; }

    void Append(int32_t k)
    {
        m_pHx->push_back(m_vX[static_cast<std::size_t>(k)]);
        m_pHy->push_back(Y(k));
    }

    // Height of the arch over the chord l to r at k, less the value there; zero or more means the
    // point lies on or under the arch. With l = 0, r = 4, m = 2, both ends at 10, divisor 2 and w
    // = 10, bend is 0.5, the arch reaches 12 at k = 2, and a value of 11 gives 1.
    double Distance(int32_t l, int32_t r, int32_t k, double m, int32_t w) const
    {
        double c = (Y(l) + Y(r)) / m_dDivisor;
        if (m_Form != QOR::EHullForm::Simple && c == 0.0)
        {
            c = 100000.0;
        }
        const double slope = (Y(r) - Y(l)) / static_cast<double>(r - l);
        const double dl = static_cast<double>(l) - m;
        const double dk = static_cast<double>(k) - m;
        const double bend = c / (2.0 * static_cast<double>(w));
        return static_cast<double>(k) * slope + (Y(l) - static_cast<double>(l) * slope + dl * dl * bend) -
               dk * dk * bend - Y(k);
    }

    void Refine(int32_t left, int32_t r, int32_t w)
    {
        const int32_t l = QOR::SkipZeroRun(m_vY, left, r);
        const double m = static_cast<double>(l + r) * 0.5;
        const bool extended = m_Form != QOR::EHullForm::Simple;
        int32_t best = l + 1;
        // The simple form starts just below zero, so a distance of exactly 0 still wins; the
        // extended forms need the largest distance even when it is negative.
        double distance = extended ? -1e100 : -1.1754943508222875e-38;
        for (int32_t k = l + 1; k < r; ++k)
        {
            const double d = Distance(l, r, k, m, w);
            if (d > distance)
            {
                distance = d;
                best = k;
            }
        }
        bool split = false;
        if (!extended)
        {
            split = l + 1 < r && distance >= 0.0;
        }
        else
        {
            // A maximum right beside an end may only reflect that end, so the search moves inward
            // and takes the first point where the distance stops falling.
            if (best == l + 1)
            {
                double previous = distance;
                for (int32_t k = l + 2; k < r; ++k)
                {
                    const double d = Distance(l, r, k, m, w);
                    if (d >= previous)
                    {
                        best = k;
                        distance = d;
                        break;
                    }
                    previous = d;
                }
            }
            else if (best == r - 1)
            {
                double previous = distance;
                for (int32_t k = r - 2; k > l; --k)
                {
                    // The chord ends at k itself, so Y(k) cancels and only the bend term is
                    // compared, still around the middle of the whole segment.
                    const double v = Distance(l, k, k, m, w);
                    if (v >= previous)
                    {
                        best = k;
                        distance = v;
                        break;
                    }
                    previous = v;
                }
            }
            // Length alone can force a split: with a limit of 100, a segment spanning 101 splits
            // even if its distance is negative.
            split = distance >= 0.0 || m_nLimit < r - l;
        }
        if (!split)
        {
            return;
        }
        // Left part, split point, right part: this order appends the points by rising position.
        // Neighbouring positions have nothing between them, which ends the recursion.
        if (best - l > 1)
        {
            Refine(l, best, w);
        }
        Append(best);
        if (r - best > 1)
        {
            Refine(best, r, w);
        }
    }

    double m_dDivisor;
    int32_t m_nLimit;
    QOR::EHullForm m_Form;
    std::vector<double>* m_pHx = nullptr;
    std::vector<double>* m_pHy = nullptr;
};

// The anchor thinning as a plain scan per merge.
inline void ThinAnchorsByScan(std::vector<double>& bx, std::vector<double>& by, double minGap, bool stacked)
{
    // Each merge removes one anchor, so size - 1 merges are the most there can be.
    const std::size_t steps = bx.empty() ? 0 : bx.size() - 1;
    for (std::size_t step = 0; step < steps && bx.size() >= 2; ++step)
    {
        double running = minGap;
        std::size_t chosen = bx.size();
        for (std::size_t k = 0; k + 1 < bx.size(); ++k)
        {
            const double gap = bx[k + 1] - bx[k];
            // The stacked form needs a clearly smaller gap, so nearly equal gaps keep the earlier
            // pair.
            if (stacked ? gap < 0.99999999 * running : gap < running)
            {
                running = gap;
                chosen = k;
            }
        }
        if (chosen == bx.size())
        {
            break;
        }
        // The midpoint ignores earlier merges: 0, 1, 2 with minGap 2 becomes 0.5, 2 and then 1.25,
        // not the mean 1.
        bx[chosen] = (bx[chosen] + bx[chosen + 1]) / 2.0;
        by[chosen] = (by[chosen] + by[chosen + 1]) / 2.0;
        bx.erase(bx.begin() + static_cast<std::ptrdiff_t>(chosen) + 1);
        by.erase(by.begin() + static_cast<std::ptrdiff_t>(chosen) + 1);
    }
}

} // namespace KORU::TEST::FILTERS
