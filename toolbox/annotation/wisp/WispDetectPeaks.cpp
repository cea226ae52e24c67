#include "toolbox/annotation/wisp/WispDetectPeaks.h"

namespace KORU::QOR
{

CWispP_DetectPeaks::CWispP_DetectPeaks() : CWispImpParameter(2) {}

CWispP_DetectPeaks::CWispP_DetectPeaks(const CWispP_DetectPeaks& other)
    : CWispImpParameter(other), m_dRelThreshold(other.m_dRelThreshold), m_dMaxIntensity(other.m_dMaxIntensity),
      m_dMinIntensity(other.m_dMinIntensity), m_dThreshSN(other.m_dThreshSN), m_nMaxPeaks(other.m_nMaxPeaks),
      m_nPoints(other.m_nPoints), m_nHighIndex(other.m_nHighIndex), m_nLowIndex(other.m_nLowIndex)
{
    if (other.OwnsDetectOut())
    {
        m_pOwnDetectOut = std::make_unique<std::vector<double>>(*other.m_pDetectOut);
        m_pDetectOut = m_pOwnDetectOut.get();
    }
    else
    {
        m_pDetectOut = other.m_pDetectOut;
    }
}

CWispP_DetectPeaks& CWispP_DetectPeaks::operator=(const CWispP_DetectPeaks& other)
{
    if (this != &other)
    {
        CWispP_DetectPeaks copy(other);
        CWispImpParameter::operator=(copy);
        m_dRelThreshold = copy.m_dRelThreshold;
        m_dMaxIntensity = copy.m_dMaxIntensity;
        m_dMinIntensity = copy.m_dMinIntensity;
        m_dThreshSN = copy.m_dThreshSN;
        m_nMaxPeaks = copy.m_nMaxPeaks;
        m_nPoints = copy.m_nPoints;
        m_nHighIndex = copy.m_nHighIndex;
        m_nLowIndex = copy.m_nLowIndex;
        m_pOwnDetectOut = std::move(copy.m_pOwnDetectOut);
        m_pDetectOut = copy.m_pDetectOut;
    }
    return *this;
}

CWispP_DetectPeaks::~CWispP_DetectPeaks() = default;

std::unique_ptr<CParameter> CWispP_DetectPeaks::Clone() const
{
    return std::make_unique<CWispP_DetectPeaks>(*this);
}

uint32_t CWispP_DetectPeaks::SetUp(CWispRunContext&, std::vector<double>* detectOut, uint32_t maxPeaks,
                                   double relThreshold, double threshSN, double minIntensity, double maxIntensity,
                                   uint32_t lowIndex, uint32_t highIndex)
{
    if (detectOut != nullptr)
    {
        m_pDetectOut = detectOut;
    }
    else
    {
        // The stage's own vector is made once; a caller's vector it wrote
        // into before is never taken for its own.
        if (!m_pOwnDetectOut)
        {
            m_pOwnDetectOut = std::make_unique<std::vector<double>>();
        }
        m_pDetectOut = m_pOwnDetectOut.get();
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
