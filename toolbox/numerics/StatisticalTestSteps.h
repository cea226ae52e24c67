// Steps the hypothesis tests share: the working samples of a one-sample,
// paired or two-sample test and the p-value of a statistic for the
// alternative.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace KORU::QOR::StatisticalTestSteps
{

// false when paired samples are missing or differ in size. Paired: a holds
// the differences x - y and b stays empty; else a = x and b = y.
inline bool WorkingSamples(const std::vector<double>& x, const std::vector<double>& y, bool paired,
                           std::vector<double>& a, std::vector<double>& b)
{
    if ((paired && y.empty()) || (!y.empty() && paired && y.size() != x.size()))
    {
        return false;
    }
    a.clear();
    b.clear();
    if (paired)
    {
        for (size_t i = 0; i < x.size(); ++i)
        {
            a.push_back(x[i] - y[i]);
        }
    }
    else
    {
        a = x;
        b = y;
    }
    return true;
}

// P = P(S <= s): less gives P, greater 1 - P, any other code two-sided.
inline double PValueFor(int32_t alternative, double P)
{
    if (alternative == 1)
    {
        return P;
    }
    if (alternative == 2)
    {
        return 1.0 - P;
    }
    return 2.0 * std::min(P, 1.0 - P);
}

} // namespace KORU::QOR::StatisticalTestSteps
