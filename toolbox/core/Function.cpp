#include "toolbox/core/Function.h"

#include "toolbox/core/BaseException.h"
#include "toolbox/core/FunctionKinds.h"
#include "toolbox/core/ToolboxCodes.h"

#include <algorithm>
#include <utility>

namespace KORU::QOR
{

CFunction::CFunction() : m_nKind(0), m_nStatus(CODES::kSuccess) {}

CFunction::CFunction(uint32_t kind, const std::vector<double>& x, const std::vector<double>& y,
                     uint32_t* status)
    : m_nKind(kind), m_nStatus(CODES::kSuccess)
{
    Build(kind, x, y, nullptr, status);
}

CFunction::CFunction(uint32_t kind, const std::vector<double>& x, const std::vector<double>& y,
                     const std::vector<int32_t>& extra, uint32_t* status)
    : m_nKind(kind), m_nStatus(CODES::kSuccess)
{
    Build(kind, x, y, &extra, status);
}

CFunction::CFunction(const CFunction& other)
    : m_nKind(other.m_nKind), m_nStatus(other.m_nStatus), m_pImp(other.m_pImp ? other.m_pImp->Clone() : nullptr)
{
}

CFunction& CFunction::operator=(const CFunction& other)
{
    if (this != &other)
    {
        m_pImp = other.m_pImp ? other.m_pImp->Clone() : nullptr;
        m_nKind = other.m_nKind;
        m_nStatus = other.m_nStatus;
    }
    return *this;
}

CFunction::CFunction(CFunction&& other) noexcept
    : m_nKind(other.m_nKind), m_nStatus(other.m_nStatus), m_pImp(std::move(other.m_pImp))
{
    other.m_nKind = 0;
    other.m_nStatus = CODES::kSuccess;
}

CFunction& CFunction::operator=(CFunction&& other) noexcept
{
    if (this != &other)
    {
        m_pImp = std::move(other.m_pImp);
        m_nKind = other.m_nKind;
        m_nStatus = other.m_nStatus;
        other.m_nKind = 0;
        other.m_nStatus = CODES::kSuccess;
    }
    return *this;
}

CFunction::~CFunction() = default;

void CFunction::Init(uint32_t kind, const std::vector<double>& x, const std::vector<double>& y,
                     uint32_t* status)
{
    Build(kind, x, y, nullptr, status);
}

void CFunction::InitWithExtra(uint32_t kind, const std::vector<double>& x, const std::vector<double>& y,
                              const std::vector<int32_t>& extra, uint32_t* status)
{
    Build(kind, x, y, &extra, status);
}

void CFunction::Build(uint32_t kind, const std::vector<double>& x, const std::vector<double>& y,
                      const std::vector<int32_t>* extra, uint32_t* status)
{
    auto report = [&](uint32_t code)
    {
        m_nStatus = code;
        if (status)
        {
            *status = code;
        }
    };
    m_pImp.reset();
    m_nKind = kind;
    // The new implementation is kept only once it is initialised: a handle
    // whose creation failed has none and evaluates to 0.0.
    std::unique_ptr<IFunctionImp> imp;
    try
    {
        imp = CreateFunctionImpOfKind(kind);
        if (extra)
        {
            imp->InitWithExtra(x, y, *extra, status);
        }
        else
        {
            imp->Init(x, y, status);
        }
    }
    catch (const EXCEPTION::CBaseException& e)
    {
        report(CODES::kFunctionConditionFailed);
        e.Raise();
    }
    catch (...)
    {
        report(CODES::kFunctionCreationFailed);
        throw;
    }
    m_pImp = std::move(imp);
    report(CODES::kSuccess);
}

double CFunction::GetValue(double x, uint32_t option) const
{
    return m_pImp ? m_pImp->GetValue(x, option) : 0.0;
}

double CFunction::GetDerivative(double x, uint32_t option) const
{
    return m_pImp ? m_pImp->GetDerivative(x, option) : 0.0;
}

void CFunction::GetValues(const std::vector<double>& x, std::vector<double>& y) const
{
    y.resize(x.size(), 0.0);
    if (m_pImp)
    {
        m_pImp->GetValues(x, y);
    }
    else
    {
        std::fill(y.begin(), y.end(), 0.0);
    }
}

void CFunction::GetDerivatives(const std::vector<double>& x, std::vector<double>& y) const
{
    y.resize(x.size(), 0.0);
    if (m_pImp)
    {
        for (size_t i = 0; i < x.size(); ++i)
        {
            y[i] = m_pImp->GetDerivative(x[i], 1);
        }
    }
    else
    {
        std::fill(y.begin(), y.end(), 0.0);
    }
}

double CFunction::GetInverseValue(double y, double start, double lower, double upper, uint32_t* status,
                                  double* residual) const
{
    if (!m_pImp)
    {
        if (status)
        {
            *status = 0;
        }
        if (residual)
        {
            *residual = 0.0;
        }
        return 0.0;
    }
    return m_pImp->GetInverseValue(y, start, lower, upper, status, residual);
}

double CFunction::GetInverseValueInRange(double y, double lower, double upper, uint32_t* status,
                                         double* residual) const
{
    return GetInverseValue(y, (lower + upper) / 2.0, lower, upper, status, residual);
}

void CFunction::GetInverseValues(const std::vector<double>& targets, std::vector<double>& xs, double start,
                                 double lower, double upper, std::vector<uint32_t>& statuses,
                                 std::vector<double>& residuals) const
{
    xs.resize(targets.size(), 0.0);
    statuses.resize(targets.size(), 0);
    residuals.resize(targets.size(), 0.0);
    if (m_pImp)
    {
        m_pImp->GetInverseValues(targets, xs, start, lower, upper, statuses, residuals);
    }
    else
    {
        std::fill(xs.begin(), xs.end(), 0.0);
        std::fill(statuses.begin(), statuses.end(), 0u);
        std::fill(residuals.begin(), residuals.end(), 0.0);
    }
}

void CFunction::GetInverseValuesInRange(const std::vector<double>& targets, std::vector<double>& xs, double lower,
                                        double upper, std::vector<uint32_t>& statuses,
                                        std::vector<double>& residuals) const
{
    GetInverseValues(targets, xs, (lower + upper) / 2.0, lower, upper, statuses, residuals);
}

} // namespace KORU::QOR
