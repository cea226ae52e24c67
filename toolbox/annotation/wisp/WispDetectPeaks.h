// The second WISP stage (type id 34, stage 2): peak detection. It drives
// the search candidate by candidate; its set-up stores the settings of the
// search and chooses the detection output vector.
#pragma once

#include "toolbox/annotation/wisp/WispImpParameter.h"
#include "toolbox/annotation/wisp/WispStageVector.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CWispP_DetectPeaks : public CWispImpParameter
{
public:
    static constexpr uint32_t kTypeId = 34;

    CWispP_DetectPeaks() : CWispImpParameter(2) {}
    // A copy owns a copy of the output vector when the source owned its
    // own, and writes into the caller's vector the source was given.
    CWispP_DetectPeaks(const CWispP_DetectPeaks&) = default;
    CWispP_DetectPeaks& operator=(const CWispP_DetectPeaks&) = default;
    ~CWispP_DetectPeaks() override = default;

    uint32_t GetType() const override { return kTypeId; }
    std::unique_ptr<CParameter> Clone() const override { return std::make_unique<CWispP_DetectPeaks>(*this); }

    // Stores the settings of the search and returns 1. The output vector is
    // the caller's when given (never deleted here), else the stage's own,
    // made once and kept from search to search while no caller's vector
    // replaces it. A relative threshold below
    // 0 or above 100 (or not a number) is stored as 0; a maximum intensity
    // not above the minimum as 2^1023.
    virtual uint32_t SetUp(CWispRunContext& context, std::vector<double>* detectOut, uint32_t maxPeaks,
                           double relThreshold, double threshSN, double minIntensity, double maxIntensity,
                           uint32_t lowIndex, uint32_t highIndex);

    // The output vector (null before the first SetUp).
    std::vector<double>* GetDetectOut() const { return m_DetectOut.Get(); }
    bool OwnsDetectOut() const { return m_DetectOut.Owns(); }
    double GetRelThreshold() const { return m_dRelThreshold; }
    double GetMaxIntensity() const { return m_dMaxIntensity; }
    double GetMinIntensity() const { return m_dMinIntensity; }
    double GetThreshSN() const { return m_dThreshSN; }
    uint32_t GetMaxPeaks() const { return m_nMaxPeaks; }
    uint32_t GetLowIndex() const { return m_nLowIndex; }
    uint32_t GetHighIndex() const { return m_nHighIndex; }

protected:
    CWispStageVector m_DetectOut;
    double m_dRelThreshold = 0.0;
    double m_dMaxIntensity = kWispHalfMaxDouble;
    double m_dMinIntensity = 0.0;
    double m_dThreshSN = 2.0;
    uint32_t m_nMaxPeaks = 100;
    uint32_t m_nPoints = 0;
    uint32_t m_nHighIndex = 0;
    uint32_t m_nLowIndex = 0;
};

} // namespace KORU::QOR
