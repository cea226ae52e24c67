/*
 * Pairs each reference mass with at most one peak that the annotating finder reports in a window
 * around it. AssignReferencePeaksBySearch builds one mass axis and one search object, searches
 * once per reference and lets ChooseReferencePeak pick from the two sorted record lists. A
 * reference whose search fails or yields no fitting peak is dropped from all outputs, so the three
 * lists end up equally long.
 */
#include "toolbox/calibration/ReferencePeakAssignment.h"

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/CalibratorImp.h"
#include "toolbox/core/CalibrationCodes.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

// Masses of two candidates closer than this are the same peak.
constexpr double kSameMass = 1e-6;
// Goodness and intensity of the goodness candidate must exceed this.
constexpr double kSmallest = 1e-6;

double Distance(const tagWispFinderResult& peak, double reference, double offset)
{
    // The offset is added because the peak is expected below the reference by that amount:
    // reference 1000, offset 2 and a peak at 998.1 give the distance 0.1.
    return std::fabs(peak.m_dMass - reference + offset);
}

const tagWispFinderResult* FirstWithin(const std::vector<tagWispFinderResult>& peaks, double reference, double offset,
                                       double tolerance)
{
    // The order of the list decides, not closeness: the first hit is the most intense or the best
    // by goodness, depending on the list passed.
    for (const tagWispFinderResult& peak : peaks)
    {
        if (Distance(peak, reference, offset) < tolerance)
        {
            return &peak;
        }
    }
    return nullptr;
}

} // namespace

const tagWispFinderResult* ChooseReferencePeak(const std::vector<tagWispFinderResult>& byIntensity,
                                               const std::vector<tagWispFinderResult>& byGoodness, double reference,
                                               double offset, double tolerance, ReferencePeakChoice choice)
{
    if (byIntensity.empty())
    {
        return nullptr;
    }
    if (choice == ReferencePeakChoice::Nearest)
    {
        const tagWispFinderResult* best = &byIntensity.front();
        double nearest = Distance(*best, reference, offset);
        for (const tagWispFinderResult& peak : byIntensity)
        {
            const double d = Distance(peak, reference, offset);
            if (d < nearest)
            {
                best = &peak;
                nearest = d;
            }
        }
        // The limit is inclusive here but strict in FirstWithin, so with tolerance 0 only Nearest
        // can take a peak, one exactly at the expected mass.
        return nearest <= tolerance ? best : nullptr;
    }
    const tagWispFinderResult* first = FirstWithin(byIntensity, reference, offset, tolerance);
    if (first == nullptr)
    {
        return nullptr;
    }
    const tagWispFinderResult* second = FirstWithin(byGoodness, reference, offset, tolerance);
    if (second == nullptr)
    {
        return first;
    }
    const double g1 = first->m_dGoodness;
    const double a1 = first->m_dAbsIntensity;
    const double g2 = second->m_dGoodness;
    const double a2 = second->m_dAbsIntensity;
    // The pointers lead into different lists, so the same peak is recognised by its mass. The
    // lower bounds are tested before the division. The ratio asks whether g1 * a1 < g2 * a2:
    // goodness 0.5 and intensity 1000 against 0.9 and 800 give about 0.69, so second wins.
    const bool better = std::fabs(first->m_dMass - second->m_dMass) > kSameMass && g2 > kSmallest &&
                        a2 > kSmallest && (g1 / g2) * a1 / a2 < 1.0;
    return better ? second : first;
}

double ReferenceSearchHalfWidth(double tolerance)
{
    const double tol = std::max(tolerance, 0.0);
    return tol > 10.0 ? tol + 60.0 : 60.0;
}

uint32_t AssignReferencePeaksBySearch(CCalibratorImp& calibrator, CCalibrator& owner,
                                      const CReferencePeakRequest& request, const std::vector<double>& intensities,
                                      std::vector<double>& measuredMasses, std::vector<double>& referenceMasses,
                                      const std::vector<double>& offsets, std::vector<tagPeakFinderResult>& peaks,
                                      const std::vector<std::string>& buildingBlocks)
{
    // Tested before the slot, so an empty list does not report 105 while no search is installed.
    if (referenceMasses.empty())
    {
        measuredMasses.clear();
        peaks.clear();
        return calibrator.GetStatus();
    }
    const ReferencePeakSearchOpener opener = GetReferencePeakSearchOpener();
    if (opener == nullptr)
    {
        return CalibrationStatus::kNotSupported;
    }
    const double tolerance = std::max(request.tolerance, 0.0);
    const double halfWidth = ReferenceSearchHalfWidth(tolerance);

    // One mass per data point (point i has fractional index i), built once
    // for every reference; the finder gets a copy of the intensities.
    std::vector<double> indices(intensities.size());
    for (size_t i = 0; i < indices.size(); ++i)
    {
        indices[i] = static_cast<double>(i);
    }
    std::vector<double> axis;
    owner.DIndexToMass(indices, axis);
    const std::vector<double> profile = intensities;
    // Declared after axis and profile, so it is destroyed before the vectors it was opened on.
    const std::unique_ptr<IReferencePeakSearch> search =
        opener(CReferencePeakSearchSetup{owner, axis, profile, buildingBlocks, request.settings});
    if (search == nullptr)
    {
        return CalibrationStatus::kNotSupported;
    }

    measuredMasses.clear();
    peaks.clear();
    // Collected apart because k indexes both referenceMasses and offsets; erasing in place would
    // shift that pairing.
    std::vector<double> kept;
    for (size_t k = 0; k < referenceMasses.size(); ++k)
    {
        const double reference = referenceMasses[k];
        const double offset = k < offsets.size() ? offsets[k] : 0.0;
        // Only for its status: a calibrator that is not valid records 100.
        calibrator.MassToRaw(reference);
        // The window is centred on the reference itself; the offset only enters the choice among
        // the peaks found. Reference 1000 with tolerance 5 searches 940 to 1060.
        const CReferencePeakSearchResult found = search->Search(reference - halfWidth, reference + halfWidth);
        // A failed finder call may leave the records of an earlier search.
        if (!found.Succeeded())
        {
            continue;
        }
        const tagWispFinderResult* peak =
            ChooseReferencePeak(found.byIntensity, found.byGoodness, reference, offset, tolerance, request.choice);
        if (peak == nullptr)
        {
            continue;
        }
        // peak points into found, which ends with this iteration, so its data is copied out here.
        kept.push_back(reference);
        measuredMasses.push_back(peak->m_dMass);
        tagPeakFinderResult record;
        record = *peak;
        peaks.push_back(record);
    }
    referenceMasses = std::move(kept);
    return calibrator.GetStatus();
}

} // namespace KORU::QOR
