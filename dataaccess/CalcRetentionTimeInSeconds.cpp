#include "dataaccess/CalcRetentionTimeInSeconds.h"

#include "dataaccess/DataAccessException.h"

#include <cmath>

namespace KORU::OMRA
{

namespace
{

constexpr uint32_t kTimeStampBase = 18;
// 2^64 as a double (exact).
constexpr double kTwoTo64 = 18446744073709551616.0;

} // namespace

CalcRetentionTimeInSeconds::CalcRetentionTimeInSeconds(int32_t base) : m_Factor(0.0)
{
    if (base == 0)
    {
        throw COMRAContentException(kTimeStampBase, __FILE__, __LINE__, "invalid time stamp base");
    }
    m_Factor = static_cast<double>(base) / 1000000.0;
}

uint64_t CalcRetentionTimeInSeconds::ToTimeStamp(double seconds) const
{
    const double units = std::trunc(seconds / m_Factor);
    if (!(units > -1.0 && units < kTwoTo64))
    {
        throw COMRAContentException(kTimeStampBase, __FILE__, __LINE__, "retention time out of range");
    }
    // A plain conversion covers the whole unsigned range, also values of
    // 2^63 and above.
    return units <= 0.0 ? 0 : static_cast<uint64_t>(units);
}

} // namespace KORU::OMRA
