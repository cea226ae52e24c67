// The Kite2 calibrator's reference operations: the peaks of reference masses
// in a fragment profile, and the correction of the calibration from pairs of
// reference and measured masses.
#include "toolbox/calibration/Kite2CalibImp.h"
#include "toolbox/calibration/ReferencePeakAssignment.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

using namespace CalibrationStatus;

uint32_t CKite2CalibImp::AssignReferencePeaks(CCalibrator& owner, const std::vector<double>& intensities,
                                              std::vector<double>& measuredMasses, std::vector<double>& referenceMasses,
                                              const std::vector<double>& offsets,
                                              std::vector<tagPeakFinderResult>& peaks,
                                              const std::vector<std::string>& buildingBlocks, uint32_t choiceMode,
                                              double tolerance)
{
    const CReferencePeakRequest request{
        ReferencePeakSearchSettings::Kite2,
        choiceMode == 1 ? ReferencePeakChoice::Nearest : ReferencePeakChoice::IntensityOrGoodness, tolerance};
    return AssignReferencePeaksBySearch(*this, owner, request, intensities, measuredMasses, referenceMasses, offsets,
                                        peaks, buildingBlocks);
}

uint32_t CKite2CalibImp::AssignReferencePeaks(CCalibrator& owner, const std::vector<double>& intensities,
                                              std::vector<double>& measuredMasses, std::vector<double>& referenceMasses,
                                              std::vector<tagPeakFinderResult>& peaks,
                                              const std::vector<std::string>& buildingBlocks, uint32_t choiceMode,
                                              double tolerance)
{
    return AssignReferencePeaks(owner, intensities, measuredMasses, referenceMasses,
                                std::vector<double>(referenceMasses.size(), 0.0), peaks, buildingBlocks, choiceMode,
                                tolerance);
}

uint32_t CKite2CalibImp::RecalibrateWithReferences(CCalibrator& owner, const std::vector<double>& referenceMasses,
                                                   const std::vector<double>& measuredMasses, int32_t)
{
    // The pairs are the first min(lengths) entries of both lists, each
    // sorted on its own and paired by rank.
    const size_t n = std::min(referenceMasses.size(), measuredMasses.size());
    std::vector<double> a(referenceMasses.begin(), referenceMasses.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<double> b(measuredMasses.begin(), measuredMasses.begin() + static_cast<std::ptrdiff_t>(n));
    const auto finite = [](double v) { return std::isfinite(v); };
    if (!std::all_of(a.begin(), a.end(), finite) || !std::all_of(b.begin(), b.end(), finite))
    {
        return kInvalidConstants;
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());

    if (n == 1)
    {
        // The time at which the calibration places the reference moves onto
        // the time of the measured mass.
        m_cc.tKiteAdjusted = owner.MassToRaw(b[0]) - (owner.MassToRaw(a[0]) - m_cc.tKiteAdjusted);
    }
    else if (n >= 2)
    {
        // Coefficients 0 and 2 of the parent polynomial p are chosen so that p
        // passes through (sqrt P, T_last), T_last the time of the largest
        // measured mass, and the residuals p(sqrt a_i) - T_i sum to zero.
        std::vector<double> c = m_cc.parentPolynomial.coefficients;
        if (c.size() < 3)
        {
            return kInvalidConstants;
        }
        std::vector<double> times;
        owner.MassToRaw(b, times);
        if (times.size() != n)
        {
            return kInvalidConstants;
        }
        for (double& t : times)
        {
            t -= m_cc.tKite;
        }
        const double last = times.back();
        const double s0 = std::sqrt(m_cc.parentMass);
        double numerator = 0.0;
        double denominator = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            const double s = std::sqrt(a[i]);
            numerator += last - times[i];
            for (size_t j = 1; j < c.size(); ++j)
            {
                if (j != 2)
                {
                    const double e = static_cast<double>(j);
                    numerator += (std::pow(s, e) - std::pow(s0, e)) * c[j];
                }
            }
            denominator += std::pow(s0, 2.0) - std::pow(s, 2.0);
        }
        // Every reference at the parent mass leaves c2 undetermined.
        if (denominator == 0.0)
        {
            return kInvalidConstants;
        }
        c[2] = numerator / denominator;
        double sum = 0.0;
        for (size_t j = 1; j < c.size(); ++j)
        {
            sum += std::pow(s0, static_cast<double>(j)) * c[j];
        }
        c[0] = last - sum;
        if (!std::isfinite(c[0]) || !std::isfinite(c[2]))
        {
            return kInvalidConstants;
        }

        CCalibPolynomial corrected = m_cc.parentPolynomial;
        corrected.coefficients = c;
        std::vector<CCalibPolynomial> locals;
        CCalibPolynomial global;
        std::vector<double> c0;
        int32_t kind = 0;
        int32_t correctionFlag = 0;
        m_cc.GetPolynomials(locals, global, c0, kind, correctionFlag);
        m_cc.SetPolynomials({corrected}, global, {}, kind, correctionFlag);
    }
    // Applying the constants again rebuilds the functions and, without the
    // extend-range flag, the search bounds for the new TKite.
    SetCalibConstants(CKite2CalibrationConstants(m_cc));
    return GetStatus();
}

} // namespace KORU::QOR
