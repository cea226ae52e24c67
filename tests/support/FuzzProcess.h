// What the fuzz entries that open analysis folders set up once for the
// process, besides their scratch folder (ScratchDir.h): a registry store of
// their own and a sleeper that never waits, so that the readers' fixed waits
// for companion files still being written (200 ms each) are skipped; the
// waits would otherwise make up most of the run time of a damaged folder.
#pragma once

#include "platform/Clock.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace KORU::TEST
{

class CFuzzNoSleep : public KORU::PLATFORM::ISleeper
{
public:
    void SleepFor(std::chrono::milliseconds) override {}
};

// Installs the sleeper that never waits, for the rest of the process.
inline void FuzzSkipWaits()
{
    KORU::PLATFORM::SetSleeper(std::make_shared<CFuzzNoSleep>());
}

// Points the registry at the store "registry.txt" in the folder, unless the
// caller already named a store.
inline void FuzzRegistryStoreIn(const std::filesystem::path& folder)
{
    const char* store = std::getenv("KORU_REGISTRY_FILE");
    if (store == nullptr || *store == '\0')
    {
        ::setenv("KORU_REGISTRY_FILE", (folder / "registry.txt").c_str(), 1);
    }
}

} // namespace KORU::TEST
