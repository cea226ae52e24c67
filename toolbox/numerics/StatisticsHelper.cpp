/*
 * Computes means, variances, covariances, correlations and standardised values, mostly handed back
 * through reference parameters. MeanAndVariance is the base: its means go into
 * CovarianceFromMeans, and the deviations then scale that covariance to a correlation. The
 * per-sample and per-column methods accept vectors or pointers to vectors, and file-local
 * templates serve both forms through the SampleOf and RowOf overloads. Output lists are sized
 * here, except in Standardize and SquaredDifferences, which write only into elements the caller
 * already has. Order matters where one result feeds the next: means come before covariances, and
 * column statistics before any row is rewritten.
 */
#include "toolbox/numerics/StatisticsHelper.h"

#include "toolbox/numerics/SpecialFunctions.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

double CStatisticsHelper::CriticalZ(double level, bool twoSided) const
{
    CSpecialFunctions sf;
    uint32_t status = 1;
    const double p = twoSided ? (1.0 - level) / 2.0 : 1.0 - level;
    return sf.NormalQuantile(&status, p, 0.0, 1.0, 0, 0);
}

// A NaN fails both comparisons and comes out as -1.
double CStatisticsHelper::Sign(double x)
{
    if (x > 0.0)
    {
        return 1.0;
    }
    return x == 0.0 ? 0.0 : -1.0;
}

// Works in two passes, because the deviations need the finished mean; summing squared deviations
// also loses less precision than subtracting two large sums. For {2, 4, 6} the mean is 4, the
// squares add up to 8 and the variance is 8 / 2 = 4. Empty input gives 0 for both.
void CStatisticsHelper::MeanAndVariance(const Vector& x, double& mean, double& variance) const
{
    const size_t n = x.size();
    double sum = 0.0;
    for (double v : x)
    {
        sum += v;
    }
    mean = n > 0 ? sum / static_cast<double>(n) : 0.0;
    double squares = 0.0;
    for (double v : x)
    {
        squares += (v - mean) * (v - mean);
    }
    variance = n >= 2 ? squares / static_cast<double>(n - 1) : squares;
}

void CStatisticsHelper::Variance(const Vector& x, double& variance) const
{
    double mean = 0.0;
    MeanAndVariance(x, mean, variance);
}

void CStatisticsHelper::MeanAndStandardDeviation(const Vector& x, double& mean, double& sd) const
{
    double variance = 0.0;
    MeanAndVariance(x, mean, variance);
    sd = std::sqrt(variance);
}

void CStatisticsHelper::StandardDeviation(const Vector& x, double& sd) const
{
    double mean = 0.0;
    MeanAndStandardDeviation(x, mean, sd);
}

// The caller supplies the means, so the matrix code can compute them once per sample instead of
// once per pair.
void CStatisticsHelper::CovarianceFromMeans(const Vector& x, const Vector& y, double mx, double my,
                                            double& cov) const
{
    const size_t n = std::min(x.size(), y.size());
    double sum = 0.0;
    for (size_t k = 0; k < n; ++k)
    {
        sum += (x[k] - mx) * (y[k] - my);
    }
    cov = n >= 2 ? sum / static_cast<double>(n - 1) : sum;
}

void CStatisticsHelper::Covariance(const Vector& x, const Vector& y, double& cov) const
{
    double mx = 0.0;
    double my = 0.0;
    double vx = 0.0;
    double vy = 0.0;
    MeanAndVariance(x, mx, vx);
    MeanAndVariance(y, my, vy);
    CovarianceFromMeans(x, y, mx, my, cov);
}

// r first holds the covariance and is then divided by each deviation in turn. A constant sample
// such as {5, 5, 5} has deviation 0 and covariance 0, so skipping its division leaves r at 0
// instead of 0 / 0.
void CStatisticsHelper::CorrelationAndDeviations(const Vector& x, const Vector& y, double& r, double& sdx,
                                                 double& sdy) const
{
    double mx = 0.0;
    double my = 0.0;
    MeanAndStandardDeviation(x, mx, sdx);
    MeanAndStandardDeviation(y, my, sdy);
    CovarianceFromMeans(x, y, mx, my, r);
    if (sdx != 0.0)
    {
        r /= sdx;
    }
    if (sdy != 0.0)
    {
        r /= sdy;
    }
}

void CStatisticsHelper::Correlation(const Vector& x, const Vector& y, double& r) const
{
    double sdx = 0.0;
    double sdy = 0.0;
    CorrelationAndDeviations(x, y, r, sdx, sdy);
}

// Visits each pair once (j < i). s counts pairs ordered alike minus pairs ordered oppositely,
// while sx2 and sy2 count the pairs not tied in x and in y. For x = {1, 1, 2} and y = {1, 2, 3}, s
// = 2, sx2 = 2 and sy2 = 3, so tau = 2 / sqrt(6), about 0.816. If all values of either input are
// equal, the result is 0 / 0. The work grows with the square of the length.
void CStatisticsHelper::KendallTau(const Vector& x, const Vector& y, double& tau) const
{
    const size_t n = std::min(x.size(), y.size());
    double s = 0.0;
    double sx2 = 0.0;
    double sy2 = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        for (size_t j = 0; j < i; ++j)
        {
            const double sx = Sign(x[i] - x[j]);
            const double sy = Sign(y[i] - y[j]);
            s += sx * sy;
            sx2 += sx * sx;
            sy2 += sy * sy;
        }
    }
    tau = s / (std::sqrt(sy2) * std::sqrt(sx2));
}

