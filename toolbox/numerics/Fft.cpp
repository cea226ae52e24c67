#include "toolbox/numerics/Fft.h"

#include "toolbox/numerics/FftEightfold.h"
#include "toolbox/numerics/FftPlans.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace KORU::QOR
{

namespace
{

// Status out-parameters may be null; the result then goes nowhere.
uint32_t& StatusOf(uint32_t* status, uint32_t& scratch)
{
    return status != nullptr ? *status : scratch;
}

// The real-input transform yields X_0 .. X_(n/2); the rest of the full
// spectrum of a real signal is their mirror, X_(n-k) = conj X_k.
void MirrorUpperHalf(size_t n, std::complex<double>* spectrum)
{
    for (size_t k = n / 2 + 1; k < n; ++k)
    {
        spectrum[k] = std::conj(spectrum[n - k]);
    }
}

// Re(backward(X)) equals the backward transform of the hermitian part
// H_k = (X_k + conj X_(n-k)) / 2, the only part a real output keeps; its
// first n/2 + 1 values feed the complex-to-real transform. Written in
// place: H_k reads X_(n-k) with n-k > n/2, which is never overwritten.
template <typename Entry>
void HermitianHalf(size_t n, Entry entry, std::complex<double>* half)
{
    for (size_t k = 0; k <= n / 2; ++k)
    {
        const std::complex<double> mirror = entry(k == 0 ? 0 : n - k);
        half[k] = (entry(k) + std::conj(mirror)) * 0.5;
    }
}

void RunForward(size_t n, const double* x, std::complex<double>* out)
{
    const auto plan = FftDetail::RealForwardPlan(n, x, out);
    FftDetail::ExecuteForward(*plan, x, out);
}

void RunBackward(size_t n, std::complex<double>* half, double* out)
{
    const auto plan = FftDetail::RealBackwardPlan(n, half, out);
    FftDetail::ExecuteBackward(*plan, half, out);
}

// Status 1, nothing to do for n = 0; an exception of the transform sets
// 2000 and passes on.
template <typename Transform>
void GuardedArrayTransform(size_t n, uint32_t* status, Transform transform)
{
    uint32_t scratch = 0;
    uint32_t& st = StatusOf(status, scratch);
    st = 1;
    if (n == 0)
    {
        return;
    }
    try
    {
        transform();
    }
    catch (...)
    {
        st = 2000;
        throw;
    }
}

} // namespace

void CFFTW3Imp<double, double>::ForwardArray(size_t n, const double* x, std::complex<double>* out,
                                              uint32_t* status)
{
    GuardedArrayTransform(n, status, [&] {
        if (FftDetail::UsesEightfoldForward(n))
        {
            // As in Forward: eight sub-transforms into the scratch storage,
            // one pass into out.
            std::complex<double>* sub = ScratchSpectrum(8 * FftDetail::EightfoldSubStride(n));
            const auto plan = FftDetail::RealForwardEightfoldPlan(n, x, sub);
            const auto twiddles = FftDetail::EightfoldTwiddles(n);
            FftDetail::ExecuteForward(*plan, x, sub);
            FftDetail::CombineEightfold(*twiddles, sub, out);
            return;
        }
        RunForward(n, x, out);
        MirrorUpperHalf(n, out);
    });
}

void CFFTW3Imp<double, double>::Forward(size_t n, const std::vector<double>& x, std::vector<double>* re,
                                         std::vector<double>* im, uint32_t* status)
{
    uint32_t scratch = 0;
    uint32_t& st = StatusOf(status, scratch);
    st = 1;
    if (x.size() < n)
    {
        st = 2002;
        return;
    }
    if (re == nullptr || im == nullptr)
    {
        st = 2001;
        return;
    }
    if (n == 0)
    {
        re->clear();
        im->clear();
        return;
    }
    try
    {
        if (FftDetail::UsesEightfoldForward(n))
        {
            ForwardEightfold(n, x.data(), *re, *im);
            return;
        }
        // The half spectrum goes into scratch storage the object keeps for
        // its next call of the same size or smaller (a fresh buffer of
        // megabytes per call costs its page faults every time); it is then
        // split into re and im and mirrored.
        const size_t half = n / 2 + 1;
        std::complex<double>* spectrum = ScratchSpectrum(half);
        RunForward(n, x.data(), spectrum);
        re->resize(n);
        im->resize(n);
        // One pass writes X_k and its mirror X_(n-k) = conj X_k together.
        double* r = re->data();
        double* i = im->data();
        r[0] = spectrum[0].real();
        i[0] = spectrum[0].imag();
        for (size_t k = 1; k < half; ++k)
        {
            const double a = spectrum[k].real();
            const double b = spectrum[k].imag();
            r[k] = a;
            i[k] = b;
            if (n - k >= half)
            {
                r[n - k] = a;
                i[n - k] = -b;
            }
        }
    }
    catch (...)
    {
        st = 2000;
        throw;
    }
}

void CFFTW3Imp<double, double>::ForwardEightfold(size_t n, const double* x, std::vector<double>& re,
                                                  std::vector<double>& im)
{
    // The sub-spectra go straight into re and im, so they hold at least n
    // values before the plans are made; outputs that had to grow go back
    // to their size if planning fails, longer ones are cut to n only after.
    const size_t reSize = re.size();
    const size_t imSize = im.size();
    try
    {
        re.resize(std::max(reSize, n));
        im.resize(std::max(imSize, n));
        const auto planRe = FftDetail::RealForwardHalfEightfoldPlan(n, x, re.data());
        const auto planIm = FftDetail::RealForwardHalfEightfoldPlan(n, x + 4, im.data());
        const auto twiddles = FftDetail::EightfoldTwiddles(n);
        FftDetail::ExecuteForward(*planRe, x, reinterpret_cast<std::complex<double>*>(re.data()));
        FftDetail::ExecuteForward(*planIm, x + 4, reinterpret_cast<std::complex<double>*>(im.data()));
        re.resize(n);
        im.resize(n);
        FftDetail::CombineEightfold(*twiddles, re.data(), im.data());
    }
    catch (...)
    {
        if (re.size() > reSize)
        {
            re.resize(reSize);
        }
        if (im.size() > imSize)
        {
            im.resize(imSize);
        }
        throw;
    }
}

std::complex<double>* CFFTW3Imp<double, double>::ScratchSpectrum(size_t count)
{
    // Room for count values plus the slack to start them on a 64-byte
    // boundary, the alignment FFTW's planner sees for its own buffers.
    constexpr size_t kSlack = 64 / sizeof(std::complex<double>);
    if (m_vScratch.size() < count + kSlack)
    {
        m_vScratch.clear();
        m_vScratch.shrink_to_fit();
        m_vScratch.resize(count + kSlack);
    }
    void* start = m_vScratch.data();
    size_t room = m_vScratch.size() * sizeof(std::complex<double>);
    return static_cast<std::complex<double>*>(std::align(64, count * sizeof(std::complex<double>), start, room));
}

void CFFTW3Imp<double, double>::BackwardArray(size_t n, std::complex<double>* spectrum, double* out,
                                               uint32_t* status)
{
    GuardedArrayTransform(n, status, [&] {
        HermitianHalf(n, [spectrum](size_t k) { return spectrum[k]; }, spectrum);
        RunBackward(n, spectrum, out);
    });
}

void CFFTW3Imp<double, double>::Backward(size_t n, std::vector<double>* re, std::vector<double>* im,
                                          std::vector<double>* out, uint32_t* status)
{
    uint32_t scratch = 0;
    uint32_t& st = StatusOf(status, scratch);
    st = 1;
    if (re == nullptr || im == nullptr || out == nullptr)
    {
        st = 2001;
        return;
    }
    if (n == 0)
    {
        out->clear();
        return;
    }
    if (re->size() < n / 2 + 1 || im->size() < n / 2 + 1)
    {
        st = 2002;
        return;
    }
    try
    {
        const size_t held = std::min({re->size(), im->size(), n});
        const std::vector<double>& r = *re;
        const std::vector<double>& i = *im;
        // An entry k beyond what re and im hold is that of a real signal,
        // conj X_(n-k); n-k then lies within the first n/2 + 1.
        auto entry = [&](size_t k) {
            return k < held ? std::complex<double>(r[k], i[k]) : std::complex<double>(r[n - k], -i[n - k]);
        };
        // The half spectrum goes into the scratch storage Forward keeps, and
        // the transform writes straight into out: no buffer of megabytes per
        // call and no copy.
        std::complex<double>* half = ScratchSpectrum(n / 2 + 1);
        HermitianHalf(n, entry, half);
        const size_t outSize = out->size();
        if (outSize < n)
        {
            out->resize(n, 0.0);
        }
        try
        {
            RunBackward(n, half, out->data());
        }
        catch (...)
        {
            // A transform that failed leaves out as it was.
            out->resize(outSize);
            throw;
        }
    }
    catch (...)
    {
        st = 2000;
        throw;
    }
}

void CFFTW3Imp<double, double>::Deconvolve(const std::vector<double>& a, const std::vector<double>& b,
                                            std::vector<double>& out, double threshold, uint32_t* status)
{
    uint32_t scratch = 0;
    uint32_t& st = StatusOf(status, scratch);
    st = 1;
    const size_t n = a.size();
    if (b.size() != n)
    {
        st = 2002;
        return;
    }
    if (out.size() != n)
    {
        out.resize(n, 0.0);
    }
    Forward(n, a, &m_vSignalRe, &m_vSignalIm, &st);
    if (st != 1)
    {
        return;
    }
    Forward(n, b, &m_vKernelRe, &m_vKernelIm, &st);
    // Every bin is tested: for a real kernel |B_k| = |B_(n-k)|, so the
    // decision is the same on both halves of the spectrum.
    for (size_t k = 0; k < m_vKernelRe.size(); ++k)
    {
        if (std::sqrt(m_vKernelRe[k] * m_vKernelRe[k] + m_vKernelIm[k] * m_vKernelIm[k]) < threshold)
        {
            m_vKernelRe[k] = 0.0;
            m_vKernelIm[k] = 0.0;
        }
    }
    if (st == 1)
    {
        Divide(&m_vSignalRe, &m_vSignalIm, &m_vKernelRe, &m_vKernelIm, &st);
    }
    if (st == 1)
    {
        Backward(n, &m_vSignalRe, &m_vSignalIm, &out, &st);
    }
    if (n > 0)
    {
        const double scale = 1.0 / static_cast<double>(n);
        for (double& v : out)
        {
            v *= scale;
        }
    }
}

namespace
{

bool ProductFits(const std::vector<double>* aRe, const std::vector<double>* aIm, const std::vector<double>* bRe,
                 const std::vector<double>* bIm)
{
    const size_t n = aRe->size();
    return aIm->size() == n && bRe->size() == n && bIm->size() == n;
}

// Status 1 when all four spectra are given and of one length; else 2001
// for a null one or 2002 for unequal lengths, and false.
bool TwoSpectraFit(const std::vector<double>* aRe, const std::vector<double>* aIm, const std::vector<double>* bRe,
                   const std::vector<double>* bIm, uint32_t* status)
{
    uint32_t scratch = 0;
    uint32_t& st = StatusOf(status, scratch);
    st = 1;
    if (aRe == nullptr || aIm == nullptr || bRe == nullptr || bIm == nullptr)
    {
        st = 2001;
        return false;
    }
    if (!ProductFits(aRe, aIm, bRe, bIm))
    {
        st = 2002;
        return false;
    }
    return true;
}

} // namespace

void CFFTW3Imp<double, double>::Divide(std::vector<double>* aRe, std::vector<double>* aIm,
                                        const std::vector<double>* bRe, const std::vector<double>* bIm,
                                        uint32_t* status)
{
    if (!TwoSpectraFit(aRe, aIm, bRe, bIm, status))
    {
        return;
    }
    const size_t n = aRe->size();
    for (size_t k = 0; k < n; ++k)
    {
        const double br = (*bRe)[k];
        const double bi = (*bIm)[k];
        const double d = br * br + bi * bi;
        const double f = d < 1e-15 ? 0.0 : 1.0 / d;
        const double ar = (*aRe)[k];
        const double ai = (*aIm)[k];
        (*aRe)[k] = (ar * br + ai * bi) * f;
        (*aIm)[k] = (ai * br - ar * bi) * f;
    }
}

namespace
{

// out = a * b; out may be a itself.
void Product(std::vector<double>& outRe, std::vector<double>& outIm, const std::vector<double>& aRe,
             const std::vector<double>& aIm, const std::vector<double>& bRe, const std::vector<double>& bIm)
{
    for (size_t k = 0; k < bRe.size(); ++k)
    {
        const double ar = aRe[k];
        const double ai = aIm[k];
        outRe[k] = ar * bRe[k] - ai * bIm[k];
        outIm[k] = ar * bIm[k] + ai * bRe[k];
    }
}

} // namespace

void CFFTW3Imp<double, double>::Multiply(std::vector<double>* outRe, std::vector<double>* outIm,
                                          const std::vector<double>* aRe, const std::vector<double>* aIm,
                                          const std::vector<double>* bRe, const std::vector<double>* bIm,
                                          uint32_t* status)
{
    uint32_t scratch = 0;
    uint32_t& st = StatusOf(status, scratch);
    st = 1;
    if (outRe == nullptr || outIm == nullptr || aRe == nullptr || aIm == nullptr || bRe == nullptr ||
        bIm == nullptr)
    {
        st = 2001;
        return;
    }
    if (!ProductFits(aRe, aIm, bRe, bIm))
    {
        st = 2002;
        return;
    }
    const size_t n = aRe->size();
    // The inputs are read before anything is written, also when out is a.
    std::vector<double> re(n);
    std::vector<double> im(n);
    Product(re, im, *aRe, *aIm, *bRe, *bIm);
    outRe->swap(re);
    outIm->swap(im);
}

void CFFTW3Imp<double, double>::MultiplyInPlace(std::vector<double>* aRe, std::vector<double>* aIm,
                                                 const std::vector<double>* bRe, const std::vector<double>* bIm,
                                                 uint32_t* status)
{
    if (!TwoSpectraFit(aRe, aIm, bRe, bIm, status))
    {
        return;
    }
    Product(*aRe, *aIm, *aRe, *aIm, *bRe, *bIm);
}

namespace
{

template <typename Combine>
double FoldSquaredMagnitudes(const std::vector<double>* re, const std::vector<double>* im, uint32_t* status,
                             Combine combine)
{
    uint32_t scratch = 0;
    uint32_t& st = StatusOf(status, scratch);
    st = 1;
    if (re == nullptr || im == nullptr)
    {
        st = 2001;
        return 0.0;
    }
    if (re->size() != im->size())
    {
        st = 2002;
        return 0.0;
    }
    double result = 0.0;
    for (size_t k = 0; k < re->size(); ++k)
    {
        result = combine(result, (*re)[k] * (*re)[k] + (*im)[k] * (*im)[k]);
    }
    return result;
}

} // namespace

double CFFTW3Imp<double, double>::MaxSquaredMagnitude(const std::vector<double>* re, const std::vector<double>* im,
                                                       uint32_t* status)
{
    return FoldSquaredMagnitudes(re, im, status, [](double acc, double v) { return v > acc ? v : acc; });
}

double CFFTW3Imp<double, double>::SumSquaredMagnitude(const std::vector<double>* re, const std::vector<double>* im,
                                                       uint32_t* status)
{
    return FoldSquaredMagnitudes(re, im, status, [](double acc, double v) { return acc + v; });
}

std::unique_ptr<CFFTImp<double, double>> CFFTW3Imp<double, double>::Clone() const
{
    return std::make_unique<CFFTW3Imp<double, double>>(*this);
}

CFFT<double, double>::CFFT(int kind)
    : m_pImp(std::make_unique<CFFTW3Imp<double, double>>()), m_nKind(kind), m_nState(1)
{
}

CFFT<double, double>::CFFT(const CFFT& other)
    : m_pImp(other.m_pImp->Clone()), m_nKind(other.m_nKind), m_nState(other.m_nState)
{
}

CFFT<double, double>& CFFT<double, double>::operator=(const CFFT& other)
{
    if (this != &other)
    {
        m_pImp = other.m_pImp->Clone();
        m_nKind = other.m_nKind;
        m_nState = other.m_nState;
    }
    return *this;
}

CFFT<double, double>::~CFFT() = default;

void CFFT<double, double>::Divide(std::vector<double>* aRe, std::vector<double>* aIm, const std::vector<double>* bRe,
                                  const std::vector<double>* bIm, uint32_t* status)
{
    m_pImp->Divide(aRe, aIm, bRe, bIm, status);
}

void CFFT<double, double>::Multiply(std::vector<double>* outRe, std::vector<double>* outIm,
                                    const std::vector<double>* aRe, const std::vector<double>* aIm,
                                    const std::vector<double>* bRe, const std::vector<double>* bIm, uint32_t* status)
{
    m_pImp->Multiply(outRe, outIm, aRe, aIm, bRe, bIm, status);
}

void CFFT<double, double>::MultiplyInPlace(std::vector<double>* aRe, std::vector<double>* aIm,
                                           const std::vector<double>* bRe, const std::vector<double>* bIm,
                                           uint32_t* status)
{
    m_pImp->MultiplyInPlace(aRe, aIm, bRe, bIm, status);
}

void CFFT<double, double>::Deconvolve(const std::vector<double>& a, const std::vector<double>& b,
                                      std::vector<double>& out, double threshold, uint32_t* status)
{
    m_pImp->Deconvolve(a, b, out, threshold, status);
}

double CFFT<double, double>::MaxSquaredMagnitude(const std::vector<double>* re, const std::vector<double>* im,
                                                 uint32_t* status)
{
    return m_pImp->MaxSquaredMagnitude(re, im, status);
}

double CFFT<double, double>::SumSquaredMagnitude(const std::vector<double>* re, const std::vector<double>* im,
                                                 uint32_t* status)
{
    return m_pImp->SumSquaredMagnitude(re, im, status);
}

void CFFT<double, double>::Forward(size_t n, const std::vector<double>& x, std::vector<double>* re,
                                   std::vector<double>* im, uint32_t* status)
{
    m_pImp->Forward(n, x, re, im, status);
}

void CFFT<double, double>::Backward(size_t n, std::vector<double>* re, std::vector<double>* im,
                                    std::vector<double>* out, uint32_t* status)
{
    m_pImp->Backward(n, re, im, out, status);
}

} // namespace KORU::QOR
