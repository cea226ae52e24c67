// The load-time initialisation of the TORVE format library.
#pragma once

#include <string>

namespace KORU::OMRA::TORVE
{

// Registers the acquired-data reader and writer under analysis kind 1;
// then, only when that succeeded, the processed-data reader and writer
// under kind 1. A kind that holds the TORVE creators already counts as
// registered. A standard exception gives false; others pass on.
bool InitialiseLibrary();

// Stores the folder of the parameter-definition files in the definition
// cache (dropping what it had loaded when the folder differs), then runs
// InitialiseLibrary().
bool InitialiseLibrary(const std::string& parameterDefinitionFolder);

} // namespace KORU::OMRA::TORVE
