// Exceptions of the analysis access adapter and the error mapping that turns
// whatever a lower layer threw into one of them.
//
// The automation layer catches these exceptions and hands their message to
// the client as the error description. Every adapter operation names itself
// and hands that name and the analysis path to TranslateException.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace KORU::HALBERDACCESS
{

// Message codes (indexes into the message table).
enum SIVAMessageCode : uint32_t
{
    // "The analysis %1 does not exist."
    MessageNoAnalysis = 0,
    // "The analysis file %1/analysis.kez is corrupt." (the folder and the
    // file name joined with this platform's separator; the mapping hands
    // over the folder without separators at its end)
    MessageAnalysisCorrupt = 1,
    // "The analysis file %1/analysis.kez seems to be corrupt."
    MessageAnalysisSeemsCorrupt = 2,
    // "Something unexpected happened."
    MessageUnexpected = 3,
    // "Error while copying vector data: %1"
    MessageVectorCopy = 4,
    // "The analysis contains unexpected ETD information."
    MessageUnexpectedEtd = 5,
    // "The folder %1 holds no analysis of a known kind." (an empty folder,
    // or one whose entries make no known analysis kind)
    MessageUnknownKind = 6,
    // "The analysis file %1 is corrupt.", with the path of the corrupt file
    // (the damaged file that the reader named, else the "analysis.qel" of a
    // QEL analysis or the folder of a TORVE analysis; a damaged
    // "analysis.kez" keeps code 1)
    MessageFileCorrupt = 7,
    // "The analysis %1 is a file, not an analysis folder." (the path names
    // an existing file)
    MessageNotAFolder = 8,
    // "The analysis folder %1 cannot be read%2." and "The analysis file %1
    // cannot be read%2.": the system refused to list the folder or to open
    // or read the file; %2 is ": " and the system's reason ("permission
    // denied"), or nothing when it gave none
    MessageFolderUnreadable = 9,
    MessageFileUnreadable = 10
};

// The table text for the code with every "%1" replaced by the argument and
// every "%2" by ": " and the reason (nothing for an empty reason); what is
// put in is not expanded again. A code outside the table gives the empty
// text.
std::string BuildSIVAMessage(uint32_t code, const std::string& argument, const std::string& reason = {});

// Abstract base of the adapter's exceptions. It deliberately does not derive
// from std::exception: the automation layer catches the three classes by
// their own types.
class SIVABaseException
{
public:
    virtual ~SIVABaseException() = 0;

    // A copy of the expanded message.
    std::string GetMessage() const { return m_Message; }
    uint32_t GetMessageCode() const { return m_MessageCode; }
    const std::string& GetFunctionName() const { return m_FunctionName; }
    const std::string& GetArgument() const { return m_Argument; }

protected:
    SIVABaseException(uint32_t code, std::string functionName, std::string argument,
                      const std::string& reason = {});
    SIVABaseException(const SIVABaseException&) = default;
    SIVABaseException& operator=(const SIVABaseException&) = default;

private:
    uint32_t m_MessageCode;
    std::string m_FunctionName;
    std::string m_Message;
    std::string m_Argument;
};

// The analysis does not exist (code 0).
class SIVANoAnalysisException final : public SIVABaseException
{
public:
    SIVANoAnalysisException(uint32_t code, std::string functionName, std::string argument)
        : SIVABaseException(code, std::move(functionName), std::move(argument))
    {
    }
};

// The analysis is corrupt or its data cannot be handed out (codes 1, 4, 5,
// 7, 9, 10).
class SIVAAnalysisCorruptException final : public SIVABaseException
{
public:
    SIVAAnalysisCorruptException(uint32_t code, std::string functionName, std::string argument,
                                 const std::string& reason = {})
        : SIVABaseException(code, std::move(functionName), std::move(argument), reason)
    {
    }
};

// Any other failure (code 3); it carries no argument.
class SIVAUnexpectedException final : public SIVABaseException
{
public:
    SIVAUnexpectedException(uint32_t code, std::string functionName)
        : SIVABaseException(code, std::move(functionName), std::string())
    {
    }
};

// Call only from inside a catch handler; never returns. Maps the exception
// being handled:
//   a generic-layer exception by its code: 17 to 21 -> corrupt (code 7
//     naming the damaged file, or code 1 with the path for a KEZ
//     analysis), 25 -> corrupt with code 9 for the folder or code 10 for
//     the file that the system refused (named, with the system's reason),
//     23 -> corrupt (code 5), 257 for a path that names a file
//     -> no analysis (code 8), 257 to 259 otherwise -> no analysis (code
//     0), 24 -> no analysis (code 6), any other -> unexpected (code 3);
//   a SIVAUnexpectedException -> rethrown unchanged (it keeps its own
//     function name);
//   anything else -> unexpected (code 3).
// Called outside a handler it throws SIVAUnexpectedException code 3.
[[noreturn]] void TranslateException(const std::string& functionName, const std::string& path);

// Runs the callable; whatever it throws is mapped under the function name
// and the path. The name becomes a string only when something is thrown:
// a call that succeeds allocates nothing for it.
template <typename TCallable>
decltype(auto) Mapped(const char* functionName, const std::string& path, TCallable&& callable)
{
    try
    {
        return callable();
    }
    catch (...)
    {
        TranslateException(functionName, path);
    }
}

} // namespace KORU::HALBERDACCESS
