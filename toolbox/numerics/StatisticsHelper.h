// Descriptive statistics over vectors of doubles: moments, covariance and
// correlation (Pearson and Kendall's tau-b), weighted moments,
// standardisation, per-sample and per-column statistics, correlation and
// covariance matrices, grouping of correlated items, distances within a
// point set, the ROC curve of a scored classification and a bivariate
// confidence ellipse. One class holds them all; it has no data.
//
// Variances are sample variances (divisor n - 1) for n >= 2; below that the
// sum of squared deviations (0) is returned. Every loop is bounded by the
// sizes the inputs really have: short rows, short means or deviations and
// short outputs are not read or written past their ends, and null sample
// pointers are skipped. Degenerate inputs otherwise give IEEE results
// (KendallTau of empty input, RatesAtCut with an absent class, a single
// point in PairwiseDistances).
#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace KORU::QOR
{

class CStatisticsHelper
{
public:
    using Vector = std::vector<double>;
    using Group = std::set<uint32_t>;
    using Point = std::pair<double, double>;
    using LabelledScore = std::pair<double, int32_t>;

    // The upper standard-normal quantile at (1 - level) / 2 (two-sided) or
    // 1 - level.
    double CriticalZ(double level, bool twoSided) const;
    static double Sign(double x);

    void MeanAndVariance(const Vector& x, double& mean, double& variance) const;
    void Variance(const Vector& x, double& variance) const;
    void MeanAndStandardDeviation(const Vector& x, double& mean, double& sd) const;
    void StandardDeviation(const Vector& x, double& sd) const;
    // Over the first min(size x, size y) pairs.
    void CovarianceFromMeans(const Vector& x, const Vector& y, double mx, double my, double& cov) const;
    void Covariance(const Vector& x, const Vector& y, double& cov) const;
    // cov / sd_x / sd_y, each division skipped when that deviation is 0.
    void Correlation(const Vector& x, const Vector& y, double& r) const;
    void CorrelationAndDeviations(const Vector& x, const Vector& y, double& r, double& sdx, double& sdy) const;
    void KendallTau(const Vector& x, const Vector& y, double& tau) const;
    // false (both outputs 0) for sizes that differ; true with zeros below 2
    // values.
    bool WeightedMeanAndVariance(const Vector& x, const Vector& w, double& mean, double& variance) const;

    void Standardize(const Vector& means, const Vector& sds, Vector& values) const;
    void SquaredDifferences(const Vector& a, const Vector& b, Vector& out) const;

    void SampleMeansAndDeviations(const std::vector<Vector>& samples, Vector& means, Vector& sds) const;
    void SampleMeansAndDeviations(const std::vector<const Vector*>& samples, Vector& means, Vector& sds) const;
    // One mean and deviation per column of the first row; a shorter row
    // contributes to the columns it has.
    void ColumnMeansAndDeviations(const std::vector<Vector>& rows, Vector& means, Vector& sds) const;
    void ColumnMeansAndDeviations(const std::vector<const Vector*>& rows, Vector& means, Vector& sds) const;
    void StandardizeColumns(std::vector<Vector>& rows, Vector& means, Vector& sds) const;
    void StandardizeColumns(const std::vector<Vector*>& rows, Vector& means, Vector& sds) const;
    void SampleDeviations(const std::vector<Vector>& samples, Vector& sds) const;
    void SampleDeviations(const std::vector<const Vector*>& samples, Vector& sds) const;

    void CorrelationMatrix(const std::vector<Vector>& samples, std::vector<Vector>& matrix) const;
    void CovarianceMatrix(const std::vector<Vector>& samples, std::vector<Vector>& matrix) const;
    void KendallMatrix(const std::vector<Vector>& samples, std::vector<Vector>& matrix) const;

    // Connected components of |M[i][j]| >= threshold, by smallest index;
    // single indices form no group.
    void GroupByThreshold(const std::vector<Vector>& matrix, double threshold, std::vector<Group>& groups) const;
    // Appends every intersection of a group of a with one of b that has
    // more than one member; out is not cleared.
    void IntersectGroups(const std::vector<Group>& a, const std::vector<Group>& b, std::vector<Group>& out) const;

    void PairwiseDistances(const std::vector<Vector>& points, Vector& centroid, double& meanDistance,
                           double& maxDistance, double& minDistance) const;
    // (true-positive rate, false-positive rate) when the first cut + 1
    // entries of the score-sorted list are taken as positives.
    void RatesAtCut(const std::vector<LabelledScore>& sorted, uint32_t cut, Point& point) const;
    // Points (false-positive rate, true-positive rate) and the area, never
    // below 0.5 (the reversed classifier's curve otherwise). Scores and
    // labels of different sizes give an empty curve and area 0.
    void RocCurve(const Vector& scores, const std::vector<int32_t>& labels, std::vector<Point>& curve,
                  double& area) const;
    // Centre, the two semi-axes of the sample covariance (larger
    // eigenvalue first) and the F factor of the confidence region; nothing
    // for sizes that differ or a level outside (0, 1).
    void ConfidenceEllipse(const Vector& x, const Vector& y, double centre[2], double axis1[2], double axis2[2],
                           double& factor, double level) const;
};

} // namespace KORU::QOR
