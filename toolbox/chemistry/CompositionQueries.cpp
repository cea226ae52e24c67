#include "toolbox/chemistry/CompositionQueries.h"

#include "toolbox/chemistry/IsotopeSums.h"

namespace KORU::QOR
{

float GetCount(const AtomComposition_t& composition, const CAtomsCore& key)
{
    double sum = 0.0;
    for (const AtomCompositionEntry& entry : composition)
    {
        if (AtomOf(entry, "GetCount") == key)
        {
            sum += entry.second;
        }
    }
    return static_cast<float>(sum);
}

float GetCount(const AtomComposition_t& composition, uint64_t atomicNumber)
{
    return GetCount(composition, CAtomsCore("", atomicNumber));
}

float GetElementCount(const AtomComposition_t& composition, const std::string& symbol)
{
    const auto atom = CPerioTab::GetInstance()->FindConstAtom(symbol);
    return atom ? GetCount(composition, CAtomsCore("", atom->GetAtomicNumber())) : 0.0f;
}

float GetRatio(const AtomComposition_t& composition, uint64_t atomicNumberA, uint64_t atomicNumberB)
{
    return ComputeElementRatio(composition, CAtomsCore("", atomicNumberA), CAtomsCore("", atomicNumberB));
}

float GetRatioOfElements(const AtomComposition_t& composition, const std::string& symbolA,
                         const std::string& symbolB)
{
    const auto table = CPerioTab::GetInstance();
    return GetRatio(composition, table->GetAtomicNumber(symbolA), table->GetAtomicNumber(symbolB));
}

} // namespace KORU::QOR
