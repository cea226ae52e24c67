// Interim classes registered under the two factory class ids until the
// calibrator-backed factories exist: they can be created, held and
// registered, and every conversion they are asked for throws an
// object-model exception saying that it is not available. Registering the
// real classes under the same ids and version replaces them.
#pragma once

#include "objectmodel/ZopClassRegistry.h"

#include <utility>
#include <vector>

namespace Koru::WUN::detail
{

// Class id and creator of each interim factory class; the class registry
// registers them with its built-in classes.
std::vector<std::pair<ZOP::ZOP_GUID, ZOP::ZOPCreator>> InterimTransformatorFactoryClasses();

} // namespace Koru::WUN::detail
