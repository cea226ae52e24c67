/*
 * Writes the t-test record: Reset returns it to the state of a test without a finding, and the
 * paired setters store their values as given, without checking that lower is at most upper.
 */
#include "toolbox/numerics/StatisticalTestTypes.h"

namespace KORU::QOR
{

void CStatisticalTestResultTTest::Reset()
{
    PValue = 1.0;
    Statistic = 0.0;
    m_dConfidenceLower = 0.0;
    m_dConfidenceUpper = 0.0;
    m_dMeanX = 0.0;
    m_dMeanY = 0.0;
    m_dStdDevX = 0.0;
    m_dStdDevY = 0.0;
}

void CStatisticalTestResultTTest::SetConfidenceInterval(double lower, double upper)
{
    m_dConfidenceLower = lower;
    m_dConfidenceUpper = upper;
}

void CStatisticalTestResultTTest::SetMeans(double meanX, double meanY)
{
    m_dMeanX = meanX;
    m_dMeanY = meanY;
}

void CStatisticalTestResultTTest::SetStdDevs(double sdX, double sdY)
{
    m_dStdDevX = sdX;
    m_dStdDevY = sdY;
}

} // namespace KORU::QOR
