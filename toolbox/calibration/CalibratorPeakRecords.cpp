// The calibrator facade's operations on peak records: recalibration of a
// record or a whole peak result from the saved to the current constants and
// the forwarding of the fragment calibrators' reference-peak assignment and
// reference recalibration.
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/ResultRecalibrationSource.h"
#include "toolbox/core/WispRecord.h"

#include <cmath>

namespace KORU::QOR
{

using namespace CalibrationStatus;

namespace
{

// The width at which an area without its own borders and without a width
// is rescaled.
constexpr double kProbeWidth = 0.001;
// Keeps the width rule from dividing by zero or by a width so small that the quotient would be
// meaningless. Such records use the probe width instead.
constexpr double kSmallestWidth = 1e-12;

// The area rule of the record recalibrations, once the widths have moved:
// an area is recalibrated over the record's borders when it has both, else
// scaled with its width when that was above 1e-12 before, else with the
// probe width moved at the old mass (moved once for all of the record's
// areas).
auto AreaRule(CCalibrator& calibrator, bool borders, double left, double right, bool hasWidth, double oldWidth,
              double newWidth, double oldMass)
{
    // Decided from the width before recalibration, because that is the divisor. The new width is
    // not tested.
    const bool byWidth = hasWidth && std::fabs(oldWidth) > kSmallestWidth;
    // The numbers are copied into the closure, so it must be made after the widths have moved. The
    // calibrator is held by reference and has to outlive it. The closure is mutable because the
    // probe width and its flag change on first use and are then kept for later areas.
    return [&calibrator, borders, left, right, byWidth, oldWidth, newWidth, oldMass, probe = kProbeWidth,
            probed = false](double& area) mutable
    {
        if (borders)
        {
            // No status is taken from the calibrator calls in this closure; both callers return
            // GetCalibrationError() after the areas are done.
            calibrator.RecalibrateArea(left, right, area);
        }
        else if (byWidth)
        {
            // With an old width of 0.02 and a new one of 0.03, an area of 100 becomes 0.03 * 100 /
            // 0.02 = 150.
            area = newWidth * area / oldWidth;
        }
        else
        {
            if (!probed)
            {
                // The flag keeps the probe from being moved again, which would recalibrate an
                // already recalibrated width. If 0.001 moves to 0.0012, an area of 500 becomes
                // 600, and the next area is scaled by the same 1.2.
                calibrator.RecalibrateMassWidth(oldMass, probe);
                probed = true;
            }
            area = probe * area / kProbeWidth;
        }
    };
}

} // namespace

// Runs the call under Guarded only when the facade is ready and its status is kSuccess. Otherwise
// the callable is not run and the stored status is returned, so an earlier failure also stops the
// forwarded operations below.
template <class F> uint32_t CCalibrator::ForwardAtSuccess(F&& f)
{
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
    // The mass is required because widths are converted at it. Without it the record is returned
    // unchanged.
    if (!peak.m_bHasMass)
    {
        return kPeakWithoutMass;
    }
    // The next call overwrites the mass in place, while the width and the probe have to be
    // converted at the mass from before.
    const double oldMass = peak.m_dMass;
    uint32_t status = RecalibrateMass(peak.m_dMass);
    if (status != kSuccess)
    {
        return status;
    }
    const double oldWidth = peak.m_dFwhm;
    if (peak.m_bHasFwhm)
    {
        // A failure here returns with the new mass already stored. Nothing is rolled back, so
        // after an error the record is a mix of old and new values.
        status = RecalibrateMassWidth(oldMass, peak.m_dFwhm);
        if (status != kSuccess)
        {
            return status;
        }
    }
    if (peak.m_bHasArea)
    {
        // The closure is made and called in one expression, since this record has one area. At
        // this point m_dFwhm holds the new width and oldWidth the previous one; both matter only
        // if the record has a width.
        AreaRule(*this, peak.m_bHasLeftIndex && peak.m_bHasRightIndex, peak.m_dLeftIndex, peak.m_dRightIndex,
                 peak.m_bHasFwhm, oldWidth, peak.m_dFwhm, oldMass)(peak.m_dArea);
    }
    return GetCalibrationError();
}

uint32_t CCalibrator::RecalibrateMass(tagWispFinderResult& peak)
{
    if (!Ready() || m_nStatus != kSuccess)
    {
        return m_nStatus;
    }
    if (!peak.m_bHasMass)
    {
        return kPeakWithoutMass;
    }
    using R = tagWispFinderResult;
    // Pairs a member with the flag that says whether the record carries it. The loops below touch
    // a value only when its flag is set, and a further field joins by a row in the table of its
    // kind.
    struct Value
    {
        double R::*value;
        bool R::*flag;
    };
    // The main mass is not listed, because it is mandatory and is recalibrated on its own before
    // the loop. Listing it would move it twice.
    static constexpr Value kMasses[] = {
        {&R::m_dMIsoMass, &R::m_bHasMIsoMass},     {&R::m_dMassExtra1, &R::m_bHasMassExtra1},
        {&R::m_dMassExtra2, &R::m_bHasMassExtra2}, {&R::m_dMassExtra3, &R::m_bHasMassExtra3},
        {&R::m_dMassExtra4, &R::m_bHasMassExtra4}, {&R::m_dMassExtra5, &R::m_bHasMassExtra5},
    };
    // Kept apart from the single masses because these members are vectors and go to
    // RecalibrateMasses.
    static constexpr struct
    {
        std::vector<double> R::*value;
        bool R::*flag;
    } kMassVectors[] = {
        {&R::m_vPatternMasses, &R::m_bHasPatternMasses},
        {&R::m_vMassExtra1, &R::m_bHasVMassExtra1},
        {&R::m_vMassExtra2, &R::m_bHasVMassExtra2},
    };
    // Sigma and tau values are treated as widths too: they are distances on the mass axis and not
    // positions, so they are converted with RecalibrateMassWidth.
    static constexpr Value kWidths[] = {
        {&R::m_dFwhm, &R::m_bHasFwhm},
        {&R::m_dWidthExtra1, &R::m_bHasWidthExtra1},
        {&R::m_dSigmaOfMassGauss, &R::m_bHasSigmaOfMassGauss},
        {&R::m_dSigmaOfMassEmg, &R::m_bHasSigmaOfMassEmg},
        {&R::m_dWidthExtra2, &R::m_bHasWidthExtra2},
        {&R::m_dWidthExtra3, &R::m_bHasWidthExtra3},
        {&R::m_dSigmaGauss, &R::m_bHasSigmaGauss},
        {&R::m_dSigmaOfSigmaGauss, &R::m_bHasSigmaOfSigmaGauss},
        {&R::m_dSigmaEmg, &R::m_bHasSigmaEmg},
        {&R::m_dSigmaOfSigmaEmg, &R::m_bHasSigmaOfSigmaEmg},
        {&R::m_dTauEmg, &R::m_bHasTauEmg},
        {&R::m_dSigmaOfTauEmg, &R::m_bHasSigmaOfTauEmg},
        {&R::m_dWidthExtra4, &R::m_bHasWidthExtra4},
        {&R::m_dWidthExtra5, &R::m_bHasWidthExtra5},
    };
    // These are handled last, since the area rule needs the width both before and after its
    // recalibration.
    static constexpr Value kAreas[] = {
        {&R::m_dAreaExtra1, &R::m_bHasAreaExtra1},   {&R::m_dWispArea, &R::m_bHasWispArea},
        {&R::m_dValueExtra1, &R::m_bHasValueExtra1}, {&R::m_dAreaExtra2, &R::m_bHasAreaExtra2},
        {&R::m_dValueExtra2, &R::m_bHasValueExtra2},
    };

    // Both values are copied before anything moves. The width is read whether or not its flag is
    // set; the area rule ignores it when the flag is clear.
    const double oldMass = peak.m_dMass;
    const double oldWidth = peak.m_dFwhm;
    uint32_t status = RecalibrateMass(peak.m_dMass);
    for (const Value& field : kMasses)
    {
        // The status test stands in for a break: after the first failure the remaining rounds of
        // this loop and of the next two do nothing, and the failing status is returned after them.
        // Values converted before that point stay converted.
        if (status == kSuccess && peak.*field.flag)
        {
            status = RecalibrateMass(peak.*field.value);
        }
    }
    for (const auto& field : kMassVectors)
    {
        if (status == kSuccess && peak.*field.flag)
        {
            status = RecalibrateMasses(peak.*field.value);
        }
    }
    for (const Value& field : kWidths)
    {
        if (status == kSuccess && peak.*field.flag)
        {
            // Each width is converted at the old main mass, including those that accompany one of
            // the extra masses.
            status = RecalibrateMassWidth(oldMass, peak.*field.value);
        }
    }
    if (status != kSuccess)
    {
        return status;
    }
    // One closure serves all areas of the record, so they share the choice of rule and, where it
    // is needed, a probe width that is moved once. Making it inside the loop would repeat the
    // probe conversion for each area.
    auto rescale = AreaRule(*this, peak.m_bHasWispLeftIndex && peak.m_bHasWispRightIndex, peak.m_dWispLeftIndex,
                            peak.m_dWispRightIndex, peak.m_bHasFwhm, oldWidth, peak.m_dFwhm, oldMass);
    for (const Value& field : kAreas)
    {
        if (peak.*field.flag)
        {
            rescale(peak.*field.value);
        }
    }
    return GetCalibrationError();
}

uint32_t CCalibrator::RecalibrateMasses(CBasePeakFinderResult& result)
{
    if (!Ready() || m_nStatus != kSuccess)
    {
        return m_nStatus;
    }
    // The peak-results library fills the slot as it loads. A program that
    // links its archive by hand without the load-time object (see
    // koru_keep_load_time) has results but an empty slot: that is refused,
    // since the result would stay as it is.
    const ResultRecalibrationRoutine routine = GetResultRecalibrationRoutine();
    if (routine == nullptr)
    {
        return CalibrationStatus::kNotSupported;
    }
    // The work on the result is done by the routine from the slot, which gets this facade to
    // convert with. Its own failure takes precedence over the calibration error returned below.
    const uint32_t status = routine(*this, result);
    if (status != kSuccess)
    {
        return status;
    }
    return GetCalibrationError();
}

uint32_t CCalibrator::AssignReferencePeaks(const std::vector<double>& intensities, std::vector<double>& measuredMasses,
                                           std::vector<double>& referenceMasses, const std::vector<double>& offsets,
                                           std::vector<tagPeakFinderResult>& peaks,
                                           const std::vector<std::string>& buildingBlocks, uint32_t choiceMode,
                                           double tolerance)
{
    // Cleared ahead of the status check, so a refused call also leaves no measured masses from an
    // earlier one. The reference masses and the peaks are not touched in that case.
    measuredMasses.clear();
    return ForwardAtSuccess(
        [&]
        {
            return m_pImp->AssignReferencePeaks(*this, intensities, measuredMasses, referenceMasses, offsets, peaks,
                                                buildingBlocks, choiceMode, tolerance);
        });
}

uint32_t CCalibrator::AssignReferencePeaks(const std::vector<double>& intensities, std::vector<double>& measuredMasses,
                                           std::vector<double>& referenceMasses,
                                           std::vector<tagPeakFinderResult>& peaks,
                                           const std::vector<std::string>& buildingBlocks, uint32_t choiceMode,
                                           double tolerance)
{
    measuredMasses.clear();
    return ForwardAtSuccess(
        [&]
        {
            // The facade passes itself along, so the implementation can call back into it. The
            // lambda captures by reference, which is fine because ForwardAtSuccess runs it before
            // returning.
            return m_pImp->AssignReferencePeaks(*this, intensities, measuredMasses, referenceMasses, peaks,
                                                buildingBlocks, choiceMode, tolerance);
        });
}

uint32_t CCalibrator::RecalibrateWithReferences(const std::vector<double>& referenceMasses,
                                                const std::vector<double>& measuredMasses, int32_t option)
{
    return ForwardAtSuccess(
        [&] { return m_pImp->RecalibrateWithReferences(*this, referenceMasses, measuredMasses, option); });
}

// --- The implementation's base bodies.

uint32_t CCalibratorImp::AssignReferencePeaks(CCalibrator& owner, const std::vector<double>& intensities,
                                              std::vector<double>& measuredMasses, std::vector<double>& referenceMasses,
                                              const std::vector<double>&, std::vector<tagPeakFinderResult>& peaks,
                                              const std::vector<std::string>& buildingBlocks, uint32_t choiceMode,
                                              double tolerance)
{
    // The offsets are dropped here and the overload without them does the work, so at this level
    // both forms give the same result.
    return AssignReferencePeaks(owner, intensities, measuredMasses, referenceMasses, peaks, buildingBlocks,
                                choiceMode, tolerance);
}

uint32_t CCalibratorImp::AssignReferencePeaks(CCalibrator&, const std::vector<double>&,
                                              std::vector<double>& measuredMasses, std::vector<double>& referenceMasses,
                                              std::vector<tagPeakFinderResult>& peaks, const std::vector<std::string>&,
                                              uint32_t, double)
{
    // The base body assigns nothing: it empties all three outputs and still reports success.
    // Callers have to look at the vectors, not only at the status, to learn whether peaks were
    // assigned.
    measuredMasses.clear();
    referenceMasses.clear();
    peaks.clear();
    return kSuccess;
}

uint32_t CCalibratorImp::RecalibrateWithReferences(CCalibrator&, const std::vector<double>&,
                                                   const std::vector<double>&, int32_t)
{
    // Success without any change to the calibration, so this status alone does not prove that a
    // recalibration took place.
    return kSuccess;
}

} // namespace KORU::QOR
