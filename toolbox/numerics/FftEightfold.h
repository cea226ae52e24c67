// The forward transform of a long real signal as eight interleaved
// sub-transforms and one combining pass. FFTW transforms the eight
// decimated sequences x[r], x[r + 8], ... (r = 0 .. 7) of length m = n/8;
// the combining pass applies the twiddles e^(-2 pi i rk / n) and the
// 8-point transforms across r, and writes the full spectrum straight into
// the caller's arrays, mirrored half included. Separate real and imaginary
// outputs hold the sub-spectra themselves, so that the transform touches
// no memory beyond its input and output. Compared
// with the transform of all n values followed by a split, the outer
// butterfly stage of the transform and the split are one pass over
// memory instead of two.
#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <vector>

namespace KORU::QOR::FftDetail
{

// Whether the forward transform of length n takes this route: n a power
// of two long enough for the memory passes to dominate.
bool UsesEightfoldForward(size_t n);

// Complex values between the starts of two sub-spectra in the scratch
// storage: m/2 + 1 values, padded so that the eight sub-spectra do not
// start on the same cache sets.
size_t EightfoldSubStride(size_t n);

// The twiddles of one length, split into a low and a high table so that
// e^(-2 pi i rk / n) = high[r][k / kBlock] * low[r][k % kBlock] stays
// small; made once per length and shared read-only.
class CEightfoldTwiddles
{
public:
    static constexpr size_t kBlock = 128;
    explicit CEightfoldTwiddles(size_t n);

    size_t Length() const { return m_nLength; }
    size_t HighCount() const { return m_nHigh; }
    const double* LowRe() const { return m_vLowRe.data(); }
    const double* LowIm() const { return m_vLowIm.data(); }
    const double* HighRe() const { return m_vHighRe.data(); }
    const double* HighIm() const { return m_vHighIm.data(); }

private:
    size_t m_nLength;
    size_t m_nHigh;
    // Row r holds the factors of sub-transform r: low rows kBlock long,
    // high rows m_nHigh long.
    std::vector<double> m_vLowRe;
    std::vector<double> m_vLowIm;
    std::vector<double> m_vHighRe;
    std::vector<double> m_vHighIm;
};

// The tables of length n, from a small cache; made under FftMutex.
std::shared_ptr<const CEightfoldTwiddles> EightfoldTwiddles(size_t n);

// Where the eight sub-spectra start (interleaved complex values).
struct CEightfoldSources
{
    const double* base[8];
};

// re[0 .. n) and im[0 .. n) = the spectrum combined from the eight
// sub-spectra that lie in re and im themselves: sub-spectrum r < 4 from
// complex value r * n/8 of re on, sub-spectrum 4 + r likewise in im (the
// layout RealForwardHalfEightfoldPlan writes).
void CombineEightfold(const CEightfoldTwiddles& twiddles, double* re, double* im);
// out[0 .. n) = the spectrum combined from the eight sub-spectra
// sub[r * EightfoldSubStride(n) + k], k = 0 .. n/16.
void CombineEightfold(const CEightfoldTwiddles& twiddles, const std::complex<double>* sub, std::complex<double>* out);

} // namespace KORU::QOR::FftDetail
