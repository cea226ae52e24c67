// The object model's class registry: object creation by class id and
// version, and the named process-wide objects.
//
// The registry is created on first use and never destroyed, so objects held
// by function-local statics may be released at process exit in any order.
// All operations may be called from several threads.
#pragma once

#include "objectmodel/ZopGuid.h"
#include "objectmodel/ZopObject.h"

#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace Koru::ZOP
{

using ZOPArguments = std::vector<CZOPPtr<IObject>>;

// Makes a new object from the creation arguments (empty for a creation
// without arguments). It throws CZOPPtr<IException> for arguments it cannot
// take.
using ZOPCreator = std::function<CZOPPtr<IObject>(const ZOPArguments& arguments)>;

// Registers the creator of a class in one version. An existing registration
// of the same class id and version is replaced when replaceExisting is true
// and kept otherwise. Returns whether the creator was stored.
bool RegisterZOPClass(const ZOP_GUID& classId, const std::string& version, ZOPCreator creator,
                      bool replaceExisting = true);

// A new, independent object of the class in the version. Throws
// CZOPPtr<IException> when the class or the version is not registered or
// the class makes no object.
CZOPPtr<IObject> CreateZOPObject(const ZOP_GUID& classId, const std::string& version);

// The same, the object being initialised from the arguments in order.
CZOPPtr<IObject> CreateZOPObjectWithArgs(const ZOP_GUID& classId, const std::string& version,
                                         const ZOPArguments& arguments);

// Counted form without a version: the class's highest registered version is
// used. The count must equal the number of arguments given.
CZOPPtr<IObject> CreateZOPObjectWithArgList(const ZOP_GUID& classId, std::size_t count,
                                            const ZOPArguments& arguments);

template <class... TArgs>
requires(std::is_convertible_v<const TArgs&, CZOPPtr<IObject>>&&...) CZOPPtr<IObject> CreateZOPObjectWithArgs(
    const ZOP_GUID& classId, std::size_t count, const TArgs&... arguments)
{
    return CreateZOPObjectWithArgList(classId, count, ZOPArguments{CZOPPtr<IObject>(arguments)...});
}

// The named process-wide object; empty when there is none.
CZOPPtr<IObject> GetZOPSingleton(const std::string& name);

// The named process-wide object, created from the class's highest registered
// version when there is none yet. When two threads create it at once, both
// receive the object that was stored first.
CZOPPtr<IObject> CreateZOPSingleton(const std::string& name, const ZOP_GUID& classId);

} // namespace Koru::ZOP
