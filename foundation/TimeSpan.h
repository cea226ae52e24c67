// A signed span of days, hours, minutes, seconds and milliseconds.
#pragma once

#include <cstdint>

namespace KORU::DRL::GENERIC
{

class TimeSpan
{
public:
    // A positive span; throws CDrlSuppException code 49 unless hours < 24,
    // minutes < 60, seconds < 60 and milliseconds <= 999.
    TimeSpan(uint32_t days, uint32_t hours, uint32_t minutes, uint32_t seconds, uint32_t milliseconds);

    // Throws code 49 unless the sign is +1 or -1 and every part is in range.
    void AssertLegal() const;

    // Only +1 and -1 are accepted; anything else throws code 49.
    void setSignature(int16_t sign);

    // sign x the whole seconds of the span; the milliseconds are dropped.
    int64_t GetTotalSeconds() const;

    int16_t GetSignature() const { return m_Sign; }
    uint32_t GetDays() const { return m_Days; }
    uint32_t GetHours() const { return m_Hours; }
    uint32_t GetMinutes() const { return m_Minutes; }
    uint32_t GetSeconds() const { return m_Seconds; }
    uint32_t GetMilliseconds() const { return m_Milliseconds; }

    bool operator==(const TimeSpan&) const = default;

private:
    int16_t m_Sign;
    uint32_t m_Milliseconds;
    uint32_t m_Seconds;
    uint32_t m_Minutes;
    uint32_t m_Hours;
    uint32_t m_Days;
};

} // namespace KORU::DRL::GENERIC
