// The one place where the library waits. Every retry loop (files still being
// written by an acquisition, disk-space queries that answer 0) sleeps through
// SleepFor, so that a test can install a sleeper that records the waits and
// returns at once, or that changes the world in between (appends the bytes an
// acquisition would write).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace KORU::PLATFORM
{

class ISleeper
{
public:
    virtual ~ISleeper() = default;
    virtual void SleepFor(std::chrono::milliseconds duration) = 0;
};

// Sleeps through the installed sleeper, or really when none is installed.
void SleepFor(std::chrono::milliseconds duration);

// Installs a sleeper for the whole process and returns the one installed
// before; an empty pointer puts the real sleep back. Safe to call while other
// threads sleep: a sleep that has begun finishes with the sleeper it took.
std::shared_ptr<ISleeper> SetSleeper(std::shared_ptr<ISleeper> sleeper);

// Installs a sleeper for the life of the object and puts the previous one
// back afterwards.
class CScopedSleeper
{
public:
    explicit CScopedSleeper(std::shared_ptr<ISleeper> sleeper) : m_Previous(SetSleeper(std::move(sleeper))) {}
    ~CScopedSleeper() { SetSleeper(std::move(m_Previous)); }
    CScopedSleeper(const CScopedSleeper&) = delete;
    CScopedSleeper& operator=(const CScopedSleeper&) = delete;

private:
    std::shared_ptr<ISleeper> m_Previous;
};

// The seconds clock of housekeeping that runs on elapsed time (idle files
// closed after a while, flushing throttled): seconds since 1970 by default,
// replaceable so that a test can move time on without waiting.
class ISecondsClock
{
public:
    virtual ~ISecondsClock() = default;
    virtual int64_t NowSeconds() = 0;
};

// Seconds of the installed clock, or of the system clock when none is.
int64_t NowSeconds();

// Installs a seconds clock for the whole process and returns the one
// installed before; an empty pointer puts the system clock back.
std::shared_ptr<ISecondsClock> SetSecondsClock(std::shared_ptr<ISecondsClock> clock);

} // namespace KORU::PLATFORM
