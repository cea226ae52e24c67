// Base of the toolbox's scalar function objects of one real argument.
#pragma once

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CDoubleFunctor
{
public:
    virtual ~CDoubleFunctor() = default;

    virtual double Value(double x) = 0;
    virtual uint32_t Values(const std::vector<double>& x, std::vector<double>& out) = 0;

    virtual void SetFirstParameter(double value) { m_dFirst = value; }
    virtual void SetSecondParameter(double value) { m_dSecond = value; }
    virtual double GetFirstParameter() const { return m_dFirst; }
    virtual double GetSecondParameter() const { return m_dSecond; }
    virtual uint32_t GetIntegerParameter() const { return m_nInteger; }
    virtual void SetIntegerParameter(uint32_t value) { m_nInteger = value; }

    // The two stored reals read as a range: a pattern model of a joint fit
    // keeps there the first and the last data index of its own range.
    void SetLowerBound(double value) { SetFirstParameter(value); }
    void SetUpperBound(double value) { SetSecondParameter(value); }

protected:
    double m_dFirst = 0.0;
    double m_dSecond = 0.0;
    uint32_t m_nInteger = 0;
};

} // namespace KORU::QOR
