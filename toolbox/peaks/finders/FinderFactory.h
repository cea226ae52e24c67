// The finder factory: a process-wide table from finder type id to the
// creator of the finder's implementation. The table is filled at load time
// (RegisterPeakFinders and the registration functions of the finder
// libraries above this one) and only read afterwards, so handles on
// different threads share nothing that is written. A type id without a row
// makes no implementation.
#pragma once

#include "toolbox/peaks/finders/FinderBaseImp.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace KORU::QOR
{

// Makes a finder with its default parameter and an empty result; it may
// throw.
using FinderCreator = std::function<std::unique_ptr<CFinderBaseImp>()>;

// Stores (or, with an empty creator, removes) the row of a type id,
// replacing an existing one. Safe from several threads.
void RegisterFinderCreator(uint32_t typeId, FinderCreator creator);

// Stores the row of a type id whose creator makes a default-constructed T.
template <class T> void RegisterFinderClass(uint32_t typeId)
{
    RegisterFinderCreator(typeId, [] { return std::make_unique<T>(); });
}

// A new implementation for the type id, or null when it has no row.
// Exceptions of the creator pass through.
std::unique_ptr<CFinderBaseImp> CreateFinderImplementation(uint32_t typeId);

} // namespace KORU::QOR
