/*
 * Evaluates step functions and straight-line interpolation over a list of ascending knots. Locate
 * finds the interval holding x, starting from a remembered index, and StepOrLine turns that into a
 * value for both element types. Single-point calls of the linear element and GetValue of the
 * constant one remember the index in m_nInterval, so they modify the object; batch calls use a
 * local index instead. Copies share one knot block.
 */
#include "toolbox/functions/ConstLinearElems.h"

#include "toolbox/core/BaseException.h"
#include "toolbox/core/LargeVector.h"

namespace KORU::QOR
{

namespace
{

// Where x lies in interval j, from 0 at its start to 1 at its end.
double Fraction(const std::vector<double>& x, uint32_t j, double at)
{
    // Locate reports an interval only when x[j] <= at < x[j + 1], so after a successful search the
    // divisor is above zero and the result stays below 1.
    return (at - x[j]) / (x[j + 1] - x[j]);
}

} // namespace

CSpec1dKnotElem::CSpec1dKnotElem(uint32_t elemIndex, const std::vector<double>& x, const std::vector<double>& y)
    : CFuncBaseElem(elemIndex)
{
    // Evaluation indexes y by knot position, so a shorter y would be read past its end. A longer
    // one is accepted.
    if (y.size() < x.size())
    {
        KORU_QOR_THROW_BASE_EXCEPTION("not initialized correctly, xValues.size() > yValues.size()");
    }
    // The knots of a noise profile are a spectrum long: their copies are
    // taken in large pages where the system offers them.
    std::vector<double> xs;
    AssignLarge(xs, x.begin(), x.end());
    auto ys = std::make_shared<std::vector<double>>();
    AssignLarge(*ys, y.begin(), y.end());
    m_pKnots = std::make_shared<const SKnots>(SKnots{std::move(xs), std::move(ys)});
}

// Only the pointer is copied, so cloning an element with a long knot list does not duplicate the
// list.
CSpec1dKnotElem::CSpec1dKnotElem(const CSpec1dKnotElem& other) : CFuncBaseElem(other), m_pKnots(other.m_pKnots)
{
}

void CSpec1dKnotElem::GetXValues(const CFunctionImp&, std::vector<double>& out) const
{
    out = X();
}

void CSpec1dKnotElem::AssignFrom(const CFuncBaseElem& other)
{
    if (&other == this)
    {
        return;
    }
    CFuncBaseElem::operator=(other);
    const auto* same = dynamic_cast<const CSpec1dKnotElem*>(&other);
    // The type test keeps a constant element from taking over a linear one's knots, and the
    // reverse; the base part has been assigned by then in either case.
    if (same && other.GetType() == GetType())
    {
        m_pKnots = same->m_pKnots;
        m_nInterval = same->m_nInterval;
    }
}

// Scans forward from `interval` and wraps to the start once. With knots 0, 1, 2, 3, hint 2 and x =
// 0.5, interval 2 does not match, the index returns to 0 and matches there. The second wrap means
// Failed, which is also how a NaN x ends the loop. With `ends` false, an x at or beyond the last
// knot fails too.
CSpec1dKnotElem::EWhere CSpec1dKnotElem::Locate(double x, uint32_t& interval, bool ends) const
{
    const size_t n = X().size();
    const size_t last = n - 2; // n >= 2
    for (int passes = 0;;)
    {
        const size_t j = interval;
        // Intervals are half open, so an inner knot belongs to the interval on its right. A
        // zero-width interval from a repeated knot can never match: for knots 0, 1, 1, 2, x = 1
        // lands in interval 2.
        if (j <= last && x >= X()[j] && x < X()[j + 1])
        {
            return EWhere::Interval;
        }
        if (j < last)
        {
            interval = static_cast<uint32_t>(j + 1);
            continue;
        }
        // The end tests are reached only from the last interval or beyond, and they leave
        // `interval` where the scan stopped rather than resetting it.
        if (ends && x >= X()[n - 1])
        {
            return EWhere::RightEnd;
        }
        if (ends && x <= X()[0])
        {
            return EWhere::LeftEnd;
        }
        interval = 0;
        if (++passes == 2)
        {
            return EWhere::Failed;
        }
    }
}

double CSpec1dKnotElem::StepOrLine(double x, uint32_t& interval, bool linear) const
{
    // Locate computes n - 2 on an unsigned size, so zero and one knot must be handled before it is
    // called.
    if (X().empty())
    {
        return 0.0;
    }
    if (X().size() == 1)
    {
        return Y()[0];
    }
    switch (Locate(x, interval, true))
    {
    case EWhere::Interval:
    {
        const uint32_t j = interval;
        if (!linear)
        {
            return Y()[j];
        }
        // For knots (1, 10) and (3, 20), x = 1.5 gives t = 0.25 and the value 0.25 * 20 + 0.75 *
        // 10 = 12.5.
        const double t = Fraction(X(), j, x);
        return t * Y()[j + 1] + (1.0 - t) * Y()[j];
    }
    case EWhere::RightEnd:
        return Y()[X().size() - 1];
    case EWhere::LeftEnd:
        return Y()[0];
    case EWhere::Failed:
        break;
    }
    return 0.0;
}

void CSpec1dKnotElem::ValuesWithLocalScan(const std::vector<double>& x, std::vector<double>& y, bool linear) const
{
    y.assign(x.size(), 0.0);
    // The local index leaves m_nInterval untouched. Ascending x values continue from the previous
    // interval, so a sorted batch avoids rescanning the knots for every value.
    uint32_t scan = 0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        y[i] = StepOrLine(x[i], scan, linear);
        // After an end case or a failure the next x scans from the start.
        const bool inInterval =
            X().size() >= 2 && scan + 1 < X().size() && x[i] >= X()[scan] && x[i] < X()[scan + 1];
        if (!inInterval)
        {
            scan = 0;
        }
    }
}

