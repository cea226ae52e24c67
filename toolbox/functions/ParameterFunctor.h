// The parameter functor: a scalar model of x whose shape depends on a
// parameter vector that a least-squares fitter varies. The handle forwards
// every fitter operation to an implementation chosen by the functor type:
// 1 the test models, 2 the sum of Gaussian peaks, 3 the pattern set; any
// other type gives the test models.
#pragma once

#include "toolbox/core/DoubleFunctor.h"
#include "toolbox/numerics/LevenbergMarquardt.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CPatternFunctor;

class CParameterFunctorImp
{
public:
    CParameterFunctorImp() = default;
    CParameterFunctorImp(const CParameterFunctorImp&) = delete;
    CParameterFunctorImp& operator=(const CParameterFunctorImp&) = delete;
    virtual ~CParameterFunctorImp() = default;

    // out is resized to the length of x and out_i = Value(x_i); the result
    // is that length.
    virtual uint32_t Values(const std::vector<double>& x, std::vector<double>& out);
    virtual double Value(double x) = 0;
    // y enters as measurements and leaves as model - measurement. The base
    // form sets y_i = Value(x_i) - y_i over the first min(|x|, |y|) entries
    // and returns 0. mode below 1 selects the implementation's own mode.
    virtual int32_t Residuals(const std::vector<double>& x, std::vector<double>& y, int32_t mode);
    virtual void GetParameters(std::vector<double>& out) = 0;
    // The number of values now held; 0 when the list is refused.
    virtual uint32_t SetParameters(const std::vector<double>& in) = 0;
    virtual void GetFreeParameters(std::vector<double>& out) { GetParameters(out); }
    virtual uint32_t SetFreeParameters(const std::vector<double>& in) { return SetParameters(in); }
    virtual void GetPeakFlags(std::vector<uint32_t>& out) { out = m_vPeakFlags; }
    virtual void SetPeakFlags(const std::vector<uint32_t>& in) { m_vPeakFlags = in; }
    // d residual_i / d free parameter k into out[k * m + i]; the number of
    // entries written. The base offers none and returns 0.
    virtual uint32_t Jacobian(const std::vector<double>& x, const std::vector<double>& y, double* out);

protected:
    // A peak without a flag entry counts as switched on.
    bool IsPeakOn(size_t peak) const { return peak >= m_vPeakFlags.size() || m_vPeakFlags[peak] != 0; }

    std::vector<uint32_t> m_vPeakFlags;
};

class CParameterFunctor : public CDoubleFunctor, public ILeastSquaresFunctor
{
public:
    static constexpr uint32_t kTestModels = 1;
    static constexpr uint32_t kMultipleGauss = 2;
    static constexpr uint32_t kPatternSet = 3;

    // The first integer becomes the list's length (for type 2 the peak
    // count). The patterns are borrowed, never deleted.
    CParameterFunctor(uint32_t type, const std::vector<CPatternFunctor*>& patterns, uint32_t second);
    CParameterFunctor(uint32_t type, uint32_t first, uint32_t second);
    CParameterFunctor(const CParameterFunctor&) = delete;
    CParameterFunctor& operator=(const CParameterFunctor&) = delete;
    ~CParameterFunctor() override;

    double Value(double x) override { return m_pImp->Value(x); }
    uint32_t Values(const std::vector<double>& x, std::vector<double>& out) override { return m_pImp->Values(x, out); }

    int32_t Residuals(const std::vector<double>& x, std::vector<double>& y, int32_t mode) override
    {
        return m_pImp->Residuals(x, y, mode);
    }
    void GetParameters(std::vector<double>& out) { m_pImp->GetParameters(out); }
    uint32_t SetParameters(const std::vector<double>& in) { return m_pImp->SetParameters(in); }
    // The fitter's view: the length of the free vector.
    uint32_t GetFreeParameters(std::vector<double>& out) override
    {
        m_pImp->GetFreeParameters(out);
        return static_cast<uint32_t>(out.size());
    }
    uint32_t SetFreeParameters(const std::vector<double>& in) override { return m_pImp->SetFreeParameters(in); }
    void GetPeakFlags(std::vector<uint32_t>& out) { m_pImp->GetPeakFlags(out); }
    void SetPeakFlags(const std::vector<uint32_t>& in) { m_pImp->SetPeakFlags(in); }
    uint32_t Jacobian(const std::vector<double>& x, const std::vector<double>& y, double* out) override
    {
        return m_pImp->Jacobian(x, y, out);
    }

    // Fits the free parameters to (x, y) by Levenberg-Marquardt from the
    // current ones; a mode below 1 is the implementation's own, any other
    // is passed to its residuals. 1 when the fit converged, 2 when it could
    // not fit (improper input, evaluation limit, a refused vector, no
    // convergence). The functor holds the result, and its residuals are
    // taken once more there, so that values solved inside them (the
    // pattern set's weights) belong to the final vector.
    uint32_t Fit(const std::vector<double>& x, const std::vector<double>& y, int32_t mode);

    uint32_t GetFunctorType() const { return m_nType; }
    uint32_t GetFirstInteger() const { return m_nFirst; }
    uint32_t GetSecondInteger() const { return m_nSecond; }
    CParameterFunctorImp& Implementation() { return *m_pImp; }

private:
    void CreateImplementation();

    uint32_t m_nType;
    uint32_t m_nFirst;
    uint32_t m_nSecond;
    std::vector<CPatternFunctor*> m_vPatterns;
    std::unique_ptr<CParameterFunctorImp> m_pImp;
};

} // namespace KORU::QOR
