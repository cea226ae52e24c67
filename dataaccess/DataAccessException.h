// Exceptions of the data-access core and the policy routine that every public
// operation of the read and write implementations runs in its catch-all.
//
// Every exception of the family carries a code, the source file and line of
// the throw site and a message text. Raise() throws a copy of the object as
// its own most-derived class, so an exception held through a base reference
// can be passed on without losing its class.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <system_error>
#include <utility>

namespace KORU::DRL::GENERIC
{
class CDrlException;
}

namespace KORU::OMRA
{

class COMRABaseException : public std::exception
{
public:
    COMRABaseException(uint32_t code, std::string sourceFile, uint32_t line, std::string text);
    COMRABaseException(const COMRABaseException&) = default;
    COMRABaseException& operator=(const COMRABaseException&) = default;
    ~COMRABaseException() override = default;

    // The message text; an empty text gives an empty C string.
    const char* what() const noexcept override { return m_Text.c_str(); }
    [[noreturn]] virtual void Raise() const;

    uint32_t GetCode() const { return m_Code; }
    const std::string& GetText() const { return m_Text; }
    const std::string& GetSourceFile() const { return m_SourceFile; }
    uint32_t GetLine() const { return m_Line; }

private:
    std::string m_Text;
    std::string m_SourceFile;
    uint32_t m_Line;
    uint32_t m_Code;
};

// Registries, object factories, the factory library and the
// calibration-serialisation factories.
class COMRAFactoryException : public COMRABaseException
{
public:
    using COMRABaseException::COMRABaseException;
    ~COMRAFactoryException() override = default;
    [[noreturn]] void Raise() const override;
};

// Paths, folders and files that are missing, locked or unreadable.
class COMRAFileException : public COMRABaseException
{
public:
    COMRAFileException(uint32_t code, std::string sourceFile, uint32_t line, std::string fileName,
                       std::string text);
    ~COMRAFileException() override = default;
    [[noreturn]] void Raise() const override;
    virtual std::string GetFileName() const { return m_FileName; }

    // Marks the failure as the system's refusal to open, list or read the
    // file or folder at path (which may differ from the file name, such as
    // a folder whose listing pattern is the file name), with the system's
    // reason; an empty reason when the system gave none.
    void SetUnreadable(std::string path, std::error_code reason);
    // Empty unless SetUnreadable was called.
    const std::string& GetUnreadablePath() const { return m_UnreadablePath; }
    const std::error_code& GetSystemError() const { return m_SystemError; }

private:
    std::string m_FileName;
    std::string m_UnreadablePath;
    std::error_code m_SystemError;
};

// Contents of files that do not meet their format. A thrower that knows
// which file of the analysis holds the damaged content names it, so that the
// client is told which file is corrupt.
class COMRAContentException : public COMRABaseException
{
public:
    using COMRABaseException::COMRABaseException;
    ~COMRAContentException() override = default;
    [[noreturn]] void Raise() const override;

    void SetFileName(std::string fileName) { m_FileName = std::move(fileName); }
    // Empty when the thrower named no file.
    const std::string& GetFileName() const { return m_FileName; }

private:
    std::string m_FileName;
};

// A foundation failure passed on by a format implementation.
class COMRADrlException : public COMRABaseException
{
public:
    using COMRABaseException::COMRABaseException;
    ~COMRADrlException() override = default;
    [[noreturn]] void Raise() const override;
};

// A block or record of an unexpected version. The thrower may attach the
// version word it found (for a version record: major * 65536 + minor).
class COMRAVersionException : public COMRAContentException
{
public:
    using COMRAContentException::COMRAContentException;
    COMRAVersionException(uint32_t code, std::string sourceFile, uint32_t line, std::string text,
                          uint32_t foundVersion)
        : COMRAContentException(code, std::move(sourceFile), line, std::move(text)),
          m_FoundVersion(foundVersion)
    {
    }
    ~COMRAVersionException() override = default;
    [[noreturn]] void Raise() const override;

    // 0 when the thrower attached none.
    uint32_t GetFoundVersion() const { return m_FoundVersion; }

private:
    uint32_t m_FoundVersion = 0;
};

// Compression plug-in failures; the compressor identifier is the GUID text of
// the compressor concerned and may be empty.
class COMRACompressionException : public COMRAContentException
{
public:
    using COMRAContentException::COMRAContentException;
    ~COMRACompressionException() override = default;
    [[noreturn]] void Raise() const override;

    void SetCompressorId(std::string id) { m_CompressorId = std::move(id); }
    const std::string& GetCompressorId() const { return m_CompressorId; }

private:
    std::string m_CompressorId;
};

// An index outside a table.
class COMRAInvalidIndexException : public COMRABaseException
{
public:
    using COMRABaseException::COMRABaseException;
    ~COMRAInvalidIndexException() override = default;
    [[noreturn]] void Raise() const override;
};

// Calibration data that cannot be used. The thrower may attach an additional
// value (the QEL data objects attach 5).
class COMRACalibrationException : public COMRABaseException
{
public:
    using COMRABaseException::COMRABaseException;
    COMRACalibrationException(uint32_t code, std::string sourceFile, uint32_t line, std::string text,
                              uint32_t additionalValue)
        : COMRABaseException(code, std::move(sourceFile), line, std::move(text)),
          m_AdditionalValue(additionalValue)
    {
    }
    ~COMRACalibrationException() override = default;
    [[noreturn]] void Raise() const override;

    // 0 when the thrower attached none.
    uint32_t GetAdditionalValue() const { return m_AdditionalValue; }

private:
    uint32_t m_AdditionalValue = 0;
};

// XML files of the TORVE format.
class COMRAXMLException : public COMRABaseException
{
public:
    using COMRABaseException::COMRABaseException;
    ~COMRAXMLException() override = default;
    [[noreturn]] void Raise() const override;
};

// The exception policy: call only from inside a catch handler. A data-access
// exception is logged at level 256 and leaves as a copy of its own class; any
// other standard exception is logged and rethrown as itself; anything else is
// rethrown unchanged without a log line.
[[noreturn]] void HandleCurrentException();

// The message field of a foundation exception (not its composed what() text).
std::string GetDrlMessage(const KORU::DRL::GENERIC::CDrlException& e);

} // namespace KORU::OMRA
