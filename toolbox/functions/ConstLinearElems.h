// The step function (type 5) and the polyline (type 4) over support points:
// the elements of the constant and linear element functions. Both find the
// interval of an x by a forward scan from a cached interval, wrapping to the
// first interval once; the other typed elements do not use that search.
// At or right of the last x the value is the last y with derivative 0; left
// of the first x (reached from the last interval) y_0 with derivative 0; an x
// no interval holds (NaN, or points out of order) gives 0. One support point
// gives y_0 everywhere, none 0.
#pragma once

#include "toolbox/functions/FuncBaseElem.h"

#include <memory>
#include <vector>

namespace KORU::QOR
{

// The knots and values of the two elements and their cached interval
// search.
class CSpec1dKnotElem : public CFuncBaseElem
{
public:
    const std::vector<double>& XValues() const { return X(); }
    // The values, as shared with the copies of the element: never changed
    // after construction.
    const std::shared_ptr<std::vector<double>>& SharedYValues() const { return m_pKnots->y; }
    uint32_t CachedInterval() const { return m_nInterval; }
    void GetXValues(const CFunctionImp& owner, std::vector<double>& out) const override;

protected:
    // Throws a CBaseException when y holds fewer values than x.
    CSpec1dKnotElem(uint32_t elemIndex, const std::vector<double>& x, const std::vector<double>& y);
    CSpec1dKnotElem(const CSpec1dKnotElem& other);
    CSpec1dKnotElem& operator=(const CSpec1dKnotElem& other) = delete;
    // Base part always; knots, values and interval from an element of the
    // same type.
    void AssignFrom(const CFuncBaseElem& other);

    enum class EWhere
    {
        Interval,
        RightEnd,
        LeftEnd,
        Failed
    };
    // Searches from `interval`, leaving it where the search stopped; with
    // `ends` false the end cases do not stop the search.
    EWhere Locate(double x, uint32_t& interval, bool ends) const;
    // The value for x searched from `interval`.
    double StepOrLine(double x, uint32_t& interval, bool linear) const;
    // GetValues of both classes: a local scan index from interval 0, reset
    // after an end or a failure.
    void ValuesWithLocalScan(const std::vector<double>& x, std::vector<double>& y, bool linear) const;

    const std::vector<double>& X() const { return m_pKnots->x; }
    const std::vector<double>& Y() const { return *m_pKnots->y; }

    // The knots never change after construction: copies of an element (every
    // copy of a function handle clones its elements) share them and keep
    // only their own interval cursor.
    struct SKnots
    {
        std::vector<double> x;
        // Held apart, so that the function that owns the element can keep
        // the same values as its value list instead of a copy of them.
        std::shared_ptr<std::vector<double>> y;
    };
    std::shared_ptr<const SKnots> m_pKnots;
    uint32_t m_nInterval = 0;
};

class CSpec1dConstElem : public CSpec1dKnotElem
{
public:
    CSpec1dConstElem(uint32_t elemIndex, const std::vector<double>& x, const std::vector<double>& y);
    CSpec1dConstElem(const CSpec1dConstElem& other) = default;
    CSpec1dConstElem& operator=(const CFuncBaseElem& other) override;
    CSpec1dConstElem& operator=(const CSpec1dConstElem& other) { return operator=(static_cast<const CFuncBaseElem&>(other)); }
    std::unique_ptr<CFuncBaseElem> Clone() const override;
    void GetValues(const CFunctionImp& owner, const std::vector<double>& x, std::vector<double>& y,
                   uint32_t option) override;
    double GetValue(const CFunctionImp& owner, double x, uint32_t option) override;
    // 0 everywhere.
    double GetDerivative(const CFunctionImp& owner, double x, uint32_t option) override;
    // (1.0) everywhere.
    std::vector<double> GetParameterGradient(const CFunctionImp& owner, double x, uint32_t option) override;
    uint32_t GetType() const override { return 5; }
};

class CSpec1dLinearElem : public CSpec1dKnotElem
{
public:
    CSpec1dLinearElem(uint32_t elemIndex, const std::vector<double>& x, const std::vector<double>& y);
    CSpec1dLinearElem(const CSpec1dLinearElem& other) = default;
    CSpec1dLinearElem& operator=(const CFuncBaseElem& other) override;
    CSpec1dLinearElem& operator=(const CSpec1dLinearElem& other) { return operator=(static_cast<const CFuncBaseElem&>(other)); }
    std::unique_ptr<CFuncBaseElem> Clone() const override;
    void GetValues(const CFunctionImp& owner, const std::vector<double>& x, std::vector<double>& y,
                   uint32_t option) override;
    double GetValue(const CFunctionImp& owner, double x, uint32_t option) override;
    // The slope of the interval; 0 at the ends.
    double GetDerivative(const CFunctionImp& owner, double x, uint32_t option) override;
    // (1 - t, t) inside an interval, (0, 0) elsewhere.
    std::vector<double> GetParameterGradient(const CFunctionImp& owner, double x, uint32_t option) override;
    uint32_t GetType() const override { return 4; }
};

} // namespace KORU::QOR
