// The iterative recalibration: assign, fit a calibration to the assigned
// pairs, move the peaks, accept when enough references were found and no
// peak moved too far, then narrow the tolerance and try again.
#include "toolbox/calibration/recalibration/ReCalibration.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

// Holds the third coefficient at the given value, keeping the first two.
void HoldThirdCoefficient(CCalibrator& calibrator, double value)
{
    // The getter fills all three coefficients; c2 is read for that reason alone and is replaced by
    // value.
    double c0 = 0.0;
    double c1 = 0.0;
    double c2 = 0.0;
    calibrator.GetMainCalibConstants(c0, c1, c2);
    calibrator.SetMainCalibConstants(c0, c1, value, 2);
}

} // namespace

// Returns 1 if at least one pass was accepted. Calibrator, masses and reference states then come
// from the last accepted pass; later passes that fail do not undo it. With no accepted pass,
// calibrator and peakMasses keep their input values.
uint32_t CReCalibration::IterateRecalibration(int32_t kind, double startTolerance, int32_t minMatches,
                                              int32_t iterationMode, uint32_t cycles, double smallestTolerance,
                                              int32_t fitOption, CCalibrator& calibrator,
                                              ReCalibReferences& references, std::vector<double>& peakMasses)
{
    CCalibrator working(5U);
    // Each fit begins again from start, while before is the fixed point from which the total shift
    // of a peak is measured over all passes.
    const CCalibrator start = calibrator;
    const std::vector<double> before = peakMasses;

    // The dominant assignment matches by position in its list (low, high,
    // middle), so its list keeps its order; the others go by mass.
    if (kind != 3)
    {
        std::stable_sort(references.begin(), references.end(), LessByRefMass);
    }
    std::vector<double> assignedPeaks;
    std::vector<double> assignedRefs;
    // This assignment writes into the caller's list itself, so the references show their matches
    // at the start tolerance even if no pass is accepted.
    AssignReferences(kind, startTolerance, references, peakMasses, assignedPeaks, assignedRefs);
    m_nStatus = 2;
    m_osLog << "Start iteration" << '\n';

    const bool fixed = m_bFixCoefficient || m_bFixCoefficientOnly;
    const auto fewest = static_cast<uint32_t>(minMatches);
    bool accepted = false;
    double tol = startTolerance;
    double lastTolerance = startTolerance;
    for (uint32_t r = 0; r < cycles; ++r)
    {
        // A pass does work only at a tolerance below the last one tried. From 100 with factor 0.5
        // and a floor of 30 the passes use 100, 50 and 30; the remaining cycles fall through.
        if (r == 0 || tol < lastTolerance)
        {
            lastTolerance = tol;
            bool ready = false;
            // The pass works on a copy, so a rejected pass cannot spoil the accepted assignments.
            ReCalibReferences assigned = references;
            const int32_t n = AssignReferences(kind, tol, assigned, peakMasses, assignedPeaks, assignedRefs);
            m_osLog << "    iter" << r << "       dError=" << tol << "  num=" << n << '\n';
            bool fallback = false;
            // A negative count is a failure even when fewest is 0. Once a pass has been accepted,
            // too few matches simply skip this tolerance.
            if (static_cast<uint32_t>(std::max(n, 0)) < fewest || n < 0)
            {
                if (!accepted)
                {
                    m_nStatus = 3;
                    fallback = true;
                }
            }
            else
            {
                std::vector<double> times(assignedPeaks.size(), 0.0);
                // The masses are turned back to raw values with the calibrator they currently
                // belong to; the two are replaced together below, which keeps this conversion
                // valid.
                calibrator.MassToRaw(assignedPeaks, times);
                working = start;
                const double first = assignedRefs.empty() ? 0.0 : assignedRefs.front();
                const double last = assignedRefs.empty() ? 0.0 : assignedRefs.back();
                const double span = std::fabs(last - first);
                bool inner = false;
                if (span > m_dSpanLimitHigh)
                {
                    // A reference counts as inner when it lies more than a sixth of the upper
                    // limit from both ends. With a limit of 900 the margin is 150: between 1000
                    // and 2000, 1500 counts and 1100 does not.
                    const double margin = m_dSpanLimitHigh / 6.0;
                    inner = std::any_of(assignedRefs.begin(), assignedRefs.end(), [&](double m)
                                        { return std::fabs(m - first) > margin && std::fabs(m - last) > margin; });
                }
                if (fixed)
                {
                    HoldThirdCoefficient(working, m_dFixedCoefficient);
                }
                // The wider the references spread, the further the option moves from 2. With
                // limits of 600 and 900, a span of 500 takes 2, 700 takes 3, and 1000 takes
                // fitOption if there is an inner reference, otherwise 3.
                int32_t option = 2;
                if (span > m_dSpanLimitHigh && inner)
                {
                    option = m_bFixCoefficientOnly ? 3 : fitOption;
                }
                else if (span > m_dSpanLimitLow)
                {
                    option = 3;
                }
                if (working.CalibrateWithOption(option, times, assignedRefs))
                {
                    ready = true;
                }
                else if (!accepted)
                {
                    m_nStatus = 6;
                    fallback = true;
                }
            }
            if (fallback && fixed)
            {
                // A held-coefficient calibration stands in for the missing
                // fit while nothing is accepted.
                working = start;
                HoldThirdCoefficient(working, m_dFixedCoefficient);
                ready = true;
            }
            if (ready)
            {
                std::vector<double> moved = peakMasses;
                const CCalibrationTools tools;
                if (tools.TransferPositions(moved, calibrator, working) == 1)
                {
                    bool failed = false;
                    if (iterationMode != 1)
                    {
                        for (size_t i = 0; i < moved.size() && i < before.size(); ++i)
                        {
                            const double d = moved[i] - before[i];
                            // The limit is relative, in parts per million. At mass 2000 and a
                            // start tolerance of 100 a peak may move by 0.2: a shift of 0.25 gives
                            // 250000 > 200000 and fails. The product form avoids dividing by a
                            // mass of zero.
                            if (std::fabs(d) * 1e6 > std::fabs(before[i] * startTolerance))
                            {
                                failed = true;
                                if (!accepted)
                                {
                                    const double shown = before[i] > 1e-8 ? d / before[i] * 1e6 : d;
                                    m_osLog << " check fail m= " << before[i] << " " << moved[i] << " " << shown
                                            << " " << startTolerance << '\n';
                                }
                                break;
                            }
                        }
                        if (!accepted)
                        {
                            // Provisional: a pass without a failed peak sets the status to 0
                            // further down.
                            m_nStatus = 1;
                        }
                    }
                    if (!failed)
                    {
                        for (tagReCalibReference& record : assigned)
                        {
                            if (record.state == 1)
                            {
                                // Matches become confirmed only on acceptance; the candidate
                                // search relies on state 2 when it carries dominant references
                                // over.
                                record.state = 2;
                            }
                        }
                        references = assigned;
                        peakMasses = moved;
                        calibrator = working;
                        accepted = true;
                        m_nStatus = 0;
                    }
                }
            }
        }
        // The tolerance shrinks after a failed pass too, so a narrower one can still be the first
        // accepted.
        double next = m_bLinearToleranceStep ? tol - m_dTargetTolerance * 0.5 : tol * m_dToleranceFactor;
        if (next < smallestTolerance)
        {
            next = smallestTolerance;
        }
        tol = next;
    }
    return accepted ? 1 : 0;
}

} // namespace KORU::QOR