CSpec1dConstElem::CSpec1dConstElem(uint32_t elemIndex, const std::vector<double>& x, const std::vector<double>& y)
    : CSpec1dKnotElem(elemIndex, x, y)
{
}

CSpec1dConstElem& CSpec1dConstElem::operator=(const CFuncBaseElem& other)
{
    AssignFrom(other);
    return *this;
}

std::unique_ptr<CFuncBaseElem> CSpec1dConstElem::Clone() const
{
    return std::make_unique<CSpec1dConstElem>(*this);
}

void CSpec1dConstElem::GetValues(const CFunctionImp&, const std::vector<double>& x, std::vector<double>& y, uint32_t)
{
    ValuesWithLocalScan(x, y, false);
}

double CSpec1dConstElem::GetValue(const CFunctionImp&, double x, uint32_t)
{
    return StepOrLine(x, m_nInterval, false);
}

double CSpec1dConstElem::GetDerivative(const CFunctionImp&, double, uint32_t)
{
    return 0.0;
}

std::vector<double> CSpec1dConstElem::GetParameterGradient(const CFunctionImp&, double, uint32_t)
{
    return {1.0};
}

CSpec1dLinearElem::CSpec1dLinearElem(uint32_t elemIndex, const std::vector<double>& x, const std::vector<double>& y)
    : CSpec1dKnotElem(elemIndex, x, y)
{
}

CSpec1dLinearElem& CSpec1dLinearElem::operator=(const CFuncBaseElem& other)
{
    AssignFrom(other);
    return *this;
}

std::unique_ptr<CFuncBaseElem> CSpec1dLinearElem::Clone() const
{
    return std::make_unique<CSpec1dLinearElem>(*this);
}

void CSpec1dLinearElem::GetValues(const CFunctionImp&, const std::vector<double>& x, std::vector<double>& y, uint32_t)
{
    ValuesWithLocalScan(x, y, true);
}

double CSpec1dLinearElem::GetValue(const CFunctionImp&, double x, uint32_t)
{
    return StepOrLine(x, m_nInterval, true);
}

double CSpec1dLinearElem::GetDerivative(const CFunctionImp&, double x, uint32_t)
{
    // The size test must come first, as Locate needs two knots. At an inner knot the slope is that
    // of the interval to its right; at the last knot and outside the knots it is 0.
    if (X().size() < 2 || Locate(x, m_nInterval, true) != EWhere::Interval)
    {
        return 0.0;
    }
    const uint32_t j = m_nInterval;
    return (Y()[j + 1] - Y()[j]) / (X()[j + 1] - X()[j]);
}

std::vector<double> CSpec1dLinearElem::GetParameterGradient(const CFunctionImp&, double x, uint32_t)
{
    std::vector<double> gradient(2, 0.0);
    // The two entries are the weights of the left and right knot values and sum to 1 inside an
    // interval. Because `ends` is false, both stay 0 from the last knot on, although GetValue
    // returns the end value there.
    if (X().size() >= 2 && Locate(x, m_nInterval, false) == EWhere::Interval)
    {
        const double t = Fraction(X(), m_nInterval, x);
        gradient[0] = 1.0 - t;
        gradient[1] = t;
    }
    return gradient;
}

} // namespace KORU::QOR
