/*
 * Fits two or three nonlinear parameters to weighted data by damped least squares, one step per
 * call. Step has MrqCof build the normal equations from a model evaluation, enlarges their
 * diagonal, lets GaussJordan solve them, then evaluates the trial point and accepts or rejects it.
 * What survives between calls is split: the caller holds a, alpha, chisq and lambda, while the
 * object holds the gradient and the best chi-square. A fit has to begin with a negative lambda,
 * since that call fills both halves from scratch.
 */
#include "toolbox/annotation/patternfit/MrqBase.h"

#include "toolbox/annotation/patternfit/GaussPattern.h"

#include <cmath>
#include <cstddef>
#include <new>
#include <utility>

namespace KORU::QOR
{

namespace
{

// The full-pivoting Gauss-Jordan elimination for one right-hand side: the
// pivot is the element of largest magnitude among the rows and columns not
// yet used, a later one of equal magnitude replacing an earlier one; at the
// end the columns are unscrambled in reverse order of the interchanges.
template <size_t N> bool GaussJordan(double* a, double* b)
{
    size_t indxc[N] = {};
    size_t indxr[N] = {};
    int ipiv[N] = {};
    for (size_t i = 0; i < N; ++i)
    {
        double big = 0.0;
        size_t irow = N;
        size_t icol = N;
        for (size_t j = 0; j < N; ++j)
        {
            // Row j is used up once column j has been a pivot column, because the row swap below
            // puts each pivot on the diagonal.
            if (ipiv[j] == 1)
            {
                continue;
            }
            for (size_t k = 0; k < N; ++k)
            {
                if (ipiv[k] == 0)
                {
                    // Starting from 0.0 with >= picks an element even when the remaining ones are
                    // all zero; the zero test on the pivot then rejects the matrix. A NaN fails
                    // the comparison and is never picked.
                    if (std::fabs(a[j * N + k]) >= big)
                    {
                        big = std::fabs(a[j * N + k]);
                        irow = j;
                        icol = k;
                    }
                }
                else if (ipiv[k] > 1)
                {
                    return false;
                }
            }
        }
        // Only NaNs left: no pivot at all.
        if (icol == N)
        {
            return false;
        }
        ++ipiv[icol];
        // Moves the pivot onto the diagonal; b is swapped along so that each equation keeps its
        // right-hand side.
        if (irow != icol)
        {
            for (size_t l = 0; l < N; ++l)
            {
                std::swap(a[irow * N + l], a[icol * N + l]);
            }
            std::swap(b[irow], b[icol]);
        }
        indxr[i] = irow;
        indxc[i] = icol;
        if (a[icol * N + icol] == 0.0)
        {
            return false;
        }
        const double pivinv = 1.0 / a[icol * N + icol];
        // Writing 1.0 here before the scaling, and 0.0 in the other rows below, builds the inverse
        // in the storage of the matrix. For N = 2 and {4, 2, 2, 3} the first pass leaves {0.25,
        // 0.5, -0.5, 2} and the second the inverse {0.375, -0.25, -0.25, 0.5}.
        a[icol * N + icol] = 1.0;
        for (size_t l = 0; l < N; ++l)
        {
            a[icol * N + l] *= pivinv;
        }
        b[icol] *= pivinv;
        for (size_t ll = 0; ll < N; ++ll)
        {
            if (ll != icol)
            {
                const double dum = a[ll * N + icol];
                a[ll * N + icol] = 0.0;
                for (size_t l = 0; l < N; ++l)
                {
                    a[ll * N + l] -= a[icol * N + l] * dum;
                }
                b[ll] -= b[icol] * dum;
            }
        }
    }
    for (size_t l = N; l-- > 0;)
    {
        // A row interchange of the matrix shows up as a column interchange of its inverse. The
        // solution in b needs no such repair.
        if (indxr[l] != indxc[l])
        {
            for (size_t k = 0; k < N; ++k)
            {
                std::swap(a[k * N + indxr[l]], a[k * N + indxc[l]]);
            }
        }
    }
    return true;
}

} // namespace

// Both vectors start non-empty, which the final test of EnsureWorkArrays needs in order to succeed
// for zero counts.
CMrqBase::CMrqBase() : m_vDeriv(15, 0.0), m_vModel(5, 0.0) {}

bool CMrqBase::EnsureWorkArrays(int32_t nParams, int32_t nPoints)
{
    // Negative counts are taken as 0 before the unsigned product, where they would become huge.
    // Three parameters and 800 points need 2400 derivatives. The vectors only grow, so a smaller
    // later fit leaves old values behind its own range.
    const size_t points = nPoints > 0 ? static_cast<size_t>(nPoints) : 0;
    const size_t derivatives = (nParams > 0 ? static_cast<size_t>(nParams) : 0) * points;
    try
    {
        if (m_vDeriv.size() < derivatives)
        {
            m_vDeriv.resize(derivatives, 0.0);
        }
        if (m_vModel.size() < points)
        {
            m_vModel.resize(points, 0.0);
        }
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return !m_vDeriv.empty() && !m_vModel.empty() && m_vDeriv.size() >= derivatives && m_vModel.size() >= points;
}

template <size_t N>
bool CMrqBase::MrqCof(const double* y, const double* sig, int32_t nPoints, double* a, double* alpha, double* beta,
                      double& chisq, CGaussPattern& model)
{
    // Has to come before data() is taken below, since growing a vector can move its storage.
    if (!EnsureWorkArrays(static_cast<int32_t>(N), nPoints))
    {
        return false;
    }
    // Only the lower triangle is cleared and summed; the upper one is copied from it at the end.
    // With no points alpha stays zero, and the elimination in Step then fails on a zero pivot.
    for (size_t j = 0; j < N; ++j)
    {
        beta[j] = 0.0;
        for (size_t k = 0; k <= j; ++k)
        {
            alpha[j * N + k] = 0.0;
        }
    }
    chisq = 0.0;
    tagPatternArgs args;
    args.params = a;
    args.ymod = m_vModel.data();
    args.dyda = m_vDeriv.data();
    args.nParams = static_cast<int32_t>(N);
    // The point count is not passed in args, so the model has to be set up for the same segment as
    // y and sig. It may also write into a, which is why a is not const.
    model.Evaluate(args);
    for (int32_t i = 0; i < nPoints; ++i)
    {
        // A deviation of 2 gives the weight 0.25. No sig[i] may be 0, as the weight would be
        // infinite.
        const double w = 1.0 / (sig[i] * sig[i]);
        const double dy = y[i] - args.ymod[i];
        // The derivatives lie point by point: with N = 3, those of point 2 start at element 6.
        const double* dyda = args.dyda + N * static_cast<size_t>(i);
        for (size_t j = 0; j < N; ++j)
        {
            const double wt = dyda[j] * w;
            for (size_t k = 0; k <= j; ++k)
            {
                alpha[j * N + k] += wt * dyda[k];
            }
            beta[j] += dy * wt;
        }
        chisq += dy * dy * w;
    }
    for (size_t j = 1; j < N; ++j)
    {
        for (size_t k = 0; k < j; ++k)
        {
            alpha[k * N + j] = alpha[j * N + k];
        }
    }
    return true;
}

bool CMrqBase::MrqCof3(const double* y, const double* sig, int32_t nPoints, double* a, double* alpha, double* beta,
                       double& chisq, CGaussPattern& model)
{
    return MrqCof<3>(y, sig, nPoints, a, alpha, beta, chisq, model);
}

bool CMrqBase::MrqCof2(const double* y, const double* sig, int32_t nPoints, double* a, double* alpha, double* beta,
                       double& chisq, CGaussPattern& model)
{
    return MrqCof<2>(y, sig, nPoints, a, alpha, beta, chisq, model);
}

bool CMrqBase::GaussJordan3(double* matrix, double* rhs)
{
    return GaussJordan<3>(matrix, rhs);
}

bool CMrqBase::GaussJordan2(double* matrix, double* rhs)
{
    return GaussJordan<2>(matrix, rhs);
}

template <size_t N>
bool CMrqBase::Step(SStepState<N>& state, double& best, const double* y, const double* sig, int32_t nPoints,
                    double* a, const double* low, const double* high, double* covar, double* alpha, double& chisq,
                    CGaussPattern& model, double& lambda, double startLambda, EBounds bounds, size_t copied,
                    bool checkFinite)
{
    // Only the first call of a fit evaluates the model at a itself; later calls rely on the alpha
    // and state.beta left by the last accepted step.
    if (lambda < 0.0)
    {
        lambda = startLambda;
        if (!MrqCof<N>(y, sig, nPoints, a, alpha, state.beta, chisq, model))
        {
            return false;
        }
        best = chisq;
    }
    for (size_t j = 0; j < N; ++j)
    {
        for (size_t k = 0; k < N; ++k)
        {
            covar[j * N + k] = alpha[j * N + k];
        }
        // Damping enlarges the diagonal only: a small lambda gives nearly the full Gauss-Newton
        // step, a large one a short step along the scaled gradient.
        covar[j * N + j] = alpha[j * N + j] * (1.0 + lambda);
        state.delta[j] = state.beta[j];
    }
    if (!GaussJordan<N>(covar, state.delta))
    {
        return false;
    }
    // With lambda exactly 0 the diagonal was not enlarged, so covar now holds the inverse of alpha
    // itself; a and chisq stay as they were.
    if (lambda == 0.0)
    {
        return true;
    }
    for (size_t j = 0; j < N; ++j)
    {
        state.trial[j] = a[j] + state.delta[j];
    }
    if (bounds != EBounds::None)
    {
        // All low tests first, then the high tests on the moved values.
        for (size_t j = 0; j < N; ++j)
        {
            if (low[j] != high[j] && state.trial[j] < low[j])
            {
                // With low 10, a 20 and a trial of 5, Clamp gives 10 and Pull gives (90 + 20) *
                // 0.1 = 11, which stays off the bound.
                state.trial[j] = bounds == EBounds::Clamp ? low[j] : (9.0 * low[j] + a[j]) * 0.1;
            }
        }
        for (size_t j = 0; j < N; ++j)
        {
            if (low[j] != high[j] && state.trial[j] > high[j])
            {
                state.trial[j] = bounds == EBounds::Clamp ? high[j] : (9.0 * high[j] + a[j]) * 0.1;
            }
        }
    }
    // The step and the inverse are no longer needed, so covar and state.delta are reused for the
    // curvature and gradient at the trial point. They move to alpha and state.beta only on
    // acceptance.
    if (!MrqCof<N>(y, sig, nPoints, state.trial, covar, state.delta, chisq, model))
    {
        return false;
    }
    // An equal or NaN chi-square counts as no improvement and rejects the trial. Acceptance takes
    // lambda from 0.001 to 0.0001, rejection to 0.01.
    if (best > chisq)
    {
        lambda *= 0.1;
        best = chisq;
        for (size_t j = 0; j < N; ++j)
        {
            for (size_t k = 0; k < N; ++k)
            {
                alpha[j * N + k] = covar[j * N + k];
            }
            state.beta[j] = state.delta[j];
        }
        // Where copied exceeds N, the entries the model wrote behind the fitted parameters are
        // taken over too.
        for (size_t j = 0; j < copied; ++j)
        {
            a[j] = state.trial[j];
        }
    }
    else
    {
        lambda *= 10.0;
        // Chisq was overwritten by the trial; restoring it means that it cannot rise from step to
        // step unless lambda is restarted.
        chisq = best;
    }
    if (checkFinite)
    {
        // Reads N + 2 entries of a, so the caller's array must be that long. An accepted trial is
        // already in a when this fails.
        for (size_t j = 0; j < N + 2; ++j)
        {
            if (!std::isfinite(a[j]))
            {
                return false;
            }
        }
        if (!std::isfinite(chisq))
        {
            return false;
        }
    }
    return true;
}

bool CMrqBase::MrqMin3Clamped(const double* y, const double* sig, int32_t nPoints, double* a, const double* low,
                              const double* high, double* covar, double* alpha, double& chisq, CGaussPattern& model,
                              double& lambda, double startLambda)
{
    return Step<3>(m_Step3Clamped, m_dBestChi3Clamped, y, sig, nPoints, a, low, high, covar, alpha, chisq, model,
                   lambda, startLambda, EBounds::Clamp, 3, false);
}

bool CMrqBase::MrqMin3Pulled(const double* y, const double* sig, int32_t nPoints, double* a, const double* low,
                             const double* high, double* covar, double* alpha, double& chisq, CGaussPattern& model,
                             double& lambda, double startLambda)
{
    return Step<3>(m_Step3Pulled, m_dBestChi3Pulled, y, sig, nPoints, a, low, high, covar, alpha, chisq, model,
                   lambda, startLambda, EBounds::Pull, 3, false);
}

bool CMrqBase::MrqMin2(const double* y, const double* sig, int32_t nPoints, double* a, double* covar, double* alpha,
                       double& chisq, CGaussPattern& model, double& lambda)
{
    // No bounds are read with EBounds::None, so null pointers are fine here.
    return Step<2>(m_Step2, m_dBestChi2, y, sig, nPoints, a, nullptr, nullptr, covar, alpha, chisq, model, lambda,
                   0.001, EBounds::None, 4, true);
}

bool CMrqBase::MrqMin2Pulled(const double* y, const double* sig, int32_t nPoints, double* a, const double* low,
                             const double* high, double* covar, double* alpha, double& chisq, CGaussPattern& model,
                             double& lambda)
{
    return Step<2>(m_Step2Pulled, m_dBestChi2, y, sig, nPoints, a, low, high, covar, alpha, chisq, model, lambda,
                   0.001, EBounds::Pull, 4, true);
}

bool CMrqBase::EvaluateModel(CGaussPattern& model, double* a, int32_t nParams, int32_t nPoints)
{
    // Uses the same work vectors as MrqCof and overwrites what the last step left there.
    if (!EnsureWorkArrays(nParams, nPoints))
    {
        return false;
    }
    tagPatternArgs args;
    args.params = a;
    args.ymod = m_vModel.data();
    args.dyda = m_vDeriv.data();
    args.nParams = nParams;
    model.Evaluate(args);
    return true;
}

} // namespace KORU::QOR
