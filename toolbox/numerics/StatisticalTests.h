// Classical hypothesis tests: Student's t test and one-way analysis of
// variance, the Wilcoxon rank-sum and Kruskal-Wallis tests, Pearson's and
// Kendall's correlation tests and the Anderson-Darling normality test.
//
// Every test writes status 1 first, resets its record (PValue 1, zeros),
// reports bad input through the status and returns the record's PValue;
// nothing throws for bad input. Alternatives: 0 two-sided, 1 less,
// 2 greater. Statuses: 4 form not provided, 4200 confidence level out of
// range, 4201 too few or mismatched observations or a missing group, 4202
// zero spread; codes of the special functions pass through (the t test
// turns 4104 back into 1).
#pragma once

#include "toolbox/numerics/StatisticalTestTypes.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CStatisticalTests
{
public:
    using Vector = std::vector<double>;
    using Groups = std::vector<const Vector*>;

    double TTest(uint32_t* status, CStatisticalTestResultTTest* result, const Vector& x, const Vector& y,
                 int32_t alternative, double confidenceLevel, double mu, bool paired, bool varEqual) const;
    double OneSampleTTest(uint32_t* status, CStatisticalTestResultTTest* result, const Vector& x, int32_t alternative,
                          double confidenceLevel, double mu) const;
    double OneWayAnova(uint32_t* status, CStatisticalTestResultAnova* result, const Groups& groups,
                       bool varEqual) const;
    double WilcoxonTest(uint32_t* status, CStatisticalTestResultWilcoxon* result, const Vector& x, const Vector& y,
                        int32_t alternative, double confidenceLevel, double mu, bool paired, bool exact, bool correct,
                        bool interval) const;
    double KruskalWallisTest(uint32_t* status, CStatisticalTestResultKruskal* result, const Groups& groups) const;
    double PearsonTest(uint32_t* status, CStatisticalTestResultPearson* result, const Vector& x, const Vector& y,
                       double confidenceLevel, int32_t alternative) const;
    double KendallTest(uint32_t* status, CStatisticalTestResultKendall* result, const Vector& x, const Vector& y,
                       double confidenceLevel, int32_t alternative, bool exact) const;
    double AndersonDarlingTest(uint32_t* status, CStatisticalTestResultNormality* result, Vector x) const;
    // The p-value of the Anderson-Darling test for the modified statistic
    // AA (piecewise exponential, each row from its lower threshold on).
    static double AndersonDarlingPValue(double AA);
};

} // namespace KORU::QOR
