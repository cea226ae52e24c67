// A process-wide table from a numeric type id to the creator of an object of
// that type: the filter and finder factories. Rows are set at load time and
// read by every handle afterwards; reads share the lock, so handles on
// several threads do not wait for each other.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>

namespace KORU::QOR
{

template <class Product> class CCreatorTable
{
public:
    using Creator = std::function<std::unique_ptr<Product>()>;

    // Stores (or, with an empty creator, removes) the row of a type id,
    // replacing an existing one.
    void Set(uint32_t typeId, Creator creator)
    {
        std::unique_lock lock(m_Mutex);
        if (creator)
        {
            m_Rows[typeId] = std::move(creator);
        }
        else
        {
            m_Rows.erase(typeId);
        }
    }

    // A new object of the type id's row, or null without a row. The creator
    // runs outside the lock; its exceptions pass through.
    std::unique_ptr<Product> Create(uint32_t typeId) const
    {
        Creator creator;
        {
            std::shared_lock lock(m_Mutex);
            const auto row = m_Rows.find(typeId);
            if (row == m_Rows.end())
            {
                return nullptr;
            }
            creator = row->second;
        }
        return creator();
    }

private:
    mutable std::shared_mutex m_Mutex;
    std::map<uint32_t, Creator> m_Rows;
};

} // namespace KORU::QOR
