// In-place running minimum (erosion) and maximum (dilation) filters in time
// independent of the window size, by the block algorithm of van Herk and
// Gil-Werman: prefix and suffix extrema inside blocks as long as the window,
// combined pairwise. `CRunningMinMax` uses one odd window over the whole
// signal; `CMorphologyFilter` a window that changes from segment to segment.
// Sample i becomes the extreme of x[max(0, i - h) .. min(n - 1, i + h)]: near
// the ends the window is cut, not padded.
//
// Neither object allocates: the caller supplies every work array, and the
// objects only remember the pointers of their last call. Status 0 is success
// (also "nothing to do"); on any other status the data are unchanged.
#pragma once

#include <cstdint>

namespace KORU::QOR
{

class CRunningMinMax
{
public:
    CRunningMinMax() = default;
    ~CRunningMinMax();
    CRunningMinMax(const CRunningMinMax&) = default;
    CRunningMinMax& operator=(const CRunningMinMax&) = default;

    // data: n samples, overwritten with the result; prefix and suffix: n
    // doubles each; tail: w - 1 doubles. 0 on success and for n == 0 or
    // w == 1 (data unchanged); 2 for a negative n, an even w, or n < w
    // compared unsigned (so that a negative w is refused too).
    int32_t Apply(double* data, double* prefix, double* suffix, double* tail, int32_t n, int32_t w, bool maximum);

private:
    int32_t m_nLength = 0;
    int32_t m_nWindow = 0;
    double* m_pPrefix = nullptr;
    double* m_pSuffix = nullptr;
};

class CMorphologyFilter
{
public:
    CMorphologyFilter() = default;
    ~CMorphologyFilter();
    CMorphologyFilter(const CMorphologyFilter&) = default;
    CMorphologyFilter& operator=(const CMorphologyFilter&) = default;

    // Segment k of the signal has length sizes[k] and uses it as its window;
    // segments lie end to end from sample 0 and the list must reach past the
    // end of the data (the last listed segment that does not fit is the
    // partial one). prefix and suffix: n doubles; tailA: s_K - 1 doubles for
    // the last full segment K; tailB: s_{K+1} - 1 doubles for the partial
    // segment. 0 on success and for n == 0 or count == 0; 2 for a size that
    // is below 1, even or above n; 3 when neighbouring sizes break
    // s <= 2 s' + 1 either way; 4 for count below 1 or sizes adding up to n
    // or less.
    int32_t Apply(double* data, double* prefix, double* suffix, double* tailA, double* tailB,
                  const int32_t* sizes, int32_t n, int32_t count, bool maximum);

private:
    int32_t m_nLength = 0;
    int32_t m_nCount = 0;
    const int32_t* m_pSizes = nullptr;
    double* m_pPrefix = nullptr;
    double* m_pSuffix = nullptr;
};

// Running maximum with window w over n samples, its work arrays carved out
// of one buffer of 2 max(n, w) + w - 1 doubles. A refused input leaves the
// data unchanged; the status is dropped.
void RunningMaximum(double* data, double* work, int32_t n, int32_t w);

// The opening of n samples with the window w: the running minimum, then
// the running maximum, in place, with work arrays of its own. 0; the first
// refusing pass's status (2) with the data unchanged (a refused second pass
// cannot occur once the first accepted the same n and w).
int32_t RunningOpening(double* data, int32_t n, int32_t w);

// Segment-wise running maximum; the buffer holds 2 M + 2 S doubles with S the
// largest size and M = max(n, S). 0 at once for n or count 0, else the
// status of `CMorphologyFilter::Apply`.
int32_t SegmentedRunningMaximum(double* data, const int32_t* sizes, double* work, int32_t n, int32_t count);

} // namespace KORU::QOR
