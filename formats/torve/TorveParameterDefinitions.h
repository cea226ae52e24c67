// The process-wide cache of the TORVE parameter definitions, read from the
// definition files "GlintVariableTable.xml" and "ICRVariableTable.xml" of
// one folder (the host program's own folder unless one is configured).
//
// The layout of those files is not known here, so loading yields no
// definitions: the readers serve an empty definition list. The cache still
// keeps the configured folder and whether it has loaded, so that a change
// of folder drops what was loaded from the old one.
#pragma once

#include "dataaccess/read/MetaInfo.h"

#include <mutex>
#include <string>

namespace KORU::OMRA::TORVE
{

class CTorveParameterDefinitionCache
{
public:
    // The process-wide cache, created on first use.
    static CTorveParameterDefinitionCache& Instance();

    // Stores the folder; a folder other than the stored one drops the loaded
    // definitions, so that the next use loads from the new folder.
    void SetFolder(const std::string& folder);
    std::string GetFolder() const;

    // The definitions of the folder, loaded on first use (empty).
    READ::ParameterDefinitionMap GetDefinitions();
    bool IsLoaded() const;

private:
    CTorveParameterDefinitionCache() = default;

    mutable std::mutex m_Mutex;
    std::string m_Folder;
    bool m_Loaded = false;
    READ::ParameterDefinitionMap m_Definitions;
};

} // namespace KORU::OMRA::TORVE
