// Exceptions of the toolbox that carry a numeric code with a fixed text.
//
// CQORBaseException is raised by the binary state and by operations that a
// calibrator does not offer; CQORSerializeException by the text readers.
#pragma once

#include <cstdint>
#include <exception>

namespace KORU::QOR
{

class CQORBaseException : public std::exception
{
public:
    explicit CQORBaseException(uint32_t code = 0) : m_nCode(code) {}
    CQORBaseException(const CQORBaseException&) = default;
    CQORBaseException& operator=(const CQORBaseException&) = default;
    ~CQORBaseException() override = default;

    uint32_t GetCode() const { return m_nCode; }

    // The fixed text of the code; "Default QOR Exception" for a code
    // without a text of its own.
    const char* what() const noexcept override;

    static const char* GetCodeText(uint32_t code) noexcept;

private:
    uint32_t m_nCode;
};

class CQORSerializeException : public CQORBaseException
{
public:
    explicit CQORSerializeException(uint32_t code = 1100) : CQORBaseException(code) {}
};

} // namespace KORU::QOR
