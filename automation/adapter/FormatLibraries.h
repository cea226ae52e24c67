// Load-time initialisation of the format libraries (QEL, KEZ, TORVE), which
// register their readers and writers in the creator registries.
//
// The adapter does not link the formats: each format library that the
// server library is built with registers its initialiser here before the
// load-time sequence runs. A format that is not registered is skipped
// silently; a registered initialiser that fails (returns false or throws)
// writes one line to the standard error stream and loading goes on.
#pragma once

#include <string>

namespace KORU::HALBERDACCESS
{

// A format library's initialisation: true when its registrations succeeded.
using FormatInitialiser = bool (*)();
// The TORVE initialisation with the folder of its parameter-definition
// files.
using FolderFormatInitialiser = bool (*)(const std::string& parameterDefinitionFolder);

struct FormatInitialisers
{
    FormatInitialiser qel = nullptr;
    FormatInitialiser kez = nullptr;
    FormatInitialiser torve = nullptr;
    FolderFormatInitialiser torveWithFolder = nullptr;
};

// The process-wide table filled by the formats' registrations. Registering
// again replaces the slot; an empty pointer empties it.
void RegisterQelInitialiser(FormatInitialiser initialiser);
void RegisterKezInitialiser(FormatInitialiser initialiser);
void RegisterTorveInitialisers(FormatInitialiser initialiser, FolderFormatInitialiser withFolder);
FormatInitialisers GetRegisteredFormatInitialisers();

// The registry key and value that name the folder of the TORVE parameter
// definitions (below HKEY_LOCAL_MACHINE).
inline constexpr const char* TorveDefinitionKeySuffix = "\\TarvelRexo";
inline constexpr const char* TorveDefinitionValueName = "PathToGlintVariableTable";

// The folder of the TORVE parameter definitions from the registry store;
// empty when the key or the value is missing or cannot be read.
std::string ReadTorveDefinitionFolder();

// Runs, in order: QEL, KEZ, then TORVE, with the folder from the registry
// when it names an existing path (the customised initialisation) and
// without it otherwise. Failure lines:
//   "library initialisation QEL: unexpected error"
//   "library initialisation KEZ: unexpected error"
//   "library initialisation Torve: unexpected error"
//   "customized library initialisation Torve: unexpected error"
// An empty slot is skipped; when the customised TORVE slot is empty the
// default one runs instead.
void InitialiseFormatLibraries(const FormatInitialisers& initialisers);
// The same over the registered table.
void InitialiseFormatLibraries();

} // namespace KORU::HALBERDACCESS
