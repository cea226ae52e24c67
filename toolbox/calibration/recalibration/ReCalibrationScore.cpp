// The engine's statistical references built from the peaks themselves, the
// scoring of a candidate recalibration and the trimming of the largest
// deviations.
#include "toolbox/calibration/recalibration/ReCalibration.h"

#include "toolbox/calibration/recalibration/RecalibAssigner.h"

#include <cmath>

namespace KORU::QOR
{

namespace
{

// The count factor reaches one half at `half` matches, the deviation factor
// one half at the deviation scale.
double Part(double count, double half, double rms, double scale)
{
    // Both factors lie between 0 and 1. No matches give 0 whatever the deviation; twice the half
    // count gives about 0.94, and twice the deviation scale about 0.06.
    return (1.0 - 1.0 / std::exp(0.69 * std::pow(count / half, 2.0))) *
           (1.0 / std::exp(0.69 * std::pow(rms / scale, 2.0)));
}

} // namespace

// Fills kept with ascending positions into values and returns their number. A list that is not
// empty keeps at least one value.
uint32_t CReCalibration::TrimLargestErrors(const std::vector<double>& values, std::vector<uint32_t>& kept,
                                           double fraction)
{
    kept.clear();
    const size_t n = values.size();
    if (n == 0)
    {
        return 0;
    }
    fraction = std::min(fraction, 1.0);
    const double wanted = static_cast<double>(n) * fraction + 0.5;
    size_t keep = 1;
    // Ten values at 0.9 give 9.5 and keep 9; four give 4.1 and lose none. Below 1.0 the cast is
    // skipped, so a negative fraction cannot reach the unsigned type.
    if (wanted >= 1.0)
    {
        keep = std::min(n, static_cast<size_t>(wanted));
    }
    std::vector<bool> retained(n, true);
    for (size_t step = keep; step < n; ++step)
    {
        // The last of the largest magnitudes goes; a value that is not a
        // number is taken only when nothing else is left.
        double maximum = 0.0;
        size_t drop = n;
        size_t lastRetained = n;
        for (size_t i = 0; i < n; ++i)
        {
            if (!retained[i])
            {
                continue;
            }
            lastRetained = i;
            // Comparing with >= lets later ties win: of 3, -7, 7 and 1, the 7 at position 2 is
            // dropped first.
            if (std::fabs(values[i]) >= maximum)
            {
                maximum = std::fabs(values[i]);
                drop = i;
            }
        }
        // drop is still n when just values that are not numbers remain; using it as an index would
        // then run past the end.
        retained[drop == n ? lastRetained : drop] = false;
    }
    for (size_t i = 0; i < n; ++i)
    {
        if (retained[i])
        {
            kept.push_back(static_cast<uint32_t>(i));
        }
    }
    return static_cast<uint32_t>(kept.size());
}

// Gives a score from 0 to 100, half from each list. Without internal references it is 0, however
// good the statistical ones are.
double CReCalibration::ScoreAssignments(const ReCalibReferences& internal, const ReCalibReferences& statistical,
                                        double fraction)
{
    if (internal.empty())
    {
        return 0.0;
    }
    const auto summarise = [fraction](const ReCalibReferences& list, size_t& assigned, size_t& retained)
    {
        std::vector<double> deviations;
        for (const tagReCalibReference& r : list)
        {
            if (r.IsAssigned())
            {
                deviations.push_back(r.deviationPpm);
            }
        }
        // The count is taken before trimming and the RMS after it, so outliers still count as
        // matches but do not worsen the deviation.
        assigned = deviations.size();
        std::vector<uint32_t> kept;
        TrimLargestErrors(deviations, kept, fraction);
        retained = kept.size();
        double sum = 0.0;
        for (const uint32_t k : kept)
        {
            sum += deviations[k] * deviations[k];
        }
        return retained == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(retained));
    };
    size_t nI = 0;
    size_t keptI = 0;
    const double rmsI = summarise(internal, nI, keptI);
    m_osLog << "score int size=" << keptI << "  val=" << rmsI << "  allsize=" << internal.size() << '\n';
    size_t nS = 0;
    size_t keptS = 0;
    const double rmsS = summarise(statistical, nS, keptS);
    m_osLog << "score stat size=" << keptS << "  val=" << rmsS << '\n';
    const double s = m_dTargetTolerance;
    // Ten internal matches with an RMS of half the target give about 0.5 * 0.5 = 0.25, which is
    // 12.5 points. The statistical list needs 70 matches for the same count factor but is allowed
    // twice the deviation.
    const double internalPart = Part(static_cast<double>(nI), 10.0, rmsI, s * 0.5);
    const double statisticalPart = Part(static_cast<double>(nS), 70.0, rmsS, s);
    return (internalPart + statisticalPart) * 50.0;
}

