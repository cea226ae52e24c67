// The settings and result records of the hypothesis tests. Parameter
// objects hold a test's settings with their defaults and a test kind id;
// result records carry the p-value first and the statistic second. Only
// the t-test record is a class with accessors; the others are plain
// structures (field order and initial values as the tests write them).
#pragma once

#include <cstdint>

namespace KORU::QOR
{

class CStatisticalTestResultTTest
{
public:
    CStatisticalTestResultTTest() { Reset(); }
    // PValue 1, every other field 0.
    void Reset();

    double GetConfidenceLower() const { return m_dConfidenceLower; }
    double GetConfidenceUpper() const { return m_dConfidenceUpper; }
    double GetMeanX() const { return m_dMeanX; }
    double GetMeanY() const { return m_dMeanY; }
    double GetStdDevX() const { return m_dStdDevX; }
    double GetStdDevY() const { return m_dStdDevY; }
    void SetConfidenceInterval(double lower, double upper);
    void SetMeans(double meanX, double meanY);
    void SetStdDevs(double sdX, double sdY);
    void SetMeanX(double v) { m_dMeanX = v; }
    void SetMeanY(double v) { m_dMeanY = v; }
    void SetStdDevX(double v) { m_dStdDevX = v; }
    void SetStdDevY(double v) { m_dStdDevY = v; }

    double PValue = 1.0;
    double Statistic = 0.0;

private:
    double m_dConfidenceLower = 0.0;
    double m_dConfidenceUpper = 0.0;
    double m_dMeanX = 0.0;
    double m_dMeanY = 0.0;
    double m_dStdDevX = 0.0;
    double m_dStdDevY = 0.0;
};

struct CStatisticalTestResultPearson
{
    double PValue = 1.0;
    double Statistic = 0.0;
    double Correlation = 0.0;
    double DegreesOfFreedom = 0.0;
    double ConfidenceLower = 0.0;
    double ConfidenceUpper = 0.0;
};

struct CStatisticalTestResultWilcoxon
{
    double PValue = 1.0;
    double Statistic = 0.0;
    double Estimate = 0.0;
    double ConfidenceLower = 0.0;
    double ConfidenceUpper = 0.0;
};

struct CStatisticalTestResultKendall
{
    double PValue = 1.0;
    double Statistic = 0.0;
    double Tau = 0.0;
};

struct CStatisticalTestResultAnova
{
    double PValue = 1.0;
    double Statistic = 0.0;
};

struct CStatisticalTestResultKruskal
{
    double PValue = 1.0;
    double Statistic = 0.0;
};

struct CStatisticalTestResultNormality
{
    double PValue = 1.0;
    double Statistic = 0.0;
};

// Base of the parameter family: the test kind id (7 for the base).
class CStatisticalTestParameters
{
public:
    CStatisticalTestParameters() = default;
    virtual ~CStatisticalTestParameters() = default;
    void SetType(const uint32_t& type) { m_nType = type; }
    uint32_t GetType() const { return m_nType; }

protected:
    uint32_t m_nType = 7;
};

// The settings of the tests that have a direction: the alternative (0
// two-sided, 1 less, 2 greater) and the confidence level.
class CDirectedTestParameters : public CStatisticalTestParameters
{
public:
    void SetAlternative(const int32_t& v) { m_nAlternative = v; }
    int32_t GetAlternative() const { return m_nAlternative; }
    void SetConfidenceLevel(const double& v) { m_dConfidenceLevel = v; }
    double GetConfidenceLevel() const { return m_dConfidenceLevel; }

private:
    int32_t m_nAlternative = 0;
    double m_dConfidenceLevel = 0.95;
};

// Tests of a location shift mu, of one sample, paired or two samples.
class CLocationTestParameters : public CDirectedTestParameters
{
public:
    void SetMu(const double& v) { m_dMu = v; }
    double GetMu() const { return m_dMu; }
    void SetPaired(const bool& v) { m_bPaired = v; }
    bool GetPaired() const { return m_bPaired; }

private:
    double m_dMu = 0.0;
    bool m_bPaired = false;
};

class CStatisticalTestParametersTTest : public CLocationTestParameters
{
public:
    CStatisticalTestParametersTTest() { m_nType = 1; }
    void SetVarEqual(const bool& v) { m_bVarEqual = v; }
    bool GetVarEqual() const { return m_bVarEqual; }
    // Stored and returned; no test reads them.
    void SetExtraValue(const double& v) { m_dExtraValue = v; }
    double GetExtraValue() const { return m_dExtraValue; }
    void SetExtraFlag(const bool& v) { m_bExtraFlag = v; }
    bool GetExtraFlag() const { return m_bExtraFlag; }

private:
    bool m_bVarEqual = false;
    double m_dExtraValue = 0.0;
    bool m_bExtraFlag = false;
};

class CStatisticalTestParametersAnova : public CStatisticalTestParameters
{
public:
    CStatisticalTestParametersAnova() { m_nType = 2; }
    void SetVarEqual(const bool& v) { m_bVarEqual = v; }
    bool GetVarEqual() const { return m_bVarEqual; }

private:
    bool m_bVarEqual = false;
};

class CStatisticalTestParametersPearson : public CDirectedTestParameters
{
public:
    CStatisticalTestParametersPearson() { m_nType = 3; }
};

class CStatisticalTestParametersWilcoxon : public CLocationTestParameters
{
public:
    CStatisticalTestParametersWilcoxon() { m_nType = 4; }
    void SetExact(const bool& v) { m_bExact = v; }
    bool GetExact() const { return m_bExact; }
    void SetCorrect(const bool& v) { m_bCorrect = v; }
    bool GetCorrect() const { return m_bCorrect; }
    void SetConfInt(const bool& v) { m_bConfInt = v; }
    bool GetConfInt() const { return m_bConfInt; }

private:
    bool m_bExact = true;
    bool m_bCorrect = true;
    bool m_bConfInt = true;
};

class CStatisticalTestParametersKruskal : public CStatisticalTestParameters
{
public:
    CStatisticalTestParametersKruskal() { m_nType = 5; }
};

class CStatisticalTestParametersKendall : public CDirectedTestParameters
{
public:
    CStatisticalTestParametersKendall() { m_nType = 6; }
    // Kendall's exact distribution is used below 50 observations anyway.
    void SetExact(const bool& v) { m_bExact = v; }
    bool GetExact() const { return m_bExact; }

private:
    bool m_bExact = false;
};

} // namespace KORU::QOR
