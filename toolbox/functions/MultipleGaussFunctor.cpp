/*
 * Evaluates a sum of Gaussian peaks and its residuals from three arrays with position, width and
 * height per peak: the reference values, the factors the fitter varies, and the effective values
 * computed from both. SetParameters has to come first, and each change of the factors must be
 * followed by UpdateEffectiveParameters, because evaluation reads the effective values. Residuals
 * either uses the heights as they are or solves for them, in which case the solved heights are
 * written back as factors. The solving path keeps profiles and their products between calls and
 * renews them for the peaks in the dirty list.
 */
#include "toolbox/functions/MultipleGaussFunctor.h"

#include "toolbox/functions/FunctorLeastSquares.h"
#include "toolbox/numerics/PeakProfiles.h"

#include <algorithm>

namespace KORU::QOR
{

namespace
{

// Profile values at or below this are left out of the products.
constexpr double kProfileFloor = 1e-12;

} // namespace

// A negative count becomes 0 before the cast, which would otherwise make it huge. m_nPeaks must
// stay declared ahead of m_Products and m_vRhs, which are sized from it.
CMultipleGaussParameterFunctorImp::CMultipleGaussParameterFunctorImp(int32_t peaks, uint32_t mode)
    : m_nPeaks(peaks > 0 ? static_cast<size_t>(peaks) : 0), m_nMode(mode), m_Products(m_nPeaks, m_nPeaks),
      m_vRhs(m_nPeaks, 0.0)
{
    MarkAllPeaksDirty();
}

// Needed when positions or widths of many peaks change: while x and y stay the same,
// ResidualsSolvingHeights reuses the cached profile of a peak that is not listed.
void CMultipleGaussParameterFunctorImp::MarkAllPeaksDirty()
{
    ListAll(m_vDirty, m_nPeaks);
}

void CMultipleGaussParameterFunctorImp::UpdateEffectiveParameters()
{
    m_vEffective.resize(m_vFactors.size());
    // Before SetParameters the factors are empty and the loop does nothing. Entries past 3n in a
    // longer list stay 0 in the effective values.
    const size_t peaks = std::min(m_nPeaks, m_vFactors.size() / 3);
    for (size_t i = 0; i < peaks; ++i) {
        const size_t b = 3 * i;
        // A reference position of 10 with offset 0.5 gives 10.05; mode 4 ignores the offset.
        m_vEffective[b] = m_nMode == 4 ? m_vReference[b] : m_vReference[b] + 0.1 * m_vFactors[b];
        // In modes 3 and 4 the reference width is shared as well as the factor: peak 0 with
        // reference 2 and factor 1.5 gives every peak the width 3.
        m_vEffective[b + 1] = (m_nMode == 3 || m_nMode == 4) ? m_vReference[1] * m_vFactors[1]
                                                             : m_vReference[b + 1] * m_vFactors[b + 1];
        m_vEffective[b + 2] = m_vReference[b + 2] * m_vFactors[b + 2];
    }
}

uint32_t CMultipleGaussParameterFunctorImp::SetParameters(const std::vector<double>& in)
{
    if (in.size() < 3 * m_nPeaks)
        return 0;
    // A longer list is kept whole, and its surplus counts in the result and in mode 1's free
    // vector: 7 values for 2 peaks return 7.
    m_vReference = in;
    m_vFactors.assign(in.size(), 0.0);
    for (size_t i = 0; i < m_nPeaks; ++i) {
        m_vFactors[3 * i + 1] = 1.0;
        m_vFactors[3 * i + 2] = 0.5;
    }
    UpdateEffectiveParameters();
    return static_cast<uint32_t>(m_vFactors.size());
}

// For 3 peaks, after SetParameters with 9 values: 9 in mode 1, 6 in modes 2 and 5, 4 in mode 3 and
// 1 in mode 4.
size_t CMultipleGaussParameterFunctorImp::FreeLength() const
{
    switch (m_nMode) {
    case 1:
        return m_vFactors.size();
    case 2:
    case 5:
        return 2 * m_nPeaks;
    case 3:
        return m_nPeaks + 1;
    case 4:
        return 1;
    default:
        return 0;
    }
}

void CMultipleGaussParameterFunctorImp::GetFreeParameters(std::vector<double>& out)
{
    // An unknown mode leaves out untouched.
    if (m_nMode < 1 || m_nMode > 5)
        return;
    if (m_nMode == 1) {
        out = m_vFactors;
        return;
    }
    // Before SetParameters the caller gets zeros, in modes 2 to 5 already at the full length.
    out.assign(FreeLength(), 0.0);
    if (m_vFactors.size() < 3 * m_nPeaks || m_nPeaks == 0)
        return;
    for (size_t i = 0; i < m_nPeaks; ++i) {
        const double* f = &m_vFactors[3 * i];
        switch (m_nMode) {
        case 2:
            out[2 * i] = f[0];
            out[2 * i + 1] = f[1];
            break;
        case 3:
            out[1 + i] = f[0];
            break;
        case 5:
            out[2 * i] = f[1];
            out[2 * i + 1] = f[2];
            break;
        default:
            break;
        }
    }
    // The shared width takes slot 0, which is why the offsets of mode 3 start at slot 1.
    if (m_nMode == 3 || m_nMode == 4)
        out[0] = m_vFactors[1];
}

uint32_t CMultipleGaussParameterFunctorImp::SetFreeParameters(const std::vector<double>& in)
{
    // Before SetParameters there are no reference values to scale.
    if (m_vFactors.size() < 3 * m_nPeaks)
        return 0;
    if (m_nMode == 1) {
        // Mode 1 replaces the whole factor array, so the length must match exactly; the other
        // modes ignore surplus values.
        if (in.size() != m_vFactors.size())
            return 0;
        m_vFactors = in;
        UpdateEffectiveParameters();
        return static_cast<uint32_t>(in.size());
    }
    if (m_nMode >= 2 && m_nMode <= 5 && in.size() < FreeLength())
        return 0;
    for (size_t i = 0; i < m_nPeaks && m_nMode >= 2 && m_nMode <= 5; ++i) {
        double* f = &m_vFactors[3 * i];
        switch (m_nMode) {
        case 2:
            f[0] = in[2 * i];
            f[1] = in[2 * i + 1];
            break;
        case 3:
            // With 2 peaks, {1.2, 0.5, -0.3} sets the offsets 0.5 and -0.3 and the width factor
            // 1.2 on both peaks.
            f[0] = in[1 + i];
            f[1] = in[0];
            break;
        case 4:
            f[1] = in[0];
            break;
        case 5:
            f[1] = in[2 * i];
            f[2] = in[2 * i + 1];
            break;
        default:
            break;
        }
    }
    UpdateEffectiveParameters();
    return static_cast<uint32_t>(in.size());
}

double CMultipleGaussParameterFunctorImp::Value(double x)
{
    double v = 0.0;
    const size_t peaks = std::min(m_nPeaks, m_vEffective.size() / 3);
    for (size_t i = 0; i < peaks; ++i) {
        const double* e = &m_vEffective[3 * i];
        if (m_nMode == 1 && e[2] == 0.0)
            continue;
        v += GaussValue(x, e[0], e[1], e[2], 1);
    }
    return v;
}

// Position and width come from the effective values, but the height is the caller's: the effective
// height for plain residuals, the reference height for the solve.
void CMultipleGaussParameterFunctorImp::Profile(const std::vector<double>& x, size_t peak, double height,
                                                double* out)
{
    AddGaussProfiles(m_Helper, x.data(), out, static_cast<int32_t>(x.size()), m_vEffective[3 * peak],
                     m_vEffective[3 * peak + 1], height, false, 1);
}

int32_t CMultipleGaussParameterFunctorImp::Residuals(const std::vector<double>& x, std::vector<double>& y,
                                                     int32_t mode)
{
    if (y.size() < x.size() || m_vEffective.size() < 3 * m_nPeaks)
        return kHeightSolveFailed;
    // A mode of 1 or more overrides the functor's own for this call, so a mode 1 functor called
    // with 2 solves its heights and stores them.
    const uint32_t used = mode >= 1 ? static_cast<uint32_t>(mode) : m_nMode;
    if (used == 1 || used == 5)
        return ResidualsWithHeights(x, y);
    return ResidualsSolvingHeights(x, y);
}

int32_t CMultipleGaussParameterFunctorImp::ResidualsWithHeights(const std::vector<double>& x, std::vector<double>& y)
{
    const size_t m = x.size();
    // Negating the data first and adding the peaks gives model minus data in place: data 3 and
    // model 5 leave 2.
    for (size_t k = 0; k < m; ++k)
        y[k] = -y[k];
    m_vScratch.resize(m);
    for (size_t i = 0; i < m_nPeaks; ++i) {
        if (!IsPeakOn(i))
            continue;
        Profile(x, i, m_vEffective[3 * i + 2], m_vScratch.data());
        for (size_t k = 0; k < m; ++k)
            y[k] += m_vScratch[k];
    }
    return 0;
}

int32_t CMultipleGaussParameterFunctorImp::ResidualsSolvingHeights(const std::vector<double>& x,
                                                                   std::vector<double>& y)
{
    const size_t m = x.size();
    const size_t n = m_nPeaks;
    // The caches hold for the x and y they were built on; other data makes
    // every peak dirty.
    const bool sameData = m_vLastX.size() == m && std::equal(x.begin(), x.end(), m_vLastX.begin()) &&
                          std::equal(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(m), m_vLastY.begin(),
                                     m_vLastY.end());
    // Starts all true on new data. Duplicate and out-of-range entries of the dirty list do no
    // harm, and the list is not cleared here, so it applies again on the next call.
    std::vector<bool> listed(n, !sameData);
    for (const int32_t j : m_vDirty)
        if (j >= 0 && static_cast<size_t>(j) < n)
            listed[static_cast<size_t>(j)] = true;
    if (!sameData) {
        // Stored before y is overwritten with residuals further down, so the next call compares
        // data with data.
        m_vLastX = x;
        m_vLastY.assign(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(m));
    }
    // With unchanged data the size is the same and the cached rows survive; a new point count has
    // already marked every peak as listed.
    m_vProfiles.resize(n * m);
    for (size_t j = 0; j < n; ++j)
        if (listed[j])
            Profile(x, j, m_vReference[3 * j + 2], m_vProfiles.data() + j * m);

    // Every product that involves a listed peak, and the right-hand side of
    // every listed peak, over the points where the profiles exceed the floor.
    for (size_t r = 0; r < n; ++r) {
        const double* pr = m_vProfiles.data() + r * m;
        if (listed[r]) {
            double b = 0.0;
            for (size_t k = 0; k < m; ++k)
                if (pr[k] > kProfileFloor)
                    b += y[k] * pr[k];
            m_vRhs[r] = b;
        }
        // A product is renewed when either peak is listed. With 3 peaks and only peak 1 listed,
        // (0,1), (1,1) and (1,2) are computed again and the other three are kept.
        for (size_t c = r; c < n; ++c) {
            if (!listed[r] && !listed[c])
                continue;
            const double* pc = m_vProfiles.data() + c * m;
            double s = 0.0;
            for (size_t k = 0; k < m; ++k)
                if (pr[k] > kProfileFloor && pc[k] > kProfileFloor)
                    s += pr[k] * pc[k];
            m_Products(r, c) = s;
        }
    }

    std::vector<double> heights;
    const int info = SolveCachedNormalEquations(m_Products, m_vRhs, true, heights);
    for (size_t i = 0; i < n; ++i) {
        // The profiles carry the reference height, so the solution is a dimensionless factor:
        // reference 4 and solution 0.75 give an effective height of 3. After a failed solve all
        // heights are 0 and the residuals are just the negated data.
        m_vFactors[3 * i + 2] = heights[i];
        m_vEffective[3 * i + 2] = m_vReference[3 * i + 2] * heights[i];
    }
    for (size_t k = 0; k < m; ++k)
        y[k] = -y[k];
    for (size_t i = 0; i < n; ++i) {
        const double factor = m_vFactors[3 * i + 2];
        const double* p = m_vProfiles.data() + i * m;
        for (size_t k = 0; k < m; ++k)
            y[k] += p[k] * factor;
    }
    // Success is 1 here, while ResidualsWithHeights returns 0.
    return info == 0 ? 1 : kHeightSolveFailed;
}

} // namespace KORU::QOR
