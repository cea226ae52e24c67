// The calibrator facade's operations on peak records: recalibration of a
// record from the saved to the current constants and the forwarding of the
// fragment calibrators' reference-peak assignment.
#include "toolbox/calibration/Calibrator.h"

#include <cmath>

namespace KORU::QOR
{

using namespace CalibrationStatus;

namespace
{

// The width at which an area without its own borders and without a width
// is rescaled.
constexpr double kProbeWidth = 0.001;
constexpr double kSmallestWidth = 1e-12;

} // namespace

template <class F> uint32_t CCalibrator::ForwardAtSuccess(std::vector<double>& emptied, F&& f)
{
    emptied.clear();
    if (!Ready() || m_nStatus != kSuccess)
    {
        return m_nStatus;
    }
    return Guarded(f);
}

uint32_t CCalibrator::RecalibrateMass(tagPeakFinderResult& peak)
{
    if (!Ready() || m_nStatus != kSuccess)
    {
        return m_nStatus;
    }
    if (!peak.m_bHasMass)
    {
        return kPeakWithoutMass;
    }
    const double oldMass = peak.m_dMass;
    uint32_t status = RecalibrateMass(peak.m_dMass);
    if (status != kSuccess)
    {
        return status;
    }
    const double oldWidth = peak.m_dFwhm;
    if (peak.m_bHasFwhm)
    {
        status = RecalibrateMassWidth(oldMass, peak.m_dFwhm);
        if (status != kSuccess)
        {
            return status;
        }
    }
    if (peak.m_bHasArea)
    {
        if (peak.m_bHasLeftIndex && peak.m_bHasRightIndex)
        {
            RecalibrateArea(peak.m_dLeftIndex, peak.m_dRightIndex, peak.m_dArea);
        }
        else if (peak.m_bHasFwhm && std::fabs(oldWidth) > kSmallestWidth)
        {
            peak.m_dArea = peak.m_dFwhm * peak.m_dArea / oldWidth;
        }
        else
        {
            double width = kProbeWidth;
            RecalibrateMassWidth(oldMass, width);
            peak.m_dArea = width * peak.m_dArea / kProbeWidth;
        }
    }
    return GetCalibrationError();
}

uint32_t CCalibrator::AssignReferencePeaks(const std::vector<double>& peakMasses,
                                           std::vector<double>& measuredMasses,
                                           std::vector<double>& referenceMasses, std::vector<double>& further,
                                           std::vector<tagPeakFinderResult>& peaks,
                                           const std::vector<double>& references, uint32_t option, double tolerance)
{
    return ForwardAtSuccess(measuredMasses,
                            [&]
                            {
                                return m_pImp->AssignReferencePeaks(*this, peakMasses, measuredMasses,
                                                                    referenceMasses, further, peaks, references,
                                                                    option, tolerance);
                            });
}

uint32_t CCalibrator::AssignReferencePeaks(const std::vector<double>& peakMasses,
                                           std::vector<double>& measuredMasses,
                                           std::vector<double>& referenceMasses,
                                           std::vector<tagPeakFinderResult>& peaks,
                                           const std::vector<double>& references, uint32_t option, double tolerance)
{
    return ForwardAtSuccess(measuredMasses,
                            [&]
                            {
                                return m_pImp->AssignReferencePeaks(*this, peakMasses, measuredMasses,
                                                                    referenceMasses, peaks, references, option,
                                                                    tolerance);
                            });
}

// --- The implementation's base bodies.

uint32_t CCalibratorImp::AssignReferencePeaks(CCalibrator& owner, const std::vector<double>& peakMasses,
                                              std::vector<double>& measuredMasses,
                                              std::vector<double>& referenceMasses, std::vector<double>&,
                                              std::vector<tagPeakFinderResult>& peaks,
                                              const std::vector<double>& references, uint32_t option,
                                              double tolerance)
{
    return AssignReferencePeaks(owner, peakMasses, measuredMasses, referenceMasses, peaks, references, option,
                                tolerance);
}

uint32_t CCalibratorImp::AssignReferencePeaks(CCalibrator&, const std::vector<double>&,
                                              std::vector<double>& measuredMasses,
                                              std::vector<double>& referenceMasses,
                                              std::vector<tagPeakFinderResult>& peaks, const std::vector<double>&,
                                              uint32_t, double)
{
    measuredMasses.clear();
    referenceMasses.clear();
    peaks.clear();
    return kSuccess;
}

} // namespace KORU::QOR
