#include "toolbox/peaks/finders/FinderFactory.h"

#include "toolbox/core/CreatorTable.h"

namespace KORU::QOR
{

namespace
{

CCreatorTable<CFinderBaseImp>& Table()
{
    // Never destroyed, so that a finder made at process exit still finds it.
    static auto* const table = new CCreatorTable<CFinderBaseImp>;
    return *table;
}

} // namespace

void RegisterFinderCreator(uint32_t typeId, FinderCreator creator)
{
    Table().Set(typeId, std::move(creator));
}

std::unique_ptr<CFinderBaseImp> CreateFinderImplementation(uint32_t typeId)
{
    return Table().Create(typeId);
}

} // namespace KORU::QOR
