/*
 * Keeps one folder name, one definition map and a loaded flag for the whole process, with a mutex
 * held over each access to them. Setting a different folder resets the map and the flag together.
 */
#include "formats/torve/TorveParameterDefinitions.h"

namespace KORU::OMRA::TORVE
{

CTorveParameterDefinitionCache& CTorveParameterDefinitionCache::Instance()
{
    static CTorveParameterDefinitionCache cache;
    return cache;
}

void CTorveParameterDefinitionCache::SetFolder(const std::string& folder)
{
    std::lock_guard lock(m_Mutex);
    if (folder != m_Folder)
    {
        m_Folder = folder;
        m_Loaded = false;
        m_Definitions.clear();
    }
}

std::string CTorveParameterDefinitionCache::GetFolder() const
{
    std::lock_guard lock(m_Mutex);
    return m_Folder;
}

READ::ParameterDefinitionMap CTorveParameterDefinitionCache::GetDefinitions()
{
    std::lock_guard lock(m_Mutex);
    // No definition is read from the files: their layout is not known.
    m_Loaded = true;
    // The map is copied while the lock is held, so callers iterate without blocking SetFolder.
    return m_Definitions;
}

bool CTorveParameterDefinitionCache::IsLoaded() const
{
    std::lock_guard lock(m_Mutex);
    return m_Loaded;
}

} // namespace KORU::OMRA::TORVE
