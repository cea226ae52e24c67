#include "toolbox/annotation/wisp/WispDetectPeaks.h"

namespace KORU::QOR
{

uint32_t CWispP_DetectPeaks::SetUp(CWispRunContext&, std::vector<double>* detectOut, uint32_t maxPeaks,
                                   double relThreshold, double threshSN, double minIntensity, double maxIntensity,
                                   uint32_t lowIndex, uint32_t highIndex)
{
    // A caller's vector it wrote into before is never taken for its own.
    if (detectOut != nullptr)
    {
        m_DetectOut.Borrow(detectOut);
    }
    else
    {
        m_DetectOut.KeepOwn();
    }
    m_dRelThreshold = relThreshold >= 0.0 && relThreshold <= 100.0 ? relThreshold : 0.0;
    m_dMaxIntensity = maxIntensity > minIntensity ? maxIntensity : kWispHalfMaxDouble;
    m_dMinIntensity = minIntensity;
    m_dThreshSN = threshSN;
    m_nMaxPeaks = maxPeaks;
    m_nHighIndex = highIndex;
    m_nLowIndex = lowIndex;
    return kWispSuccess;
}

} // namespace KORU::QOR
