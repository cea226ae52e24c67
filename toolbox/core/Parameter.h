// Roots of the toolbox's parameter and result classes. A parameter class
// answers its type id, by which a filter or finder checks what it was given,
// and clones itself; a result class answers its result type id.
#pragma once

#include <cstdint>
#include <memory>

namespace KORU::QOR
{

class CParameter
{
public:
    virtual ~CParameter() = default;
    virtual uint32_t GetType() const = 0;
    // A new object of the same class made by its copy constructor.
    virtual std::unique_ptr<CParameter> Clone() const = 0;

protected:
    CParameter() = default;
    CParameter(const CParameter&) = default;
    CParameter& operator=(const CParameter&) = default;
};

class CResult
{
public:
    virtual ~CResult() = default;
    virtual uint32_t GetType() const = 0;

protected:
    CResult() = default;
    CResult(const CResult&) = default;
    CResult& operator=(const CResult&) = default;
};

} // namespace KORU::QOR
