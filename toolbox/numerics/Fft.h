// The toolbox's discrete Fourier transform of real data of any length n.
// Forward: X_k = sum_j x_j e^(-2 pi i jk / n), the full spectrum of n values
// (X_(n-k) = conj X_k), unscaled. Backward: x_j = Re(sum_k X_k e^(2 pi i
// jk / n)), without the factor 1/n, so forward then backward gives n times
// the input. Spectra cross the interface as separate real and imaginary
// vectors. CFFT is the handle callers own; CFFTW3Imp the one
// implementation, over FFTW3.
//
// Statuses (always written): 1 done; 2000 an exception passed through (it
// is re-thrown); 2001 a required pointer is null; 2002 lengths do not fit.
// A failure of the transform library raises std::runtime_error with the
// text "Error in MKL FFT computation: " and what failed; callers match that
// prefix, so it stays although the library is FFTW.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace KORU::QOR
{

// The process-wide lock of the transforms: plans are made, looked up and
// destroyed under it. The transforms themselves run outside it, since
// FFTW's new-array execute is thread-safe.
std::mutex& FftMutex();

// Extra FFTW planner flags ORed into every plan made from now on; 0 by
// default. Lets a test make planning fail (FFTW_WISDOM_ONLY on a length
// without wisdom).
void SetFftPlannerFlagsForTesting(unsigned flags);

// Whether plans made from now on are measured (FFTW_MEASURE: trial
// transforms at planning time, faster transforms after) rather than
// estimated; off by default. Worth it where a caller repeats one size many
// times: the first transform of each size and alignment then pays the
// planning. Plans made before stay in use for estimated requests.
void SetFftMeasuredPlans(bool measured);

template <typename TIn, typename TOut>
class CFFTImp;

template <>
class CFFTImp<double, double>
{
public:
    virtual ~CFFTImp() = default;
    // out = forward transform of x[0 .. n); x unchanged.
    virtual void ForwardArray(size_t n, const double* x, std::complex<double>* out, uint32_t* status) = 0;
    virtual void Forward(size_t n, const std::vector<double>& x, std::vector<double>* re, std::vector<double>* im,
                         uint32_t* status) = 0;
    // out = backward transform of spectrum[0 .. n) (overwritten).
    virtual void BackwardArray(size_t n, std::complex<double>* spectrum, double* out, uint32_t* status) = 0;
    virtual void Backward(size_t n, std::vector<double>* re, std::vector<double>* im, std::vector<double>* out,
                          uint32_t* status) = 0;
    virtual void Deconvolve(const std::vector<double>& a, const std::vector<double>& b, std::vector<double>& out,
                            double threshold, uint32_t* status) = 0;
    virtual void Divide(std::vector<double>* aRe, std::vector<double>* aIm, const std::vector<double>* bRe,
                        const std::vector<double>* bIm, uint32_t* status) = 0;
    virtual void Multiply(std::vector<double>* outRe, std::vector<double>* outIm, const std::vector<double>* aRe,
                          const std::vector<double>* aIm, const std::vector<double>* bRe,
                          const std::vector<double>* bIm, uint32_t* status) = 0;
    virtual void MultiplyInPlace(std::vector<double>* aRe, std::vector<double>* aIm, const std::vector<double>* bRe,
                                 const std::vector<double>* bIm, uint32_t* status) = 0;
    virtual double MaxSquaredMagnitude(const std::vector<double>* re, const std::vector<double>* im,
                                       uint32_t* status) = 0;
    virtual double SumSquaredMagnitude(const std::vector<double>* re, const std::vector<double>* im,
                                       uint32_t* status) = 0;
    virtual std::unique_ptr<CFFTImp> Clone() const = 0;
};

template <typename TIn, typename TOut>
class CFFTW3Imp;

template <>
class CFFTW3Imp<double, double> : public CFFTImp<double, double>
{
public:
    void ForwardArray(size_t n, const double* x, std::complex<double>* out, uint32_t* status) override;
    // x must hold at least n values (else 2002), re and im non-null (else
    // 2001); they receive exactly n values each. n = 0 empties them.
    void Forward(size_t n, const std::vector<double>& x, std::vector<double>* re, std::vector<double>* im,
                 uint32_t* status) override;
    void BackwardArray(size_t n, std::complex<double>* spectrum, double* out, uint32_t* status) override;
    // re and im need at least n/2 + 1 values (else 2002); an entry k they do
    // not hold is taken as conj X_(n-k), the entry of a real signal. out
    // grows to n when shorter, entries beyond n keep their values; n = 0
    // empties it.
    void Backward(size_t n, std::vector<double>* re, std::vector<double>* im, std::vector<double>* out,
                  uint32_t* status) override;
    // out = backward(forward(a) / forward(b)) / n, where every bin whose
    // kernel magnitude is below threshold divides to 0. a and b of equal
    // length, else 2002.
    void Deconvolve(const std::vector<double>& a, const std::vector<double>& b, std::vector<double>& out,
                    double threshold, uint32_t* status) override;
    // a = a / b elementwise; a bin with |b|^2 < 1e-15 gives 0.
    void Divide(std::vector<double>* aRe, std::vector<double>* aIm, const std::vector<double>* bRe,
                const std::vector<double>* bIm, uint32_t* status) override;
    void Multiply(std::vector<double>* outRe, std::vector<double>* outIm, const std::vector<double>* aRe,
                  const std::vector<double>* aIm, const std::vector<double>* bRe, const std::vector<double>* bIm,
                  uint32_t* status) override;
    void MultiplyInPlace(std::vector<double>* aRe, std::vector<double>* aIm, const std::vector<double>* bRe,
                         const std::vector<double>* bIm, uint32_t* status) override;
    double MaxSquaredMagnitude(const std::vector<double>* re, const std::vector<double>* im,
                               uint32_t* status) override;
    double SumSquaredMagnitude(const std::vector<double>* re, const std::vector<double>* im,
                               uint32_t* status) override;
    std::unique_ptr<CFFTImp<double, double>> Clone() const override;

private:
    // count values of scratch storage for a half spectrum, 64-byte aligned,
    // kept for the next call.
    std::complex<double>* ScratchSpectrum(size_t count);
    // Forward for the lengths of the eight-fold route, in re and im alone.
    void ForwardEightfold(size_t n, const double* x, std::vector<double>& re, std::vector<double>& im);

    std::vector<std::complex<double>> m_vScratch;
    // The spectra of the last Deconvolve: signal, then kernel.
    std::vector<double> m_vSignalRe;
    std::vector<double> m_vSignalIm;
    std::vector<double> m_vKernelRe;
    std::vector<double> m_vKernelIm;
};

template <typename TIn, typename TOut>
class CFFT;

template <>
class CFFT<double, double>
{
public:
    // Every kind creates the one implementation.
    explicit CFFT(int kind = 1);
    CFFT(const CFFT& other);
    CFFT& operator=(const CFFT& other);
    virtual ~CFFT();

    virtual void Divide(std::vector<double>* aRe, std::vector<double>* aIm, const std::vector<double>* bRe,
                        const std::vector<double>* bIm, uint32_t* status);
    virtual void Multiply(std::vector<double>* outRe, std::vector<double>* outIm, const std::vector<double>* aRe,
                          const std::vector<double>* aIm, const std::vector<double>* bRe,
                          const std::vector<double>* bIm, uint32_t* status);
    virtual void MultiplyInPlace(std::vector<double>* aRe, std::vector<double>* aIm, const std::vector<double>* bRe,
                                 const std::vector<double>* bIm, uint32_t* status);
    virtual void Deconvolve(const std::vector<double>& a, const std::vector<double>& b, std::vector<double>& out,
                            double threshold, uint32_t* status);
    virtual double MaxSquaredMagnitude(const std::vector<double>* re, const std::vector<double>* im,
                                       uint32_t* status);
    virtual double SumSquaredMagnitude(const std::vector<double>* re, const std::vector<double>* im,
                                       uint32_t* status);

    void Forward(size_t n, const std::vector<double>& x, std::vector<double>* re, std::vector<double>* im,
                 uint32_t* status);
    void Backward(size_t n, std::vector<double>* re, std::vector<double>* im, std::vector<double>* out,
                  uint32_t* status);

private:
    std::unique_ptr<CFFTImp<double, double>> m_pImp;
    int32_t m_nKind;
    uint32_t m_nState;
};

} // namespace KORU::QOR
