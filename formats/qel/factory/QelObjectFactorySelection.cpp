#include "formats/qel/factory/QelObjectFactorySelection.h"

#include "dataaccess/DataAccessException.h"
#include "dataaccess/QelFactoryLibrary.h"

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
        // The library makes QEL object factories; its deleter goes with the
        // typed pointer.
        const std::shared_ptr<void> made = CQelFactoryLibrary::Process()->CreateFactory();
        return std::shared_ptr<IQELObjectFactory>(made, static_cast<IQELObjectFactory*>(made.get()));
    }
    throw COMRAFactoryException(kUnknownKindCode, __FILE__, __LINE__, "CreateQelObjectFactory");
}

} // namespace KORU::OMRA::QEL
