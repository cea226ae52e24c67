// The filter factory: a process-wide table from filter type id to the
// creator of the filter's implementation.
//
// Each filter library installs its rows with one registration call (the
// smoothing and the sequence libraries; the baselines of this folder add
// theirs to InstallOwnFilterRows as they land). A type id without a row
// makes no implementation: the handle then reports 1900 at its first
// operation. Type ids 0, 34 and every id above 35 take the row of type id 1
// (the Savitzky-Golay smoother); the handle keeps the id it was given.
#pragma once

#include "toolbox/filters/FilterBaseImp.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace KORU::QOR
{

// Makes a filter with its default parameter and result; it may throw.
using FilterCreator = std::function<std::unique_ptr<CFilterBaseImp>()>;

using FilterRows = std::map<uint32_t, FilterCreator>;

// The rows of this folder's own filters, put in the table when it is made
// (FilterRows.cpp).
void InstallOwnFilterRows(FilterRows& rows);

// The row whose creator serves a type id: the id itself, or 1 for 0, 34 and
// every id above 35.
uint32_t FilterRowOf(uint32_t typeId);

// Stores (or, with an empty creator, removes) the row of a type id,
// replacing an existing one. Safe from several threads.
void RegisterFilterCreator(uint32_t typeId, FilterCreator creator);

// Stores the row of a type id whose creator makes a default-constructed T.
template <class T> void RegisterFilterClass(uint32_t typeId)
{
    RegisterFilterCreator(typeId, [] { return std::make_unique<T>(); });
}

// A new implementation for the type id, or null when its row has none.
// Exceptions of the creator pass through.
std::unique_ptr<CFilterBaseImp> CreateFilterImplementation(uint32_t typeId);

} // namespace KORU::QOR
