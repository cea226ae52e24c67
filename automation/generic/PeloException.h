// Exceptions of the generic analysis layer, the translation of data-access
// failures into them, and the log handler the layer installs in the
// data-access core.
//
// The layer's exceptions carry only a numeric code; the analysis access
// adapter maps the codes onto its own exceptions and messages.
#pragma once

#include "dataaccess/LogHandler.h"

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace PELO
{

// Codes of the layer.
enum PeloCode : int32_t
{
    // A required object is missing.
    CodeMissingObject = 1,
    // A failure without a more specific code.
    CodeGeneral = 2,
    // Translated content failures: unreadable content, a wrong block head or
    // version, a companion that belongs to another analysis.
    CodeCorruptContent = 17,
    CodeDuplicateDefinition = 20,
    CodeWrongVersion = 21,
    CodeForeignCompanion = 22,
    CodeCombinedPrecursor = 23,
    // The folder holds no analysis of a known kind.
    CodeUnknownKind = 24,
    // The system refused to open, list or read a file or folder of the
    // analysis (the exception names it and carries the system's reason).
    CodeUnreadable = 25,
    // Not a folder, or a missing path.
    CodeNoAnalysis = 257,
    CodeFileAccess = 259
};

// Constructed without a text: what() is the standard library's default.
// A damaged or unreadable file that the reader named goes with the code, so
// that the adapter can name it to the client, and for an unreadable one the
// system's reason ("permission denied").
class PELOBaseException : public std::exception
{
public:
    explicit PELOBaseException(int32_t code, std::string fileName = {}, std::string reason = {})
        : m_Code(code), m_FileName(std::move(fileName)), m_Reason(std::move(reason))
    {
    }
    int32_t GetCode() const { return m_Code; }
    // Empty when no file was named.
    const std::string& GetFileName() const { return m_FileName; }
    // Empty when the system gave none.
    const std::string& GetReason() const { return m_Reason; }

private:
    int32_t m_Code;
    std::string m_FileName;
    std::string m_Reason;
};

class PELOFileException : public PELOBaseException
{
public:
    using PELOBaseException::PELOBaseException;
};

class PELOContentsException : public PELOBaseException
{
public:
    using PELOBaseException::PELOBaseException;
};

// Call only from inside a catch handler. Rethrows a data-access exception as
// an exception of this layer, keeping its code and the damaged file it
// names:
//   content exceptions (and their derived classes) -> PELOContentsException
//     with 21 for 8 and 304, 22 for 131, 2 for the codes that say an
//     acquisition is still running, a compressor is not at hand or a
//     compression plug-in failed (1537, 1793, 1796 to 1799), else 17 (the
//     content is damaged: 7 and 133, a truncated block, unreadable heads);
//   file exceptions that the system refused to open, list or read ->
//     PELOFileException 25 with the path and the system's reason; other
//     file exceptions -> PELOFileException with 257 for 120, 259 for 128
//     and 129, 17 for 98 (a calibration file that did not decode), else 2;
//   any other data-access exception -> PELOBaseException 2.
// Anything else (this layer's exceptions among them) leaves unchanged.
// Called outside a handler it throws PELOBaseException 2.
[[noreturn]] void TranslateDataAccessException();

// Runs the callable and translates what it throws.
template <typename TCallable> decltype(auto) Translated(TCallable&& callable)
{
    try
    {
        return callable();
    }
    catch (...)
    {
        TranslateDataAccessException();
    }
}

// Discards every line of the data-access core.
class PELOLogHandler : public KORU::OMRA::COMRALogHandler
{
public:
    void HandleLogLine(const std::string& line, uint32_t level) override;

    // Makes a new handler the core's log handler and lowers the core's
    // threshold to 1, so that every line reaches it. Run once while the
    // library loads.
    static void Install();
};

} // namespace PELO
