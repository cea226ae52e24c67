#include "toolbox/functions/FunctionRegistration.h"

#include "toolbox/core/FunctionKinds.h"
#include "toolbox/functions/ElementFunction.h"
#include "toolbox/functions/FixedElementFunction.h"

#include <mutex>

namespace KORU::QOR
{

void RegisterFunctionObjects()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       for (uint32_t type = 4; type <= 12; ++type)
                       {
                           RegisterFunctionImpCreator(EFunctionFamily::ElementFunction, type, [](uint32_t t)
                                                      { return std::make_unique<CSpec1dElementFunction>(t); });
                       }
                       for (uint32_t type = 2; type <= 3; ++type)
                       {
                           RegisterFunctionImpCreator(EFunctionFamily::FixedElementFunction, type, [](uint32_t t)
                                                      { return std::make_unique<CFixedElementFunction>(t); });
                       }
                   });
}

} // namespace KORU::QOR
