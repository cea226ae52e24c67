#include "toolbox/core/FunctionKinds.h"

#include "toolbox/core/BaseException.h"
#include "toolbox/core/HPCPolynomialImp.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace KORU::QOR
{

namespace
{

using Key = std::pair<uint32_t, uint32_t>;

struct SCreatorTable
{
    std::mutex mutex;
    std::map<Key, FunctionImpCreator> creators;
};

SCreatorTable& Table()
{
    static SCreatorTable table;
    return table;
}

Key KeyOf(EFunctionFamily family, uint32_t elementType)
{
    return {static_cast<uint32_t>(family), elementType};
}

const char* FamilyName(EFunctionFamily family)
{
    return family == EFunctionFamily::FixedElementFunction ? "fixed-element" : "element";
}

} // namespace

SFunctionElement FunctionElementOfKind(uint32_t kind)
{
    switch (kind)
    {
    case 1:
        return {EFunctionFamily::ElementFunction, 5};
    case 2:
        return {EFunctionFamily::ElementFunction, 4};
    case 3:
        return {EFunctionFamily::ElementFunction, 6};
    case 4:
        return {EFunctionFamily::ElementFunction, 7};
    case 5:
        return {EFunctionFamily::ElementFunction, 8};
    case 6:
        return {EFunctionFamily::ElementFunction, 9};
    case 7:
        return {EFunctionFamily::FixedElementFunction, 3};
    case 8:
        return {EFunctionFamily::FixedElementFunction, 2};
    case 9:
        return {EFunctionFamily::ElementFunction, 10};
    case 10:
        return {EFunctionFamily::ElementFunction, 11};
    case 11:
        return {EFunctionFamily::ElementFunction, 12};
    default:
        return {EFunctionFamily::ElementFunction, 4};
    }
}

void RegisterFunctionImpCreator(EFunctionFamily family, uint32_t elementType, FunctionImpCreator creator)
{
    SCreatorTable& table = Table();
    const std::lock_guard<std::mutex> lock(table.mutex);
    table.creators[KeyOf(family, elementType)] = std::move(creator);
}

std::unique_ptr<IFunctionImp> CreateFunctionImpOfKind(uint32_t kind)
{
    const SFunctionElement element = FunctionElementOfKind(kind);
    FunctionImpCreator creator;
    {
        SCreatorTable& table = Table();
        const std::lock_guard<std::mutex> lock(table.mutex);
        const auto it = table.creators.find(KeyOf(element.family, element.elementType));
        if (it != table.creators.end())
        {
            creator = it->second;
        }
    }
    std::unique_ptr<IFunctionImp> imp;
    if (creator)
    {
        imp = creator(element.elementType);
    }
    else if (element.family == EFunctionFamily::ElementFunction && element.elementType == 10)
    {
        imp = CreateBuiltInHPCPolynomialImp();
    }
    if (!imp)
    {
        KORU_QOR_THROW_BASE_EXCEPTION("function kind " + std::to_string(kind) + " needs " +
                                      FamilyName(element.family) + " type " + std::to_string(element.elementType) +
                                      ", which is not available");
    }
    return imp;
}

} // namespace KORU::QOR
