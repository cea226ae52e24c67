// The hierarchical baseline (filter type 18, parameter type id 4): a
// piecewise linear baseline through a few support points that a pyramid of
// edge-preserving smoothing and decimation distils from the intensities of
// a mass range, subtracted in place; a noise function made the same way from
// the scaled residual of a three-fold three-point mean, and its mean over
// the range as the level.
//
// The reduction runs as one streaming pass: each point enters level 0 and
// every level hands the points it keeps to the next as soon as they are
// known, so a level holds at most three values and four positions besides
// the top level's result.
#pragma once

#include "toolbox/filters/FilterBaseImp.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// The batch reduction: x and y of different lengths, or a target that
// halving cannot reach (below 2 for more than two values, or negative);
// y and x are then unchanged.
inline constexpr uint32_t kSupportPointsBadInput = 1904;

// The state of one level of the reduction pyramid.
struct SReductionLevel
{
    uint32_t even = 0;        // the level receives an even number of points
    uint32_t half = 0;        // half that number when even, else 0
    uint32_t outputCount = 0; // values produced: the count, less 1 when even
    uint32_t first = 1;       // the second-stage ends are still to be mirrored
    uint32_t counter = 0;     // points received so far
    std::vector<double> values;    // the latest values (all of them at the top)
    std::vector<double> positions; // delayed positions (all of them at the top)
    std::vector<double> firstStage;
    std::vector<double> secondStage;
};

class CHierarchBaseLineImp : public CBaseLineFilterImp
{
public:
    CHierarchBaseLineImp();

    // Status 1 on every path but a baseline or noise function that cannot be
    // made (its status). An empty y, a range of fewer than two points or of
    // no more points than windows, or a negative window count change
    // nothing. A range start outside the data is clamped into it.
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;

    // Rewrites y and x (equal length, x rising) into support points: about
    // `target` of them, always the first and the last position; exactly two
    // for a target of 0, 1 or 2. Fewer than target + 3 values stay as they
    // are. Status always 1.
    static void ReduceToSupportPoints(std::vector<double>& y, std::vector<double>& x, int32_t target,
                                      uint32_t* status);

    // The same reduction level by level over whole vectors: every level
    // smooths its values in two edge-preserving passes and keeps its first
    // point, every second one inside and its last, until at most `target`
    // values are left; an even count above the target first merges its two
    // middle points. Fewer than target + 1 values stay as they are. Status 1,
    // or 1904 with y and x unchanged.
    static void ReduceToSupportPointsBatch(std::vector<double>& y, std::vector<double>& x, int32_t target,
                                           uint32_t* status);

    // Feeds the point (position, value) into `level`; the top level only
    // collects. `last` marks a level's last point, which flushes it.
    static void PushToLevel(double position, double value, size_t level, size_t top, bool last,
                            std::vector<SReductionLevel>& levels);

    // One step of the edge-preserving smoother over the window (a, b, c),
    // b the centre and c the newest value, into `output`: mode 1 keeps the
    // last three outputs (mirroring the first), mode 2 appends.
    static void AdaptiveStep(const std::vector<double>& window, std::vector<double>& output, int32_t mode);

    // |y - M(M(M(y)))| with M the three-point mean mirrored about the end
    // points (at least two values).
    static std::vector<double> NoiseSamples(const std::vector<double>& y);
};

} // namespace KORU::QOR
