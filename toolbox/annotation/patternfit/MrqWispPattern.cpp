// The fit flow of one theoretical pattern: the data segment, the tries one
// isotope spacing apart, the Gaussian or two-width fit of each, the EMG
// refinement of the best Gaussian try and the final record.
#include "objectmodel/wun/ICalibrationTransformator.h"
#include "toolbox/annotation/patternfit/GaussPattern.h"
#include "toolbox/annotation/patternfit/MrqWisp.h"
#include "toolbox/annotation/wisp/WispImpParameter.h"
#include "toolbox/annotation/wisp/WispWorkspace.h"
#include "toolbox/core/Trace.h"
#include "toolbox/functions/EMGFwhmFunctor.h"
#include "toolbox/numerics/PeakProfiles.h"
#include "toolbox/numerics/RandomDeviates.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>

namespace KORU::QOR
{

namespace
{

// sqrt(v) x noise, 0 for v <= 0.
double ErrorOf(double variance, double noise)
{
    return variance <= 0.0 ? 0.0 : std::sqrt(variance) * noise;
}

// Tries beyond this many steps from the pattern cannot start on any real
// segment; the bound only keeps the conversions of the try range defined.
constexpr double kTryLimit = 1e6;

// Clamps a try number into [-1e6, 1e6] before the cast, because casting a double that does not fit
// int64_t is undefined. Truncation goes toward zero, so -1.8 gives -1 and 2.1 gives 2.
int64_t TruncatedTry(double value)
{
    const double t = std::trunc(value);
    // The negated comparison also catches not-a-number, which fails every comparison and so ends
    // up at the lower limit instead of reaching the cast.
    if (!(t > -kTryLimit))
    {
        return static_cast<int64_t>(-kTryLimit);
    }
    return t < kTryLimit ? static_cast<int64_t>(t) : static_cast<int64_t>(kTryLimit);
}

} // namespace

// Uses the workspace's own transformator; the overload below takes one explicitly, so that a
// pattern choice can bring a different one.
std::vector<int64_t> CMrqWisp::TriesToRun(const CWispWorkspace& workspace, double p0, double spacing, double delta,
                                          int32_t start, int32_t end) const
{
    return TriesToRun(workspace, workspace.m_Transformator.get(), p0, spacing, delta, start, end);
}

// Chooses a range lo..hi of whole isotope steps around p0, then keeps the steps whose start
// position lies in [start, end]. The result is in ascending order and may be empty, in which case
// WispPattern ends with kWispNoUsableFit. Positions, spacing and segment ends are in index units,
// while delta is in mass units.
std::vector<int64_t> CMrqWisp::TriesToRun(const CWispWorkspace& workspace,
                                          const Koru::WUN::ICalibrationTransformator* T, double p0, double spacing,
                                          double delta, int32_t start, int32_t end) const
{
    double lo = 0.0;
    double hi = 0.0;
    if (workspace.m_bFitMode == 0)
    {
        // In fit mode 0 the centroid difference is not used for the range: above mass 3500 the
        // neighbours -1 and +1 are tried as well, otherwise only step 0.
        if (T != nullptr && T->DIndexToMass(static_cast<double>(workspace.m_nClickIndex)) > 3500.0)
        {
            lo = -1.0;
            hi = 1.0;
        }
    }
    else
    {
        // A reference index off the data counts as "not equal".
        const double i0 = std::trunc(p0 + 0.5);
        // The range tests come before the casts to size_t below, and && stops at the first
        // failure, so neither buffer is read out of bounds. A p0 that is not a number fails the
        // first test.
        const bool onData = i0 >= 0.0 && i0 < static_cast<double>(workspace.m_nPoints) &&
                            i0 < static_cast<double>(workspace.m_vBuffer1.size()) &&
                            i0 < static_cast<double>(workspace.m_vBuffer2.size());
        const bool unchanged = onData && workspace.m_vBuffer1[static_cast<size_t>(i0)] ==
                                             workspace.m_vBuffer2[static_cast<size_t>(i0)];
        // Equal values in both buffers at the rounded p0, with correlation refinement off, open
        // the range to -2..0 whatever delta is. In the other cases the sign of delta decides the
        // side.
        if (unchanged && workspace.m_bRefineByCorrelation == 0)
        {
            lo = -2.0;
        }
        else if (delta < -0.75)
        {
            // The half step rounds to the nearest whole try, and 0 stays in the range. A delta of
            // -1.3 gives trunc(-1.8) = -1 and so tries -1..0; a delta of 1.6 gives trunc(2.1) = 2
            // and so tries 0..2. Between -0.75 and 0.75 only try 0 remains.
            lo = static_cast<double>(TruncatedTry(delta - 0.5));
        }
        else if (delta > 0.75)
        {
            hi = static_cast<double>(TruncatedTry(delta + 0.5));
        }
    }
    TraceLevel(2, "Delta Centroid %.8g, Mrq-TryRange: %d to %d", delta, static_cast<int>(lo), static_cast<int>(hi));
    // Only tries that start on the segment (its ends included) run.
    std::vector<int64_t> tries;
    for (int64_t t = static_cast<int64_t>(lo); t <= static_cast<int64_t>(hi); ++t)
    {
        const double x0 = p0 + static_cast<double>(t) * spacing;
        if (x0 >= static_cast<double>(start) && x0 <= static_cast<double>(end))
        {
            tries.push_back(t);
        }
    }
    return tries;
}

// Fits the pattern that the workspace currently selects, by building the choice from it.
uint32_t CMrqWisp::WispPattern(const CWispWorkspace& workspace, tagWispFitRecord& record)
{
    return WispPattern(workspace, tagWispPatternChoice::Current(workspace), record);
}

// Fits one pattern to its data segment and fills the record. Two kinds of failure leave here:
// those stored in m_nMrqStatus, which make a later call return at once while the status stands,
// and kWispNoUsableFit, which is only returned and leaves the object ready for the next pattern.
// The record is complete only when the method reaches its end.
uint32_t CMrqWisp::WispPattern(const CWispWorkspace& workspace, const tagWispPatternChoice& choice,
                               tagWispFitRecord& record)
{
    // The second buffer is read only by the comparison in TriesToRun, which fit mode 0 skips, so
    // it may be short or empty in that mode.
    const bool buffer2Needed = workspace.m_bFitMode != 0;
    if (!m_indicesTheory || !m_indices0Theory || !m_intensitiesData || !m_indicesData ||
        choice.transformator == nullptr || workspace.m_vBuffer1.size() < workspace.m_nPoints ||
        (buffer2Needed && workspace.m_vBuffer2.size() < workspace.m_nPoints))
    {
        m_nMrqStatus = kWispObjectMissing;
        TraceLevel(7, "CMrqWisp::WispPattern an essential pointer == NULL");
        return m_nMrqStatus;
    }
    // The status must be kWispSuccess on entry, since nothing in this method clears an earlier
    // failure before this test.
    if (m_nMrqStatus != kWispSuccess)
    {
        TraceLevel(7, "CMrqWisp::WispPattern can't be done");
        return m_nMrqStatus;
    }
    // The peak index is signed, so the negative case is tested before the cast to size_t, where -1
    // would turn into a huge value.
    if (choice.patternIndex >= workspace.patterns.size() || workspace.m_nPeakIndex < 0 ||
        static_cast<size_t>(workspace.m_nPeakIndex) >= workspace.m_PeakList.size())
    {
        m_nMrqStatus = kWispPatternIndexOutOfRange;
        TraceLevel(7, "CMrqWisp::WispPattern can't be done");
        return m_nMrqStatus;
    }
    const Koru::WUN::ICalibrationTransformator* T = choice.transformator;
    const tagWispInputPattern& pattern = workspace.patterns[choice.patternIndex];
    const tagWispPeakPoint& peak = workspace.m_PeakList[static_cast<size_t>(workspace.m_nPeakIndex)];
    const size_t n = pattern.massesTheory.size();
    // A pattern without lines, or with fewer intensities than lines, has
    // nothing to fit.
    if (n == 0 || pattern.intensities.size() < n)
    {
        TraceLevel(7, "CMrqWisp::WispPattern can't be done");
        return kWispNoUsableFit;
    }

    int32_t start = 0;
    int32_t end = 0;
    // The window is derived from the peak width plus one and comes back as start and end, both
    // inclusive. The call can fail through its return value or through m_nMrqStatus, so both are
    // tested and the return value takes precedence.
    const uint32_t window = GetPatternWindow(workspace, choice, peak.width + 1.0, start, end);
    if (window != kWispSuccess || m_nMrqStatus != kWispSuccess)
    {
        TraceLevel(7, "CMrqWisp::WispPattern can't be done");
        return window != kWispSuccess ? window : m_nMrqStatus;
    }
    // Both ends count, so start 100 and end 140 give 41 points. The two counts are stored before
    // Reserve(), which takes no arguments and can learn the sizes only from the object.
    m_segmentSize = static_cast<uint32_t>(end - start + 1);
    n_peaksPattern = static_cast<uint32_t>(n);
    Reserve();
    if (m_nMrqStatus != kWispSuccess)
    {
        TraceLevel(7, "CMrqWisp::WispPattern can't be done");
        return m_nMrqStatus;
    }
    TraceLevel(0, "CMrqWisp::WispPattern startindex %d, endindex %d, m_segmentSize %d", start, end,
               static_cast<int>(m_segmentSize));
    // Only the first n intensities count, one for each theoretical mass; the vector may be longer.
    // The sum is used for the EMG area at the end.
    const double sumIntensities = std::accumulate(pattern.intensities.begin(), pattern.intensities.begin() + static_cast<std::ptrdiff_t>(n), 0.0);
    for (uint32_t i = 0; i < m_segmentSize; ++i)
    {
        m_indicesData[i] = static_cast<double>(start) + i;
        m_intensitiesData[i] = workspace.m_vBuffer1[static_cast<size_t>(start) + i];
    }
    TraceLevel(0, "CMrqWisp, startindex %d Mass(m_indicesData) = %f .. %f", start, T->DIndexToMass(m_indicesData[0]),
               T->DIndexToMass(m_indicesData[m_segmentSize - 1]));
    // Theoretical masses become fractional indices. The second array holds the offsets from the
    // first line, so its entry 0 is 0 and its entry 1 is the isotope spacing in index units. A
    // model then needs just one position to place the whole pattern.
    for (size_t k = 0; k < n; ++k)
    {
        m_indicesTheory[k] = T->MassToDIndex(pattern.massesTheory[k]);
        m_indices0Theory[k] = m_indicesTheory[k] - m_indicesTheory[0];
    }
    const double p0 = m_indicesTheory[0];

    double cS = 0.0;
    double cP = 0.0;
    // The status is tested once after all three calls, so cS and cP must not be used before that
    // test.
    SegmentCentroid(workspace, choice.patternIndex, cS);
    ResetWeights(workspace, choice.patternIndex);
    PatternCentroid(workspace, choice.patternIndex, cP);
    if (m_nMrqStatus != kWispSuccess)
    {
        TraceLevel(7, "CMrqWisp::WispPattern can't be done");
        return m_nMrqStatus;
    }
    // The centroids are indices, and the difference is taken after converting both to mass,
    // because TriesToRun compares it with limits of 0.75 mass units. It is positive when the data
    // centroid is heavier than the pattern's.
    const double delta = T->DIndexToMass(cS) - T->DIndexToMass(cP);
    TraceLevel(0,
               "CMrqWisp::WispPattern: centroid pattern/segment = %.8g/%.8g = %.8g/%.8g (Da), Delta(segm-patt) = "
               "%.8g (Da)",
               cP, cS, T->DIndexToMass(cP), T->DIndexToMass(cS), delta);

    // If one scratch array is too short, all of them are resized to twice the segment, so a
    // somewhat longer segment later needs no new allocation. This has to happen before the data()
    // pointers below are taken, because a resize may move the storage.
    if (m_workArrays[0].size() < m_segmentSize || m_workArrays[1].size() < m_segmentSize ||
        m_workArrays[2].size() < m_segmentSize || m_workArrays[3].size() < m_segmentSize ||
        m_workArrays[4].size() < m_segmentSize)
    {
        for (std::vector<double>& w : m_workArrays)
        {
            w.resize(2 * static_cast<size_t>(m_segmentSize), 0.0);
        }
    }
    const int32_t peaks = static_cast<int32_t>(n);
    const int32_t points = static_cast<int32_t>(m_segmentSize);
    // The model only holds pointers into this object, the pattern and the scratch arrays, so none
    // of these may be resized or released while it is in use.
    CGaussPatternV3 gauss;
    gauss.n_peaksPattern = peaks;
    gauss.m_segmentSize = points;
    gauss.m_indicesData = m_indicesData.get();
    gauss.m_intensitiesData = m_intensitiesData.get();
    gauss.m_indices0Theory = m_indices0Theory.get();
    gauss.intensities = &pattern.intensities;
    gauss.m_pValues = m_workArrays[0].data();
    gauss.m_pPositionStep = m_workArrays[1].data();
    gauss.m_pSigmaStep = m_workArrays[2].data();
    gauss.m_pWeights = m_workArrays[3].data();
    TraceLevel(0,
               "CMrqWisp: V3 Init: n_peaksPattern %d, m_segmentSize %d, m_indicesData %p, m_intensitiesData %p, "
               "m_indices0Theory %p, actPattern.intensitiesTheory %p",
               peaks, points, static_cast<const void*>(m_indicesData.get()),
               static_cast<const void*>(m_intensitiesData.get()), static_cast<const void*>(m_indices0Theory.get()),
               static_cast<const void*>(pattern.intensities.data()));
    TraceLevel(0, "CGaussPatternV3 constructor");
    TraceLevel(0, "m_segmentSize %d, workArraySize %d", points, static_cast<int>(m_workArrays[0].size()));
    // This model shares the first four scratch arrays with the Gaussian one. That works because
    // the fit model selects one of the two for all tries of a call.
    CHalberdGaussPatternV2 halberdModel(peaks, points, m_indicesData.get(), m_intensitiesData.get(),
                                        m_indices0Theory.get(), &pattern.intensities, m_workArrays[0].data(),
                                        m_workArrays[1].data(), m_workArrays[2].data(), m_workArrays[3].data());

    // A one-peak pattern has no spacing: its tries all start at p0.
    const double spacing = n >= 2 ? m_indices0Theory[1] : 0.0;
    m_vLastTries = TriesToRun(workspace, T, p0, spacing, delta, start, end);

    // The record starts at the failure value, so the first accepted try replaces whatever the
    // caller's record held before.
    record.m_dChiSquare = kWispHalfMaxDouble;
    const bool halberd = workspace.m_nFitModel == 2;
    TraceLevel(0, halberd ? "HalberdGaussianFit true" : "HalberdGaussianFit false");
    const double scale = workspace.m_dNoiseLevel * workspace.m_dNoiseLevel * static_cast<double>(m_segmentSize);
    const double noise = workspace.m_dNoiseLevel;
    const double first = static_cast<double>(start);
    const double last = static_cast<double>(end);
    const auto inside = [first, last](double x) { return x >= first && x <= last; };
    bool found = false;
    // Keeps the raw parameters of the best Halberd try. The record cannot supply them later,
    // because its position is a weighted mean of two fitted positions.
    double bestHalberd[5] = {};

    for (const int64_t t : m_vLastTries)
    {
        const double x0 = p0 + static_cast<double>(t) * spacing;
        const double shiftedCP = cP + (x0 - p0);
        TraceLevel(0,
                   "CMrqWisp::WispPattern: tries = %d centroid pattern/segment = %.8g/%.8g = %.8g/%.8g (Da), "
                   "Delta(segm-patt) = %.8g (Da)",
                   static_cast<int>(t), shiftedCP, cS, T->DIndexToMass(shiftedCP), T->DIndexToMass(cS),
                   T->DIndexToMass(cS) - T->DIndexToMass(shiftedCP));
        double chisq = 0.0;
        if (!halberd)
        {
            // The slots are position, sigma and two more values. Only the first two get bounds;
            // p[2] and p[3] start at 0 and are read back after the fit as m_dParam2 and m_dHeight.
            double p[4] = {x0, 0.0, 0.0, 0.0};
            double low[2] = {};
            double high[2] = {};
            // A fixed start width is converted as it stands, so it must already be a sigma. The
            // peak width is multiplied by 0.42466 = 1/2.35482, the ratio of sigma to full width at
            // half maximum of a Gaussian.
            p[1] = choice.useFixedStartWidth
                       ? T->MassWidthToIndexWidth(peak.mass, choice.fixedStartWidth)
                       : T->MassWidthToIndexWidth(peak.mass, peak.width * 0.4246609001440095);
            const double ppd = T->MassWidthToIndexWidth(peak.mass, 1.0);
            if (workspace.m_bLimitWidth == 0)
            {
                // The minimum start width of 2.857 points keeps the lower bound at one point or
                // more, since 0.35 x 2.857 = 1. The upper bound is the index width of one mass
                // unit, and the position bounds stay at 0 in this mode.
                p[1] = std::max(p[1], 2.857142857142857);
                low[1] = 0.35 * p[1];
                high[1] = ppd;
            }
            else
            {
                low[0] = x0 - ppd;
                high[0] = x0 + ppd;
                low[1] = 0.7 * p[1];
                high[1] = 1.2 * p[1];
                // The factor, read as a full width in mass units, gives two sigma limits. With ppd
                // = 100 and f = 0.2, half is 4.25 and full is 8.49. A start of 3 reaches only 3.6,
                // so it is raised to 3.54 with bounds 2.48..4.25, unless the tight flag is set. A
                // start of 8 would reach 9.6, so it is lowered to 7.08 with bounds 4.95..8.49. A
                // start of 5 stays as it is.
                const double f = workspace.m_dWidthLimitFactor;
                const double half = 0.5 * ppd * f / 2.35482;
                const double full = ppd * f / 2.35482;
                if (workspace.m_bLimitWidthTight == 0 && half > 1.2 * p[1])
                {
                    p[1] = half / 1.2;
                    low[1] = 0.7 * p[1];
                    high[1] = half;
                }
                else if (full < 1.2 * p[1])
                {
                    p[1] = full / 1.2;
                    low[1] = 0.7 * p[1];
                    high[1] = full;
                }
            }
            TraceLevel(0, "low/init/high params[0] = [%f, %f, %f]", low[0], p[0], high[0]);
            TraceLevel(0, "low/init/high params[1] = [%f, %f, %f]", low[1], p[1], high[1]);
            double variances[2] = {};
            // A failed fit gives up this try only; the loop goes on with the next isotope step.
            if (FitGauss2(gauss, chisq, p, low, high, scale, variances) != kWispSuccess)
            {
                continue;
            }
            if (!inside(p[0]))
            {
                TraceLevel(6, "CMrqWisp::WispPattern: fit outside of data set, params[0] %g, startindex %d, endindex %d !",
                           p[0], start, end);
                continue;
            }
            // A try whose chi-square can never be the best (NaN, or not
            // below the failure value) does not count.
            if (!(chisq < kWispHalfMaxDouble))
            {
                continue;
            }
            // Set for an accepted try even if it is not the best one. An accepted chi-square is
            // below the record's start value, so found also means that the record has been filled.
            found = true;
            TraceLevel(0, "NLFit2 gave for tries = %d m = %g width = %g", static_cast<int>(t), T->DIndexToMass(p[0]),
                       0.0);
            // The comparison is strict, so of two equal fits the one with the lower step stays.
            // This matters for a one-peak pattern, whose tries all start at the same place.
            if (chisq < record.m_dChiSquare)
            {
                record.m_dPosition = record.m_dPositionCopy = p[0];
                record.m_dSigma = p[1];
                record.m_dParam2 = p[2];
                record.m_dHeight = p[3];
                record.m_dChiSquare = chisq;
                record.m_dPositionError = record.m_dPositionErrorCopy = ErrorOf(variances[0], noise);
                record.m_dSigmaError = record.m_dSigmaErrorCopy = ErrorOf(variances[1], noise);
            }
        }
        else
        {
            const double m = T->DIndexToMass(x0);
            // The first line gets a position of its own, q[2], apart from the position q[0] of the
            // remaining group; both start at x0 and may move 0.2 mass units either way. The start
            // sigma and its bounds are 0.2, 0.15 and 0.55 times 0.42466 in mass units, so the
            // measured peak width plays no part here.
            double q[5] = {x0, T->MassWidthToIndexWidth(m, 0.0849322), x0, 0.0, 0.0};
            const double positionLow = T->MassToDIndex(m - 0.2);
            const double positionHigh = T->MassToDIndex(m + 0.2);
            const double low[3] = {positionLow, T->MassWidthToIndexWidth(m, 0.06369915), positionLow};
            const double high[3] = {positionHigh, T->MassWidthToIndexWidth(m, 0.23356355), positionHigh};
            for (int j = 0; j < 3; ++j)
            {
                static const char* const formats[] = {"low/init/high params[0] = [%f, %f, %f]",
                                                      "low/init/high params[1] = [%f, %f, %f]",
                                                      "low/init/high params[2] = [%f, %f, %f]"};
                TraceLevel(0, formats[j], low[j], q[j], high[j]);
            }
            double variances[3] = {};
            if (FitHalberd3(halberdModel, chisq, q, low, high, scale, variances) != kWispSuccess)
            {
                continue;
            }
            // The three-parameter step keeps the amplitude of the last
            // evaluation at its start values: one evaluation at the final
            // parameters gives the amplitude that belongs to them.
            if (!EvaluateModel(halberdModel, q, 3, points))
            {
                continue;
            }
            if (!inside(q[0]))
            {
                TraceLevel(6, "CMrqWisp::WispPattern: fit outside of data set, params[0] %g, startindex %d, endindex %d !",
                           q[0], start, end);
                continue;
            }
            if (!(chisq < kWispHalfMaxDouble))
            {
                continue;
            }
            found = true;
            if (chisq < record.m_dChiSquare)
            {
                std::copy(q, q + 5, bestHalberd);
                const double i0 = pattern.intensities[0];
                const double total = std::accumulate(pattern.intensities.begin(), pattern.intensities.end(), 0.0);
                // The position is the mean of both fitted positions, weighted by intensity. With
                // intensities 0.5, 0.3 and 0.2, a first line at 100.0 and a group at 100.4 give
                // 0.5 x 100.0 + 0.5 x 100.4 = 100.2.
                record.m_dPosition = record.m_dPositionCopy = (i0 * q[2] + (total - i0) * q[0]) / total;
                record.m_dSigma = q[1];
                record.m_dParam2 = q[3];
                record.m_dHeight = q[4];
                record.m_dChiSquare = chisq;
                record.m_dPositionError = record.m_dPositionErrorCopy = ErrorOf(variances[2], noise);
                record.m_dSigmaError = record.m_dSigmaErrorCopy = ErrorOf(variances[1], noise);
                record.m_dMassFirst = T->DIndexToMass(q[2]);
                // With a single line there is no group to shift against, so the group mass repeats
                // the first mass and the shift is 0.
                if (n >= 2)
                {
                    record.m_dMassGroup = T->DIndexToMass(q[0]);
                    record.m_dMassShift = record.m_dMassFirst - record.m_dMassGroup;
                }
                else
                {
                    record.m_dMassGroup = record.m_dMassFirst;
                    record.m_dMassShift = 0.0;
                }
            }
            TraceLevel(0, "NLFit3HalberdGaussian gave for tries = %d m1 = %g mGroup = %g sigma = %g mShift = %g, "
                          "mWeighted = %g",
                       static_cast<int>(t), record.m_dMassFirst, record.m_dMassGroup,
                       T->IndexWidthToMassWidth(record.m_dMassFirst, q[1]), record.m_dMassShift, record.m_dPosition);
        }
    }
    // This is also the way out when no try started on the segment and the loop did not run at all.
    if (!found)
    {
        TraceLevel(4, "All fits gave results outside of the search window");
        return kWispNoUsableFit;
    }

    // The EMG refinement of the best Gaussian try.
    const bool emg = workspace.m_nFitModel == 1;
    TraceLevel(0, emg ? "ExpModGaussianFit true" : "ExpModGaussianFit false");
    CExpModGaussPatternV3 emgModel;
    double e[5] = {};
    if (emg)
    {
        // The refinement starts at the best Gaussian position, with the Gaussian sigma as first
        // value for both sigma and tau. The record is known to hold a Gaussian result here,
        // because fit model 1 excludes the Halberd branch.
        e[0] = record.m_dPosition;
        e[1] = e[2] = record.m_dSigma;
        const double m = T->DIndexToMass(e[0]);
        // The position may move by 0.4 mass units or by 2.5 sigma, whichever reaches further. At
        // 100 points per mass unit, a sigma of 3 gives 40 points each way and a sigma of 20 gives
        // 50. These bounds use the sigma from before the minimum below is applied.
        double low[3] = {std::min(T->MassToDIndex(m - 0.4), e[0] - 2.5 * e[1]), 0.2 * e[1], 0.0};
        double high[3] = {std::max(T->MassToDIndex(m + 0.4), e[0] + 2.5 * e[1]), 1.5 * e[1], 0.0};
        // A sigma under 0.42466 points means a full width under one point. The start is raised to
        // that value, which also becomes the lower bound, so the fit cannot go back below it.
        if (e[1] < 0.4246609001440095)
        {
            e[1] = 0.4246609001440095;
            low[1] = e[1];
            high[1] = 1.5 * e[1];
        }
        // Tau stays above zero because the exponential tail decays with 1/tau. Its upper bound
        // depends on e[1] and is therefore set after the minimum has been applied.
        low[2] = 1e-5;
        high[2] = 2.0 * e[1];
        emgModel.n_peaksPattern = peaks;
        emgModel.m_segmentSize = points;
        emgModel.m_indicesData = m_indicesData.get();
        emgModel.m_intensitiesData = m_intensitiesData.get();
        emgModel.m_indices0Theory = m_indices0Theory.get();
        emgModel.intensities = &pattern.intensities;
        // The EMG model uses the same scratch arrays in another order and adds the fifth for its
        // tau step. What the Gaussian fit left in them is overwritten, so results must be taken
        // from the record.
        emgModel.m_pPositionStep = m_workArrays[0].data();
        emgModel.m_pValues = m_workArrays[1].data();
        emgModel.m_pTauStep = m_workArrays[2].data();
        emgModel.m_pSigmaStep = m_workArrays[3].data();
        emgModel.m_pWeights = m_workArrays[4].data();
        double chisq = 0.0;
        double variances[3] = {};
        // A failed refinement ends the whole call, although a Gaussian result exists. The record
        // then still holds the unscaled height and the chi-square sum, because the final steps
        // below have not run.
        if (FitEmg3(emgModel, chisq, e, low, high, scale, variances) != kWispSuccess)
        {
            record.m_dEmgTau = 0.0;
            return kWispNoUsableFit;
        }
        if (!inside(e[0]))
        {
            TraceLevel(6, "CMrqWisp::WispPattern: EMGFit outside of data set!");
            return kWispNoUsableFit;
        }
        record.m_dEmgPosition = e[0];
        record.m_dEmgSigma = e[1];
        record.m_dEmgTau = e[2];
        record.m_dEmgParam3 = e[3];
        // Stored per point right away, whereas the Gaussian chi-square stays a sum until the final
        // record.
        record.m_dEmgChiSquare = chisq / static_cast<double>(m_segmentSize);
        record.m_dEmgPositionError = ErrorOf(variances[0], noise);
        record.m_dEmgSigmaError = ErrorOf(variances[1], noise);
        record.m_dEmgTauError = ErrorOf(variances[2], noise);
    }
    else
    {
        record.m_dEmgTau = 0.0;
    }

    // The final record.
    record.m_dHeight *= pattern.intensities[0];
    record.m_dSigmaCopy = record.m_dSigma;
    m_nMrqStatus = kWispSuccess;
    record.m_dChiSquare /= static_cast<double>(m_segmentSize);
    ComputeArea(workspace, choice, record);
    record.m_dNoise = workspace.m_dNoiseLevel;
    // The resize comes before data() is taken below, since it may move the storage. It zeroes only
    // the elements it adds, so a reused record can keep old values behind the part that is
    // evaluated.
    record.m_Curve.resize(2 * static_cast<size_t>(m_segmentSize), 0.0);
    record.m_nStartIndex = static_cast<uint32_t>(start);
    record.m_nSegmentSize = m_segmentSize;
    tagPatternArgs curve;
    curve.ymod = record.m_Curve.data();
    curve.dyda = m_derivData.get();
    double p[5] = {};
    if (emg)
    {
        e[0] = record.m_dEmgPosition;
        e[1] = record.m_dEmgSigma;
        e[2] = record.m_dEmgTau;
        curve.params = e;
        curve.nParams = 3;
        emgModel.Evaluate(curve);
    }
    else
    {
        // A Halberd result is drawn with the two-parameter Gaussian too, placed at the group
        // position, because m_dPosition holds the weighted mean in that case.
        p[0] = halberd ? bestHalberd[0] : record.m_dPosition;
        p[1] = halberd ? bestHalberd[1] : record.m_dSigma;
        curve.params = p;
        curve.nParams = 2;
        gauss.Evaluate(curve);
    }
    const double finalCP = cP + (record.m_dPosition - p0);
    TraceLevel(0,
               "CMrqWisp::WispPattern: final centroid pattern/segment = %.8g/%.8g = %.8g/%.8g (Da), "
               "Delta(segm-patt) = %.8g (Da)",
               finalCP, cS, T->DIndexToMass(finalCP), T->DIndexToMass(cS),
               T->DIndexToMass(cS) - T->DIndexToMass(finalCP));
    TraceLevel(0, "CMrqWisp:: Area %f", record.m_dArea);
    if (emg)
    {
        const double position = record.m_dEmgPosition;
        // Rounds to the nearest data point. The position was checked to lie between start and end,
        // which are whole numbers, so the rounded index stays on the segment and i - start is a
        // valid place in the curve.
        const int64_t i = static_cast<int64_t>(std::trunc(position + 0.5));
        const double mE = T->DIndexToMass(position);
        const double sE = T->IndexWidthToMassWidth(mE, record.m_dEmgSigma);
        const double tE = T->IndexWidthToMassWidth(mE, record.m_dEmgTau);
        CRandomDeviates valueHolder;
        CRandomDeviates widthHolder;
        const double vI = EMGValue(valueHolder, T->IndexToMass(static_cast<int32_t>(i)), mE, sE, tE, 1.0, 0);
        double xMax = 0.0;
        double maximum = 0.0;
        double width = 0.0;
        // The search gets a holder of its own, so that the status read below is that of the search
        // and not of an EMGValue call.
        EMGFullWidthHalfMaximum(widthHolder, xMax, maximum, width, mE, sE, tE, 1.0);
        // Without a maximum (the search found no bracket) there is no value
        // at it: the curve's own value stands and the Gaussian area stays.
        const bool hasMaximum = widthHolder.GetStatus() == 1;
        const double vMax = hasMaximum ? EMGValue(valueHolder, xMax, mE, sE, tE, 1.0, 0) : 0.0;
        // The curve is sampled at a whole index, which is seldom the maximum of the profile.
        // Scaling by vMax / vI moves the sample up to the maximum: a value of 800 over e[3], with
        // vI = 0.8 and vMax = 1.0, gives a height of 1000. This replaces the Gaussian height.
        const double c = record.m_Curve[static_cast<size_t>(i - start)] - e[3];
        record.m_dHeight = (vI != 0.0 && hasMaximum) ? c * vMax / vI : c;
        record.m_dEmgHeight = record.m_dHeight;
        // Keeps the division below defined; the area from ComputeArea is then copied unchanged.
        // Otherwise the area follows from the height: 1000 with an intensity sum of 1.6 and vMax =
        // 4 gives 400.
        if (vMax == 0.0)
        {
            record.m_dAreaCopy = record.m_dArea;
        }
        else
        {
            record.m_dArea = record.m_dAreaCopy = record.m_dHeight * sumIntensities / vMax;
        }
        TraceLevel(0, "massMax %f, massTr %f, relIntensityMax %f, relIntensitySim %f, dIntensityMIso %f", xMax, mE,
                   vMax, vI, record.m_dHeight);
    }
    // The record is complete even in this case. The status is stored, however, so the next call
    // returns it at once unless it has been reset.
    if (record.m_dHeight < 0.0)
    {
        m_nMrqStatus = kWispNegativeHeight;
    }
    return m_nMrqStatus;
}

} // namespace KORU::QOR
