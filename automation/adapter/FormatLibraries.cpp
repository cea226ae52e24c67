/*
 * Keeps one process-wide table of start-up functions for three file formats and runs them on
 * request. The Register functions fill its slots under a mutex; the InitialiseFormatLibraries
 * overload without arguments copies the table under that mutex and passes the copy on, so no lock
 * is held while a format's code runs. A slot filled after the copy was taken has no effect on that
 * run. A false result or an exception becomes one line on standard error, and the next format
 * still gets its turn.
 */
#include "automation/adapter/FormatLibraries.h"

#include "foundation/RegistryHelper.h"
#include "platform/FileSystem.h"

#include <iostream>
#include <mutex>

namespace KORU::HALBERDACCESS
{

namespace
{

struct RegisteredTable
{
    std::mutex mutex;
    FormatInitialisers initialisers;
};

RegisteredTable& Table()
{
    // Built on first use, so a registration made from another file's static initialiser finds the
    // table ready whatever the start-up order.
    static RegisteredTable table;
    return table;
}

// Runs one initialiser; any exception counts as a failure.
template <typename TInitialiser, typename... TArgs>
bool RunGuarded(TInitialiser initialiser, const TArgs&... arguments)
{
    try
    {
        return initialiser(arguments...);
    }
    catch (...)
    {
        return false;
    }
}

void ReportFailure(const char* line)
{
    std::cerr << line << std::endl;
}

} // namespace

void RegisterQelInitialiser(FormatInitialiser initialiser)
{
    std::lock_guard lock(Table().mutex);
    Table().initialisers.qel = initialiser;
}

void RegisterKezInitialiser(FormatInitialiser initialiser)
{
    std::lock_guard lock(Table().mutex);
    Table().initialisers.kez = initialiser;
}

void RegisterTorveInitialisers(FormatInitialiser initialiser, FolderFormatInitialiser withFolder)
{
    std::lock_guard lock(Table().mutex);
    Table().initialisers.torve = initialiser;
    // Both TORVE slots change under one lock, so a copy of the table cannot pair pointers from two
    // different registrations.
    Table().initialisers.torveWithFolder = withFolder;
}

FormatInitialisers GetRegisteredFormatInitialisers()
{
    std::lock_guard lock(Table().mutex);
    return Table().initialisers;
}

std::string ReadTorveDefinitionFolder()
{
    using KORU::DRL::GENERIC::CRegistryHelper;
    try
    {
        // Root 0 is the local machine.
        return CRegistryHelper::GetString(0, CRegistryHelper::GetBaseKey() + TorveDefinitionKeySuffix,
                                          TorveDefinitionValueName);
    }
    catch (...)
    {
        // A missing key or value, or any other failure of the read, leaves
        // the default location in use.
        return std::string();
    }
}

void InitialiseFormatLibraries(const FormatInitialisers& initialisers)
{
    if (initialisers.qel != nullptr && !RunGuarded(initialisers.qel))
    {
        ReportFailure("library initialisation QEL: unexpected error");
    }
    if (initialisers.kez != nullptr && !RunGuarded(initialisers.kez))
    {
        ReportFailure("library initialisation KEZ: unexpected error");
    }
    // With neither TORVE slot filled the registry is not read at all.
    if (initialisers.torve == nullptr && initialisers.torveWithFolder == nullptr)
    {
        return;
    }
    const std::string folder = ReadTorveDefinitionFolder();
    const bool folderExists = !folder.empty() && !KORU::PLATFORM::CheckPathExists(folder);
    if (folderExists && initialisers.torveWithFolder != nullptr)
    {
        if (!RunGuarded(initialisers.torveWithFolder, folder))
        {
            ReportFailure("customized library initialisation Torve: unexpected error");
        }
    }
    else if (initialisers.torve != nullptr && !RunGuarded(initialisers.torve))
    {
        ReportFailure("library initialisation Torve: unexpected error");
    }
}

void InitialiseFormatLibraries()
{
    InitialiseFormatLibraries(GetRegisteredFormatInitialisers());
}

} // namespace KORU::HALBERDACCESS
