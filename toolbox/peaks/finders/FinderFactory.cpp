#include "toolbox/peaks/finders/FinderFactory.h"

#include <map>
#include <mutex>
#include <shared_mutex>

namespace KORU::QOR
{

namespace
{

struct FinderTable
{
    std::shared_mutex mutex;
    std::map<uint32_t, FinderCreator> rows;
};

FinderTable& Table()
{
    // Never destroyed, so that a finder made at process exit still finds it.
    static FinderTable* const table = new FinderTable;
    return *table;
}

} // namespace

void RegisterFinderCreator(uint32_t typeId, FinderCreator creator)
{
    FinderTable& table = Table();
    std::unique_lock lock(table.mutex);
    if (creator)
    {
        table.rows[typeId] = std::move(creator);
    }
    else
    {
        table.rows.erase(typeId);
    }
}

std::unique_ptr<CFinderBaseImp> CreateFinderImplementation(uint32_t typeId)
{
    FinderCreator creator;
    {
        FinderTable& table = Table();
        std::shared_lock lock(table.mutex);
        const auto row = table.rows.find(typeId);
        if (row == table.rows.end())
        {
            return nullptr;
        }
        creator = row->second;
    }
    return creator();
}

} // namespace KORU::QOR
