/*
 * Converts between the data index of a time-of-flight spectrum and mass, and fills a data set's
 * mass axis. A caller takes a record from GetTOFSpectrumParameters, builds a CCoTransTOF over it
 * and can pass that to FillMassAxis. The transform keeps a pointer to the record, so later changes
 * to the record affect its next conversion.
 */
#include "toolbox/tools/TOFCoordinateTransform.h"

#include "toolbox/core/NumericCast.h"
#include "toolbox/tools/FolderDataSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

namespace KORU::QOR::UNSUPPORTED
{

namespace
{

constexpr double kTimeScale = 1e12;

bool HasCubicTerm(const TOFSpectrumParameters& p)
{
    // Negated so that a NaN ml3 selects the cubic branch, where the NaN result is refused.
    return !(std::fabs(p.ml3) < 1e-32);
}

// Both conversions divide by dw and ml1; a value that is not finite and
// above 0 gives no mass or index at all.
bool UsableScales(const TOFSpectrumParameters& p, const char* conversion)
{
    if (p.dw > 0.0 && std::isfinite(p.dw) && p.ml1 > 0.0 && std::isfinite(p.ml1))
    {
        return true;
    }
    std::cerr << "CCoTransTOF::" << conversion << ", DW and ML1 must be finite and above 0 (DW " << p.dw
              << ", ML1 " << p.ml1 << ")\n";
    return false;
}

} // namespace

double CCoTransTOF::index2mass(double index)
{
    const TOFSpectrumParameters& p = *m_parameters;
    if (!UsableScales(p, "index2mass"))
    {
        return 0.0;
    }
    const double t = index * p.dw + p.delay;
    double mass = 0.0;
    if (!HasCubicTerm(p))
    {
        const double u = t - p.ml2;
        mass = u * p.ml1 * u / kTimeScale;
        // Squaring loses the side of ml2, so the sign is restored and earlier times are refused
        // below. With dw 1, delay 0, ml2 10 and ml1 1e12, index 13 gives 9, while index 7 gives -9
        // and returns 0.0.
        if (u < 0.0)
        {
            mass = -mass;
        }
    }
    else
    {
        // The time relation is a quadratic in sqrt(mass); x is its discriminant.
        const double x = kTimeScale / p.ml1 - (p.ml2 - t) * (4.0 * p.ml3);
        if (x < 0.0)
        {
            std::fprintf(stderr, "CCoTransTOF::index2mass, neg. operand for sqrt. %f\n", x);
            return 0.0;
        }
        const double root = (std::sqrt(x) - std::sqrt(kTimeScale / p.ml1)) / (2.0 * p.ml3);
        mass = root * root;
    }
    // Written as a negated acceptance test so that NaN is refused too.
    if (!(mass >= 0.0))
    {
        std::cerr << "index2mass: Index ist " << mass << " < 0.0 !! " << '\n';
        return 0.0;
    }
    return mass;
}

double CCoTransTOF::mass2index(double mass)
{
    const TOFSpectrumParameters& p = *m_parameters;
    if (!UsableScales(p, "mass2index"))
    {
        return 0.0;
    }
    const double sign = mass < 0.0 ? -1.0 : 1.0;
    const double a = std::fabs(mass);
    // The cubic form does not apply the sign: a negative mass maps as its
    // magnitude.
    const double t = HasCubicTerm(p) ? std::sqrt(kTimeScale / p.ml1 * a) + p.ml2 + p.ml3 * a
                                     : std::sqrt(a * kTimeScale / p.ml1) * sign + p.ml2;
    // The index stays fractional; rounding is left to the caller.
    const double index = (t - p.delay) / p.dw;
    if (!(index >= 0.0))
    {
        std::cerr << "mass2index: Index ist " << index << " < 0.0 !! " << '\n';
        return 0.0;
    }
    return index;
}

void CIoTOF::GetTOFSpectrumParameters(TOFSpectrumParameters& record) const
{
    record.td = m_si;
    record.dw = m_dw;
    record.ml1 = m_ml1;
    record.ml2 = m_ml2;
    record.ml3 = m_ml3;
    record.tkite = m_tkite;
    record.parent = m_parent;
    record.refFull = m_reffull;
    record.urefl = m_urefl;
    // The record holds whole units, so a fraction in m_delay does not reach the conversions.
    record.delay = TruncateToInt32(m_delay);
    record.noShots = m_noshots;
    record.id = m_id;
}

void CIoTOF::FillMassAxis(CCoTrans& transform)
{
    // A negative m_si gives an empty axis instead of a huge size_t.
    m_masses.assign(static_cast<size_t>(std::max(m_si, 0)), 0.0);
    for (size_t i = 0; i < m_masses.size(); ++i)
    {
        // A refused index yields 0.0 but keeps its place, so masses stay aligned with data
        // indices.
        m_masses[i] = transform.index2mass(static_cast<double>(i));
    }
}

} // namespace KORU::QOR::UNSUPPORTED
