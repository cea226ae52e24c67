// The processed-data objects of a TORVE tree over their path. Their
// interfaces declare no operation, so the objects only keep the path.
#pragma once

#include "dataaccess/read/ProcessedData.h"
#include "dataaccess/write/AcquiredData.h"

#include <string>

namespace KORU::OMRA::TORVE
{

class CTorveReadProcessedData final : public KORU::OMRA::READ::IProcessedData
{
public:
    explicit CTorveReadProcessedData(std::string path) : m_Path(std::move(path)) {}
    const std::string& GetPath() const { return m_Path; }

private:
    std::string m_Path;
};

class CTorveWriteProcessedData final : public KORU::OMRA::WRITE::IProcessedData
{
public:
    explicit CTorveWriteProcessedData(std::string path) : m_Path(std::move(path)) {}
    const std::string& GetPath() const { return m_Path; }

private:
    std::string m_Path;
};

} // namespace KORU::OMRA::TORVE
