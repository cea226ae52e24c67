// Per-element lists that the isotope cluster and the isotope cluster tree
// keep across calculations: an element of a given atom count, isotope data
// and settings is computed once and taken from here by every later
// calculation, even after the shared cache has been emptied. The key holds
// everything the list depends on (the isotopes' nominal masses, masses and
// abundances included), so a user-defined atom that reuses a symbol never
// meets another atom's list. Entries never change once kept; the store is
// guarded by a mutex and holds at most kMaxEntries (512) entries: the one
// that would be the 513th empties it first.
#pragma once

#include "toolbox/chemistry/Atoms.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace KORU::QOR
{

// Everything an element's list depends on: the symbol, then the atom count,
// the two settings of the calculation and every isotope of non-zero
// abundance from the lightest to the last positive one (nominal mass, mass,
// abundance). The shared caches and the stores are keyed by it alike.
using ElementDataKey = std::pair<std::string, std::vector<double>>;

inline ElementDataKey MakeElementDataKey(const CAtoms& atom, uint64_t count, double first, double second)
{
    const uint64_t lightest = atom.GetLightestIndex();
    const uint64_t end = atom.GetLastPositiveIndex() < atom.GetIsotopeCount() ? atom.GetLastPositiveIndex() + 1
                                                                              : atom.GetIsotopeCount();
    std::vector<double> numbers{static_cast<double>(count), first, second};
    numbers.reserve(3 + 3 * static_cast<size_t>(end > lightest ? end - lightest : 0));
    for (uint64_t i = lightest; i < end; ++i)
    {
        const double a = atom.GetIsotopeAbundance(i);
        if (a == 0.0)
        {
            continue;
        }
        numbers.insert(numbers.end(), {static_cast<double>(static_cast<uint64_t>(atom.GetIsotopeNominalMass(i))),
                                       atom.GetIsotopeMass(i), a});
    }
    return {atom.GetSymbol(), std::move(numbers)};
}

// A number that is not a number compares neither below nor above any other
// and would break a map's order: entries of such keys are neither kept nor
// shared.
inline bool IsOrderedKey(const ElementDataKey& key)
{
    for (const double v : key.second)
    {
        if (std::isnan(v))
        {
            return false;
        }
    }
    return true;
}

template <typename Value>
class CComputedStore
{
public:
    using Key = ElementDataKey;

    // Enough for every element of many formulas at a few settings; a
    // process that sweeps settings starts over instead of growing.
    static constexpr size_t kMaxEntries = 512;

    // The kept entry of the key, null when there is none.
    std::shared_ptr<const Value> Find(const Key& key)
    {
        if (!IsOrderedKey(key))
        {
            return nullptr;
        }
        const std::lock_guard<std::mutex> lock(m_Mutex);
        const auto it = m_Entries.find(key);
        return it == m_Entries.end() ? nullptr : it->second;
    }

    void Keep(const Key& key, std::shared_ptr<const Value> value)
    {
        if (!IsOrderedKey(key) || !value)
        {
            return;
        }
        const std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Entries.size() >= kMaxEntries && m_Entries.find(key) == m_Entries.end())
        {
            m_Entries.clear();
        }
        m_Entries.emplace(key, std::move(value));
    }

    size_t Size()
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Entries.size();
    }

private:
    std::mutex m_Mutex;
    std::map<Key, std::shared_ptr<const Value>> m_Entries;
};

} // namespace KORU::QOR
