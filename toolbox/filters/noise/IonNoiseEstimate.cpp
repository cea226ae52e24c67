/*
 * Estimates the noise of a spectrum per sample from rank statistics in a sliding window. The
 * spectrum is cut into blocks; only the first sample of a block enters the statistics, and the
 * results are written to all samples of the block. IonNoiseEstimateCore checks the input and sizes
 * the window, CIonNoisePasses keeps the window in a histogram and follows three ranks with
 * cursors, and NoiseFromDeviations averages the distances of in-band samples from the centre. A
 * failure thrown inside the passes becomes a status, on which IonNoiseEstimate falls back to the
 * floor line.
 */
#include "toolbox/filters/noise/IonNoiseEstimate.h"

#include "toolbox/core/ToolboxCodes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace KORU::QOR
{

namespace
{

using Histogram = CExtendedLinearHistogram<double>;

// A failure inside the passes; the estimation ends with its status.
struct SIonNoiseFailure
{
    uint32_t status;
};

// Position of one rank in the histogram: k is the bin, o the zero-based place within that bin, c
// the rank, and value what is written out. With bins holding 2, 3 and 1 samples, rank 3 is k = 1,
// o = 1, c = 3.
struct SCursor
{
    uint64_t k = 0;
    int64_t o = 0;
    int64_t c = 0;
    double value = 0.0;
};

// Rank fractions, band and output of one variant.
struct SVariant
{
    double centre;
    double lower;
    double upper;
    bool noise;
};

uint64_t Rank(uint64_t m, double fraction)
{
    return static_cast<uint64_t>(static_cast<double>(m) * fraction);
}

double WholeWidths(double amount, double width)
{
    return std::ceil(amount / width) * width;
}

// The histogram passes of one estimation: the centre, lower and upper series
// of every block.
class CIonNoisePasses
{
public:
    CIonNoisePasses(Histogram& histogram, const std::vector<double>& y, uint64_t blockLength, uint64_t halfWindow,
                    const SVariant& variant)
        : m_H(histogram), m_Y(y), m_S(blockLength), m_Half(halfWindow), m_Variant(variant)
    {
        // Needs at least one whole block, or m_Whole - 1 would wrap; the length check in the core
        // provides it. With blocks of 10, 105 samples give last block 10 (five samples) and 100
        // samples give last block 9.
        m_Whole = y.size() / m_S;
        m_LastBlock = y.size() % m_S != 0 ? m_Whole : m_Whole - 1;
    }

    uint64_t LastBlock() const { return m_LastBlock; }
    uint64_t WholeBlocks() const { return m_Whole; }
    double Sample(uint64_t block) const { return m_Y[block * m_S]; }
    size_t First(uint64_t block) const { return block * m_S; }
    size_t End(uint64_t block) const { return std::min<size_t>((block + 1) * m_S, m_Y.size()); }

    void Run(std::vector<double>& c, std::vector<double>& l, std::vector<double>& u)
    {
        Opening(c, l, u);
        // With a shorter last block the sliding pass runs one step further,
        // so that its last entering sample is that block.
        const uint64_t lastCentre = m_LastBlock - m_Half;
        for (uint64_t centre = m_Half + 1; centre <= lastCentre; ++centre)
        {
            Slide(centre);
            Write(centre, c, l, u);
        }
        // No full window can be centred on the remaining m_Half blocks, so they repeat the last
        // values.
        for (uint64_t block = lastCentre + 1; block <= m_LastBlock; ++block)
        {
            Write(block, c, l, u);
        }
    }

private:
    SCursor& Centre() { return m_Cursors[0]; }
    SCursor& Lower() { return m_Cursors[1]; }
    SCursor& Upper() { return m_Cursors[2]; }

    void Write(uint64_t block, std::vector<double>& c, std::vector<double>& l, std::vector<double>& u)
    {
        for (size_t i = First(block); i < End(block); ++i)
        {
            c[i] = m_Cursors[0].value;
            l[i] = m_Cursors[1].value;
            u[i] = m_Cursors[2].value;
        }
    }

    // Counts in the remaining bins are kept, which ExtendAbove relies on; a caller that moves the
    // lower edge under existing counts must clear them first. The counts outside the range are
    // zeroed, so those samples have to be counted again.
    void Rebin(uint64_t bins)
    {
        if (bins > kIonNoiseMaxBins)
        {
            throw SIonNoiseFailure{kIonNoiseHistogramTooLarge};
        }
        m_H.m_BinCount = bins;
        m_H.m_Bins.resize(bins, 0);
        m_H.m_UpperEdge = m_H.m_LowerEdge + static_cast<double>(bins) * m_H.m_BinWidth;
        m_H.m_Below = 0;
        m_H.m_Above = 0;
    }

    // The range for the first sample of the spectrum.
    void KeepRangeForFirst(double y0)
    {
        const double width = m_H.m_BinWidth;
        bool changed = false;
        if (m_H.m_LowerEdge > y0)
        {
            const double distance = m_H.m_LowerEdge - y0;
            // The edge goes down by about three times the distance: from 0, a first sample of -5
            // moves it to -15.
            double shift = std::floor(3.0 * distance);
            // A sample less than a third below the edge would not move it,
            // and then counts in no bin: move by whole bin widths instead.
            if (shift < distance)
            {
                shift = WholeWidths(distance, width);
            }
            m_H.m_LowerEdge -= shift;
            changed = true;
        }
        else if (y0 >= m_H.m_UpperEdge)
        {
            m_H.m_UpperEdge = std::max(2.0 * y0, 2.0 * m_H.m_UpperEdge);
            changed = true;
        }
        if (changed)
        {
            Rebin(Histogram::BinCountFor(m_H.m_LowerEdge, m_H.m_UpperEdge, width));
        }
    }

    template <class F> void ForEachInWindow(uint64_t first, uint64_t last, F&& f) const
    {
        for (uint64_t block = first; block <= last; ++block)
        {
            f(Sample(block));
        }
    }

    // A sample below the lower edge: the edge moves down by at least the
    // current span (in whole bin widths), so that drifting data rebuild the
    // window only a logarithmic number of times, and every sample of the
    // window is counted again.
    void RebuildBelow(double v, uint64_t first, uint64_t last)
    {
        // With width 1, a range of 0 to 50 and v = -3, the larger of 15 and 50 is 50; that would
        // end at -50, so the shift becomes 100. The blocks first to last must not include v, which
        // the caller adds afterwards.
        const double width = m_H.m_BinWidth;
        const double lower = m_H.m_LowerEdge;
        double shift = WholeWidths(std::max(std::ceil(5.0 * (lower - v)), m_H.m_UpperEdge - lower), width);
        if (lower - shift > -100.0)
        {
            shift = WholeWidths(lower + 100.0, width);
        }
        const uint64_t bins = Histogram::BinCountFor(lower - shift, m_H.m_UpperEdge, width);
        // Checked before assign, so an excessive bin count ends as a status instead of a huge
        // allocation.
        if (bins > kIonNoiseMaxBins || !std::isfinite(shift))
        {
            throw SIonNoiseFailure{kIonNoiseHistogramTooLarge};
        }
        m_H.m_LowerEdge = lower - shift;
        m_H.m_Bins.assign(bins, 0);
        Rebin(bins);
        m_H.m_Total = 0;
        ForEachInWindow(first, last, [this](double sample) { m_H.Add(sample); });
        // Only k depends on the lower edge; o and c stay, because a shift by whole bin widths
        // keeps the grouping of samples into bins.
        for (SCursor& cursor : m_Cursors)
        {
            cursor.k = m_H.BinOf(cursor.value);
        }
    }

    // Too many samples above the upper edge for the upper rank: the range
    // grows until they fit, and the samples that lay above are counted into
    // the new bins.
    void ExtendAbove(uint64_t m, uint64_t upperRank, uint64_t first, uint64_t last)
    {
        // The number of samples from the upper rank upwards: 21 samples and rank 18 give 3, so two
        // may stay above the range. With a fraction of 1.0 it is 0, and the range grows until none
        // is left above.
        const uint64_t needed = m > upperRank ? m - upperRank : 0;
        while (m_H.m_Above != 0 && m_H.m_Above >= needed)
        {
            const double oldUpper = m_H.m_UpperEdge;
            const uint64_t oldBins = m_H.m_BinCount;
            double upper = std::max(m_H.m_LowerEdge + 2.0 * m_H.m_BinWidth, 2.0 * oldUpper);
            // Doubling raises only a positive edge; otherwise the current span is added.
            if (!(upper > oldUpper))
            {
                upper = oldUpper + (oldUpper - m_H.m_LowerEdge);
            }
            const uint64_t bins = Histogram::BinCountFor(m_H.m_LowerEdge, upper, m_H.m_BinWidth);
            if (bins <= oldBins)
            {
                throw SIonNoiseFailure{kIonNoiseHistogramTooLarge};
            }
            Rebin(bins);
            ForEachInWindow(first, last, [&](double sample) {
                if (sample >= oldUpper || m_H.BinOf(sample) >= oldBins)
                {
                    m_H.Add(sample);
                    // The sample was already part of the total when it lay above the range, so the
                    // second Add must not raise it.
                    --m_H.m_Total;
                }
            });
        }
    }

    void Enter(double v, uint64_t first, uint64_t last)
    {
        if (v < m_H.m_LowerEdge)
        {
            RebuildBelow(v, first, last);
        }
    }

    uint64_t CountAt(uint64_t k) const { return k < m_H.m_Bins.size() ? m_H.m_Bins[k] : 0; }

    bool FindBelow(uint64_t& k) const
    {
        for (uint64_t j = std::min<uint64_t>(k, m_H.m_Bins.size()); j-- > 0;)
        {
            if (m_H.m_Bins[j] != 0)
            {
                k = j;
                return true;
            }
        }
        return false;
    }

    bool FindAbove(uint64_t& k) const
    {
        for (uint64_t j = k + 1; j < m_H.m_Bins.size(); ++j)
        {
            if (m_H.m_Bins[j] != 0)
            {
                k = j;
                return true;
            }
        }
        return false;
    }

    // Gives the lower border of bin k: with lower edge -100 and width 0.5, bin 3 gives -98.5. The
    // written series therefore resolve a rank only to the bin width.
    double CentreOf(uint64_t k) const { return m_H.m_LowerEdge + static_cast<double>(k) * m_H.m_BinWidth; }

    // The cursor walks to the element of rank r while the window grows.
    void MoveTo(SCursor& cursor, uint64_t r)
    {
        const auto target = static_cast<int64_t>(r);
        if (cursor.c == target)
        {
            return;
        }
        // With o below 1 the bin has no earlier sample, so the cursor goes to the last sample of
        // the next occupied bin below.
        while (cursor.c > target && cursor.k > 0)
        {
            if (cursor.o < 1)
            {
                uint64_t j = cursor.k;
                if (!FindBelow(j))
                {
                    break;
                }
                cursor.k = j;
                cursor.o = static_cast<int64_t>(m_H.m_Bins[j]) - 1;
            }
            else
            {
                --cursor.o;
            }
            --cursor.c;
        }
        // With bins holding 2, 3 and 1 samples, a cursor at k = 0, o = 1, c = 1 reaches rank 3
        // through k = 1, o = 0, c = 2 and then o = 1, c = 3.
        while (cursor.c < target)
        {
            const auto count = static_cast<int64_t>(CountAt(cursor.k));
            if (cursor.o >= count - 1)
            {
                // Only when no bin above holds a sample does the cursor stay.
                uint64_t j = cursor.k;
                if (!FindAbove(j))
                {
                    break;
                }
                cursor.k = j;
                cursor.o = 0;
                // From an empty bin the next sample is the one of this rank.
                if (count > 0)
                {
                    ++cursor.c;
                }
            }
            else
            {
                ++cursor.o;
                ++cursor.c;
            }
        }
        cursor.value = CentreOf(cursor.k);
    }

    // The cursor keeps its rank after one sample left and one entered.
    void Normalise(SCursor& cursor)
    {
        // After Shift, o may lie outside its bin. -1 stands for the last sample of the next
        // occupied bin below; o = 4 in a bin of 4 stands for the first sample of the next one
        // above. c is left alone, since the ranks are fixed once the window has its full length.
        const auto count = static_cast<int64_t>(CountAt(cursor.k));
        uint64_t j = cursor.k;
        if (cursor.o < 0)
        {
            if (FindBelow(j))
            {
                cursor.k = j;
                cursor.o = static_cast<int64_t>(m_H.m_Bins[j]) - 1;
                cursor.value = CentreOf(j);
            }
            else
            {
                cursor.o = 0;
            }
        }
        else if (cursor.o >= count && FindAbove(j))
        {
            cursor.k = j;
            cursor.o = 0;
            cursor.value = CentreOf(j);
        }
    }

    // Offsets shift when a sample below a cursor leaves (+1) or enters (-1).
    void Shift(uint64_t j, int64_t delta)
    {
        // The nested tests rely on the cursors' bins being in the order lower, centre, upper, as
        // the rank fractions of each variant are. A sample in a cursor's own bin changes no
        // offset, only the count that Normalise compares with.
        if (j < Upper().k)
        {
            Upper().o += delta;
            if (j < Centre().k)
            {
                Centre().o += delta;
                if (j < Lower().k)
                {
                    Lower().o += delta;
                }
            }
        }
    }

    // While the window grows, a cursor stays on its sample, so a new sample below raises its rank.
    // MoveTo then walks from that rank to the new target.
    void CountBelow(uint64_t j)
    {
        if (j < Upper().k)
        {
            ++Upper().c;
            if (j < Centre().k)
            {
                ++Centre().c;
                if (j < Lower().k)
                {
                    ++Lower().c;
                }
            }
        }
    }

    void Opening(std::vector<double>& c, std::vector<double>& l, std::vector<double>& u)
    {
        const double y0 = Sample(0);
        KeepRangeForFirst(y0);
        const uint64_t k0 = m_H.Add(y0);
        Centre() = {k0, 0, 0, y0};
        Lower() = {0, 0, 0, m_H.m_LowerEdge};
        Upper() = {k0, 0, 0, y0};
        for (size_t i = First(0); i < End(0); ++i)
        {
            c[i] = y0;
            l[i] = y0;
            u[i] = y0;
        }
        // The window of block i spans blocks 0 to 2i, so each step adds two: for i = 2, blocks 3
        // and 4 join and m is 5.
        for (uint64_t i = 1; i <= m_Half; ++i)
        {
            const uint64_t m = 2 * i + 1;
            for (uint64_t block = 2 * i - 1; block <= 2 * i; ++block)
            {
                const double v = Sample(block);
                Enter(v, 0, block - 1);
                CountBelow(m_H.Add(v));
            }
            // The range is extended before the cursors move, because they find only samples that
            // lie in a bin.
            ExtendAbove(m, Rank(m, m_Variant.upper), 0, 2 * i);
            MoveTo(Centre(), Rank(m, m_Variant.centre));
            MoveTo(Lower(), Rank(m, m_Variant.lower));
            MoveTo(Upper(), Rank(m, m_Variant.upper));
            Write(i, c, l, u);
        }
    }

    void Slide(uint64_t centre)
    {
        const uint64_t m = 2 * m_Half + 1;
        // The old sample must leave before Enter: a rebuild recounts the window without it, and a
        // later Remove would take out a sample that is not there.
        Shift(m_H.Remove(Sample(centre - m_Half - 1)), 1);
        const double v = Sample(centre + m_Half);
        Enter(v, centre - m_Half, centre + m_Half - 1);
        Shift(m_H.Add(v), -1);
        ExtendAbove(m, Rank(m, m_Variant.upper), centre - m_Half, centre + m_Half);
        for (SCursor& cursor : m_Cursors)
        {
            Normalise(cursor);
        }
    }

    Histogram& m_H;
    const std::vector<double>& m_Y;
    uint64_t m_S;
    uint64_t m_Half;
    SVariant m_Variant;
    uint64_t m_Whole = 0;
    uint64_t m_LastBlock = 0;
    // Centre, lower, upper.
    SCursor m_Cursors[3];
};

bool InBand(uint32_t variant, double widening, double v, double l, double u)
{
    // Variant 2 widens the band on both sides by a share of its width: l = 10, u = 30 and widening
    // 0.5 accept 0 to 40.
    if (variant == 2)
    {
        const double d = u - l;
        const double lo = l - widening * d;
        const double hi = u + widening * d;
        return lo <= v && v <= hi && lo <= hi;
    }
    return l <= v && v <= u && l <= u;
}

double Floor(const CSingleIonProperties& properties, uint64_t block)
{
    // Block 0 takes the intercept as it is, without a product that a non-finite slope would turn
    // into NaN.
    return block == 0 ? properties.GetIntercept()
                      : properties.GetIntercept() + properties.GetSlope() * static_cast<double>(block);
}

std::vector<double> FloorSeries(const std::vector<double>& y, const CIonNoiseParameter& parameter)
{
    // This also runs after the core has refused a block length of 0, hence the minimum of 1 for
    // the divisor.
    const uint64_t s = std::max<uint64_t>(parameter.GetSettings().m_BlockLength, 1);
    std::vector<double> floor(y.size());
    for (size_t i = 0; i < y.size(); ++i)
    {
        floor[i] = Floor(parameter.GetProperties(), i / s);
    }
    return floor;
}

// N_t = max(floor, k * S_t / Z_t) over the span of blocks t - h .. t + h
// (clipped to the whole blocks), with running sums: a deviation enters as
// its block joins the span and leaves as it drops out. A span without an
// in-band block has the floor.
void NoiseFromDeviations(const CIonNoisePasses& passes, const CIonNoiseParameter& parameter, uint64_t half,
                         const std::vector<double>& c, const std::vector<double>& l, const std::vector<double>& u,
                         std::vector<double>& noise)
{
    const SIonNoiseSettings& settings = parameter.GetSettings();
    double sum = 0.0;
    int64_t count = 0;
    const auto change = [&](uint64_t block, double sign) {
        const size_t p = passes.First(block);
        const double v = passes.Sample(block);
        // Band and centre are those of the block itself and no longer change, so a leaving block
        // passes the same test as when it joined, and count stays exact.
        if (InBand(settings.m_Variant, settings.m_dWidening, v, l[p], u[p]))
        {
            sum += sign * std::fabs(v - c[p]);
            count += sign > 0.0 ? 1 : -1;
        }
    };
    const auto write = [&](uint64_t block) {
        const double floor = Floor(parameter.GetProperties(), block);
        // A sum of 12 over 4 blocks with factor 1.5 gives 4.5, which wins over a floor of 3. count
        // decides whether the span is empty, as the running sum can keep a rounding residue.
        const double level =
            count > 0 ? std::max(floor, settings.m_dDeviationFactor * sum / static_cast<double>(count)) : floor;
        for (size_t i = passes.First(block); i < passes.End(block); ++i)
        {
            noise[i] = level;
        }
    };
    const uint64_t whole = passes.WholeBlocks();
    for (uint64_t block = 0; block <= half; ++block)
    {
        change(block, 1.0);
    }
    write(0);
    for (uint64_t t = 1; t < whole; ++t)
    {
        if (t + half < whole)
        {
            change(t + half, 1.0);
        }
        if (t > half)
        {
            change(t - half - 1, -1.0);
        }
        write(t);
    }
    // A shorter last block joins only now, so the levels of the whole blocks do not depend on it.
    if (passes.LastBlock() == whole)
    {
        change(whole, 1.0);
        if (whole > half)
        {
            change(whole - half - 1, -1.0);
        }
        write(whole);
    }
}

bool Variant(uint32_t value, SVariant& variant)
{
    switch (value)
    {
    case 1:
        variant = {0.5, 0.0, 0.9, true};
        return true;
    case 2:
        variant = {0.5, 0.25, 0.75, true};
        return true;
    case 0:
        // With a centre fraction of 1.0 the centre series follows the window's maximum; as noise
        // is false, the core returns that series as the noise.
        variant = {1.0, 0.0, 1.0, false};
        return true;
    default:
        return false;
    }
}

} // namespace

uint64_t IonNoiseWindowLength(const Koru::WUN::ICalibrationTransformator& transformator,
                              const std::vector<double>& y)
{
    const uint64_t n = y.size();
    if (n == 0)
    {
        return 0;
    }
    const auto last = static_cast<int32_t>(std::min<uint64_t>(n - 1, std::numeric_limits<int32_t>::max()));
    // First mass 100 and last mass 1800 give mid = 1000, e = 1 and f = 1.15; mid = 10000 gives e =
    // 2 and f = 1.3225. Below 1000, f stays at 1.15. The window is the index distance between mid
    // / f and mid * f.
    const double mid = transformator.IndexToMass(0) + 0.5 * transformator.IndexToMass(last);
    const double e = std::log10(mid) - 2.0;
    const double f = std::pow(1.15, e >= 1.0 ? e : 1.0);
    const int64_t d =
        int64_t{transformator.MassToIndex(mid * f)} - int64_t{transformator.MassToIndex(mid / f)};
    uint64_t w = static_cast<uint64_t>(d) > 11 ? static_cast<uint64_t>(d) : 11;
    return std::min(w, n);
}

uint64_t IonNoiseHistogramBinCount(const std::vector<double>& y, const CIonNoiseParameter& parameter)
{
    double top = 0.0;
    if (!y.empty())
    {
        top = *std::max_element(y.begin(), y.end());
    }
    const double q = top / parameter.GetSettings().m_dBinWidth;
    uint64_t bins = 0;
    // Converting a double of 2^64 or more to uint64_t is undefined, so it is clamped. A negative
    // or NaN quotient leaves bins at 0 and ends at the minimum of 1000.
    if (q >= 18446744073709551616.0)
    {
        bins = std::numeric_limits<uint64_t>::max();
    }
    else if (q > 0.0)
    {
        bins = static_cast<uint64_t>(q);
    }
    // Starts with a hundredth of the bins the maximum would need, as ExtendAbove widens the range
    // on demand: a maximum of 1000000 at width 1 gives 10000 bins.
    return std::max<uint64_t>(bins / 100, 1000);
}

uint32_t IonNoiseEstimateCore(SingleIonNoiseEstimator& work, const std::vector<double>& y,
                              const IonNoiseTransformatorPtr& transformator, const CIonNoiseParameter& parameter,
                              std::vector<double>& noise, std::vector<double>& centre)
{
    const SIonNoiseSettings& settings = parameter.GetSettings();
    SVariant variant{};
    if (!Variant(settings.m_Variant, variant))
    {
        return kIonNoiseUnknownVariant;
    }
    if (!transformator)
    {
        return kIonNoiseNoTransformator;
    }
    const double width = settings.m_dBinWidth;
    const uint64_t s = settings.m_BlockLength;
    if (y.empty() || s == 0 || !(std::isfinite(width) && width > 0.0) ||
        !std::all_of(y.begin(), y.end(), [](double v) { return std::isfinite(v); }))
    {
        return kIonNoiseDataUnusable;
    }
    const uint64_t window = IonNoiseWindowLength(*transformator, y);
    uint64_t blocks = window / s;
    // An odd count gives the window a centre block. Window 200 with blocks of 10 gives 20, raised
    // to 21, so half is 10 and the check below asks for 31 whole blocks. That keeps the opening
    // within the data and the block arithmetic of the passes from wrapping.
    if (blocks % 2 == 0)
    {
        ++blocks;
    }
    const uint64_t half = (blocks - 1) / 2;
    if (y.size() / s < 3 * half + 1)
    {
        return kIonNoiseDataUnusable;
    }
    Histogram& histogram = work.m_Histogram;
    uint64_t bins = histogram.m_BinCount;
    // Only the number of bins carries over from an earlier estimation in work; the counts start
    // anew.
    if (histogram.m_Bins.empty() || histogram.m_BinWidth == 0.0)
    {
        bins = IonNoiseHistogramBinCount(y, parameter);
    }
    if (bins > kIonNoiseMaxBins)
    {
        return kIonNoiseHistogramTooLarge;
    }
    // A fresh histogram of C empty bins of width w from 0.
    Histogram fresh;
    fresh.m_BinWidth = width;
    fresh.m_BinCount = bins;
    fresh.m_Bins.assign(bins, 0);
    fresh.m_UpperEdge = static_cast<double>(bins) * width;

    const size_t n = y.size();
    std::vector<double> c(n, 0.0);
    std::vector<double> l(n, 0.0);
    std::vector<double> u(n, 0.0);
    std::vector<double> level(n, 0.0);
    try
    {
        CIonNoisePasses passes(fresh, y, s, half, variant);
        passes.Run(c, l, u);
        if (variant.noise)
        {
            NoiseFromDeviations(passes, parameter, half, c, l, u, level);
        }
    }
    catch (const SIonNoiseFailure& failure)
    {
        return failure.status;
    }
    // Outputs and work are written only from here on, so a failure caught above leaves them as
    // they were.
    histogram = std::move(fresh);
    if (variant.noise)
    {
        work.m_Lower = std::move(l);
        work.m_Upper = std::move(u);
        noise = std::move(level);
        centre = std::move(c);
    }
    else
    {
        noise = c;
        centre = std::move(c);
    }
    return CODES::kSuccess;
}

uint32_t IonNoiseEstimate(SingleIonNoiseEstimator& work, const std::vector<double>& y,
                          const IonNoiseTransformatorPtr& transformator, const CIonNoiseParameter& parameter,
                          CNoiseResultByVector& result)
{
    const IonNoiseTransformatorPtr held = transformator;
    std::vector<double> noise;
    std::vector<double> centre;
    const uint32_t status = IonNoiseEstimateCore(work, y, held, parameter, noise, centre);
    if (status != CODES::kSuccess)
    {
        // The result is filled on failure too, so a caller can tell the floor line from an
        // estimate only by the status.
        noise = FloorSeries(y, parameter);
    }
    double sum = 0.0;
    double minimum = std::numeric_limits<double>::max();
    for (const double v : noise)
    {
        sum += v;
        minimum = std::min(minimum, v);
    }
    // An empty y leaves no noise values: the mean is then NaN and the minimum stays at the largest
    // double.
    const double mean = noise.empty() ? std::numeric_limits<double>::quiet_NaN() : sum / static_cast<double>(noise.size());
    result.SetNoise(noise, mean, minimum);
    return status;
}

} // namespace KORU::QOR
