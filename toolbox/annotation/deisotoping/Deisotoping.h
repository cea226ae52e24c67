// The deisotoping engine behind the WISP-2 finder (finder type 9): one
// object per finder, created on its first search through the creator below
// and kept for the finder's life, run once per search.
//
// Only the surface the finder calls is declared so far; the engine's work is
// still to be built, and until then Run answers kDeisotopingNotBuilt, a code
// the engine itself never produces. Run is virtual so that a test can stand
// in for the engine through SetDeisotopingCreator.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CBasePeakFinderResult;
class CCalibrator;
class CInternalResults;
class CWisp2Parameter;
class CWispResult;

// What Run answers while the engine is not built.
inline constexpr uint32_t kDeisotopingNotBuilt = 1;

template <class TMass, class TIntensity> class CDeisotoping
{
public:
    CDeisotoping();
    CDeisotoping(const CDeisotoping&) = delete;
    CDeisotoping& operator=(const CDeisotoping&) = delete;
    virtual ~CDeisotoping();

    // Deisotopes the `count` points of a profile: the masses are read only,
    // the intensities are worked on in place. `peaks` is the initial peak
    // list (a column-wise peak result) or empty, in which case the engine
    // picks the peaks itself and hands them back through it. The annotated
    // peaks go to `result`. Returns 0 on success, else the engine's code.
    virtual uint32_t Run(const TMass* masses, TIntensity* intensities, uint32_t count,
                         std::shared_ptr<CBasePeakFinderResult>& peaks, const CWisp2Parameter& parameter,
                         CWispResult& result);

    // One WISP record per accepted result, in list order, replacing the
    // records of `wisp`; the calibrator converts the pattern bounds to
    // indices.
    static void ConvertResults(const std::vector<CInternalResults>& results, CCalibrator& calibrator,
                               CWispResult& wisp);
};

extern template class CDeisotoping<double, double>;

using DeisotopingEngine = CDeisotoping<double, double>;
using DeisotopingCreator = std::shared_ptr<DeisotopingEngine> (*)();

// Installs the creator that CreateDeisotoping uses; null restores the
// engine's own default constructor. Safe from several threads.
void SetDeisotopingCreator(DeisotopingCreator creator);
// A new engine from the installed creator (which may hand out a class
// derived from the engine).
std::shared_ptr<DeisotopingEngine> CreateDeisotoping();

} // namespace KORU::QOR
