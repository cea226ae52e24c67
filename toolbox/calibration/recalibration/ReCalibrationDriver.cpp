// The recalibration driver: by method number, moves peaks onto statistically
// expected masses, runs one iterative recalibration, or builds seven
// candidate recalibrations, scores them and keeps the best. Every step goes
// to the engine's text log, numbers at 15 significant digits.
//
// Methods: 0 statistical references and one iteration (mode 1, option 4);
// 1 statistical references, peaks set to their expected masses, calibration
// unchanged; 2 one iteration on list 0 (mode 0); 3 as 0 with mode 0; 4 one
// iteration on list 0 with the engine's iteration mode; 5 statistical
// references with the engine's mode; 6 nothing; 7 as 0 with the third
// coefficient held; 8 the candidate search; 9 as 1 with correction;
// 10 and above refused (status 2).
#include "toolbox/calibration/recalibration/ReCalibration.h"

#include <array>
#include <cmath>

namespace KORU::QOR
{

namespace
{

// One candidate of the search: a calibrator, the peaks it moved, the references it used and its
// score. A result of 0 keeps the candidate from being adopted, so with these defaults a slot that
// was not filled cannot win.
struct Slot
{
    Slot() : calibrator(5U) {}

    CCalibrator calibrator;
    std::vector<double> peaks;
    double score = 0.0;
    uint32_t result = 0;
    ReCalibReferences references;
};

} // namespace

// Returns 0 when the run is refused or fails, 1 on success, and 2 when the candidate search keeps
// one of its slots 3 to 6. The early returns in this method do not assign new masses to
// peakMasses.
uint32_t CReCalibration::Recalibrate(uint32_t method, std::vector<double>& peakMasses)
{
    if (!BeginRun())
    {
        return 0;
    }
    m_nMethod = method;
    // str empties the text but leaves the stream's error flags, so clear must go with it, or a
    // stream that had failed once would drop the new log.
    m_osLog.str("");
    m_osLog.clear();
    m_osLog.precision(15);
    SetPeakMasses(peakMasses);
    // These two methods branch off before the calibrator test below, because their path installs a
    // default calibrator when the present one is not usable.
    if (method == 1 || method == 9)
    {
        return ExpectedMassPath(method, peakMasses);
    }
    // An error code of 1 marks a usable calibrator; with any other code the remaining methods have
    // nothing to start from.
    if (m_Calibrator.GetCalibrationError() != 1)
    {
        LogNoCalibrator();
        m_nResult = 0;
        return 0;
    }
    if (method == 6)
    {
        m_nResult = 0;
        LogResult();
        return m_nResult;
    }
    if (method == 8)
    {
        return CandidateSearch(peakMasses);
    }
    return SingleIteration(method, peakMasses);
}

void CReCalibration::LogNoCalibrator()
{
    m_osLog << '\n' << " m_Calibrator==NULL" << '\n' << '\n' << " RecalibResult     = 0" << '\n';
}

void CReCalibration::LogResult()
{
    m_osLog << '\n' << " RecalibResult     = " << static_cast<int32_t>(m_nResult) << '\n';
}

// Hands the engine's masses back to the caller, after a failed run too, where they are the
// original ones. The external references are then matched to these final masses; the two local
// vectors only satisfy the call and are dropped.
uint32_t CReCalibration::FinishRun(std::vector<double>& peakMasses)
{
    peakMasses = m_vPeakMasses;
    std::vector<double> peaks;
    std::vector<double> refs;
    AssignReferences(1, m_dTolerance, m_vExtRefs, m_vPeakMasses, peaks, refs);
    LogResult();
    return m_nResult;
}

// A fit option of 0 means that none was set, and the default for the current calibrator is used.
uint32_t CReCalibration::RunFitOption()
{
    return m_nFitOption != 0 ? m_nFitOption : GetDefaultFitOption(m_Calibrator);
}

// Replaces each peak that has an expected mass by that mass, without fitting anything. Method 1
// builds the references with correction 0 and method 9 with correction 1; both return 1 even if no
// peak was changed.
uint32_t CReCalibration::ExpectedMassPath(uint32_t method, std::vector<double>& peakMasses)
{
    if (m_Calibrator.GetCalibrationError() != 1)
    {
        SetDefaultCalibrator(0);
    }
    ReCalibReferences expected;
    const CCalibrator calibrator = m_Calibrator;
    BuildStatisticalReferences(m_nAssignMode, method == 1 ? 0 : 1, m_dTolerance, peakMasses, calibrator, m_vIntRefs,
                               expected, false, 0.0);
    m_vStatRefs = expected;
    m_vPeakMasses = peakMasses;
    m_vOrigPeakMasses = peakMasses;
    for (const tagReCalibReference& r : m_vStatRefs)
    {
        // A peak off a polymer series has the reference 0.0: it keeps its mass.
        const auto i = static_cast<uint32_t>(r.peakIndex);
        // An index of -1 turns into 4294967295 in the unsigned cast and fails the size test, so
        // records without a peak are skipped here as well.
        if (i < m_vPeakMasses.size() && r.refMass > 1e-6)
        {
            m_vPeakMasses[i] = r.refMass;
        }
    }
    std::vector<double> peaks;
    std::vector<double> refs;
    // peakMasses still holds the measured masses at this point, so both lists are matched to them
    // and not to the expected masses. Moving the copy back to the caller above these calls would
    // change the matches.
    AssignReferences(1, m_dTolerance, m_vIntRefs, peakMasses, peaks, refs);
    AssignReferences(1, m_dTolerance, m_vExtRefs, peakMasses, peaks, refs);
    m_nActiveRefList = 1;
    m_osLog << '\n' << "ReCalibration:" << '\n';
    peakMasses = m_vPeakMasses;
    m_nResult = 1;
    m_osLog << '\n' << " RecalibResult     = " << 1 << '\n';
    return 1;
}

uint32_t CReCalibration::SingleIteration(uint32_t method, std::vector<double>& peakMasses)
{
    const uint32_t fitOption = RunFitOption();
    // The flag is a member because IterateRecalibration reads it there; it is not passed as an
    // argument.
    if (method == 7)
    {
        m_bFixCoefficient = true;
    }
    // Negative numbers cast by the peak list entry land here too: -1 arrives as 4294967295.
    if (method >= 10)
    {
        m_nResult = 0;
        m_nStatus = 2;
        LogNoCalibrator();
        LogResult();
        return 0;
    }
    // Methods 2 and 4 keep these settings: list 0, assignment kind 1 and the narrow limits. The
    // methods with statistical references switch all four values together, since the kind must
    // suit the list.
    int32_t kind = 1;
    ReCalibReferences* list = &m_vIntRefs;
    double smallest = m_dMinToleranceNarrow;
    uint32_t fewest = m_nMinMatchesNarrow;
    if (method == 0 || method == 3 || method == 5 || method == 7)
    {
        const CCalibrator calibrator = m_Calibrator;
        BuildStatisticalReferences(m_nAssignMode, 1, m_dTolerance, peakMasses, calibrator, m_vIntRefs, m_vStatRefs,
                                   false, 0.0);
        kind = 2;
        list = &m_vStatRefs;
        smallest = m_dMinToleranceWide;
        fewest = m_nMinMatchesWide;
        m_nActiveRefList = 1;
    }
    else
    {
        m_nActiveRefList = 0;
    }
    // Method 4 and method 5 keep both the engine's mode and the run's fit option; method 2
    // replaces the mode alone.
    uint32_t mode = m_nIterationMode;
    uint32_t option = fitOption;
    if (method == 0 || method == 7)
    {
        mode = 1;
        option = 4;
    }
    else if (method == 2)
    {
        mode = 0;
    }
    else if (method == 3)
    {
        mode = 0;
        option = 4;
    }
    m_vOrigPeakMasses = peakMasses;
    std::vector<double> working = peakMasses;
    m_osLog << " No cycle" << '\n' << '\n' << "ReCalibration:" << '\n';
    // m_Calibrator and the chosen list are passed by reference and hold the accepted state on
    // return, so after success just the masses remain to be stored.
    m_nResult = IterateRecalibration(kind, m_dTolerance, static_cast<int32_t>(fewest), static_cast<int32_t>(mode),
                                     m_nMaxIterations, smallest, static_cast<int32_t>(option), m_Calibrator, *list,
                                     working);
    if (m_nResult == 1)
    {
        m_vPeakMasses = working;
    }
    else
    {
        m_vPeakMasses = m_vOrigPeakMasses;
        m_Calibrator = m_OrigCalibrator;
    }
    return FinishRun(peakMasses);
}

// Seven slots compete: 0 unchanged, 1 statistical, 2 dominant, 3 internal, and 4 to 6 as
// refinements of 0 to 2. The slot numbers carry meaning in the refinement loop and in the final
// choice, so they cannot be reordered freely.
uint32_t CReCalibration::CandidateSearch(std::vector<double>& peakMasses)
{
    m_bLinearToleranceStep = true;
    const double w = m_dMassWindowHigh - m_dMassWindowLow;
    // These members steer the fits and the reference builder, so they must be set before the first
    // candidate. A window from 1000 to 4000 gives w = 3000 and span limits of 600 and 900.
    m_dSpanLimitLow = 0.2 * w;
    m_dSpanLimitHigh = 0.3 * w;
    m_dLowerMassLimit = 1300.0;
    m_bLowerMassLimitSet = true;

    std::array<Slot, 7> slots;
    CheckDominantMode(m_Calibrator);
    SelectDominantReferences(m_vIntRefs, m_vDomRefs);
    m_vOrigPeakMasses = peakMasses;

    // The shift search: statistical references started one unit below, at
    // and one unit above the measured masses.
    for (size_t i = 0; i < 3; ++i)
    {
        // Slots 0 to 2 serve as scratch space for the shifts -1, 0 and +1 and are refilled with
        // real candidates later.
        Slot& slot = slots[i];
        slot.peaks = peakMasses;
        slot.references.clear();
        slot.calibrator = m_Calibrator;
        BuildStatisticalReferences(m_nAssignMode, 1, 3000.0, slot.peaks, slot.calibrator, {}, slot.references, true,
                                   static_cast<double>(i) - 1.0);
        slot.result = IterateRecalibration(2, m_dTolerance, 10, 0, 1, 0.0,
                                           static_cast<int32_t>(GetDefaultFitOption(slot.calibrator)),
                                           slot.calibrator, slot.references, slot.peaks);
        slot.score = slot.result != 0 ? ScoreCandidate(m_dTargetTolerance, slot.peaks) : 0.0;
    }
    size_t bestShift = 0;
    for (size_t i = 1; i < 3; ++i)
    {
        // A tie keeps the lower index. If all three trials fail, their scores are 0.0 and the list
        // of shift -1 is used.
        if (slots[i].score > slots[bestShift].score)
        {
            bestShift = i;
        }
    }
    {
        const ReCalibReferences& list = slots[bestShift].references;
        std::vector<double> values(list.size(), 0.0);
        for (size_t k = 0; k < list.size(); ++k)
        {
            // An unassigned record borrows the value before it, which keeps one value per record,
            // so the kept positions are valid in list. Deviations of 12, unassigned and -5 become
            // 12, 12 and -5.
            values[k] = list[k].IsAssigned() ? list[k].deviationPpm : (k == 0 ? 0.0 : values[k - 1]);
        }
        std::vector<uint32_t> kept;
        // With 20 records, 20 * 0.9 + 0.5 = 18.5, so 18 stay. The positions come back ascending,
        // which preserves the order of the list.
        TrimLargestErrors(values, kept, 0.9);
        m_vStatRefs.clear();
        for (const uint32_t k : kept)
        {
            m_vStatRefs.push_back(list[k]);
        }
    }
    m_osLog << " stat shift=" << static_cast<int32_t>(bestShift) - 1 << '\n';

    // Multiplying lets a 0 from either the iteration or the check stand, so a candidate must pass
    // both.
    const auto check = [this, &peakMasses](Slot& slot)
    { slot.result *= CheckRecalibration(m_dTolerance, m_dTargetTolerance, peakMasses, slot.peaks); };

    // The unchanged calibration.
    {
        // The trial in this slot may be overwritten now, because the references of the best shift
        // have already been copied to m_vStatRefs.
        Slot& slot = slots[0];
        slot.calibrator = m_Calibrator;
        slot.result = 1;
        slot.peaks = peakMasses;
        slot.references.clear();
        slot.score = ScoreCandidate(m_dTargetTolerance, slot.peaks);
        check(slot);
        m_osLog << "orig: origScore=" << slot.score << " vRes=" << slot.result << '\n';
    }
    // The internal references with a shrinking tolerance.
    {
        Slot& slot = slots[3];
        slot.calibrator = m_Calibrator;
        slot.peaks = peakMasses;
        slot.references = m_vIntRefs;
        // With a target of 10 and a tolerance of 100 the passes start at 105 and go down by 5
        // until they reach 10.
        slot.result = IterateRecalibration(1, 0.5 * m_dTargetTolerance + m_dTolerance, 3, 1, 200, m_dTargetTolerance,
                                           22, slot.calibrator, slot.references, slot.peaks);
        check(slot);
        slot.score = ScoreCandidate(m_dTargetTolerance, slot.peaks);
        m_osLog << "internal: intScore=" << slot.score << " vRes=" << slot.result << '\n';
    }
    // One pass over the dominant references, then over the statistical
    // references of the best shift.
    const auto onePass = [&](Slot& slot, int32_t kind, const ReCalibReferences& list, const char* label)
    {
        // Every pass starts from m_Calibrator and the measured peaks, not from another slot;
        // m_Calibrator is assigned only once the choice is made.
        slot.calibrator = m_Calibrator;
        slot.references = list;
        slot.peaks = peakMasses;
        slot.result =
            IterateRecalibration(kind, m_dTolerance, 1, 1, 1, 0.0, 22, slot.calibrator, slot.references, slot.peaks);
        check(slot);
        slot.score = ScoreCandidate(m_dTargetTolerance, slot.peaks);
        m_osLog << label << slot.score << " vRes=" << slot.result << '\n';
    };
    // Both slots must be filled before the loop below, which takes them as starting points.
    onePass(slots[2], 3, m_vDomRefs, "dominant: domScore=");
    onePass(slots[1], 2, m_vStatRefs, "statistical: statScore=");
    // Iterative refinements of the unchanged, statistical and dominant
    // candidates on the internal references.
    for (size_t k = 4; k < 7; ++k)
    {
        Slot& slot = slots[k];
        // Slots 4, 5 and 6 start from 0, 1 and 2. With a target of 10 the tolerance runs from 55
        // down to 10 in ten passes, and the remaining cycles do no work.
        const Slot& base = slots[k - 4];
        slot.calibrator = base.calibrator;
        slot.peaks = base.peaks;
        slot.references = m_vIntRefs;
        slot.result = IterateRecalibration(1, 5.5 * m_dTargetTolerance, 3, 1, 200, m_dTargetTolerance, 22,
                                           slot.calibrator, slot.references, slot.peaks);
        check(slot);
        // The iteration may have moved the peaks and the check still have refused them, so the
        // base state is put back before scoring. The result stays 0, which excludes the slot from
        // the choice.
        if (slot.result == 0)
        {
            slot.calibrator = base.calibrator;
            slot.peaks = base.peaks;
        }
        slot.score = ScoreCandidate(m_dTargetTolerance, slot.peaks);
        m_osLog << "iterativ(" << k << "): iterScore=" << slot.score << " vRes=" << slot.result << '\n';
    }

    size_t best = 0;
    double bestScore = slots[0].score;
    for (size_t i = 0; i < slots.size(); ++i)
    {
        m_osLog << i << " " << slots[i].score << " " << slots[i].result << '\n';
        // The score must be strictly higher, so a tie goes to the earlier slot and the unchanged
        // calibration wins against equals.
        if (slots[i].score > bestScore && slots[i].result != 0)
        {
            best = i;
            bestScore = slots[i].score;
        }
    }
    Slot& chosen = slots[best];
    // This can hold for slot 0 alone, since the loop takes other slots only with a nonzero result:
    // the unchanged calibration failed its check and no passing candidate scored higher.
    if (chosen.result == 0)
    {
        m_nResult = 0;
        m_nStatus = 5;
        m_vPeakMasses = m_vOrigPeakMasses;
        m_Calibrator = m_OrigCalibrator;
    }
    else
    {
        m_nResult = best <= 2 ? 1 : 2;
        m_Calibrator = chosen.calibrator;
        m_vPeakMasses = chosen.peaks;
        // Slot 0 matches none of these branches, so the number of the active list stays as it was.
        if (best == 1)
        {
            m_vStatRefs = chosen.references;
            m_nActiveRefList = 1;
        }
        else if (best == 2)
        {
            m_nActiveRefList = 0;
            for (const tagReCalibReference& kept : chosen.references)
            {
                // State 2 marks references confirmed by an accepted pass. They are carried over to
                // the internal list by mass, because the dominant list has its own order and
                // positions do not correspond.
                if (kept.state != 2)
                {
                    continue;
                }
                for (tagReCalibReference& r : m_vIntRefs)
                {
                    if (std::fabs(r.refMass - kept.refMass) < 1e-6)
                    {
                        r = kept;
                    }
                }
            }
        }
        else if (best >= 3)
        {
            // This list comes back sorted by reference mass, with the states of the last accepted
            // pass.
            m_vIntRefs = chosen.references;
            m_nActiveRefList = 0;
        }
    }
    return FinishRun(peakMasses);
}

} // namespace KORU::QOR
