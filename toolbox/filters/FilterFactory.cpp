#include "toolbox/filters/FilterFactory.h"

#include <mutex>

namespace KORU::QOR
{

namespace
{

constexpr uint32_t kSavitzkyGolayRow = 1;
constexpr uint32_t kSecondSavitzkyGolayId = 34;
constexpr uint32_t kLastTypeId = 35;

struct FilterTable
{
    std::mutex mutex;
    FilterRows rows;
};

FilterTable& Table()
{
    // Never destroyed, so that a filter made at process exit still finds it.
    static FilterTable* const table = []
    {
        auto* made = new FilterTable;
        InstallOwnFilterRows(made->rows);
        return made;
    }();
    return *table;
}

} // namespace

uint32_t FilterRowOf(uint32_t typeId)
{
    if (typeId == 0 || typeId == kSecondSavitzkyGolayId || typeId > kLastTypeId)
    {
        return kSavitzkyGolayRow;
    }
    return typeId;
}

void RegisterFilterCreator(uint32_t typeId, FilterCreator creator)
{
    FilterTable& table = Table();
    std::lock_guard lock(table.mutex);
    if (creator)
    {
        table.rows[typeId] = std::move(creator);
    }
    else
    {
        table.rows.erase(typeId);
    }
}

std::unique_ptr<CFilterBaseImp> CreateFilterImplementation(uint32_t typeId)
{
    FilterCreator creator;
    {
        FilterTable& table = Table();
        std::lock_guard lock(table.mutex);
        const auto row = table.rows.find(FilterRowOf(typeId));
        if (row == table.rows.end())
        {
            return nullptr;
        }
        creator = row->second;
    }
    return creator();
}

} // namespace KORU::QOR
