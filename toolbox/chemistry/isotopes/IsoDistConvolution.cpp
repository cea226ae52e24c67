#include "toolbox/chemistry/isotopes/IsoDistConvolution.h"

#include "toolbox/chemistry/isotopes/ComputedStore.h"
#include "toolbox/core/NumericCast.h"

namespace KORU::QOR
{

namespace
{

// The squarings of every element's single-atom distribution (trimmed at a
// threshold) kept across calculations, keyed by the threshold, the number
// of squarings and the single-atom distribution itself.
CComputedStore<std::vector<CIsoDistConvolution::Distribution>>& KeptPowers()
{
    static auto* store = new CComputedStore<std::vector<CIsoDistConvolution::Distribution>>;
    return *store;
}

} // namespace

CIsoDistConvolution::CIsoDistConvolution(const AtomComposition_t& composition)
    : m_Composition(composition),
      m_pMasses(std::make_shared<std::vector<double>>()),
      m_pIntensities(std::make_shared<std::vector<double>>())
{
    // The process-wide table exists (and is loaded) from here on.
    static_cast<void>(CPerioTab::GetInstance());
    m_vPowerLists.reserve(m_Composition.size());
    for (size_t i = 0; i < m_Composition.size(); ++i)
    {
        const auto& atom = m_Composition[i].first;
        // A missing element would be read at the first use of its list; it is
        // refused here, before anything is computed.
        if (!atom)
        {
            throw std::runtime_error("CIsoDistConvolution: composition entry " + std::to_string(i) +
                                     " has no element.");
        }
        m_mapSymbolIndex.emplace(atom->GetSymbol(), i);
        Distribution single;
        for (uint64_t k = atom->GetLightestIndex(); k <= atom->GetLastPositiveIndex(); ++k)
        {
            single.emplace_back(atom->GetIsotopeMass(k), atom->GetIsotopeAbundance(k));
        }
        m_vPowerLists.push_back({std::move(single)});
    }
}

CIsoDistConvolution::Distribution CIsoDistConvolution::Convolve(const Distribution& a, const Distribution& b)
{
    Distribution out;
    if (a.empty() || b.empty())
    {
        return out;
    }
    out.resize(a.size() + b.size() - 1);
    for (size_t k = 0; k < out.size(); ++k)
    {
        const size_t iFirst = k >= b.size() ? k - (b.size() - 1) : 0;
        const size_t iLast = std::min(k, a.size() - 1);
        double probability = 0.0;
        double weightedMass = 0.0;
        for (size_t i = iFirst; i <= iLast; ++i)
        {
            const double p = a[i].second * b[k - i].second;
            probability += p;
            weightedMass += (a[i].first + b[k - i].first) * p;
        }
        out[k].second = probability;
        out[k].first = probability == 0.0 ? kEmptyPositionMass : weightedMass / probability;
    }
    return out;
}

void CIsoDistConvolution::TrimTails(Distribution& list, double threshold)
{
    const auto firstKept =
        std::find_if(list.begin(), list.end(), [threshold](const auto& pair) { return pair.second > threshold; });
    list.erase(list.begin(), firstKept);
    while (!list.empty() && list.back().second <= threshold)
    {
        list.pop_back();
    }
}

void CIsoDistConvolution::Calculate(double threshold)
{
    // The counts of every entry of a symbol are summed before truncation, so
    // a symbol listed twice counts both entries (the first entry's index
    // names the element).
    std::map<size_t, double> summed;
    for (const auto& entry : m_Composition)
    {
        summed[m_mapSymbolIndex.at(entry.first->GetSymbol())] += entry.second;
    }
    Distribution result{{0.0, 1.0}};
    for (const auto& [index, count] : summed)
    {
        // Saturating: a count of 1e20 or infinity becomes 2^32 - 1 atoms, 32
        // squarings, instead of an undefined conversion.
        uint32_t c = TruncateToUInt32(count);
        // The squarings this count needs, computed once per element and
        // threshold (as the chain below would compute them).
        size_t needed = 0;
        for (uint32_t rest = c; rest != 0; rest >>= 1U)
        {
            ++needed;
        }
        std::vector<double> numbers{threshold, static_cast<double>(needed)};
        for (const auto& [mass, abundance] : m_vPowerLists[index].front())
        {
            numbers.push_back(mass);
            numbers.push_back(abundance);
        }
        const CComputedStore<std::vector<Distribution>>::Key key{std::string(), std::move(numbers)};
        std::shared_ptr<const std::vector<Distribution>> powers = KeptPowers().Find(key);
        if (!powers)
        {
            auto chain = std::make_shared<std::vector<Distribution>>(m_vPowerLists[index]);
            while (chain->size() < needed)
            {
                const Distribution& last = chain->back();
                Distribution squared = Convolve(last, last);
                TrimTails(squared, threshold);
                chain->push_back(std::move(squared));
            }
            KeptPowers().Keep(key, chain);
            powers = std::move(chain);
        }
        for (size_t j = 0; c != 0; ++j)
        {
            if ((c & 1U) != 0)
            {
                result = Convolve(result, (*powers)[j]);
                TrimTails(result, threshold);
            }
            c >>= 1U;
        }
    }
    // Every peak at or below the threshold: an empty result, which has no
    // largest peak to normalise by.
    if (result.empty())
    {
        return;
    }
    for (const auto& [mass, probability] : result)
    {
        m_pMasses->push_back(mass);
        m_pIntensities->push_back(probability);
    }
    Normalize(m_pIntensities->begin(), m_pIntensities->end(), m_pIntensities->begin(), 0);
}

} // namespace KORU::QOR
