// The process-wide cache that the isotope cluster and the isotope cluster
// tree share their per-element lists through. An entry is keyed by
// everything that decides it (ElementDataKey: symbol, atom count, the two
// settings and every isotope's nominal mass, mass and abundance), so two
// periodic tables whose atoms share a symbol but not their isotopes never
// meet each other's entries, on one thread or on several, whether or not a
// calculation keeps the cache. Only calculations that keep the cache publish
// into it; the others read it and leave their lists to the computed store.
// Entries are computed once and never changed again; the cache is guarded by
// a mutex.
//
// Bound: at most kMaxEntries (512) entries. Publishing a new key into a full
// cache empties it first and starts over, as the computed store does. Every
// user keeps its own references, so emptying the cache (Clear, or starting
// over) never takes an entry from one that uses it.
#pragma once

#include "toolbox/chemistry/isotopes/ComputedStore.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace KORU::QOR
{

template <typename Value>
class CSharedCache
{
public:
    using Key = ElementDataKey;

    static constexpr size_t kMaxEntries = 512;

    // The entry of the key, null when there is none.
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

    // Publishes a computed entry; when another thread was first, its entry
    // is the one kept and returned. The key is taken by value, so that a
    // caller done with it hands it over without a copy.
    std::shared_ptr<const Value> Publish(Key key, std::shared_ptr<const Value> value)
    {
        if (!IsOrderedKey(key) || !value)
        {
            return value;
        }
        const std::lock_guard<std::mutex> lock(m_Mutex);
        auto it = m_Entries.lower_bound(key);
        if (it != m_Entries.end() && !(key < it->first))
        {
            return it->second;
        }
        if (m_Entries.size() >= kMaxEntries)
        {
            m_Entries.clear();
            it = m_Entries.end();
        }
        return m_Entries.emplace_hint(it, std::move(key), std::move(value))->second;
    }

    void Clear()
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        m_Entries.clear();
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
