// How the KITE calibrator learns its calibration from data: the fit of the
// fragment polynomial from times and reference masses, the peaks of
// reference masses in a fragment profile, and the shift of the time offset
// that moves one measured mass onto its reference.
#include "toolbox/calibration/KITECalibImp.h"
#include "toolbox/calibration/ReferencePeakAssignment.h"
#include "toolbox/core/CentralService.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

using namespace CalibrationStatus;

constexpr uint32_t kFitDegree = 6;
constexpr size_t kFewestPairs = 6;
// How far beyond the inversion interval the shift searches.
constexpr double kShiftMargin = 300.0;

} // namespace

void CKITECalibImp::UpdateInterval()
{
    // The index fields are signed; a negative index counts as 0.
    const int32_t first = std::max(m_cc.tofOption1, 0);
    const int32_t last = std::max(m_cc.tofOption2, 0);
    m_xMin = m_mainCalibrator.DIndexToRaw(first) - m_cc.tKiteAdjusted - 1.0;
    m_xMax = m_mainCalibrator.DIndexToRaw(last) - m_cc.tKiteAdjusted + 1.0;
}

bool CKITECalibImp::Calibrate(CCalibrator&, const std::vector<double>& raws, const std::vector<double>& masses)
{
    // The mass is a polynomial in sqrt(t - t0); times at or below t0 have no
    // such root and are left out.
    const double t0 = m_cc.tKiteAdjusted;
    const size_t n = std::min(raws.size(), masses.size());
    std::vector<double> roots, raw;
    double low = 0.0;
    double high = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        if (!(raws[i] > t0))
        {
            continue;
        }
        const double x = raws[i] - t0;
        low = roots.empty() ? x : std::min(low, x);
        high = roots.empty() ? x : std::max(high, x);
        roots.push_back(std::sqrt(x));
        raw.push_back(HPCMassToRawMass(masses[i]));
    }
    if (roots.size() < kFewestPairs)
    {
        return false;
    }
    std::vector<double> coefficients, errors;
    CCentralService().FitPolynomial(roots, raw, kFitDegree, coefficients, errors);
    if (coefficients.empty() ||
        !std::all_of(coefficients.begin(), coefficients.end(), [](double c) { return std::isfinite(c); }))
    {
        return false;
    }

    m_cc.coefficients = coefficients;
    m_cc.UpdateEffectiveConstants();
    m_cc.rangeLow = low;
    m_cc.rangeHigh = high;
    uint32_t status = 0;
    m_fragmentFunction.InitWithExtra(kFragmentFunctionType, {m_cc.rangeLow, m_cc.rangeHigh},
                                     m_cc.effectiveCoefficients, kHalfPowers, &status);
    UpdateInterval();
    Revalidate(false);
    return true;
}

uint32_t CKITECalibImp::AssignReferencePeaks(CCalibrator& owner, const std::vector<double>& intensities,
                                             std::vector<double>& measuredMasses, std::vector<double>& referenceMasses,
                                             std::vector<tagPeakFinderResult>& peaks,
                                             const std::vector<std::string>& buildingBlocks, uint32_t,
                                             double tolerance)
{
    const CReferencePeakRequest request{ReferencePeakSearchSettings::KITE, ReferencePeakChoice::IntensityOrGoodness,
                                        tolerance};
    return AssignReferencePeaksBySearch(*this, owner, request, intensities, measuredMasses, referenceMasses, {},
                                        peaks, buildingBlocks);
}

uint32_t CKITECalibImp::RecalibrateWithReferences(CCalibrator& owner, const std::vector<double>& referenceMasses,
                                                  const std::vector<double>& measuredMasses, int32_t)
{
    if (referenceMasses.empty() || measuredMasses.empty())
    {
        return GetStatus();
    }
    // The time at which the calibration places the measured mass is to
    // convert to the reference mass: t0 := t_m - x with F(x) = reference.
    const double tm = owner.MassToRaw(measuredMasses.front());
    uint32_t status = 0;
    double residual = 0.0;
    const double x = m_fragmentFunction.GetInverseValue(referenceMasses.front(), tm - m_cc.tKiteAdjusted,
                                                        m_xMin - kShiftMargin, m_xMax + kShiftMargin, &status,
                                                        &residual);
    // A solve that did not converge gives no usable x.
    if (status != 1)
    {
        return kInvalidConstants;
    }
    m_cc.tKiteAdjusted = tm - x;
    UpdateInterval();
    return GetStatus();
}

} // namespace KORU::QOR