// The weights must not sum to 0, since W is a divisor. Multiplying all weights by one factor
// changes nothing, because the final correction uses the number of values and not W. For x = {1,
// 3} and w = {1, 3}, the mean is 10 / 4 = 2.5, A = 3 and B = 0, so the variance is 3 / 4 * 2 =
// 1.5.
bool CStatisticsHelper::WeightedMeanAndVariance(const Vector& x, const Vector& w, double& mean,
                                                double& variance) const
{
    mean = 0.0;
    variance = 0.0;
    if (x.size() != w.size())
    {
        return false;
    }
    const size_t n = x.size();
    if (n < 2)
    {
        return true;
    }
    double W = 0.0;
    double wx = 0.0;
    for (size_t k = 0; k < n; ++k)
    {
        W += w[k];
        wx += w[k] * x[k];
    }
    mean = wx / W;
    double A = 0.0;
    double B = 0.0;
    for (size_t k = 0; k < n; ++k)
    {
        const double d = x[k] - mean;
        A += w[k] * d * d;
        // B would be 0 in exact arithmetic; subtracting its square below takes out the rounding
        // error left in the mean.
        B += w[k] * d;
    }
    const double nd = static_cast<double>(n);
    variance = (A / W - B * B / (W * W)) * nd / (nd - 1.0);
    return true;
}

// With deviation 0 the value is only centred, so a constant column becomes zeros instead of
// dividing by zero. Values beyond the shortest input stay as they were.
void CStatisticsHelper::Standardize(const Vector& means, const Vector& sds, Vector& values) const
{
    const size_t n = std::min({means.size(), sds.size(), values.size()});
    for (size_t k = 0; k < n; ++k)
    {
        values[k] -= means[k];
        if (sds[k] != 0.0)
        {
            values[k] /= sds[k];
        }
    }
}

// The caller must size out beforehand. Elements past the shortest vector keep their old contents,
// so a reused buffer has to be cleared between calls.
void CStatisticsHelper::SquaredDifferences(const Vector& a, const Vector& b, Vector& out) const
{
    const size_t n = std::min({a.size(), b.size(), out.size()});
    for (size_t k = 0; k < n; ++k)
    {
        out[k] = (a[k] - b[k]) * (a[k] - b[k]);
    }
}

namespace
{

// The sample behind an entry of either list form; null for a null pointer.
const CStatisticsHelper::Vector* SampleOf(const CStatisticsHelper::Vector& v)
{
    return &v;
}

const CStatisticsHelper::Vector* SampleOf(const CStatisticsHelper::Vector* v)
{
    return v;
}

// Writable counterpart of SampleOf, for rows that are changed in place. A null pointer passes
// through, so the result must be tested before use.
CStatisticsHelper::Vector* RowOf(CStatisticsHelper::Vector& v)
{
    return &v;
}

CStatisticsHelper::Vector* RowOf(CStatisticsHelper::Vector* v)
{
    return v;
}

// A null sample keeps its zeros, so means[i] and sds[i] still belong to samples[i].
template <typename List>
void MeansAndDeviationsOf(const CStatisticsHelper& helper, const List& samples, CStatisticsHelper::Vector& means,
                          CStatisticsHelper::Vector& sds)
{
    means.assign(samples.size(), 0.0);
    sds.assign(samples.size(), 0.0);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        if (const CStatisticsHelper::Vector* s = SampleOf(samples[i]))
        {
            helper.MeanAndStandardDeviation(*s, means[i], sds[i]);
        }
    }
}

// Gathers each column into a vector so that MeanAndVariance can be reused. The divisor follows the
// entries really present: rows {1, 2} and {3} give column 0 the mean 2 and deviation sqrt(2), and
// column 1 the mean 2 and deviation 0. An empty list or a null first row gives empty outputs.
template <typename List>
void ColumnsOf(const CStatisticsHelper& helper, const List& rows, CStatisticsHelper::Vector& means,
               CStatisticsHelper::Vector& sds)
{
    const CStatisticsHelper::Vector* first = rows.empty() ? nullptr : SampleOf(rows[0]);
    const size_t d = first != nullptr ? first->size() : 0;
    means.assign(d, 0.0);
    sds.assign(d, 0.0);
    CStatisticsHelper::Vector column;
    for (size_t c = 0; c < d; ++c)
    {
        column.clear();
        for (const auto& entry : rows)
        {
            const CStatisticsHelper::Vector* row = SampleOf(entry);
            if (row != nullptr && c < row->size())
            {
                column.push_back((*row)[c]);
            }
        }
        double variance = 0.0;
        helper.MeanAndVariance(column, means[c], variance);
        sds[c] = std::sqrt(variance);
    }
}

