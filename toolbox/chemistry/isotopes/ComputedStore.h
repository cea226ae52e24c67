// Per-element lists that the isotope cluster and the isotope cluster tree
// keep across calculations: an element of a given atom count, isotope data
// and settings is computed once and taken from here by every later
// calculation, even after the shared cache has been emptied. The key holds
// everything the list depends on (the isotopes' nominal masses, masses and
// abundances included), so a user-defined atom that reuses a symbol never
// meets another atom's list. Entries never change once kept; the store is
// guarded by a mutex and emptied when it reaches its size bound.
#pragma once

#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace KORU::QOR
{

template <typename Value>
class CComputedStore
{
public:
    using Key = std::pair<std::string, std::vector<double>>;

    // The kept entry of the key, null when there is none.
    std::shared_ptr<const Value> Find(const Key& key)
    {
        if (!Storable(key))
        {
            return nullptr;
        }
        const std::lock_guard<std::mutex> lock(m_Mutex);
        const auto it = m_Entries.find(key);
        return it == m_Entries.end() ? nullptr : it->second;
    }

    void Keep(const Key& key, std::shared_ptr<const Value> value)
    {
        if (!Storable(key) || !value)
        {
            return;
        }
        const std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Entries.size() >= kMaxEntries)
        {
            m_Entries.clear();
        }
        m_Entries.emplace(key, std::move(value));
    }

private:
    // Enough for every element of many formulas at a few settings; a
    // process that sweeps settings starts over instead of growing.
    static constexpr size_t kMaxEntries = 512;

    // A number that is not a number breaks the map's order.
    static bool Storable(const Key& key)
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

    std::mutex m_Mutex;
    std::map<Key, std::shared_ptr<const Value>> m_Entries;
};

} // namespace KORU::QOR
