// The table that tells the function handle how to make the implementation of
// each kind. A kind selects an element type of one of two families; the
// function-object library registers one creator per (family, element type)
// with a single idempotent registration call made at load time. Until then
// only the built-in HPC polynomial of kind 9 (element type 10) exists, which
// the calibrators use.
#pragma once

#include "toolbox/core/FunctionImp.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace KORU::QOR
{

enum class EFunctionFamily : uint32_t
{
    // CSpec1dElementFunction: one typed element.
    ElementFunction = 1,
    // CFixedElementFunction: bar elements searched level by level.
    FixedElementFunction = 2,
};

struct SFunctionElement
{
    EFunctionFamily family;
    uint32_t elementType;
};

// Kind 1 to 11: element types 5, 4, 6, 7, 8, 9, fixed 3, fixed 2, 10, 11, 12;
// any other kind: element type 4 (linear).
SFunctionElement FunctionElementOfKind(uint32_t kind);

// Makes a new, uninitialised implementation of the element type.
using FunctionImpCreator = std::function<std::unique_ptr<IFunctionImp>(uint32_t elementType)>;

// Stores the creator for (family, element type), replacing an earlier one.
// Safe to call from several threads and more than once.
void RegisterFunctionImpCreator(EFunctionFamily family, uint32_t elementType, FunctionImpCreator creator);

// A new implementation for the kind. Throws a CBaseException naming the kind
// and its element when no creator is registered for it.
std::unique_ptr<IFunctionImp> CreateFunctionImpOfKind(uint32_t kind);

} // namespace KORU::QOR
