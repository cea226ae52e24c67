// The Levenberg-Marquardt step routines of the pattern fit, written out for
// exactly two and exactly three free parameters: the normal equations, the
// Gauss-Jordan elimination with full pivoting and one Marquardt step with
// bounds on the trial values. Their arithmetic, bounds and stop rules are
// the behaviour, so they are not replaced by a general solver. The
// amplitude of a pattern is never a parameter here: every model evaluation
// solves it and writes it into the parameter vector.
//
// Each step routine keeps its own trial, gradient and step vectors between
// the calls of one fit; the two-parameter routines share one best
// chi-square. A fit starts with lambda < 0 and ends with lambda = 0, which
// leaves the covariance matrix in covar without a model call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CGaussPattern;

class CMrqBase
{
public:
    CMrqBase();
    CMrqBase(const CMrqBase&) = default;
    CMrqBase& operator=(const CMrqBase&) = default;
    virtual ~CMrqBase() = default;

    // Grows the derivative vector to nParams x nPoints and the model vector
    // to nPoints; false when one stays empty.
    bool EnsureWorkArrays(int32_t nParams, int32_t nPoints);

    // The curvature matrix alpha (row-major), the gradient beta and the
    // chi-square of the model at a; false only from EnsureWorkArrays.
    bool MrqCof3(const double* y, const double* sig, int32_t nPoints, double* a, double* alpha, double* beta,
                 double& chisq, CGaussPattern& model);
    bool MrqCof2(const double* y, const double* sig, int32_t nPoints, double* a, double* alpha, double* beta,
                 double& chisq, CGaussPattern& model);

    // Inverts matrix in place and solves for rhs; false when singular.
    static bool GaussJordan3(double* matrix, double* rhs);
    static bool GaussJordan2(double* matrix, double* rhs);

    // One step; trial values below or above their bounds are set to the
    // bound (Clamped) or pulled to nine tenths of the way to it (Pulled). A
    // pair of bounds with low equal to high leaves the parameter free.
    bool MrqMin3Clamped(const double* y, const double* sig, int32_t nPoints, double* a, const double* low,
                        const double* high, double* covar, double* alpha, double& chisq, CGaussPattern& model,
                        double& lambda, double startLambda);
    bool MrqMin3Pulled(const double* y, const double* sig, int32_t nPoints, double* a, const double* low,
                       const double* high, double* covar, double* alpha, double& chisq, CGaussPattern& model,
                       double& lambda, double startLambda);
    // Two-parameter steps start with lambda 0.001 and fail when a parameter
    // or the chi-square is not finite after the step.
    bool MrqMin2(const double* y, const double* sig, int32_t nPoints, double* a, double* covar, double* alpha,
                 double& chisq, CGaussPattern& model, double& lambda);
    bool MrqMin2Pulled(const double* y, const double* sig, int32_t nPoints, double* a, const double* low,
                       const double* high, double* covar, double* alpha, double& chisq, CGaussPattern& model,
                       double& lambda);

protected:
    // One model evaluation at a into the object's work vectors, for the
    // linear results the model writes into a.
    bool EvaluateModel(CGaussPattern& model, double* a, int32_t nParams, int32_t nPoints);

private:
    enum class EBounds
    {
        None,
        Clamp,
        Pull
    };
    template <size_t N> struct SStepState
    {
        // The model writes its linear results behind the fitted entries.
        double trial[N + 2] = {};
        double beta[N] = {};
        double delta[N] = {};
    };
    template <size_t N>
    bool Step(SStepState<N>& state, double& best, const double* y, const double* sig, int32_t nPoints, double* a,
              const double* low, const double* high, double* covar, double* alpha, double& chisq,
              CGaussPattern& model, double& lambda, double startLambda, EBounds bounds, size_t copied,
              bool checkFinite);
    template <size_t N>
    bool MrqCof(const double* y, const double* sig, int32_t nPoints, double* a, double* alpha, double* beta,
                double& chisq, CGaussPattern& model);

    std::vector<double> m_vDeriv;
    std::vector<double> m_vModel;
    double m_dBestChi3Pulled = 0.0;
    double m_dBestChi3Clamped = 0.0;
    double m_dBestChi2 = 0.0;
    SStepState<3> m_Step3Clamped;
    SStepState<3> m_Step3Pulled;
    SStepState<2> m_Step2;
    SStepState<2> m_Step2Pulled;
};

} // namespace KORU::QOR
