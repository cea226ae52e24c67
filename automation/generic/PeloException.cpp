#include "automation/generic/PeloException.h"

#include "dataaccess/CreatorRegistry.h"
#include "dataaccess/DataAccessException.h"

#include <memory>

namespace PELO
{

namespace
{

int32_t ContentCode(uint32_t code)
{
    switch (code)
    {
    case 7:
    case 133:
        return CodeCorruptContent;
    case 8:
    case 304:
        return CodeWrongVersion;
    case 131:
        return CodeForeignCompanion;
    default:
        return CodeGeneral;
    }
}

int32_t FileCode(uint32_t code)
{
    switch (code)
    {
    case 120:
        return CodeNoAnalysis;
    case 128:
    case 129:
        return CodeFileAccess;
    default:
        return CodeGeneral;
    }
}

} // namespace

void TranslateDataAccessException()
{
    // Outside a handler a bare rethrow would end the process.
    if (!std::current_exception())
    {
        throw PELOBaseException(CodeGeneral);
    }
    try
    {
        throw;
    }
    catch (const KORU::OMRA::COMRAContentException& e)
    {
        throw PELOContentsException(ContentCode(e.GetCode()));
    }
    catch (const KORU::OMRA::COMRAFileException& e)
    {
        throw PELOFileException(FileCode(e.GetCode()));
    }
    catch (const KORU::OMRA::COMRAFactoryException& e)
    {
        throw PELOBaseException(e.GetCode() == KORU::OMRA::kNoAnalysisKindCode ? CodeUnknownKind : CodeGeneral);
    }
    catch (const KORU::OMRA::COMRABaseException&)
    {
        throw PELOBaseException(CodeGeneral);
    }
}

void PELOLogHandler::HandleLogLine(const std::string& /*line*/, uint32_t /*level*/) {}

void PELOLogHandler::Install()
{
    KORU::OMRA::COMRALogHandler::SetLogHandler(std::make_shared<PELOLogHandler>());
    KORU::OMRA::COMRALogHandler::SetLogLevel(KORU::OMRA::COMRALogHandler::LevelMessage);
}

} // namespace PELO
