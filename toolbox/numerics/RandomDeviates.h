// The toolbox's random generator and the random-deviate source that the peak
// shape evaluators carry as their status holder.
#pragma once

#include <cstdint>
#include <memory>
#include <random>

namespace KORU::QOR
{

// The random generator of the default kind: a 64-bit Mersenne twister with a
// fixed seed, so that every run draws the same sequence.
class CRandom
{
public:
    static constexpr uint64_t kDefaultSeed = 5489u;

    explicit CRandom(uint64_t seed = kDefaultSeed) : m_Engine(seed) {}

    // A uniform deviate in [0, 1): the top 53 bits of one draw, so that 1.0
    // is never returned.
    double Uniform() { return static_cast<double>(m_Engine() >> 11) * 0x1.0p-53; }

private:
    std::mt19937_64 m_Engine;
};

class CRandomDeviates
{
public:
    // Status word of an EMG maximum or width search that found no bracket.
    static constexpr uint32_t kSearchFailed = 2200;

    CRandomDeviates() : m_pRandom(std::make_unique<CRandom>()) {}
    CRandomDeviates(const CRandomDeviates& other)
        : m_nStatus(other.m_nStatus), m_pRandom(std::make_unique<CRandom>(*other.m_pRandom))
    {
    }
    CRandomDeviates& operator=(const CRandomDeviates& other)
    {
        if (this != &other) {
            m_nStatus = other.m_nStatus;
            *m_pRandom = *other.m_pRandom;
        }
        return *this;
    }
    ~CRandomDeviates() = default;

    uint32_t GetStatus() const { return m_nStatus; }
    void SetStatus(uint32_t status) { m_nStatus = status; }

    // A uniform deviate in [0, 1); each call advances the generator.
    double Uniform() { return m_pRandom->Uniform(); }

    // A normal deviate by the polar method. Only the first value of each
    // pair is used, so every call draws afresh. A standard deviation of 0
    // gives the mean; a negative one is used as given, which mirrors the
    // deviate about the mean and leaves the distribution unchanged.
    double Normal(double mean, double sd);

private:
    uint32_t m_nStatus = 1;
    std::unique_ptr<CRandom> m_pRandom;
};

} // namespace KORU::QOR
