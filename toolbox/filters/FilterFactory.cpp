/*
 * Maps filter type ids to creators in one process-wide table, built with this folder's own rows on
 * first use by either registration or creation.
 */
#include "toolbox/filters/FilterFactory.h"

#include "toolbox/core/CreatorTable.h"

namespace KORU::QOR
{

namespace
{

constexpr uint32_t kSavitzkyGolayRow = 1;
constexpr uint32_t kSecondSavitzkyGolayId = 34;
constexpr uint32_t kLastTypeId = 35;

CCreatorTable<CFilterBaseImp>& Table()
{
    // Never destroyed, so that a filter made at process exit still finds it.
    static auto* const table = []
    {
        auto* made = new CCreatorTable<CFilterBaseImp>;
        FilterRows rows;
        InstallOwnFilterRows(rows);
        for (auto& [typeId, creator] : rows)
        {
            made->Set(typeId, std::move(creator));
        }
        return made;
    }();
    return *table;
}

} // namespace

uint32_t FilterRowOf(uint32_t typeId)
{
    // For example, 34 and 36 give row 1, while 35 is still its own row.
    if (typeId == 0 || typeId == kSecondSavitzkyGolayId || typeId > kLastTypeId)
    {
        return kSavitzkyGolayRow;
    }
    return typeId;
}

void RegisterFilterCreator(uint32_t typeId, FilterCreator creator)
{
    // The id is stored as given, without FilterRowOf, so creation never reaches a row registered
    // under 34.
    Table().Set(typeId, std::move(creator));
}

std::unique_ptr<CFilterBaseImp> CreateFilterImplementation(uint32_t typeId)
{
    return Table().Create(FilterRowOf(typeId));
}

} // namespace KORU::QOR
