// The enhanced sum finder's peak-shape options and the Gaussian recurrence
// that tabulates a Gaussian by multiplications only.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace KORU::QOR
{

// The window length N (the ring mask) is 2^k - 1 in [127, 4095]; points P
// and width W are kept so that 4 W + 2 P + 2 <= N: SetPoints shrinks the
// width and SetWidth the points until the other fits.
struct tagPeakShapeOptions
{
    // The range length A; at least 1, or 0.
    int32_t dataPointCount = 0;
    // P, the points summed per window (at least 1).
    int32_t points = 1;
    // The ring-buffer index mask, 2^k - 1 between 127 and 4095.
    int32_t ringMask = 127;
    // E, the margin.
    int32_t margin = 5;
    // W, the half width at half maximum in points.
    double width = 2.5;
    double thresholdFactor = 0.0;
    // Kept within 0 to 1.
    double secondWidth = 0.0;
    // Never negative.
    double lastValue = 0.0;

    int32_t GetPoints() const { return points; }
    double GetWidth() const { return width; }
    int32_t GetFirstIntegerOption() const { return ringMask; }
    int32_t GetSecondIntegerOption() const { return margin; }
    double GetSecondWidth() const { return secondWidth; }
    double GetThresholdFactor() const { return thresholdFactor; }
    int32_t GetHalfPoints() const { return points / 2; }
    int32_t GetUpperHalfPoints() const { return points - points / 2; }
    int32_t GetExtendedPoints() const { return 2 * points - points / 2; }
    double GetGaussExponent() const { return -std::numbers::ln2 / (width * width); }
    int32_t GetFitPoints() const
    {
        const auto byWidth = static_cast<int32_t>(std::trunc(4.0 * width + 0.5)) + 1;
        return std::min(dataPointCount - points - 1, byWidth);
    }
    int32_t GetLeftPairOffset0() const { return -(points / 2) - 1; }
    int32_t GetLeftPairOffset1() const { return points / 2 - points - 1; }
    int32_t GetRightPairOffset0() const { return 1 - points / 2; }
    int32_t GetRightPairOffset1() const { return points / 2 - points + 1; }

    // The same values under the names the finder's parameter uses.
    int32_t GetRangeLength() const { return dataPointCount; }
    double GetExtraValue1() const { return GetThresholdFactor(); }
    double GetExtraValue3() const { return lastValue; }
    int32_t GetOffsetA() const { return GetLeftPairOffset0(); }
    int32_t GetOffsetB() const { return GetLeftPairOffset1(); }
    int32_t GetOffsetC() const { return GetRightPairOffset0(); }
    int32_t GetOffsetD() const { return GetRightPairOffset1(); }
    int32_t GetFirstIntegerOptionPlusOne() const { return ringMask + 1; }

    void SetRangeLength(int32_t v) { dataPointCount = v >= 1 ? v : 0; }
    // Clamped to [127, 4095], then the next 2^k - 1.
    void SetFirstIntegerOption(int32_t v)
    {
        const int32_t clamped = std::clamp(v, 127, 4095);
        int32_t mask = 127;
        while (mask < clamped)
        {
            mask = 2 * mask + 1;
        }
        ringMask = mask;
    }
    void SetSecondIntegerOption(int32_t v) { margin = v < 2 ? 1 : (v >= 100 ? 100 : v); }
    void SetExtraValue1(double v) { thresholdFactor = v > 0.0 ? v : 0.0; }
    void SetSecondWidth(double v)
    {
        const double capped = std::min(v, 1.0);
        secondWidth = capped > 0.0 ? capped : 0.0;
    }
    void SetExtraValue3(double v) { lastValue = v > 0.0 ? v : 0.0; }

    // P = min(max(p, 1), trunc(N - 4 W - 1) / 2), the width halved first
    // while that limit is below 1.
    void SetPoints(int32_t p)
    {
        double limit = PointLimit();
        // A width of 0.5 always fits a window length of 127 or more; the
        // second condition only stops a record whose mask was set below
        // that by hand.
        while (!(limit >= 1.0) && width > 0.5)
        {
            SetWidth(width * 0.5);
            limit = PointLimit();
        }
        const int32_t wanted = p <= 1 ? 1 : p;
        points = limit >= 1.0 ? static_cast<int32_t>(std::min(static_cast<double>(wanted), limit)) : 1;
    }
    // W = max(min(w, (N - 2 P - 2) / 4), 0.5), the points halved first while
    // that limit is below 0.5. A width that is not a number becomes 0.5.
    void SetWidth(double w)
    {
        double limit = WidthLimit();
        while (limit < 0.5 && points > 1)
        {
            SetPoints(points / 2);
            limit = WidthLimit();
        }
        const double bounded = std::min(w, limit);
        width = bounded > 0.5 ? bounded : 0.5;
    }

    // Every default again.
    void Reset() { *this = tagPeakShapeOptions(); }
    // All eight fields exactly.
    bool operator==(const tagPeakShapeOptions& other) const = default;

private:
    // trunc(N - 4 W - 1) / 2 with the integer division's truncation, kept
    // in double so that no width overflows a conversion.
    double PointLimit() const
    {
        return std::trunc(std::trunc(static_cast<double>(ringMask) - 4.0 * width - 1.0) / 2.0);
    }
    double WidthLimit() const
    {
        return (static_cast<double>(ringMask) - 2.0 * static_cast<double>(points) - 2.0) * 0.25;
    }
};

// exp(k (x - centre)^2) with k = ln 0.5 / h^2, with the ratios to the next
// and the previous sample: forward exp(k (2 (x - centre) + 1)), backward
// exp(-k (2 (x - centre) - 1)), and q = exp(2k), by which the ratios change
// from sample to sample. A new object has half width 1, centre 0 and
// position 0.
//
// A half width of 0 (or one whose square underflows) is a bell of no width:
// value 1 at the centre and 0 elsewhere, both ratios 0 and q 0, rather than
// the not-a-number that exp(-inf * 0) would give at the centre.
//
// A walk by the ratios alone cannot cross the centre once a value has
// underflowed to 0: far from the centre the ratio towards it overflows and
// 0 * inf is not a number. FillGrid therefore starts at the grid point
// nearest the centre and walks outward, where every ratio is at most 1.
class GaussRecurrence
{
public:
    GaussRecurrence() { Recompute(); }

    // Stores |h|; returns it.
    double SetHalfWidth(double h)
    {
        m_dHalfWidth = std::fabs(h);
        m_bHalfWidthSet = true;
        Recompute();
        return m_dHalfWidth;
    }
    double SetCentre(double centre)
    {
        m_dCentre = centre;
        m_bCentreSet = true;
        Recompute();
        return m_dCentre;
    }
    // Moves to grid position x and recomputes the value and both ratios.
    double SetPosition(double x)
    {
        m_dPosition = x;
        Recompute();
        return m_dPosition;
    }
    double MoveTo(double x) { return SetPosition(x); }

    double GetHalfWidth() const { return m_dHalfWidth; }
    double GetCentre() const { return m_dCentre; }
    double GetPosition() const { return m_dPosition; }
    double Value() const { return m_dValue; }
    double ForwardRatio() const { return m_dForward; }
    double BackwardRatio() const { return m_dBackward; }
    double Q() const { return m_dQ; }
    double InverseQ() const { return m_dInverseQ; }

    // out[i] = the bell at grid position first + i for i < count, by one
    // evaluation at the grid point nearest the centre (clamped into the
    // range) and multiplications outward from there. Leaves the object at
    // that point.
    void FillGrid(int32_t first, int32_t count, double* out)
    {
        if (count <= 0)
        {
            return;
        }
        const double last = static_cast<double>(first) + static_cast<double>(count - 1);
        double nearest = std::floor(m_dCentre + 0.5);
        if (!(nearest >= static_cast<double>(first)))
        {
            nearest = static_cast<double>(first);
        }
        nearest = std::min(nearest, last);
        const auto start = static_cast<int32_t>(nearest - static_cast<double>(first));
        SetPosition(nearest);
        out[start] = m_dValue;
        double forward = m_dForward;
        for (int32_t k = start + 1; k < count; ++k)
        {
            out[k] = out[k - 1] * forward;
            forward *= m_dQ;
        }
        double backward = m_dBackward;
        for (int32_t k = start - 1; k >= 0; --k)
        {
            out[k] = out[k + 1] * backward;
            backward *= m_dQ;
        }
    }

private:
    void Recompute()
    {
        const double k = -std::numbers::ln2 / (m_dHalfWidth * m_dHalfWidth);
        const double d = m_dPosition - m_dCentre;
        if (std::isinf(k))
        {
            m_dValue = d == 0.0 ? 1.0 : 0.0;
            m_dForward = 0.0;
            m_dBackward = 0.0;
            m_dQ = 0.0;
            m_dInverseQ = std::numeric_limits<double>::infinity();
            return;
        }
        m_dValue = std::exp(k * d * d);
        m_dForward = std::exp(k * (2.0 * d + 1.0));
        m_dBackward = std::exp(-k * (2.0 * d - 1.0));
        m_dQ = std::exp(2.0 * k);
        m_dInverseQ = 1.0 / m_dQ;
    }

    double m_dHalfWidth = 1.0;
    double m_dCentre = 0.0;
    double m_dPosition = 0.0;
    double m_dValue = 1.0;
    double m_dForward = 0.0;
    double m_dBackward = 0.0;
    double m_dQ = 0.0;
    double m_dInverseQ = 0.0;
    bool m_bHalfWidthSet = false;
    bool m_bCentreSet = false;
};

} // namespace KORU::QOR
