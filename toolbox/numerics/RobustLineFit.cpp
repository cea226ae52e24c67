#include "toolbox/numerics/RobustLineFit.h"

#include "toolbox/core/Selection.h"
#include "toolbox/core/ToolboxCodes.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace KORU::QOR
{

namespace
{

// A sign sum this close to 0 counts as 0: the slope is a minimum.
constexpr double kSignSumZero = 1e-7;

// One evaluation of the slope function over the first n pairs.
struct SSlopeTrial
{
    double slope = 0.0;
    double signSum = 0.0;
    double deviationSum = 0.0;
    double intercept = 0.0;
};

// false when the residual copy cannot be allocated.
bool EvaluateSlope(double b, const double* x, const double* y, uint64_t n, SSlopeTrial& trial)
{
    trial.slope = b;
    trial.signSum = 0.0;
    trial.deviationSum = 0.0;
    if (n == 0)
    {
        return true;
    }
    std::vector<double> residuals;
    try
    {
        residuals.resize(n);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    for (uint64_t i = 0; i < n; ++i)
    {
        residuals[i] = y[i] - b * x[i];
    }
    // The median: rank (n + 1) / 2 for odd n, the mean of ranks n / 2 and
    // n / 2 + 1 for even n (the second selection runs on the partitioned copy).
    double a = 0.0;
    if (n % 2 == 1)
    {
        a = SelectRank(residuals.data(), n, (n + 1) / 2);
    }
    else
    {
        const double lower = SelectRank(residuals.data(), n, n / 2);
        const double upper = SelectRank(residuals.data(), n, n / 2 + 1);
        a = (lower + upper) / 2.0;
    }
    trial.intercept = a;
    for (uint64_t i = 0; i < n; ++i)
    {
        double d = y[i] - (b * x[i] + a);
        trial.deviationSum += std::fabs(d);
        if (y[i] != 0.0)
        {
            d /= std::fabs(y[i]);
        }
        if (std::fabs(d) > kSignSumZero)
        {
            trial.signSum += d >= 0.0 ? x[i] : -x[i];
        }
    }
    return true;
}

} // namespace

double RobustLineFitSlopeFunction(double b, const std::vector<double>& x, const std::vector<double>& y,
                                  double& deviationSum, double& intercept)
{
    const uint64_t n = std::min(x.size(), y.size());
    SSlopeTrial trial;
    if (!EvaluateSlope(b, x.data(), y.data(), n, trial))
    {
        return 0.0;
    }
    deviationSum = trial.deviationSum;
    if (n > 0)
    {
        intercept = trial.intercept;
    }
    return trial.signSum;
}

uint32_t RobustLineFit(const std::vector<double>& x, const std::vector<double>& y, uint64_t n, double& a, double& b,
                       double& meanDeviation)
{
    n = std::min<uint64_t>({n, x.size(), y.size()});
    const double* px = x.data();
    const double* py = y.data();
    bool allEqual = true;
    for (uint64_t i = 1; i < n && allEqual; ++i)
    {
        allEqual = px[i] == px[0];
    }
    if (n < 2 || allEqual)
    {
        return CODES::kSingularSystem;
    }

    // Least-squares start and the standard error of its slope.
    double sx = 0.0, sy = 0.0, sxy = 0.0, sxx = 0.0;
    for (uint64_t i = 0; i < n; ++i)
    {
        sx += px[i];
        sy += py[i];
        sxy += px[i] * py[i];
        sxx += px[i] * px[i];
    }
    const double count = static_cast<double>(n);
    const double del = count * sxx - sx * sx;
    if (!(del > 0.0))
    {
        return CODES::kSingularSystem;
    }
    const double a0 = (sxx * sy - sx * sxy) / del;
    const double b0 = (count * sxy - sx * sy) / del;
    double chisq = 0.0;
    for (uint64_t i = 0; i < n; ++i)
    {
        const double r = py[i] - (b0 * px[i] + a0);
        chisq += r * r;
    }
    const double sigb = std::sqrt(chisq / del);

    // The last evaluated trial gives the result; the search ends at once on
    // a trial whose sign sum counts as 0. (Taking such a sum as a sign, the
    // bisection would drift away from the minimum it had already found.)
    SSlopeTrial last;
    bool found = false;
    bool failed = false;
    const auto evaluate = [&](double slope) {
        failed = failed || !EvaluateSlope(slope, px, py, n, last);
        found = !failed && std::fabs(last.signSum) < kSignSumZero;
        return last.signSum;
    };

    double b1 = b0;
    double f1 = evaluate(b1);
    if (!found && !failed)
    {
        double b2 = f1 < 0.0 ? b1 - 3.0 * sigb : b1 + 3.0 * sigb;
        double f2 = evaluate(b2);
        if (b2 != b1)
        {
            while (!found && !failed && f1 * f2 > 0.0)
            {
                f1 = f2;
                const double next = 2.0 * b2 - b1;
                b1 = b2;
                b2 = next;
                f2 = evaluate(b2);
            }
            while (!found && !failed && std::fabs(b2 - b1) > 0.01 * sigb)
            {
                const double mid = (b1 + b2) / 2.0;
                if (mid == b1 || mid == b2)
                {
                    break;
                }
                const double f = evaluate(mid);
                if (f * f1 >= 0.0)
                {
                    f1 = f;
                    b1 = mid;
                }
                else
                {
                    b2 = mid;
                }
            }
        }
    }
    if (failed)
    {
        return CODES::kWorkCopyNotAllocated;
    }
    a = last.intercept;
    b = last.slope;
    meanDeviation = last.deviationSum / count;
    return CODES::kSuccess;
}

} // namespace KORU::QOR
