#include "formats/qel/factory/QelObjectFactorySelection.h"

#include "dataaccess/DataAccessException.h"
#include "formats/qel/factory/QelFactoryLibrary.h"

namespace KORU::OMRA::QEL
{

namespace
{

constexpr uint32_t kUnknownKindCode = 55;

} // namespace

std::shared_ptr<IQELObjectFactory> CreateQelObjectFactory(uint32_t kind)
{
    if (kind == kQelAnalysisKind)
    {
        return std::make_shared<QELObjectFactory>();
    }
    if (kind == kExternalQelAnalysisKind)
    {
        return CQelFactoryLibrary::Process()->CreateFactory();
    }
    throw COMRAFactoryException(kUnknownKindCode, __FILE__, __LINE__, "CreateQelObjectFactory");
}

} // namespace KORU::OMRA::QEL
