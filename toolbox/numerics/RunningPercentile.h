// Running percentile (a running median for p = 0.5) over a sliding window.
// The engine keeps the window's samples in a sorted doubly linked list with
// a sparse rank index of about sqrt(w) entries, so that one step of the
// window costs about sqrt(w) comparisons plus one relinking. The list nodes
// live in index arrays the caller supplies: nothing is allocated inside the
// sliding loop.
#pragma once

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// One node of the sorted ring of w nodes; the index w marks "no node".
struct SPercentileNode
{
    double value;
    uint64_t previous;
    uint64_t next;
};

// A sample and its position in the signal, for the initial sort.
struct SValueIndexPair
{
    double value;
    uint64_t position;
};

// qsort comparison of two `SValueIndexPair`: by value ascending; on equal
// values the pair with the larger position first. Never 0, so that among
// equal values the most recent sample comes first.
int CompareValueIndexPairs(const void* a, const void* b);

// The percentile p of each window of w samples of the N inputs. Without
// centring output[t] (t = 0 .. N - w) belongs to the window starting at t;
// with centring the N outputs are the results spread over the window
// centres (even w averages neighbouring results), the first and last
// half-window repeating the end results, and centringWork holds N - w + 1
// doubles. nodes, pairs and rankIndex hold w entries each. The sizes are the
// caller's to get right. 1; 1810 for a missing array; 1801 for p outside
// [0, 1] or NaN; 1811 for N < w or w < 2.
uint32_t RunningPercentile(const double* input, uint64_t N, uint64_t w, double p, double* output,
                           SPercentileNode* nodes, SValueIndexPair* pairs, uint64_t* rankIndex, bool centred,
                           double* centringWork);

// The running percentile of the whole input, sizing its own work memory.
// output gets n entries when centred, else n - w + 1. With skipNearZero the
// samples in [-0.5, 0.5] are dropped first, the window is scaled by the
// share m / n of kept samples, the reduced signal is filtered centred, and
// every input sample takes the result of the last kept sample at or before
// it (of the first kept one before any); a signal without kept samples
// gives an empty output and 1. Returns the engine's status, 1811 for
// w > n before anything is sized, or 2 when a vector cannot be sized.
// Centred and without skipNearZero, output may be the input itself: the
// input is read to its end before the first output is written, and a
// refusal leaves it as it was.
uint32_t RunningPercentileFilter(const std::vector<double>& input, uint64_t w, double p, std::vector<double>& output,
                                 bool centred, bool skipNearZero);

} // namespace KORU::QOR
