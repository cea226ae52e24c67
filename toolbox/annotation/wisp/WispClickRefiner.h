// The correlation refinement of the candidate's data index: the data around
// the current theoretical pattern are correlated with the pattern
// (WispAutoCorrelation over a window of a power-of-two length of at least
// 32 points), and m_nClickIndex moves to the lag where the correlation
// peaks when the checks allow it. Three variants of one frame: the one of
// the pattern-match worker (both work arrays, a support test, 415 for an
// unsupported pattern), and the two of the monoisotopic-peak workers (Multi
// on the first work array for charges above 1, Single on both with a
// mass-dependent window for charge 1).
//
// The window comes from CMrqWisp::GetPatternWindow and is widened to hold
// the candidate; lags are searched from 20 up to its unpadded span. Every
// index comparison is made in signed 64 bits.
#pragma once

#include "toolbox/numerics/Fft.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CMrqWisp;
class CWispWorkspace;

// The parts of the refinements' frame.
//
// The window length for a span of n points: the smallest power of two above
// n (1 for n = 0), from the mantissa-exponent split.
size_t CorrelationWindowLength(int64_t n);
// The locked maximum of the trace over the lags first..last where the data
// are not 0: a new maximum is taken freely within ten lags of the last one,
// later only above twice it. Lag 0 and -2^1023 when nothing is taken.
void LockedCorrelationMaximum(const std::vector<double>& trace, const std::vector<double>& data,
                              int64_t first, int64_t last, int64_t& lag, double& best);
// Whether the second trace supports the lag b against its maximum m2 at a2,
// for the scale s (points) and the charge z; compared in signed 64 bits.
bool CorrelationSupports(const std::vector<double>& trace2, int64_t b, int64_t a2, double m2, double s,
                         double z);
// The pattern-window width of the single-charge refinement: max(2.0,
// width0) + (mass - 2000) / 1500.
double SingleRefinementWidth(double width0, double mass);

class CWispClickRefiner
{
public:
    CWispClickRefiner() : m_FFT1(1), m_FFT2(1) {}

    // 1 when the pattern is supported (moved or not), 415 when it is not,
    // 416 for a window shorter than 32 points, the correlation's status when
    // that is not 1; 432 when the current pattern has no masses or
    // intensities or the pattern or peak index is off its list, 417
    // without a transformator or data. tolerant lets a lag up to
    // R(0.55 points per mass unit) below the candidate count as beyond it.
    uint32_t RefineClickByAutoCorrelation(CWispWorkspace& workspace, CMrqWisp& mrq, bool tolerant);
    // 1, 416, 432, 417 or the correlation's status; never 415. limitDown
    // refuses a move down by R(0.1 s / z) points or more.
    uint32_t RefineClickByAutoCorrelationMulti(CWispWorkspace& workspace, CMrqWisp& mrq, bool limitDown);
    // As Multi, on both work arrays, with the scale of one isotope spacing
    // and the lags from R(s w) below the candidate.
    uint32_t RefineClickByAutoCorrelationSingle(CWispWorkspace& workspace, CMrqWisp& mrq, bool limitDown,
                                                double spacing, double w);

private:
    CFFT<double, double> m_FFT1;
    CFFT<double, double> m_FFT2;
};

} // namespace KORU::QOR
