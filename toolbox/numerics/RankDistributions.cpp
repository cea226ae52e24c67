// Exact null distributions of the Wilcoxon rank-sum and Kendall
// statistics, and the sorted pairwise differences of two samples.
#include "toolbox/numerics/SpecialFunctions.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace KORU::QOR
{

// Number of ways the rank-sum statistic of samples of sizes m and n can equal k, computed by
// recursion and kept in m_vWilcoxon for later calls. For sizes 2 and 3 the counts for k = 0 to 6
// are 1, 1, 2, 2, 2, 1, 1, which add up to the 10 possible arrangements.
double CSpecialFunctions::WilcoxonCount(int32_t k, int32_t m, int32_t n)
{
    const int64_t u = static_cast<int64_t>(m) * n;
    const int64_t c = u / 2;
    if (k < 0 || k > u)
    {
        return 0.0;
    }
    // The counts are symmetric about u / 2, so only the lower half is stored: with sizes 2 and 3,
    // k = 5 is read from cell 1.
    if (k > c)
    {
        k = static_cast<int32_t>(u - k);
    }
    // Swapping the samples does not change the count, so both orders share the entry under
    // (smaller, larger).
    const auto i = static_cast<size_t>(std::min(m, n));
    const auto j = static_cast<size_t>(std::max(m, n));
    if (m_vWilcoxon.size() < i + 1)
    {
        m_vWilcoxon.resize(i + 1);
    }
    if (m_vWilcoxon[i].size() < j + 1)
    {
        m_vWilcoxon[i].resize(j + 1);
    }
    if (m_vWilcoxon[i][j].empty())
    {
        // -1 marks a cell not yet computed; 0 cannot serve, being a valid count.
        m_vWilcoxon[i][j].assign(static_cast<size_t>(c) + 1, -1.0);
    }
    const auto cell = static_cast<size_t>(k);
    if (m_vWilcoxon[i][j][cell] < 0.0)
    {
        double value = 0.0;
        if (i == 0)
        {
            value = k == 0 ? 1.0 : 0.0;
        }
        else
        {
            // The largest observation belongs either to the first sample, where it exceeds all n
            // of the second and contributes n, or to the second, where it contributes nothing.
            value = WilcoxonCount(k - n, m - 1, n) + WilcoxonCount(k, m, n - 1);
        }
        // The recursion may have grown the table: index it again.
        m_vWilcoxon[i][j][cell] = value;
    }
    return m_vWilcoxon[i][j][cell];
}

namespace
{

// Sample sizes of the exact distributions, rounded; false when one is not
// positive or too large for the count table's indices.
bool RoundedSizes(double m, double n, int32_t& mi, int32_t& ni)
{
    // Halves round up, and the negated comparisons also turn away NaN. With both sizes at most
    // 46340 their product stays below 2^31, so the statistic fits an int32_t.
    const double mr = std::floor(m + 0.5);
    const double nr = std::floor(n + 0.5);
    if (!(mr > 0.0) || !(nr > 0.0) || mr > 46340.0 || nr > 46340.0)
    {
        return false;
    }
    mi = static_cast<int32_t>(mr);
    ni = static_cast<int32_t>(nr);
    return true;
}

} // namespace

double CSpecialFunctions::WilcoxonCdf(uint32_t* status, double q, double m, double n, int lowerTail, int logP)
{
    *status = 1;
    int32_t mi = 0;
    int32_t ni = 0;
    if (IsNaN(q) || !IsFinite(m) || !IsFinite(n) || !RoundedSizes(m, n, mi, ni))
    {
        return RefuseDomain(status);
    }
    const double mn = static_cast<double>(mi) * ni;
    // The small bias keeps a statistic that rounding left just under an integer, such as
    // 2.99999999, from dropping to 2.
    q = std::floor(q + 1e-7);
    if (q < 0.0)
    {
        return TailZero(lowerTail, logP);
    }
    if (q >= mn)
    {
        return TailOne(lowerTail, logP);
    }
    const double c = Choose(status, mi + ni, ni);
    double p = 0.0;
    int tail = lowerTail;
    // Sums whichever tail has fewer terms. With sizes 2 and 3 and q = 4, top is 2 and p = (1 + 1)
    // / 10 = 0.2 is the probability above 4, so the tail flag is flipped and the lower tail comes
    // out as 0.8.
    if (q <= mn / 2.0)
    {
        for (int32_t i = 0; i <= static_cast<int32_t>(q); ++i)
        {
            p += WilcoxonCount(i, mi, ni) / c;
        }
    }
    else
    {
        const auto top = static_cast<int32_t>(mn - q);
        for (int32_t i = 0; i < top; ++i)
        {
            p += WilcoxonCount(i, mi, ni) / c;
        }
        tail = !tail;
    }
    return TailValue(tail, logP, p);
}

double CSpecialFunctions::WilcoxonQuantile(uint32_t* status, double p, double m, double n, int lowerTail, int logP)
{
    int32_t mi = 0;
    int32_t ni = 0;
    if (!IsFinite(p) || !IsFinite(m) || !IsFinite(n) || IsInvalidProb(logP, p) || !RoundedSizes(m, n, mi, ni))
    {
        return RefuseDomain(status);
    }
    const double mn = static_cast<double>(mi) * ni;
    if (p == TailZero(lowerTail, logP))
    {
        return 0.0;
    }
    if (p == TailOne(lowerTail, logP))
    {
        return mn;
    }
    if (logP || !lowerTail)
    {
        p = LowerTailProb(lowerTail, logP, p);
    }
    const double c = Choose(status, mi + ni, ni);
    int32_t q = 0;
    double s = WilcoxonCount(0, mi, ni) / c;
    if (p <= 0.5)
    {
        // The slack stops rounding in the running sum from pushing the answer one step too far.
        // With sizes 2 and 3, p = 0.2 stops at q = 1, where the sum is 0.2.
        const double target = p - 2.220446049250313e-15;
        while (s < target)
        {
            ++q;
            s += WilcoxonCount(q, mi, ni) / c;
        }
        return q;
    }
    // Walks in from the other end by symmetry: with sizes 2 and 3, p = 0.8 gives a target of 0.2,
    // the loop ends at q = 2, and 6 - 2 = 4 is returned.
    const double target = 1.0 - p + 2.220446049250313e-15;
    while (s <= target)
    {
        ++q;
        s += WilcoxonCount(q, mi, ni) / c;
    }
    return mn - q;
}

// Number of permutations of n items with exactly k inversions, memoised in the caller's table. The
// table must already have n + 1 rows, since a row outside it counts as 0.
double CSpecialFunctions::KendallCount(int32_t k, int32_t n, KendallTable& table)
{
    const int64_t u = static_cast<int64_t>(n) * (n - 1) / 2;
    if (k < 0 || k > u || n < 0 || static_cast<size_t>(n) >= table.size())
    {
        return 0.0;
    }
    // This reference survives the recursion because deeper calls fill only lower rows and the
    // outer table is never resized.
    auto& row = table[static_cast<size_t>(n)];
    if (row.empty())
    {
        row.assign(static_cast<size_t>(u) + 1, -1.0);
    }
    const auto cell = static_cast<size_t>(k);
    if (row[cell] < 0.0)
    {
        double value = 0.0;
        if (n == 1)
        {
            value = k == 0 ? 1.0 : 0.0;
        }
        else
        {
            for (int32_t i = 0; i < n; ++i)
            {
                // Placing the n-th item adds between 0 and n - 1 inversions. For n = 3 and k = 1
                // that is 1 + 1 + 0 = 2.
                value += KendallCount(k - i, n - 1, table);
            }
        }
        row[cell] = value;
    }
    return row[cell];
}

// Replaces each statistic in values by its lower-tail probability, in place. The count table is
// shared by all the values of one call and dropped afterwards.
void CSpecialFunctions::KendallCdf(uint32_t* status, std::vector<double>& values, uint32_t n)
{
    *status = 1;
    if (n > 46340)
    {
        *status = 4101;
        return;
    }
    KendallTable table(static_cast<size_t>(n) + 1);
    const auto ni = static_cast<int32_t>(n);
    const int64_t u = static_cast<int64_t>(ni) * (ni - 1) / 2;
    const double permutations = Gamma(status, static_cast<double>(n) + 1.0);
    for (double& v : values)
    {
        const double q = std::floor(v + 1e-7);
        if (q < 0.0)
        {
            v = 0.0;
            continue;
        }
        if (q > static_cast<double>(u))
        {
            v = 1.0;
            continue;
        }
        double sum = 0.0;
        for (int32_t j = 0; j <= static_cast<int32_t>(q); ++j)
        {
            sum += KendallCount(j, ni, table);
        }
        // For n = 3 a statistic of 1 gives (1 + 2) / 3! = 0.5.
        v = sum / permutations;
    }
}

void CSpecialFunctions::PairwiseDifferences(const std::vector<double>& x, const std::vector<double>& y,
                                            std::vector<double>& out)
{
    out.clear();
    out.reserve(x.size() * y.size());
    for (double xi : x)
    {
        for (double yj : y)
        {
            out.push_back(xi - yj);
        }
    }
    // The exact confidence interval reads its bounds by position from this list, so it must be
    // ascending and keep duplicates.
    std::sort(out.begin(), out.end());
}

} // namespace KORU::QOR
