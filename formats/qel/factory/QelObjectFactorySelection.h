// The choice of the QEL object factory by analysis kind: the built-in
// factory for QEL analyses, the factory library's for the external kind.
#pragma once

#include "formats/qel/factory/QELObjectFactory.h"

#include <cstdint>
#include <memory>

namespace KORU::OMRA::QEL
{

// Analysis kinds with a QEL object factory.
inline constexpr uint32_t kQelAnalysisKind = 16;
inline constexpr uint32_t kExternalQelAnalysisKind = 4096;

// Kind 16: a new built-in QELObjectFactory. Kind 4096: a new factory of the
// process's factory library (CQelFactoryLibrary), deleted by the library;
// its failures are those of the library ("CreateQelObjectFactory, DLL not
// loaded" and the missing entry points, code 48), and an empty pointer when
// the library made none. Any other kind throws COMRAFactoryException
// "CreateQelObjectFactory" (code 55).
std::shared_ptr<IQELObjectFactory> CreateQelObjectFactory(uint32_t kind);

} // namespace KORU::OMRA::QEL
