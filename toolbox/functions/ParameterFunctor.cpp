/*
 * Supplies the default evaluation that a functor implementation inherits, picks the implementation
 * from the type number, and fits a functor with Levenberg-Marquardt. Fit does not hand the functor
 * to the fitter directly but through a small view that fixes the residual mode for the whole run.
 * The test functor at the end gives two simple models with exact derivatives.
 */
#include "toolbox/functions/ParameterFunctor.h"

#include "toolbox/functions/MultipleGaussFunctor.h"
#include "toolbox/functions/PatternSetFunctor.h"
#include "toolbox/functions/TestParameterFunctor.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

uint32_t CParameterFunctorImp::Values(const std::vector<double>& x, std::vector<double>& out)
{
    out.resize(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        out[i] = Value(x[i]);
    return static_cast<uint32_t>(x.size());
}

// y comes in as data and leaves as model minus data; entries beyond the shorter of the two lengths
// keep their data.
int32_t CParameterFunctorImp::Residuals(const std::vector<double>& x, std::vector<double>& y, int32_t /*mode*/)
{
    const size_t m = std::min(x.size(), y.size());
    for (size_t i = 0; i < m; ++i)
        y[i] = Value(x[i]) - y[i];
    return 0;
}

uint32_t CParameterFunctorImp::Jacobian(const std::vector<double>&, const std::vector<double>&, double*)
{
    // The result is the number of entries written, so 0 tells the caller that out holds no
    // derivatives.
    return 0;
}

CParameterFunctor::CParameterFunctor(uint32_t type, const std::vector<CPatternFunctor*>& patterns, uint32_t second)
    : m_nType(type), m_nFirst(static_cast<uint32_t>(patterns.size())), m_nSecond(second), m_vPatterns(patterns)
{
    // Runs in the body because it reads the type, both counts and the patterns, which must be set
    // by then.
    CreateImplementation();
}

CParameterFunctor::CParameterFunctor(uint32_t type, uint32_t first, uint32_t second)
    : m_nType(type), m_nFirst(first), m_nSecond(second)
{
    CreateImplementation();
}

CParameterFunctor::~CParameterFunctor() = default;

namespace
{

constexpr double kFitTolerance = 1e-10;
constexpr uint32_t kFitEvaluations = 2000;

// The functor as the fitter sees it, with the residual mode of the fit.
class CModeFit : public ILeastSquaresFunctor
{
public:
    CModeFit(CParameterFunctor& functor, int32_t mode) : m_Functor(functor), m_nMode(mode) {}
    uint32_t GetFreeParameters(std::vector<double>& out) override { return m_Functor.GetFreeParameters(out); }
    uint32_t SetFreeParameters(const std::vector<double>& in) override { return m_Functor.SetFreeParameters(in); }
    int32_t Residuals(const std::vector<double>& x, std::vector<double>& y, int32_t) override
    {
        // The mode the fitter passes is dropped for the one chosen at the start of the fit.
        return m_Functor.Residuals(x, y, m_nMode);
    }
    uint32_t Jacobian(const std::vector<double>& x, const std::vector<double>& y, double* out) override
    {
        // Another mode's residuals need their own differences.
        return m_nMode < 1 ? m_Functor.Jacobian(x, y, out) : 0;
    }

private:
    CParameterFunctor& m_Functor;
    int32_t m_nMode;
};

} // namespace

uint32_t CParameterFunctor::Fit(const std::vector<double>& x, const std::vector<double>& y, int32_t mode)
{
    // Each mode below 1 becomes -1, which leaves the choice to the functor.
    CModeFit view(*this, mode < 1 ? -1 : mode);
    CLevenbergMarquardt fitter;
    uint32_t info = CLevenbergMarquardt::kInfoImproperInput;
    fitter.Fit(x, y, view, kFitTolerance, kFitEvaluations, 1, &info, nullptr);
    // Only info 1 to 4 counts as a finished fit; the caller sees 1 for that and 2 for everything
    // else.
    if (info < 1 || info > 4)
    {
        return 2;
    }
    std::vector<double> residuals = y;
    // Evaluated once more for its side effect, on a copy of the data: where heights are solved,
    // this stores those belonging to the final parameters. The view still applies the fit's mode,
    // although -1 is passed.
    view.Residuals(x, residuals, -1);
    return 1;
}

void CParameterFunctor::CreateImplementation()
{
    switch (m_nType) {
    case kMultipleGauss:
        m_pImp = std::make_unique<CMultipleGaussParameterFunctorImp>(static_cast<int32_t>(m_nFirst), m_nSecond);
        break;
    case kPatternSet:
        m_pImp = std::make_unique<CEMGaussPatternFunctorImp>(m_vPatterns, m_nSecond);
        break;
    // Any other type becomes a test functor, with the first number as its kind.
    default:
        m_pImp = std::make_unique<CTestParameterFunctorImp>(m_nFirst);
        break;
    }
}

double CTestParameterFunctorImp::Value(double x)
{
    // The parameter enters squared: 3 at x = 2 gives 36.
    if (m_nKind == 1)
        return m_dA * m_dA * x * x;
    if (m_nKind == 2 && m_vParameters.size() >= 3)
        return m_vParameters[0] * (std::exp(m_vParameters[1] * x) - std::exp(m_vParameters[2] * x));
    return 0.0;
}

uint32_t CTestParameterFunctorImp::SetParameters(const std::vector<double>& in)
{
    if ((m_nKind == 1 && in.empty()) || (m_nKind == 2 && in.size() < 3))
        return 0;
    m_vParameters = in;
    // Kind 1 evaluates from m_dA, not from the list, so both have to be set together.
    if (m_nKind == 1)
        m_dA = in[0];
    return static_cast<uint32_t>(in.size());
}

uint32_t CTestParameterFunctorImp::Jacobian(const std::vector<double>& x, const std::vector<double>&, double* out)
{
    const size_t m = x.size();
    if (m_nKind == 1) {
        // The derivative by the parameter itself: 3 at x = 2 gives 24.
        for (size_t k = 0; k < m; ++k)
            out[k] = 2.0 * m_dA * x[k] * x[k];
        return static_cast<uint32_t>(m);
    }
    if (m_nKind == 2 && m_vParameters.size() >= 3) {
        const double* p = m_vParameters.data();
        // One column of m values per parameter, one after the other, so out needs room for 3m
        // values.
        for (size_t k = 0; k < m; ++k) {
            const double e1 = std::exp(p[1] * x[k]);
            const double e2 = std::exp(p[2] * x[k]);
            out[k] = e1 - e2;
            out[m + k] = x[k] * p[0] * e1;
            out[2 * m + k] = -x[k] * p[0] * e2;
        }
        return static_cast<uint32_t>(3 * m);
    }
    return 0;
}

} // namespace KORU::QOR
