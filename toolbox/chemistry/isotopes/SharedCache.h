// The process-wide cache that the isotope cluster and the isotope cluster
// tree share their per-element lists through: entries keyed by the element
// key ("C100") and two settings, computed once and never changed again,
// guarded by a mutex. Every user keeps its own references, so emptying the
// cache never takes an entry from one that uses it.
#pragma once

#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>

namespace KORU::QOR
{

template <typename Value>
class CSharedCache
{
public:
    using Key = std::tuple<std::string, double, double>;

    // The entry of the key, null when there is none.
    std::shared_ptr<const Value> Find(const Key& key)
    {
        if (!Shareable(key))
        {
            return nullptr;
        }
        const std::lock_guard<std::mutex> lock(m_Mutex);
        const auto it = m_Entries.find(key);
        return it == m_Entries.end() ? nullptr : it->second;
    }

    // Publishes a computed entry; when another thread was first, its entry
    // is the one kept and returned.
    std::shared_ptr<const Value> Publish(const Key& key, std::shared_ptr<const Value> value)
    {
        if (!Shareable(key))
        {
            return value;
        }
        const std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Entries.emplace(key, std::move(value)).first->second;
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
    // A setting that is not a number compares neither below nor above any
    // other: such a key would match the entries of every other value and
    // break the map's order. Entries of such settings are never shared.
    static bool Shareable(const Key& key) { return !std::isnan(std::get<1>(key)) && !std::isnan(std::get<2>(key)); }

    std::mutex m_Mutex;
    std::map<Key, std::shared_ptr<const Value>> m_Entries;
};

} // namespace KORU::QOR
