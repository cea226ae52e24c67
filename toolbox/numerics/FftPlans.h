// FFTW plans of the transforms, cached per length and direction. Plans are
// made and destroyed under FftMutex (FFTW's planner is not thread-safe);
// a plan is executed outside the lock through FFTW's new-array interface,
// which is. The cache holds a bounded number of plans; a plan evicted while
// another thread still executes it is destroyed when that thread lets go.
#pragma once

#include <complex>
#include <cstddef>
#include <memory>

namespace KORU::QOR::FftDetail
{

class CPlan;

// Real input of n values to the n/2 + 1 spectrum values of a real signal.
// The arrays are only examined for their alignment, not touched.
std::shared_ptr<const CPlan> RealForwardPlan(size_t n, const double* in, std::complex<double>* out);
// The eight sub-transforms of a forward transform of length n (with
// UsesEightfoldForward(n)) from n real values to
// 8 * EightfoldSubStride(n) complex values; executed like a forward plan.
std::shared_ptr<const CPlan> RealForwardEightfoldPlan(size_t n, const double* in, std::complex<double>* out);
// Four of those sub-transforms: from in on the sub-transforms 0 .. 3, from
// in + 4 on 4 .. 7, each group into the n doubles of out, n/8 complex
// values apart. Executed like a forward plan, out taken as complex values.
std::shared_ptr<const CPlan> RealForwardHalfEightfoldPlan(size_t n, const double* in, double* out);
// The n/2 + 1 values of a hermitian spectrum (destroyed) to n real values.
std::shared_ptr<const CPlan> RealBackwardPlan(size_t n, std::complex<double>* in, double* out);

void ExecuteForward(const CPlan& plan, const double* in, std::complex<double>* out);
void ExecuteBackward(const CPlan& plan, std::complex<double>* in, double* out);

} // namespace KORU::QOR::FftDetail
