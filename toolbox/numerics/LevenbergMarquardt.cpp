#include "toolbox/numerics/LevenbergMarquardt.h"

#include <cminpack.h>

#include <algorithm>
#include <climits>
#include <exception>

namespace KORU::QOR
{

namespace
{

// The state that MINPACK's callbacks reach through their user pointer. An
// exception of the functor is kept and rethrown once MINPACK has returned,
// since it must not cross the C library's frames.
struct SFitContext
{
    const std::vector<double>& x;
    const std::vector<double>& y;
    ILeastSquaresFunctor& functor;
    int maxEvaluations;
    std::vector<double> trial = {};
    std::vector<double> residuals = {};
    std::exception_ptr error = nullptr;
    bool refused = false;
    bool limitReached = false;
    int evaluations = 0;
};

constexpr int kStop = -1;
// Forward differences take the step |p| sqrt(max(epsfcn, machine
// precision)); with epsfcn 0 the machine precision alone.
constexpr double kEpsfcn = 0.0;

bool TakeTrial(SFitContext& c, int n, const double* p)
{
    c.trial.assign(p, p + n);
    if (c.functor.SetFreeParameters(c.trial) != static_cast<uint32_t>(n)) {
        c.refused = true;
        return false;
    }
    return true;
}

// One function evaluation. The limit counts the evaluations of the forward
// differences too, as lmdif counts them.
bool Evaluate(SFitContext& c, int m, int n, const double* p, double* fvec)
{
    if (c.evaluations >= c.maxEvaluations) {
        c.limitReached = true;
        return false;
    }
    if (!TakeTrial(c, n, p))
        return false;
    c.residuals = c.y;
    c.functor.Residuals(c.x, c.residuals, -1);
    ++c.evaluations;
    if (c.residuals.size() != static_cast<size_t>(m)) {
        c.refused = true;
        return false;
    }
    std::copy(c.residuals.begin(), c.residuals.end(), fvec);
    return true;
}

int ResidualsOnly(void* user, int m, int n, const double* p, double* fvec, int /*iflag*/)
{
    auto& c = *static_cast<SFitContext*>(user);
    try {
        return Evaluate(c, m, n, p, fvec) ? 0 : kStop;
    } catch (...) {
        c.error = std::current_exception();
        return kStop;
    }
}

int ResidualsAndJacobian(void* user, int m, int n, const double* p, double* fvec, double* fjac, int ldfjac,
                         int iflag)
{
    auto& c = *static_cast<SFitContext*>(user);
    try {
        if (iflag != 2)
            return Evaluate(c, m, n, p, fvec) ? 0 : kStop;
        if (!TakeTrial(c, n, p))
            return kStop;
        if (c.functor.Jacobian(c.x, c.y, fjac) >= 1)
            return 0;
        // No Jacobian from the functor: forward differences as lmdif takes
        // them, around the residuals MINPACK holds for this vector. They
        // perturb a copy, so that a stop in between leaves MINPACK's vector
        // as it was.
        std::vector<double> base(p, p + n);
        std::vector<double> wa(static_cast<size_t>(m));
        if (fdjac2(&ResidualsOnly, user, m, n, base.data(), fvec, fjac, ldfjac, kEpsfcn, wa.data()) < 0)
            return kStop;
        return 0;
    } catch (...) {
        c.error = std::current_exception();
        return kStop;
    }
}

} // namespace

void CLevenbergMarquardt::Fit(const std::vector<double>& x, const std::vector<double>& y,
                              ILeastSquaresFunctor& functor, double tolerance, uint32_t maxEvaluations,
                              uint32_t mode, uint32_t* info, uint32_t* evaluations)
{
    auto report = [&](uint32_t code, int count) {
        if (info)
            *info = code;
        if (evaluations)
            *evaluations = static_cast<uint32_t>(count);
    };
    std::vector<double> p;
    const uint32_t count = functor.GetFreeParameters(p);
    p.resize(count);
    if (x.size() != y.size() || x.empty() || x.size() > INT_MAX || p.empty() || p.size() > x.size() ||
        !(tolerance >= 0.0) || maxEvaluations == 0) {
        report(kInfoImproperInput, 0);
        return;
    }
    const int m = static_cast<int>(x.size());
    const int n = static_cast<int>(p.size());
    const int maxfev = static_cast<int>(std::min<uint32_t>(maxEvaluations, INT_MAX));
    const auto um = static_cast<size_t>(m);
    const auto un = static_cast<size_t>(n);

    SFitContext c{x, y, functor, maxfev};
    std::vector<double> fvec(um), fjac(um * un), diag(un, 1.0), qtf(un), wa1(un), wa2(un), wa3(un), wa4(um);
    std::vector<int> ipvt(un);
    int nfev = 0;
    int njev = 0;
    const int result = lmder(&ResidualsAndJacobian, &c, m, n, p.data(), fvec.data(), fjac.data(), m, tolerance,
                             tolerance, 0.0, maxfev, diag.data(), mode == 2 ? 2 : 1, 100.0, 0, &nfev, &njev,
                             ipvt.data(), qtf.data(), wa1.data(), wa2.data(), wa3.data(), wa4.data());
    if (c.error)
        std::rethrow_exception(c.error);
    uint32_t code = result < 0 ? kInfoFunctorRefused : static_cast<uint32_t>(result);
    if (c.limitReached)
        code = kInfoTooManyEvaluations;
    else if (c.refused)
        code = kInfoFunctorRefused;
    // MINPACK returns the best vector it accepted; the last trial it
    // evaluated may have been a rejected one, so the functor takes the
    // result again.
    if (code != kInfoImproperInput)
        TakeTrial(c, n, p.data());
    report(code, c.evaluations);
}

} // namespace KORU::QOR
