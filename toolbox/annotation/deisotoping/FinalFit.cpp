// The engine's pattern-fit stage for width model 4: the steps of the pattern
// fit (PatternFit.h) over the engine's result list.
#include "toolbox/annotation/deisotoping/Deisotoping.h"
#include "toolbox/annotation/deisotoping/InternalResults.h"
#include "toolbox/annotation/deisotoping/PatternFit.h"

namespace KORU::QOR
{

template <class TMass, class TIntensity>
void CDeisotoping<TMass, TIntensity>::FinalFit(const CBasePeakFinderResult& peaks,
                                               std::shared_ptr<IsotopePatternList> patterns,
                                               std::vector<CInternalResults>& results,
                                               const CWisp2Parameter& parameter)
{
    PatternFit::FinalFit(peaks, std::move(patterns), results, parameter);
}

template void CDeisotoping<double, double>::FinalFit(const CBasePeakFinderResult&,
                                                     std::shared_ptr<IsotopePatternList>,
                                                     std::vector<CInternalResults>&, const CWisp2Parameter&);

} // namespace KORU::QOR
