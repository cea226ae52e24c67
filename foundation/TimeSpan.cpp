#include "foundation/TimeSpan.h"

#include "foundation/DrlException.h"

namespace KORU::DRL::GENERIC
{

namespace
{
constexpr uint32_t kIllegalValues = 49;
}

TimeSpan::TimeSpan(uint32_t days, uint32_t hours, uint32_t minutes, uint32_t seconds, uint32_t milliseconds)
    : m_Sign(1), m_Milliseconds(milliseconds), m_Seconds(seconds), m_Minutes(minutes), m_Hours(hours),
      m_Days(days)
{
    AssertLegal();
}

void TimeSpan::AssertLegal() const
{
    const bool legal = (m_Sign == 1 || m_Sign == -1) && m_Milliseconds <= 999 && m_Seconds < 60 &&
                       m_Minutes < 60 && m_Hours < 24;
    if (!legal)
    {
        throw CDrlSuppException(kIllegalValues, SourceLocation{"TimeSpan::AssertLegal", "TimeSpan", 103}, "");
    }
}

void TimeSpan::setSignature(int16_t sign)
{
    if (sign != 1 && sign != -1)
    {
        throw CDrlSuppException(kIllegalValues, SourceLocation{"TimeSpan::setSignature", "TimeSpan", 116},
                                "");
    }
    m_Sign = sign;
}

int64_t TimeSpan::GetTotalSeconds() const
{
    const int64_t magnitude = ((static_cast<int64_t>(m_Days) * 24 + m_Hours) * 60 + m_Minutes) * 60 +
                              static_cast<int64_t>(m_Seconds);
    return m_Sign * magnitude;
}

} // namespace KORU::DRL::GENERIC