double CReCalibration::ScoreCandidate(double tolerance, const std::vector<double>& masses)
{
    // Matching is done on a copy, so scoring a candidate does not disturb the states in
    // m_vIntRefs.
    ReCalibReferences internal = m_vIntRefs;
    std::vector<double> peaks;
    std::vector<double> refs;
    const int32_t numint = AssignReferences(1, tolerance, internal, masses, peaks, refs);
    m_osLog << " scoring numint=" << numint << " len=" << m_vIntRefs.size() << '\n';
    ReCalibReferences statistical;
    // Correction 0 turns mode 5 into mode 2 in the builder, so m_Calibrator has no influence on
    // the references built here.
    BuildStatisticalReferences(m_nAssignMode, 0, tolerance, masses, m_Calibrator, {}, statistical, false, 0.0);
    AssignReferences(2, 600.0, statistical, masses, peaks, refs);
    return ScoreAssignments(internal, statistical, 0.9);
}

// Builds one record per mass used, with record i pointing at peak i. The calibrator and input
// matter only for method 5 with a nonzero correction.
void CReCalibration::BuildStatisticalReferences(uint32_t method, int32_t correction, double tolerance,
                                                const std::vector<double>& peakMasses,
                                                const CCalibrator& calibrator, const ReCalibReferences& input,
                                                ReCalibReferences& output, bool startGiven, double startDeviation)
{
    std::vector<double> peaks;
    std::vector<double> refs;
    if (m_bStatRefsGiven)
    {
        // The caller's references carry no peaks yet: they are assigned to
        // the nearest peaks, so that the re-checks of the passes find them.
        output = m_vStatRefs;
        AssignReferences(1, tolerance, output, peakMasses, peaks, refs);
        return;
    }
    // Other methods give an empty list; the test also keeps the index into kKinds within its six
    // entries.
    if (method < 1 || method > 5)
    {
        output.clear();
        return;
    }
    std::vector<double> used;
    if (method == 3 || method == 4)
    {
        used = peakMasses;
    }
    else
    {
        for (const double m : peakMasses)
        {
            // Stops at the first mass of 4000 or more, or one that is not a number, so used is a
            // leading part of peakMasses and its positions are valid there too. The masses must be
            // ascending, or lighter peaks after the stop are lost.
            if (!(m < 4000.0))
            {
                break;
            }
            used.push_back(m);
        }
    }
    if (correction == 0 && method == 5)
    {
        method = 2;
    }
    static constexpr int32_t kKinds[] = {0, 0, 1, 4, 3, 5};
    RecalibAssigner worker(kKinds[method]);
    worker.SetCorrection(correction);
    if (m_bLowerMassLimitSet)
    {
        worker.SetLowerMassLimit(m_dLowerMassLimit);
    }
    if (startGiven)
    {
        worker.SetStartDeviation(startDeviation);
    }
    std::vector<double> references;
    if (method == 5)
    {
        // The anchors are matched on a copy, as input is not to change. The matched reference
        // masses in refs then guide the tracked assignment, which needs a usable calibrator;
        // without one the plain assignment is used.
        ReCalibReferences anchors = input;
        AssignReferences(1, tolerance, anchors, used, peaks, refs);
        if (calibrator.GetCalibrationError() == 1)
        {
            worker.AssignTracked(used, references, calibrator, refs, std::vector<uint32_t>(refs.size(), 0));
        }
        else
        {
            worker.Assign(used, references);
        }
    }
    else
    {
        worker.Assign(used, references);
    }
    output.resize(used.size());
    for (size_t i = 0; i < used.size(); ++i)
    {
        // A worker result shorter than the masses is never read past.
        const bool has = i < references.size();
        output[i].refMass = has ? references[i] : 0.0;
        // An index of -1 marks a record without a peak, and readers of the list must test for it
        // before using it as a position.
        output[i].peakIndex = has ? static_cast<int32_t>(i) : -1;
    }
}

} // namespace KORU::QOR
