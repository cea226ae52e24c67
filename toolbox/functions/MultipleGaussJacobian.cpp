// The Jacobian of the multiple-Gauss functor: analytic where the heights are
// fitter parameters (modes 1 and 5), forward differences of Residuals where
// they are solved (modes 2 to 4). A difference lists only the perturbed peak
// and the one perturbed just before it, whose cached profile must be set
// back, so that it costs one or two peaks' rows of the product cache.
#include "toolbox/functions/MultipleGaussFunctor.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

// The forward-difference step of a factor v: relative to v, and absolute at
// |v| < 1, where a relative step would vanish (an offset of 0 right after
// SetParameters) or fall below the double spacing of the position.
double StepOf(double v)
{
    return 1e-8 * std::max(std::fabs(v), 1.0);
}

} // namespace

uint32_t CMultipleGaussParameterFunctorImp::Jacobian(const std::vector<double>& x, const std::vector<double>& y,
                                                     double* out)
{
    if (m_vEffective.size() < 3 * m_nPeaks || y.size() < x.size())
        return 0;
    switch (m_nMode) {
    case 1:
    case 5:
        return AnalyticJacobian(x, out);
    case 2:
    case 3:
    case 4:
        return DifferenceJacobian(x, y, out);
    default:
        return 0;
    }
}

uint32_t CMultipleGaussParameterFunctorImp::AnalyticJacobian(const std::vector<double>& x, double* out)
{
    const size_t m = x.size();
    const size_t columns = m_nMode == 1 ? 3 * m_nPeaks : 2 * m_nPeaks;
    std::fill(out, out + columns * m, 0.0);
    m_vScratch.resize(m);
    size_t written = 0;
    for (size_t i = 0; i < m_nPeaks; ++i) {
        if (m_nMode == 1 && !IsPeakOn(i))
            continue;
        const double p = m_vEffective[3 * i];
        const double w = m_vEffective[3 * i + 1];
        const double h = m_vEffective[3 * i + 2];
        const double refW = m_vReference[3 * i + 1];
        const double refH = m_vReference[3 * i + 2];
        // The unit-height profile: the height column is H times it, which
        // (H / h) g equals wherever h is not 0.
        Profile(x, i, 1.0, m_vScratch.data());
        double* position = m_nMode == 1 ? out + 3 * i * m : nullptr;
        double* width = out + (m_nMode == 1 ? 3 * i + 1 : 2 * i) * m;
        double* height = out + (m_nMode == 1 ? 3 * i + 2 : 2 * i + 1) * m;
        for (size_t k = 0; k < m; ++k) {
            const double unit = m_vScratch[k];
            const double g = h * unit;
            const double z = (x[k] - p) / w;
            if (position)
                position[k] = (x[k] - p) / w / w * g * 0.1;
            width[k] = z * z * (refW / w) * g;
            height[k] = refH * unit;
        }
        written += (m_nMode == 1 ? 3 : 2) * m;
    }
    return static_cast<uint32_t>(written);
}

void CMultipleGaussParameterFunctorImp::DifferenceColumn(const std::vector<double>& x, const std::vector<double>& y,
                                                         size_t factor, double* column)
{
    const double saved = m_vFactors[factor];
    const double h = StepOf(saved);
    m_vFactors[factor] = saved + h;
    UpdateEffectiveParameters();
    m_vR1 = y;
    Residuals(x, m_vR1, -1);
    for (size_t k = 0; k < x.size(); ++k)
        column[k] = (m_vR1[k] - m_vR0[k]) / h;
    m_vFactors[factor] = saved;
}

uint32_t CMultipleGaussParameterFunctorImp::DifferenceJacobian(const std::vector<double>& x,
                                                               const std::vector<double>& y, double* out)
{
    const size_t m = x.size();
    const size_t n = m_nPeaks;
    const size_t columns = m_nMode == 2 ? 2 * n : (m_nMode == 3 ? n + 1 : 1);
    std::fill(out, out + columns * m, 0.0);
    // The solved heights change with every evaluation; the call leaves the
    // factors as it found them.
    const std::vector<double> entry = m_vFactors;
    auto listOnly = [this](size_t i) {
        m_vDirty.clear();
        if (i > 0)
            m_vDirty.push_back(static_cast<int32_t>(i - 1));
        m_vDirty.push_back(static_cast<int32_t>(i));
    };

    MarkAllPeaksDirty();
    m_vR0 = y;
    Residuals(x, m_vR0, -1);
    if (m_nMode == 2) {
        for (size_t i = 0; i < n; ++i) {
            listOnly(i);
            DifferenceColumn(x, y, 3 * i, out + 2 * i * m);
            m_vDirty.assign(1, static_cast<int32_t>(i));
            DifferenceColumn(x, y, 3 * i + 1, out + (2 * i + 1) * m);
        }
    } else if (n > 0) {
        // One width factor for all peaks: every peak moves with it.
        const double saved = m_vFactors[1];
        const double h = StepOf(saved);
        for (size_t i = 0; i < n; ++i)
            m_vFactors[3 * i + 1] = saved + h;
        UpdateEffectiveParameters();
        m_vR1 = y;
        Residuals(x, m_vR1, -1);
        for (size_t k = 0; k < m; ++k)
            out[k] = (m_vR1[k] - m_vR0[k]) / h;
        for (size_t i = 0; i < n; ++i)
            m_vFactors[3 * i + 1] = saved;
        UpdateEffectiveParameters();
        if (m_nMode == 3) {
            m_vR0 = y;
            Residuals(x, m_vR0, -1);
            for (size_t i = 0; i < n; ++i) {
                listOnly(i);
                DifferenceColumn(x, y, 3 * i, out + (1 + i) * m);
            }
        }
    }
    m_vFactors = entry;
    UpdateEffectiveParameters();
    MarkAllPeaksDirty();
    return static_cast<uint32_t>(columns * m);
}

} // namespace KORU::QOR
