// The central service object of the toolbox: least-squares lines and
// parabolas and percentiles. The handle creates its implementation on the
// first service call.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CCentralServiceImp;

class CCentralService
{
public:
    CCentralService();
    ~CCentralService();
    CCentralService(const CCentralService&) = delete;
    CCentralService& operator=(const CCentralService&) = delete;

    // y = a0 + a1 x. 1; 2400 when the lengths differ (outputs untouched);
    // 2403 when the system is singular (both outputs 0.0).
    uint32_t FitLine(const std::vector<double>& x, const std::vector<double>& y, double& a0, double& a1);

    // y = a0 + a1 x + a2 x^2. 1; 2400 when the lengths differ, 2401 for
    // fewer than three points, 2403 for a singular system; on each failure
    // all three outputs are 0.0.
    uint32_t FitQuadratic(const std::vector<double>& x, const std::vector<double>& y, double& a0, double& a1,
                          double& a2);

    // The fraction-quantile of the first `count` values (the k-th smallest,
    // k = trunc(count * fraction + 0.5) counted from 1, k = 0 giving the
    // smallest) and the mean absolute deviation of those values from it.
    // 1; 1801 for a fraction outside [0, 1] or no values (outputs untouched).
    // A count beyond the vector's length is cut to the length.
    uint32_t GetPercentileAndDeviation(const std::vector<double>& values, uint32_t count, double& percentile,
                                       double& deviation, double fraction);

private:
    CCentralServiceImp& Imp();

    std::unique_ptr<CCentralServiceImp> m_pImp;
};

} // namespace KORU::QOR
