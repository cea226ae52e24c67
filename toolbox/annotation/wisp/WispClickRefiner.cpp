/*
 * Moves the workspace's click index to the place where the trace correlates best with the selected
 * pattern's theoretical isotope peaks. Each refinement has MakeFrame choose a window around the
 * peak and the click, copies it out of the work buffers, correlates it, and searches the result
 * for a maximum. Lags count from the window's start, so the click is turned into a lag for
 * comparison and f.from is added back on writing. Two variants use the second buffer as a
 * cross-check on the maximum of the first, while the Multi variant relies on the first buffer
 * alone. The click changes only after the correlations used have succeeded.
 */
#include "toolbox/annotation/wisp/WispClickRefiner.h"

#include "toolbox/annotation/patternfit/MrqWisp.h"
#include "toolbox/annotation/wisp/WispImpParameter.h"
#include "toolbox/annotation/wisp/WispWorkspace.h"
#include "toolbox/filters/smoothing/AutoCorrelation.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace KORU::QOR
{

namespace
{

// Start value of the maximum searches, low enough that any ordinary correlation value replaces it.
constexpr double kNoValue = -8.98846567431158e307;
// The correlation's filter passes and clean-up rounds.
constexpr int32_t kCycles = 2;
constexpr int32_t kIterations = 4;

// x + 0.5 truncated towards zero, saturated so that no conversion
// overflows.
int64_t R(double x)
{
    const double v = x + 0.5;
    // The negation also catches NaN, which then gives 0. Truncation makes R(2.5) 3 but R(-2.5) -2.
    if (!(v < 9.0e18))
    {
        return v > 0.0 ? INT64_C(9000000000000000000) : 0;
    }
    if (v < -9.0e18)
    {
        return INT64_C(-9000000000000000000);
    }
    return static_cast<int64_t>(v);
}

// The window of one refinement: its bounds, power-of-two length and the
// data of the work arrays from `from` on, padded with each array's last
// value.
struct SFrame
{
    int64_t from = 0;
    int64_t to = 0;
    size_t size = 0;
    int64_t points = 0;
    double width0 = 0.0;
    double peakMass = 0.0;
    // Points into the workspace's pattern list and is not owned, so that list must not change
    // while the frame is in use.
    const tagWispInputPattern* pattern = nullptr;
};

// Checks the inputs and sets the window up: GetPatternWindow with the
// peak's width, at least 2.0, widened by (mass - 2000) / 1500 when
// massDependent. 1, 432, 417 or 416.
uint32_t MakeFrame(const CWispWorkspace& ws, CMrqWisp& mrq, SFrame& f, bool massDependent)
{
    if (ws.m_nPatternIndex >= ws.patterns.size())
    {
        return kWispPatternIndexOutOfRange;
    }
    const tagWispInputPattern& p = ws.patterns[ws.m_nPatternIndex];
    if (p.massesTheory.empty() || p.intensities.empty() || ws.m_nPeakIndex < 0 ||
        static_cast<size_t>(ws.m_nPeakIndex) >= ws.m_PeakList.size())
    {
        return kWispPatternIndexOutOfRange;
    }
    // The smallest of the three lengths bounds the reads, so Window stays inside either buffer.
    f.points =
        std::min<int64_t>({static_cast<int64_t>(ws.m_nPoints), static_cast<int64_t>(ws.m_vBuffer1.size()),
                           static_cast<int64_t>(ws.m_vBuffer2.size())});
    if (!ws.m_Transformator || f.points <= 0)
    {
        return kWispObjectMissing;
    }
    f.pattern = &p;
    const tagWispPeakPoint& peak = ws.m_PeakList[static_cast<size_t>(ws.m_nPeakIndex)];
    f.width0 = peak.width;
    f.peakMass = peak.mass;
    int32_t lo = 0;
    int32_t hi = 0;
    mrq.GetPatternWindow(
        ws, massDependent ? SingleRefinementWidth(f.width0, f.peakMass) : std::max(2.0, f.width0), lo, hi);
    const int64_t click = ws.m_nClickIndex;
    // The window is stretched to contain the click. The click's lag is therefore never negative
    // and never beyond to - from.
    f.from = std::max<int64_t>(std::min<int64_t>(lo, click), 0);
    f.to = std::max<int64_t>(std::max<int64_t>(hi, click), 0);
    f.size = CorrelationWindowLength(f.to - f.from);
    // A length below 32 means that to - from is under 16.
    return f.size < 32 ? kWispCorrelationWindowTooShort : kWispSuccess;
}

std::vector<double> Window(const SFrame& f, const std::vector<double>& trace)
{
    std::vector<double> out(f.size);
    const double last = trace[static_cast<size_t>(f.points - 1)];
    for (size_t i = 0; i < f.size; ++i)
    {
        const int64_t j = f.from + static_cast<int64_t>(i);
        // Past the end of the trace the last value is repeated rather than 0, which avoids an
        // artificial step in the data.
        out[i] = j < f.points ? trace[static_cast<size_t>(j)] : last;
    }
    return out;
}

void PlainMaximum(const std::vector<double>& c, int64_t first, int64_t last, int64_t& lag, double& best)
{
    // Lag 0 means that nothing was found. This is unambiguous because the callers start at lag 20
    // or later, and it is also the result when the range is empty.
    lag = 0;
    best = kNoValue;
    for (int64_t i = first; i <= last; ++i)
    {
        if (c[static_cast<size_t>(i)] > best)
        {
            best = c[static_cast<size_t>(i)];
            lag = i;
        }
    }
}

double Charge(const tagWispInputPattern& p)
{
    // A charge of 0 counts as 1, since the spacing is divided by it.
    return static_cast<double>(std::max<uint32_t>(p.charge, 1));
}

} // namespace

size_t CorrelationWindowLength(int64_t n)
{
    int exponent = 0;
    // frexp gives the exponent of the next power of two strictly above n: 100 gives 128, and so
    // does 64, while 0 gives 1. Being strictly larger, the length makes lag n itself a valid
    // index.
    std::frexp(static_cast<double>(std::max<int64_t>(n, 0)), &exponent);
    return static_cast<size_t>(std::ldexp(1.0, exponent) + 0.5);
}

double SingleRefinementWidth(double width0, double mass)
{
    // The mass term is added after the floor of 2.0. Width 3.0 at mass 5000 gives 5.0, and width
    // 1.0 at mass 500 gives 2.0 - 1.0 = 1.0.
    return std::max(2.0, width0) + (mass - 2000.0) / 1500.0;
}

// The locked maximum of c over lags first..last where the data d are not
// 0: free within ten lags of the last taken one, later only above twice it.
void LockedCorrelationMaximum(const std::vector<double>& c, const std::vector<double>& d, int64_t first,
                              int64_t last, int64_t& lag, double& best)
{
    lag = 0;
    best = kNoValue;
    int64_t counter = 0;
    for (int64_t i = first; i <= last; ++i)
    {
        const double v = c[static_cast<size_t>(i)];
        // Lags with zero data raise the counter too. After a maximum of 5 at lag 30, a value of 6
        // is taken up to lag 40, but from lag 41 on it must exceed 10. While nothing has been
        // taken, twice the start value is still far below any ordinary value, so a late first
        // signal isn't locked out.
        if (d[static_cast<size_t>(i)] != 0.0 &&
            ((v > best && counter < 10) || (v > 2.0 * best && counter >= 10)))
        {
            best = v;
            lag = i;
            counter = 0;
        }
        else
        {
            ++counter;
        }
    }
}

// The support test of a lag b against the maximum M2 at a2 of the second
// trace, for a scale s and charge z.
bool CorrelationSupports(const std::vector<double>& c2, int64_t b, int64_t a2, double m2, double s, double z)
{
    // The quotient s / z is the isotope spacing in index units. With s 200, z 2, a2 500 and m2 1,
    // a lag from 490 to 800 needs a value above 0.1, a lag beyond 800 or below 490 only one above
    // 0.03, and a lag below 300 passes with any value.
    const double v = c2[static_cast<size_t>(b)];
    return v > 0.1 * m2 || (v > 0.03 * m2 && b > a2 + R(3.0 * s / z)) ||
           (b < a2 - R(0.1 * s / z) && v > 0.03 * m2) || b < a2 - R(2.0 * s / z);
}

uint32_t CWispClickRefiner::RefineClickByAutoCorrelation(CWispWorkspace& ws, CMrqWisp& mrq, bool tolerant)
{
    SFrame f;
    const uint32_t frame = MakeFrame(ws, mrq, f, false);
    if (frame != kWispSuccess)
    {
        return frame;
    }
    const tagWispInputPattern& p = *f.pattern;
    const std::vector<double> d1 = Window(f, ws.m_vBuffer1);
    const std::vector<double> d2 = Window(f, ws.m_vBuffer2);
    // Despite its name, ppm holds the index width of a mass width of 1.0 at the pattern's first
    // mass.
    const double ppm = ws.m_Transformator->MassWidthToIndexWidth(p.massesTheory[0], 1.0);
    uint32_t status = kWispSuccess;
    std::vector<double> c1;
    std::vector<double> c2;
    WispAutoCorrelation(m_FFT1, d1, p.massesTheory, p.intensities, c1, ppm, p.charge, &status, 1.0, kCycles,
                        kIterations);
    if (status != kWispSuccess)
    {
        return status;
    }
    WispAutoCorrelation(m_FFT2, d2, p.massesTheory, p.intensities, c2, ppm, p.charge, &status, 1.0, kCycles,
                        kIterations);
    if (status != kWispSuccess)
    {
        return status;
    }
    // The searches below index both results up to to - from, which is less than f.size, so this
    // check has to come first.
    if (c1.size() < f.size || c2.size() < f.size)
    {
        return kWispObjectMissing;
    }
    const int64_t r = std::max<int64_t>(f.to - f.from, 0);
    int64_t a2 = 0;
    double m2 = kNoValue;
    PlainMaximum(c2, 20, r, a2, m2);
    int64_t b = 0;
    double m1 = kNoValue;
    LockedCorrelationMaximum(c1, d1, 20, r, b, m1);
    const bool supported = CorrelationSupports(c2, b, a2, m2, ppm, Charge(p));
    const int64_t k = static_cast<int64_t>(ws.m_nClickIndex) - f.from;
    // Without tolerant the click can only move to a higher index. With it, and ppm 100, a click at
    // lag 200 may also fall back to lag 146, as 146 + 55 is above 200.
    if (b != 0 && supported && (tolerant ? b + R(0.55 * ppm) > k : b > k))
    {
        ws.m_nClickIndex = static_cast<uint32_t>(f.from + b);
        return kWispSuccess;
    }
    // A supported maximum that doesn't qualify for a move is still a success with the click
    // unchanged; an unsupported one is reported as a failure.
    return supported ? kWispSuccess : kWispPatternNotSupported;
}

uint32_t CWispClickRefiner::RefineClickByAutoCorrelationMulti(CWispWorkspace& ws, CMrqWisp& mrq,
                                                              bool limitDown)
{
    SFrame f;
    const uint32_t frame = MakeFrame(ws, mrq, f, false);
    if (frame != kWispSuccess)
    {
        return frame;
    }
    const tagWispInputPattern& p = *f.pattern;
    const std::vector<double> d1 = Window(f, ws.m_vBuffer1);
    const double s = ws.m_Transformator->MassWidthToIndexWidth(p.massesTheory[0], 1.0);
    // The peak width is capped at 0.75 before scaling and the result is at least 1 index. With s
    // 20 a width of 2.0 gives 15, and with s 5 a width of 0.1 gives 1 instead of 0.5.
    const double pw = std::max(1.0, s * std::min(f.width0, 0.75));
    uint32_t status = kWispSuccess;
    std::vector<double> c1;
    WispAutoCorrelation(m_FFT1, d1, p.massesTheory, p.intensities, c1, s, p.charge, &status, pw, kCycles,
                        kIterations);
    if (status != kWispSuccess)
    {
        return status;
    }
    if (c1.size() < f.size)
    {
        return kWispObjectMissing;
    }
    const int64_t maxLag = std::max<int64_t>(0, f.to - f.from);
    int64_t bestLag = 0;
    double best = kNoValue;
    LockedCorrelationMaximum(c1, d1, 20, maxLag, bestLag, best);
    const int64_t k = static_cast<int64_t>(ws.m_nClickIndex) - f.from;
    // Without limitDown the click may move any distance either way. With it, s 200 and charge 2
    // allow a step down of less than 10 indices.
    if (bestLag != 0 && (!limitDown || R(0.1 * s / Charge(p)) + bestLag > k))
    {
        ws.m_nClickIndex = static_cast<uint32_t>(f.from + bestLag);
    }
    return kWispSuccess;
}

uint32_t CWispClickRefiner::RefineClickByAutoCorrelationSingle(CWispWorkspace& ws, CMrqWisp& mrq,
                                                               bool limitDown, double spacing, double w)
{
    SFrame f;
    const uint32_t frame = MakeFrame(ws, mrq, f, true);
    if (frame != kWispSuccess)
    {
        return frame;
    }
    const tagWispInputPattern& p = *f.pattern;
    const std::vector<double> d1 = Window(f, ws.m_vBuffer1);
    const std::vector<double> d2 = Window(f, ws.m_vBuffer2);
    const double s = ws.m_Transformator->MassWidthToIndexWidth(p.massesTheory[0], spacing);
    // The floor of 1 is applied before the two factors, so the final value can be well below 1.
    const double pw = std::max(1.0, s * std::min(f.width0, 0.75)) * 0.25 * 0.4246609001440095;
    uint32_t status = kWispSuccess;
    std::vector<double> c1;
    std::vector<double> c2;
    WispAutoCorrelation(m_FFT1, d1, p.massesTheory, p.intensities, c1, s, p.charge, &status, pw, kCycles,
                        kIterations);
    if (status != kWispSuccess)
    {
        return status;
    }
    WispAutoCorrelation(m_FFT2, d2, p.massesTheory, p.intensities, c2, s, p.charge, &status, pw, kCycles,
                        kIterations);
    if (status != kWispSuccess)
    {
        return status;
    }
    if (c1.size() < f.size || c2.size() < f.size)
    {
        return kWispObjectMissing;
    }
    const int64_t maxLag = std::max<int64_t>(0, f.to - f.from);
    const int64_t k = static_cast<int64_t>(ws.m_nClickIndex) - f.from;
    const int64_t off = R(s * w);
    // The search reaches back from the click by s * w but never below lag 20. With s 50 and w 0.5
    // a click at lag 100 starts it at 75, and a click at lag 30 at 20.
    const int64_t start = k - off > 20 ? k - off : 20;
    int64_t lag2 = 0;
    double max2 = kNoValue;
    PlainMaximum(c2, start, maxLag, lag2, max2);
    int64_t lagB = 0;
    double plain = kNoValue;
    PlainMaximum(c1, start, maxLag, lagB, plain);
    int64_t bestLag = 0;
    double best = kNoValue;
    LockedCorrelationMaximum(c1, d1, start, maxLag, bestLag, best);
    const bool supported = CorrelationSupports(c2, bestLag, lag2, max2, s, Charge(p));
    const size_t kk = static_cast<size_t>(k);
    // The click stays put when it already sits on the plain maximum or on a strong enough slope of
    // the first trace that the second trace confirms. For s of 0.2 or more the first condition
    // holds only when k equals lagB.
    const bool settled =
        std::fabs(static_cast<double>(k - lagB) * s) < 0.2 || (c1[kk] > 0.5 * best && c2[kk] > 0.0);
    const bool inRange = limitDown ? off + bestLag > k : bestLag > k;
    // Here an unsupported maximum just leaves the click where it is, and the call still reports
    // success, unlike RefineClickByAutoCorrelation.
    if (bestLag != 0 && inRange && supported && !settled)
    {
        ws.m_nClickIndex = static_cast<uint32_t>(f.from + bestLag);
    }
    return kWispSuccess;
}

} // namespace KORU::QOR
