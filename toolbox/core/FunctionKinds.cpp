/*
 * Maps a function kind to a family and element type, then makes the implementation through the
 * creator registered for that pair. Registration and lookup share one table guarded by its mutex.
 * Creation copies the creator under the lock and runs it afterwards. Without a creator, element
 * type 10 falls back to the built-in polynomial, and a kind that still has no object ends in an
 * exception.
 */
#include "toolbox/core/FunctionKinds.h"

#include "toolbox/core/BaseException.h"
#include "toolbox/core/HPCPolynomialImp.h"

#include <iterator>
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
    // Built on the first call, so a registration made during static initialisation already finds a
    // constructed table.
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
    constexpr EFunctionFamily e = EFunctionFamily::ElementFunction;
    constexpr EFunctionFamily f = EFunctionFamily::FixedElementFunction;
    // Kinds 1 to 11 in order.
    constexpr SFunctionElement kElements[] = {{e, 5}, {e, 4}, {e, 6},  {e, 7},  {e, 8}, {e, 9},
                                              {f, 3}, {f, 2}, {e, 10}, {e, 11}, {e, 12}};
    // Testing for at least 1 first keeps kind - 1 from wrapping at kind 0. Kind 7 reads index 6
    // and gives fixed-element type 3; kinds 0 and 12 fall through to the linear element.
    if (kind >= 1 && kind <= std::size(kElements))
    {
        return kElements[kind - 1];
    }
    return {e, 4};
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
            // The copy lets the creator run after the lock is released: std::mutex is not
            // recursive, so a creator that registered another one under the lock would deadlock.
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
    // Also reached when a registered creator returns null, so callers never receive a null
    // pointer.
    if (!imp)
    {
        KORU_QOR_THROW_BASE_EXCEPTION("function kind " + std::to_string(kind) + " needs " +
                                      FamilyName(element.family) + " type " + std::to_string(element.elementType) +
                                      ", which is not available: the function objects are registered by "
                                      "KORU::QOR::InitialiseToolbox");
    }
    return imp;
}

} // namespace KORU::QOR
