// The pattern set as a parameter functor (type 3): a weighted sum of
// borrowed pattern functors, pattern i moved so that its reference position
// lies at reference_i + 0.1 offset_i and multiplied by reference weight_i
// times its weight factor. Modes:
//   1 all 2n factors are free; weights are fitter parameters
//   2 the n position offsets are free; weights solved linearly
//   3 the offsets are reported but held; weights solved linearly
// Where the weights are solved, each pattern counts only on its window of
// the x grid: from its first stored real to its second, rounded to indexes.
#pragma once

#include "toolbox/functions/ParameterFunctor.h"
#include "toolbox/functions/FunctorLeastSquares.h"
#include "toolbox/functions/PatternFunctors.h"
#include "toolbox/numerics/DenseMatrix.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace KORU::QOR
{

class CEMGaussPatternFunctorImp : public CParameterFunctorImp
{
public:
    static constexpr int32_t kFitted = 1;
    // A scratch list could not be sized, or the weight solve failed (the
    // weights are then 0).
    static constexpr int32_t kNotFitted = 2;

    CEMGaussPatternFunctorImp(const std::vector<CPatternFunctor*>& patterns, uint32_t mode);

    double Value(double x) override;
    int32_t Residuals(const std::vector<double>& x, std::vector<double>& y, int32_t mode) override;
    void GetParameters(std::vector<double>& out) override { out = m_vEffective; }
    // Reference (position, weight) per pattern; the factors start at offset
    // 0 and weight 1.2. A list shorter than 2n is refused (result 0).
    uint32_t SetParameters(const std::vector<double>& in) override;
    void GetFreeParameters(std::vector<double>& out) override;
    uint32_t SetFreeParameters(const std::vector<double>& in) override;

    void MarkAllPatternsDirty();
    void MarkPatternDirty(int32_t pattern) { m_vDirty.push_back(pattern); }

    // The window of a pattern on a grid of m points: start = first stored
    // real rounded (0 when not positive), end = second stored real rounded,
    // a negative end meaning the grid's end; the end is clipped to m - 1 and
    // never lies before the start. false for a window starting beyond the
    // grid, which is skipped.
    static bool Window(const CPatternFunctor& pattern, size_t m, size_t& lo, size_t& hi);

private:
    void UpdateEffectiveParameters();
    int32_t ResidualsOnWindows(const std::vector<double>& x, std::vector<double>& y);

    size_t m_nPatterns;
    uint32_t m_nMode;
    std::vector<double> m_vFactors;
    std::vector<double> m_vEffective;
    std::vector<double> m_vReference;
    std::vector<int32_t> m_vDirty;
    DenseMatrix m_Products;
    std::vector<double> m_vRhs;
    std::vector<CPatternFunctor*> m_vPatterns;
    // Per pattern: its window and its profile there, times its reference
    // weight.
    std::vector<size_t> m_vLo;
    std::vector<size_t> m_vHi;
    std::vector<bool> m_vHasWindow;
    std::vector<std::vector<double>> m_vWindowProfiles;
    // What each kept profile was made from: the grid, and per pattern its
    // line positions, window bounds and reference weight. A profile is made
    // again only when one of them has changed (or the pattern was marked
    // dirty), so that a step that moves one pattern costs one profile, not
    // all of them.
    std::vector<double> m_vProfileGrid;
    struct SProfileSource
    {
        bool made = false;
        // Set anew whenever the profile is made; 0 for none.
        uint64_t id = 0;
        std::vector<double> positions;
        double lower = 0.0;
        double upper = 0.0;
        double weight = 0.0;
        // The profile's support in the products and right-hand sides: the
        // first and one past the last window position whose value exceeds
        // the profile floor (first == end for none). Outside it no value
        // counts there, so that the sums run over it alone.
        size_t first = 0;
        size_t end = 0;
    };
    std::vector<SProfileSource> m_vProfileSources;
    // Per pattern the profile it had before its last change, with its
    // source. A numeric Jacobian moves one pattern per column and puts it
    // back for the next one: the profile of the point it returns to is then
    // taken from here instead of being made again. A profile depends only on
    // its source, so that a kept one equals the one made anew bit for bit.
    std::vector<std::vector<double>> m_vSpareProfiles;
    std::vector<SProfileSource> m_vSpareSources;
    uint64_t m_nLastProfileId = 0;
    // Per pair r <= c (at r n + c) the last two products formed, each with
    // the ids of its two profiles (0 for none).
    struct SPairProducts
    {
        std::pair<uint64_t, uint64_t> current{0, 0};
        std::pair<uint64_t, uint64_t> spare{0, 0};
        double currentValue = 0.0;
        double spareValue = 0.0;
    };
    std::vector<SPairProducts> m_vPairs;
    // Per pattern its last two right-hand sides with the ids of their
    // profiles, for the measurements kept beside them.
    struct SRhsSlots
    {
        uint64_t currentId = 0;
        uint64_t spareId = 0;
        double currentValue = 0.0;
        double spareValue = 0.0;
    };
    std::vector<SRhsSlots> m_vRhsSlots;
    std::vector<double> m_vRhsMeasurements;
    // The weight solve, with the last systems that went to the SVD.
    CNormalEquationsSolver m_Solver;
};

} // namespace KORU::QOR
