/*
 * Builds a Gaussian on an integer grid, sums it over sliding windows of P samples and forms ratios
 * and logarithms of those sums. A ratio getter pulls in what it needs: indices, then samples, then
 * sums, each kept behind a flag. SetOptions clears the flags but keeps the storage, so pointers
 * fetched before it must be fetched again. The error flag is sticky and some getters test it, so
 * after a failure the order of calls matters.
 */
#include "toolbox/functions/PeakShapeTable.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

namespace KORU::QOR
{

void PeakShapeTable::SetOptions(const tagPeakShapeOptions& options)
{
    m_Options = options;
    Reset();
}

void PeakShapeTable::Reset()
{
    m_bSampleCount = m_bSumCount = m_bCentre = false;
    m_A.computed = m_B.computed = m_SA.computed = m_SB.computed = false;
    m_bError = false;
}

void PeakShapeTable::FreeArrays()
{
    for (STable* t : {&m_A, &m_B, &m_SA, &m_SB}) {
        // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
        std::vector<double>().swap(t->values);
        t->computed = false;
    }
}

int32_t PeakShapeTable::GetCentreIndex()
{
    if (!m_bCentre) {
        const auto w = static_cast<int32_t>(std::trunc(m_Options.GetWidth() + 0.5));
        // At least E + 2P samples lie left of the centre, so even the left window moved E to the
        // left starts at 0 or above. With P = 1, E = 5, W = 2.5: c = 5 + 2 = 7, and that window
        // starts at 7 - 1 - 1 - 5 = 0.
        m_nCentre = std::max(w, m_Options.GetSecondIntegerOption()) + 2 * m_Options.GetPoints();
        m_bCentre = true;
    }
    return m_nCentre;
}

int32_t PeakShapeTable::GetSumCount()
{
    if (!m_bSumCount) {
        const int32_t p = m_Options.GetPoints();
        m_nSumCount = GetCentreIndex() + std::max(p / 2 + 2 * p, m_Options.GetFitPoints()) + 1;
        m_bSumCount = true;
    }
    return m_nSumCount;
}

int32_t PeakShapeTable::GetSampleCount()
{
    if (!m_bSampleCount) {
        m_nSampleCount = GetSumCount() + m_Options.GetPoints();
        m_bSampleCount = true;
    }
    return m_nSampleCount;
}

bool PeakShapeTable::Reserve(STable& table, int32_t count)
{
    // Growth keeps reallocations rare when the options change: twice the old
    // capacity, or the count when that is still too small.
    const auto needed = static_cast<size_t>(std::max(count, 0));
    try {
        if (table.values.capacity() < needed)
            table.values.reserve(std::max(2 * table.values.capacity(), needed));
        table.values.resize(needed);
        return true;
    } catch (const std::bad_alloc&) {
        std::vector<double>().swap(table.values);
        table.computed = false;
        m_bError = true;
        return false;
    }
}

const double* PeakShapeTable::Gaussian(STable& table, double centre)
{
    if (table.computed)
        return table.values.data();
    const int32_t n = GetSampleCount();
    if (n <= 0 || !Reserve(table, n))
        return nullptr;
    double* a = table.values.data();
    GaussRecurrence g;
    g.SetHalfWidth(m_Options.GetWidth());
    g.SetCentre(centre);
    g.FillGrid(0, n, a);
    table.computed = true;
    return a;
}

// s[k] is the sum of source[k] to source[k + P - 1]. A step adds the sample entering the window
// and subtracts the one leaving, so its cost does not grow with P: for P = 3, s[1] = s[0] +
// source[3] - source[0].
const double* PeakShapeTable::RunningSums(STable& sums, const double* source)
{
    if (sums.computed)
        return sums.values.data();
    if (!source) {
        m_bError = true;
        return nullptr;
    }
    const int32_t l = GetSumCount();
    const int32_t p = m_Options.GetPoints();
    if (l <= 0 || p < 1 || !Reserve(sums, l)) {
        m_bError = true;
        return nullptr;
    }
    double* s = sums.values.data();
    double first = 0.0;
    for (int32_t k = 0; k < p; ++k)
        first += source[k];
    s[0] = first;
    // The running sum loses relative accuracy in the tails, where it can
    // come out a little below 0: a sum of positive samples never is.
    for (int32_t k = 1; k < l; ++k)
        s[k] = std::max(0.0, s[k - 1] + source[k + p - 1] - source[k - 1]);
    sums.computed = true;
    return s;
}

const double* PeakShapeTable::GetSamples()
{
    return Gaussian(m_A, static_cast<double>(GetCentreIndex()));
}

const double* PeakShapeTable::GetShiftedSamples()
{
    return Gaussian(m_B, static_cast<double>(GetCentreIndex()) - 0.5);
}

const double* PeakShapeTable::GetSums()
{
    if (m_SA.computed)
        return m_SA.values.data();
    return RunningSums(m_SA, GetSamples());
}

const double* PeakShapeTable::GetShiftedSums()
{
    if (m_SB.computed)
        return m_SB.values.data();
    return RunningSums(m_SB, GetShiftedSamples());
}

double PeakShapeTable::SumAt(const double* sums, int32_t index)
{
    // 1.0 in place of missing sums keeps ratios at 1 and their logarithms at 0.
    if (!sums)
        return 1.0;
    return sums[std::clamp(index, 0, GetSumCount() - 1)];
}

// The left, middle and right windows adjoin, because the two halves add up to P. For P = 5 and j =
// 0 they cover c - 8 to c - 4, c - 3 to c + 1 and c + 2 to c + 6.
double PeakShapeTable::GetLeftSum(int32_t j)
{
    return SumAt(GetSums(), GetCentreIndex() + j - GetPoints() - GetUpperHalfPoints());
}
// B lies half a sample further left, so its sum at j is that of A at j + 1/2.
double PeakShapeTable::GetLeftSumShifted(int32_t j)
{
    return SumAt(GetShiftedSums(), GetCentreIndex() + j - GetPoints() - GetUpperHalfPoints());
}
double PeakShapeTable::GetMiddleSum(int32_t j)
{
    return SumAt(GetSums(), GetCentreIndex() + j - GetUpperHalfPoints());
}
double PeakShapeTable::GetMiddleSumShifted(int32_t j)
{
    return SumAt(GetShiftedSums(), GetCentreIndex() + j - GetUpperHalfPoints());
}
double PeakShapeTable::GetRightSum(int32_t j)
{
    return SumAt(GetSums(), GetCentreIndex() + j + GetHalfPoints());
}
double PeakShapeTable::GetRightSumShifted(int32_t j)
{
    return SumAt(GetShiftedSums(), GetCentreIndex() + j + GetHalfPoints());
}
double PeakShapeTable::GetLeftSumAtMargin()
{
    return SumAt(GetSums(),
                 GetCentreIndex() - GetPoints() - GetUpperHalfPoints() - m_Options.GetSecondIntegerOption());
}
double PeakShapeTable::GetMiddleSumAtMargin()
{
    return SumAt(GetSums(), GetCentreIndex() - GetUpperHalfPoints() - m_Options.GetSecondIntegerOption());
}
double PeakShapeTable::GetRightSumAtMargin()
{
    return SumAt(GetSums(), GetCentreIndex() + GetHalfPoints() - m_Options.GetSecondIntegerOption());
}

namespace
{

// Two sums of a pair, or 1.0 when either index lies outside the table.
double PairOf(const double* s, int32_t count, int32_t i, int32_t j, bool& error)
{
    if (!s || i < 0 || j < 0 || i >= count || j >= count) {
        error = true;
        return 1.0;
    }
    return s[i] + s[j];
}

} // namespace

// The two windows together are centred on c - 1/2. For P = 5 they start at c - 3 and c - 2; for an
// even P the starts coincide and the same sum counts twice.
double PeakShapeTable::GetTopPairSum()
{
    const int32_t c = GetCentreIndex();
    return PairOf(GetSums(), GetSumCount(), c - GetUpperHalfPoints(), c - GetHalfPoints(), m_bError);
}
double PeakShapeTable::GetTopPairSumShifted()
{
    const int32_t c = GetCentreIndex();
    return PairOf(GetShiftedSums(), GetSumCount(), c - GetUpperHalfPoints(), c - GetHalfPoints(), m_bError);
}
double PeakShapeTable::GetLeftPairSum()
{
    const int32_t c = GetCentreIndex();
    return PairOf(GetSums(), GetSumCount(), c - GetUpperHalfPoints() - 1, c - GetHalfPoints() - 1, m_bError);
}
// Centred on c + 1/2, the mirror image of the top pair, so GetTopToRightPairRatio comes out at 1
// apart from rounding.
double PeakShapeTable::GetRightPairSum()
{
    const int32_t c = GetCentreIndex();
    return PairOf(GetSums(), GetSumCount(), c - GetUpperHalfPoints() + 1, c - GetHalfPoints() + 1, m_bError);
}

double PeakShapeTable::GetLeftToMiddleRatio()
{
    return GetLeftSum(0) / GetMiddleSum(0);
}
double PeakShapeTable::GetMiddleToRightRatio()
{
    return GetMiddleSum(0) / GetRightSum(0);
}
double PeakShapeTable::GetMarginLeftToMiddleRatio()
{
    return GetLeftSumAtMargin() / GetMiddleSumAtMargin();
}
double PeakShapeTable::GetMarginMiddleToRightRatio()
{
    return GetMiddleSumAtMargin() / GetRightSumAtMargin();
}
double PeakShapeTable::GetTopToLeftPairRatio()
{
    return GetTopPairSum() / GetLeftPairSum();
}
double PeakShapeTable::GetTopToRightPairRatio()
{
    return GetTopPairSum() / GetRightPairSum();
}
double PeakShapeTable::GetRightToTopRatio()
{
    return GetRightSum(0) / GetTopPairSum();
}
double PeakShapeTable::GetCentredRightToTopRatio()
{
    // The offset cancels the P/2 in GetRightSum: the window starts at c itself.
    return GetRightSum(-GetHalfPoints()) / GetTopPairSum();
}

double PeakShapeTable::GetArea()
{
    // The integral of the Gaussian is the root of this: W = 2.5 gives sqrt(pi * 6.25 / ln 2),
    // about 5.32.
    const double v = -std::numbers::pi / GetGaussExponent();
    if (!(v > 0.0)) {
        m_bError = true;
        return 0.0;
    }
    return std::sqrt(v);
}

double PeakShapeTable::GetAreaToTopRatio()
{
    return GetArea() / GetTopPairSum();
}

double PeakShapeTable::GetInverseTopPairSum()
{
    return 1.0 / GetTopPairSum();
}

// If ln R(x) = k x^2 + b x + a, the shifted sum supplies x = 1/2 and the result is 2(k + b) -
// 4(k/4 + b/2) = k: the slope b drops out.
double PeakShapeTable::GetEffectiveExponent()
{
    const double r0 = GetRightSum(0);
    return 2.0 * std::log(GetRightSum(1) / r0) - 4.0 * std::log(GetRightSumShifted(0) / r0);
}

double PeakShapeTable::GetCentredEffectiveExponent()
{
    const int32_t h = GetHalfPoints();
    const double r0 = GetRightSum(-h);
    return 2.0 * std::log(GetRightSum(1 - h) / r0) - 4.0 * std::log(GetRightSumShifted(-h) / r0);
}

double PeakShapeTable::GetLogSlope()
{
    return std::log(GetRightSum(1) / GetRightSum(0));
}

double PeakShapeTable::GetHalfShiftCorrection()
{
    const double t = GetTopPairSum();
    return t > 0.01 ? 4.0 * (GetTopPairSumShifted() / t - 1.0) : 0.0;
}

double PeakShapeTable::GetLogHalfShiftCorrection()
{
    return -4.0 * std::log(GetTopPairSumShifted() / GetTopPairSum());
}

// The factor S by which middle over right changes when both windows move one sample to the right.
double PeakShapeTable::GetSymmetryRatio()
{
    return (GetMiddleSum(1) / GetMiddleSum(0)) * (GetRightSum(0) / GetRightSum(1));
}

double PeakShapeTable::GetLogSymmetryRatio()
{
    const double s = GetSymmetryRatio();
    // Written this way round so that not-a-number fails too.
    if (!(s > 0.0)) {
        m_bError = true;
        return -100.0;
    }
    return std::log(s);
}

// On a Gaussian-shaped curve of sums, multiplying by S^d moves both ratios by d samples. The
// callers pass S^(-1/2), half a sample to the left, and S^2, two samples to the right. With u =
// 1.2, v = 3 and margin ratios 0.2 and 1 the result is 1 * 3 / 2 = 1.5.
double PeakShapeTable::Corrected(double factor)
{
    const double u = GetLeftToMiddleRatio() * factor;
    const double v = GetMiddleToRightRatio() * factor;
    const double denominator = v - GetMarginMiddleToRightRatio();
    if (denominator == 0.0) {
        m_bError = true;
        return 1.0;
    }
    return (u - GetMarginLeftToMiddleRatio()) * v / denominator;
}

double PeakShapeTable::GetSymmetryCorrectedRatio()
{
    const double s = GetSymmetryRatio();
    // The flag may also stem from an earlier getter under the same options, not only from the sums
    // just read.
    if (m_bError)
        return 1.0;
    return Corrected(1.0 / std::sqrt(s));
}

double PeakShapeTable::GetSymmetrySquaredRatio()
{
    const double s = GetSymmetryRatio();
    if (m_bError)
        return 1.0;
    return Corrected(s * s);
}

double PeakShapeTable::GetFlankThreshold()
{
    const double* s = GetSums();
    const int32_t c = GetCentreIndex();
    const auto w = static_cast<int32_t>(std::trunc(GetWidth() + 0.5));
    const int32_t hi = c - w + 1;
    const int32_t lo = c - w - GetPoints();
    if (!s || lo < 0 || hi >= GetSumCount()) {
        m_bError = true;
        return 0.0;
    }
    // The rise of the window sum up the left flank, between starts P + 1 apart. With c = 7, W =
    // 2.5 and P = 1 it is s[5] - s[3].
    return m_Options.GetThresholdFactor() * (s[hi] - s[lo]);
}

// Estimates R(t + 1) / R(t). On a curve exp(k t^2 + b t) that is exp(k(2t + 1) + b), so R(1) /
// R(0) only needs the factor exp(2kt).
double PeakShapeTable::GetForwardTailFactor(double t)
{
    return std::exp(GetEffectiveExponent() * 2.0 * t) * GetRightSum(1) / GetRightSum(0);
}

double PeakShapeTable::GetBackwardTailFactor(double t)
{
    return std::exp(GetEffectiveExponent() * (-2.0 * t)) * GetRightSum(-1) / GetRightSum(0);
}

// On a curve exp(k x^2 + b x) this is exp(2k) whatever j is: the factor by which the ratio of
// neighbouring sums changes per sample.
double PeakShapeTable::GetSecondRatio(int32_t j)
{
    const double r = GetRightSum(j);
    return (GetRightSum(j + 1) / r) * (GetRightSum(j - 1) / r);
}

} // namespace KORU::QOR
