#include "toolbox/annotation/deisotoping/Deisotoping.h"

#include <atomic>

namespace KORU::QOR
{

namespace
{

std::atomic<DeisotopingCreator> g_Creator{nullptr};

} // namespace

template <class TMass, class TIntensity> CDeisotoping<TMass, TIntensity>::CDeisotoping() = default;

template <class TMass, class TIntensity> CDeisotoping<TMass, TIntensity>::~CDeisotoping() = default;

template <class TMass, class TIntensity>
uint32_t CDeisotoping<TMass, TIntensity>::Run(const TMass*, TIntensity*, uint32_t,
                                              std::shared_ptr<CBasePeakFinderResult>&, const CWisp2Parameter&,
                                              CWispResult&)
{
    return kDeisotopingNotBuilt;
}

template class CDeisotoping<double, double>;

void SetDeisotopingCreator(DeisotopingCreator creator)
{
    g_Creator.store(creator);
}

std::shared_ptr<DeisotopingEngine> CreateDeisotoping()
{
    const DeisotopingCreator creator = g_Creator.load();
    return creator != nullptr ? creator() : std::make_shared<DeisotopingEngine>();
}

} // namespace KORU::QOR