// All column statistics are finished before the first row changes; otherwise they would mix raw
// and scaled values. The returned means and deviations describe the original data. Each row should
// be listed once, as a repeated pointer would be standardised again.
template <typename List>
void StandardizeRows(const CStatisticsHelper& helper, List& rows, CStatisticsHelper::Vector& means,
                     CStatisticsHelper::Vector& sds)
{
    means.clear();
    sds.clear();
    std::vector<const CStatisticsHelper::Vector*> view;
    for (auto& entry : rows)
    {
        view.push_back(RowOf(entry));
    }
    ColumnsOf(helper, view, means, sds);
    for (auto& entry : rows)
    {
        if (CStatisticsHelper::Vector* row = RowOf(entry))
        {
            helper.Standardize(means, sds, *row);
        }
    }
}

} // namespace

void CStatisticsHelper::SampleMeansAndDeviations(const std::vector<Vector>& samples, Vector& means, Vector& sds) const
{
    MeansAndDeviationsOf(*this, samples, means, sds);
}

void CStatisticsHelper::SampleMeansAndDeviations(const std::vector<const Vector*>& samples, Vector& means,
                                                 Vector& sds) const
{
    MeansAndDeviationsOf(*this, samples, means, sds);
}

void CStatisticsHelper::ColumnMeansAndDeviations(const std::vector<Vector>& rows, Vector& means, Vector& sds) const
{
    ColumnsOf(*this, rows, means, sds);
}

void CStatisticsHelper::ColumnMeansAndDeviations(const std::vector<const Vector*>& rows, Vector& means,
                                                 Vector& sds) const
{
    ColumnsOf(*this, rows, means, sds);
}

void CStatisticsHelper::StandardizeColumns(std::vector<Vector>& rows, Vector& means, Vector& sds) const
{
    StandardizeRows(*this, rows, means, sds);
}

void CStatisticsHelper::StandardizeColumns(const std::vector<Vector*>& rows, Vector& means, Vector& sds) const
{
    // Copies only the pointers, so the caller's own rows are the ones rewritten.
    std::vector<Vector*> copy = rows;
    StandardizeRows(*this, copy, means, sds);
}

void CStatisticsHelper::SampleDeviations(const std::vector<Vector>& samples, Vector& sds) const
{
    Vector means;
    MeansAndDeviationsOf(*this, samples, means, sds);
}

void CStatisticsHelper::SampleDeviations(const std::vector<const Vector*>& samples, Vector& sds) const
{
    Vector means;
    MeansAndDeviationsOf(*this, samples, means, sds);
}

namespace
{

// Diagonal and off-diagonal of the correlation (scaled) or covariance form.
void MomentMatrix(const CStatisticsHelper& helper, const std::vector<CStatisticsHelper::Vector>& samples,
                  std::vector<CStatisticsHelper::Vector>& matrix, bool correlation)
{
    CStatisticsHelper::Vector means;
    CStatisticsHelper::Vector sds;
    helper.SampleMeansAndDeviations(samples, means, sds);
    const size_t n = samples.size();
    // This wipes matrix before the samples are read below, so the two must be different objects.
    matrix.assign(n, CStatisticsHelper::Vector(n, 0.0));
    for (size_t i = 0; i < n; ++i)
    {
        // In the correlation form the diagonal is set to 1 directly, even for a constant sample;
        // in the covariance form the squared deviation restores the variance.
        matrix[i][i] = correlation ? 1.0 : sds[i] * sds[i];
        // Only pairs above the diagonal are computed; each value is then mirrored, which keeps the
        // matrix exactly symmetric.
        for (size_t j = i + 1; j < n; ++j)
        {
            double c = 0.0;
            helper.CovarianceFromMeans(samples[i], samples[j], means[i], means[j], c);
            if (correlation)
            {
                if (sds[i] != 0.0)
                {
                    c /= sds[i];
                }
                if (sds[j] != 0.0)
                {
                    c /= sds[j];
                }
            }
            matrix[i][j] = c;
            matrix[j][i] = c;
        }
    }
}

} // namespace

void CStatisticsHelper::CorrelationMatrix(const std::vector<Vector>& samples, std::vector<Vector>& matrix) const
{
    MomentMatrix(*this, samples, matrix, true);
}

void CStatisticsHelper::CovarianceMatrix(const std::vector<Vector>& samples, std::vector<Vector>& matrix) const
{
    MomentMatrix(*this, samples, matrix, false);
}

void CStatisticsHelper::KendallMatrix(const std::vector<Vector>& samples, std::vector<Vector>& matrix) const
{
    const size_t n = samples.size();
    matrix.assign(n, Vector(n, 0.0));
    for (size_t i = 0; i < n; ++i)
    {
        // Starts at i, so the diagonal goes through KendallTau too: it is 1 up to rounding for a
        // sample with two different values, and NaN for a constant one.
        for (size_t j = i; j < n; ++j)
        {
            double tau = 0.0;
            KendallTau(samples[i], samples[j], tau);
            matrix[i][j] = tau;
            matrix[j][i] = tau;
        }
    }
}

} // namespace KORU::QOR
