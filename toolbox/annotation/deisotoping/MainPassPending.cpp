// The main deisotoping pass is not built yet: it answers
// kDeisotopingNotBuilt, which Run passes on and the WISP-2 finder reports as
// a failure, so that no spectrum looks deisotoped without peaks.
#include "toolbox/annotation/deisotoping/Deisotoping.h"

namespace KORU::QOR
{

template <class TMass, class TIntensity>
int32_t CDeisotoping<TMass, TIntensity>::MainPass(const TMass*, TIntensity*, uint32_t, PeakHolder&,
                                                  const CWisp2Parameter&)
{
    return static_cast<int32_t>(kDeisotopingNotBuilt);
}

template int32_t CDeisotoping<double, double>::MainPass(const double*, double*, uint32_t, PeakHolder&,
                                                        const CWisp2Parameter&);

} // namespace KORU::QOR
