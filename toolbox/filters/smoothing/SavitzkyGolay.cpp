/*
 * Fits a parabola to a sliding window of 2m + 1 points by weighted sums, giving either the
 * smoothed value or the slope per index step. Weight tables are computed once from closed formulas
 * and then applied in two ways: Filter runs whole-vector passes in place, while the range methods
 * extend an output as more input arrives. The range methods depend on SetUp, which they call
 * themselves when needed, and on the last index remembered from the previous call. Only the
 * leading edge has rows of its own; the trailing edge reuses them on reversed data.
 */
#include "toolbox/filters/smoothing/SavitzkyGolay.h"

#include "toolbox/core/BaseException.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"

#include <algorithm>
#include <exception>
#include <iostream>

namespace KORU::QOR
{

namespace
{

// Tables beyond this size are refused as out of memory before anything is
// allocated: a half-width of about 8,000 points, far beyond any window a
// spectrum is smoothed with.
constexpr uint64_t kLargestTableBytes = uint64_t{1} << 30;

SSavitzkyGolayTables SizedTables(int32_t m)
{
    // Products are formed in 64 bits, where they cannot overflow for a positive int32_t. A
    // negative m turns into a huge number here, but the test for m < 1 refuses it.
    const auto mm = static_cast<uint64_t>(m);
    const uint64_t columns = 2 * mm + 1;
    const uint64_t entries = mm * columns;
    if (m < 1 || entries > kLargestTableBytes / sizeof(double))
    {
        std::cerr << "resize failed" << std::endl;
        throw EXCEPTION::COutOfMemory(".\\CSmoothingFilterImp", 250, 0);
    }
    SSavitzkyGolayTables t;
    t.m = m;
    // One row of 2m + 1 weights for each of the m leading points: m = 5 needs 55 edge entries and
    // 11 for the centre.
    t.edge.assign(entries, 0.0);
    t.centre.assign(columns, 0.0);
    return t;
}

struct SConstants
{
    double M, Q, V;
};

SConstants Constants(int32_t m)
{
    // Computing in double keeps the products from overflowing int32_t. For m = 2 the results are M
    // = 6, Q = 21 and V = 1/210. V stays finite because SizedTables has already refused m below 1.
    const double dm = m;
    SConstants k{};
    k.M = dm * (dm + 1.0);
    k.Q = (2.0 * dm - 1.0) * (2.0 * dm + 3.0);
    k.V = 1.0 / ((4.0 * dm * dm - 1.0) * dm * (2.0 * dm + 3.0) * (dm + 1.0) / 3.0);
    return k;
}

// One pass of the window fit over y (n >= 2m + 1 points) into out; the
// last m points use the first window's rows on the mirrored data, their sum
// multiplied by `mirrorSign` (-1 for the derivative).
void Pass(const SSavitzkyGolayTables& t, const std::vector<double>& y, std::vector<double>& out, double mirrorSign)
{
    // Needs separate input and output, as each sum reads neighbours that writing in place would
    // already have changed. For n = 11 and m = 2 the edge rows write 0 and 1, the centre row 2 to
    // 8, and the mirrored rows 10 and 9.
    const size_t n = y.size();
    const auto m = static_cast<size_t>(t.m);
    const size_t w = 2 * m + 1;
    for (size_t i = 0; i < m; ++i)
    {
        double s = 0.0;
        for (size_t k = 0; k < w; ++k)
        {
            s += t.Edge(static_cast<int32_t>(i), static_cast<int32_t>(k)) * y[k];
        }
        out[i] = s;
    }
    for (size_t i = m; i + m < n; ++i)
    {
        double s = 0.0;
        for (size_t k = 0; k < w; ++k)
        {
            s += t.centre[k] * y[i - m + k];
        }
        out[i] = s;
    }
    for (size_t q = 0; q < m; ++q)
    {
        double s = 0.0;
        for (size_t u = 0; u < w; ++u)
        {
            s += t.Edge(static_cast<int32_t>(q), static_cast<int32_t>(u)) * y[n - 1 - u];
        }
        // Reading the data backwards leaves a smoothed value alone but turns the sign of a slope,
        // which mirrorSign corrects.
        out[n - 1 - q] = mirrorSign * s;
    }
}

// Writes out[f .. t] of the spectrum in[a .. t] (t below the length of in):
// the leading edge rows, the centre row, and, once in[a .. t] holds a full
// window, the trailing edge rows on the mirrored data.
void FromTo(const SSavitzkyGolayTables& tables, const std::vector<double>& in, std::vector<double>& out, uint32_t a,
            uint32_t f, uint32_t t, double mirrorSign)
{
    // Until in[a .. t] holds 2m + 1 points, only the leading m outputs are written. Outputs from a
    // + m on follow in a later call, which RecomputeFrom starts early enough to reach them.
    const uint64_t m = static_cast<uint64_t>(tables.m);
    const uint64_t w = 2 * m + 1;
    const uint64_t length = in.size();
    for (uint64_t p = f; p < a + m && p <= t; ++p)
    {
        double s = 0.0;
        for (uint64_t k = 0; k < w && a + k < length; ++k)
        {
            s += tables.Edge(static_cast<int32_t>(p - a), static_cast<int32_t>(k)) * in[a + k];
        }
        out[p] = s;
    }
    if (a + m <= t)
    {
        // The centre row needs m points on both sides, so it ends at t - m.
        for (uint64_t p = std::max<uint64_t>(f, a + m); p + m <= t; ++p)
        {
            double s = 0.0;
            for (uint64_t k = 0; k < w; ++k)
            {
                s += tables.centre[k] * in[p - m + k];
            }
            out[p] = s;
        }
    }
    // A prefix of exactly 2m + 1 points is a full window too.
    if (t >= a + 2 * m)
    {
        const uint64_t e = std::min<uint64_t>(t, length - 1);
        // Rewrites the last m outputs on each call, even those before f. They are provisional and
        // get the centre row's value once m more points have arrived.
        for (uint64_t q = 0; q < std::min<uint64_t>(m, uint64_t{t} + 1); ++q)
        {
            double s = 0.0;
            for (uint64_t u = 0; u <= std::min<uint64_t>(2 * m, e); ++u)
            {
                s += tables.Edge(static_cast<int32_t>(q), static_cast<int32_t>(u)) * in[e - u];
            }
            out[t - q] = mirrorSign * s;
        }
    }
}

// Runs `passes` window fits over y with the tables; 1900 when the work
// buffer cannot be had.
void Passes(const SSavitzkyGolayTables& tables, std::vector<double>& y, int32_t passes, double mirrorSign,
            uint32_t* status)
{
    try
    {
        // The only allocation, made before the first pass, so y is unchanged when it fails. Pass
        // fills every element of out, so the old values that the swap leaves there do no harm.
        std::vector<double> out(y.size());
        for (int32_t c = 0; c < passes; ++c)
        {
            Pass(tables, y, out, mirrorSign);
            y.swap(out);
        }
    }
    catch (const std::exception&)
    {
        WriteStatus(status, kFilterException);
    }
}

bool FullWindow(size_t n, int32_t m)
{
    // Compares in 64 bits, as 2m + 1 could overflow int32_t for a large half-width.
    return n > 0 && static_cast<uint64_t>(n) >= 2 * static_cast<uint64_t>(m) + 1;
}

// The first index from which a growing range must be recomputed.
uint32_t RecomputeFrom(bool started, uint32_t lastIndex, uint32_t a, int32_t m)
{
    // Steps back m points, because the previous call wrote its last m outputs without a full
    // window around them. With a = 0, m = 2 and a last index of 9, the next call starts at 8. The
    // signed 64-bit type keeps the subtraction from wrapping.
    const int64_t next = started ? int64_t{lastIndex} + 1 : 0;
    const int64_t from = std::max<int64_t>(next, a);
    return from > int64_t{a} + m ? static_cast<uint32_t>(std::max<int64_t>(from - m, a)) : a;
}

// The checks and bookkeeping both incremental forms share. False when the
// call ends here (status written, or nothing new to compute); else `f` is
// the first output index to write and the range counts as started.
bool BeginRange(const std::vector<double>* in, const std::vector<double>* out, bool hasParameter, uint32_t a,
                uint32_t t, int32_t m, bool& started, uint32_t lastIndex, uint32_t* status, uint32_t& f)
{
    // Writes through status without a test, so callers must pass a valid pointer.
    if (in == nullptr || out == nullptr || !hasParameter)
    {
        *status = kSmoothingMissingVector;
        return false;
    }
    if (in->size() != out->size() || t >= in->size())
    {
        *status = kSmoothingBadRange;
        return false;
    }
    // A range that does not grow has nothing new, and the status stays 1. A last index of 0 also
    // describes a fresh range, so it never ends the call here.
    if (t <= lastIndex && lastIndex != 0)
    {
        return false;
    }
    f = RecomputeFrom(started, lastIndex, a, m);
    started = true;
    return true;
}

template <class P> const P& ParameterOf(const std::unique_ptr<CParameter>& p)
{
    // A parameter of another class ends in std::bad_cast, not in a status.
    return dynamic_cast<const P&>(*p);
}

} // namespace

SSavitzkyGolayTables SSavitzkyGolayTables::Smoothing(int32_t m)
{
    SSavitzkyGolayTables t = SizedTables(m);
    const SConstants k = Constants(m);
    const size_t w = static_cast<size_t>(2 * m + 1);
    for (int32_t r = -m; r <= -1; ++r)
    {
        for (int32_t j = -m; j <= m; ++j)
        {
            const double dj = j;
            const double dr = r;
            // Weight of the point at offset j for the fit evaluated at offset r from the window
            // centre. Row 0 belongs to r = -m, the first point of the data. For m = 2 its first
            // weight is 186/210 = 31/35.
            t.edge[static_cast<size_t>(r + m) * w + static_cast<size_t>(j + m)] =
                ((3.0 * dj * dj - k.M) * 5.0 * dr * dr + dj * k.Q * dr + (3.0 * k.M - 1.0 - 5.0 * dj * dj) * k.M) * k.V;
        }
    }
    for (int32_t j = -m; j <= m; ++j)
    {
        const double dj = j;
        // The edge formula with r = 0, where its first two terms vanish. For m = 2 this gives -3,
        // 12, 17, 12, -3 over 35, which sums to 1 and so keeps a constant unchanged.
        t.centre[static_cast<size_t>(j + m)] = (3.0 * k.M - 1.0 - 5.0 * dj * dj) * k.M * k.V;
    }
    return t;
}

SSavitzkyGolayTables SSavitzkyGolayTables::Derivative(int32_t m)
{
    SSavitzkyGolayTables t = SizedTables(m);
    const SConstants k = Constants(m);
    const size_t w = static_cast<size_t>(2 * m + 1);
    for (int32_t r = -m; r <= -1; ++r)
    {
        for (int32_t j = -m; j <= m; ++j)
        {
            const double dj = j;
            const double dr = r;
            // The smoothing formula differentiated with respect to r, so both tables describe the
            // same parabola.
            t.edge[static_cast<size_t>(r + m) * w + static_cast<size_t>(j + m)] =
                ((30.0 * dr * dj + k.Q) * dj - 10.0 * k.M * dr) * k.V;
        }
    }
    for (int32_t j = -m; j <= m; ++j)
    {
        // For m = 2 the weights are -0.2, -0.1, 0, 0.1, 0.2: a line rising by 1 per point yields
        // exactly 1.
        t.centre[static_cast<size_t>(j + m)] = static_cast<double>(j) * k.Q * k.V;
    }
    return t;
}

CSavitskyGolaySmoothImp::CSavitskyGolaySmoothImp()
{
    m_pParameter = std::make_unique<CSavitskyGolayParameter>();
}

void CSavitskyGolaySmoothImp::Filter(const std::vector<double>*, std::vector<double>* y, uint32_t* status)
{
    WriteStatus(status, 1);
    if (y == nullptr)
    {
        WriteStatus(status, kSmoothingMissingVector);
        return;
    }
    const auto& p = ParameterOf<CSavitskyGolayParameter>(m_pParameter);
    int32_t m = 5;
    int32_t cycles = 1;
    p.GetWidth(m);
    p.GetCycles(cycles);
    // A half-width of 1 is refused because a parabola through three points reproduces them and
    // smooths nothing. The window check must come before Pass, which reads 2m + 1 points without
    // testing.
    if (cycles < 1 || m < 2 || !FullWindow(y->size(), m))
    {
        WriteStatus(status, kSmoothingBadInput);
        return;
    }
    // Kept apart from the tables of SetUp, so a whole-vector run does not disturb a range in
    // progress with another width.
    m_FilterTables = SSavitzkyGolayTables::Smoothing(m);
    Passes(m_FilterTables, *y, cycles, 1.0, status);
}

void CSavitskyGolaySmoothImp::SetUp(uint32_t* status)
{
    // Cleared first, so that a refusal or an exception while the tables are built leaves the
    // object not ready and the next SmoothRange sets up again.
    m_bReady = false;
    const auto& p = ParameterOf<CSavitskyGolayParameter>(m_pParameter);
    m_nHalfWidth = 2;
    m_nCycles = 1;
    p.GetWidth(m_nHalfWidth);
    p.GetCycles(m_nCycles);
    if (m_nHalfWidth < 2 || m_nCycles < 1)
    {
        WriteStatus(status, kSmoothingBadInput);
        return;
    }
    m_SetUpTables = SSavitzkyGolayTables::Smoothing(m_nHalfWidth);
    m_bReady = true;
    // Forgets the previous range, since outputs made with other tables cannot be continued.
    m_bRangeStarted = false;
    m_nLastIndex = 0;
}

void CSavitskyGolaySmoothImp::SmoothRange(const std::vector<double>* x, const std::vector<double>* in,
                                          std::vector<double>* out, uint32_t a, uint32_t t, uint32_t* status)
{
    uint32_t local = 1;
    // Gives the helpers a valid pointer and lets this method see a failure of SetUp even if the
    // caller wants no status.
    uint32_t* s = status ? status : &local;
    *s = 1;
    if (!m_bReady)
    {
        SetUp(s);
        if (*s != 1)
        {
            return;
        }
    }
    uint32_t f = a;
    if (!BeginRange(in, out, m_pParameter != nullptr, a, t, m_nHalfWidth, m_bRangeStarted, m_nLastIndex, s, f))
    {
        return;
    }
    SmoothFromTo(x, *in, *out, a, f, t, s);
    // Remembered for the next call: after t = 9, a call with t = 14 continues, while one with t =
    // 9 returns without work.
    m_nLastIndex = t;
}

void CSavitskyGolaySmoothImp::SmoothFromTo(const std::vector<double>*, const std::vector<double>& in,
                                           std::vector<double>& out, uint32_t a, uint32_t f, uint32_t t,
                                           uint32_t* status)
{
    if (m_SetUpTables.Empty())
    {
        std::cerr << "coeffs not set in SmoothFromTo" << std::endl;
        WriteStatus(status, kFilterException);
        return;
    }
    // Repeated here because FromTo indexes both vectors by t without a check of its own.
    if (t >= in.size() || t >= out.size())
    {
        WriteStatus(status, kSmoothingBadRange);
        return;
    }
    FromTo(m_SetUpTables, in, out, a, f, t, 1.0);
}

CSavitskyGolayDerivativeImp::CSavitskyGolayDerivativeImp()
{
    m_pParameter = std::make_unique<CSGDerivativeParameter>();
}

void CSavitskyGolayDerivativeImp::Filter(const std::vector<double>*, std::vector<double>* y, uint32_t* status)
{
    WriteStatus(status, 1);
    if (y == nullptr)
    {
        WriteStatus(status, kSmoothingMissingVector);
        return;
    }
    const auto& p = ParameterOf<CSGDerivativeParameter>(m_pParameter);
    int32_t m = 2;
    int32_t cycles = 1;
    p.GetWidth(m);
    p.GetCycles(cycles);
    // Unlike smoothing, a half-width of 1 is useful here: it gives half the difference of the two
    // neighbours.
    if (m < 1 || !FullWindow(y->size(), m))
    {
        WriteStatus(status, kSmoothingBadInput);
        return;
    }
    const SSavitzkyGolayTables tables = SSavitzkyGolayTables::Derivative(m);
    // Each cycle differentiates the result of the one before, so two cycles give a second
    // derivative. With Cycles below 1 no pass runs and y stays as it is.
    Passes(tables, *y, cycles, -1.0, status);
}

void CSavitskyGolayDerivativeImp::SetUp(uint32_t* status)
{
    m_bReady = false;
    const auto& p = ParameterOf<CSGDerivativeParameter>(m_pParameter);
    m_nHalfWidth = 2;
    p.GetWidth(m_nHalfWidth);
    if (m_nHalfWidth < 1)
    {
        WriteStatus(status, kSmoothingBadInput);
        return;
    }
    m_nCycles = 1;
    p.GetCycles(m_nCycles);
    m_bReady = true;
    m_bRangeStarted = false;
    m_nLastIndex = 0;
    m_nFinalIndex = -1;
    // Rebuilt on first use.
    m_Tables = {};
}

void CSavitskyGolayDerivativeImp::DerivativeRange(const std::vector<double>* x, const std::vector<double>* in,
                                                  std::vector<double>* out, uint32_t a, uint32_t t,
                                                  uint32_t* status)
{
    uint32_t local = 1;
    uint32_t* s = status ? status : &local;
    *s = 1;
    if (!m_bReady)
    {
        SetUp(s);
        if (*s != 1)
        {
            return;
        }
    }
    if (m_Tables.Empty())
    {
        m_Tables = SSavitzkyGolayTables::Derivative(m_nHalfWidth);
    }
    uint32_t f = a;
    if (!BeginRange(in, out, m_pParameter != nullptr, a, t, m_nHalfWidth, m_bRangeStarted, m_nLastIndex, s, f))
    {
        return;
    }
    DerivativeFromTo(x, *in, *out, a, f, t, s);
    m_nLastIndex = t;
    // The last index whose value later calls with the same start leave alone: for m = 2 and t = 9
    // it is 7, as 8 and 9 are still to be recomputed. It is -1 while t is below m.
    m_nFinalIndex = int64_t{t} >= m_nHalfWidth ? static_cast<int32_t>(int64_t{t} - m_nHalfWidth) : -1;
}

void CSavitskyGolayDerivativeImp::DerivativeFromTo(const std::vector<double>*, const std::vector<double>& in,
                                                   std::vector<double>& out, uint32_t a, uint32_t f, uint32_t t,
                                                   uint32_t* status)
{
    if (m_Tables.Empty())
    {
        WriteStatus(status, kFilterException);
        return;
    }
    if (t >= in.size() || t >= out.size())
    {
        WriteStatus(status, kSmoothingBadRange);
        return;
    }
    // The sign of -1 belongs to the derivative tables and must change along with them.
    FromTo(m_Tables, in, out, a, f, t, -1.0);
}

} // namespace KORU::QOR
