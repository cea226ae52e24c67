#include "automation/generic/PeloException.h"

#include "dataaccess/CreatorRegistry.h"
#include "dataaccess/DataAccessException.h"
#include "platform/FileSystem.h"

#include <memory>

namespace PELO
{

namespace
{

// A content exception says that a file does not meet its format: the
// analysis is damaged, unless the code says that it is still being
// acquired, that a compressor is not at hand or that a compression plug-in
// failed.
int32_t ContentCode(uint32_t code)
{
    switch (code)
    {
    case 8:
    case 304:
        return CodeWrongVersion;
    case 131:
        return CodeForeignCompanion;
    case 1793: // a compression plug-in failed
    case 1799:
    case 1537: // reading timed out while the analysis is being written
    case 1796: // an acquisition is still running
    case 1797: // no standard compressor
    case 1798: // the analysis's compressor is not installed
        return CodeGeneral;
    default:
        return CodeCorruptContent;
    }
}

int32_t FileCode(uint32_t code)
{
    switch (code)
    {
    case 98: // a calibration file that was read but did not decode
        return CodeCorruptContent;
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
        throw PELOContentsException(ContentCode(e.GetCode()), e.GetFileName());
    }
    catch (const KORU::OMRA::COMRAFileException& e)
    {
        if (!e.GetUnreadablePath().empty())
        {
            throw PELOFileException(CodeUnreadable, e.GetUnreadablePath(), KORU::PLATFORM::ErrorText(e.GetSystemError()));
        }
        const int32_t code = FileCode(e.GetCode());
        throw PELOFileException(code, code == CodeCorruptContent ? e.GetFileName() : std::string());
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
