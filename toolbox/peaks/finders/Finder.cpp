/*
 * Forwards each operation to an implementation that is created on first use. Every operation goes
 * through Run, which supplies the implementation and a usable status pointer and turns exceptions
 * into a status. The implementation carries parameter and results from one call to the next, so
 * calls on one handle build on each other.
 */
#include "toolbox/peaks/finders/Finder.h"

#include "toolbox/peaks/finders/FinderFactory.h"

namespace KORU::QOR
{

CFinder::CFinder(uint32_t type) : m_Type(type) {}

CFinder::CFinder(const CFinder& other) : m_Type(other.m_Type)
{
    *this = other;
}

CFinder& CFinder::operator=(const CFinder& other)
{
    if (this != &other)
    {
        // The old implementation goes first. If Clone throws, the handle is left with the new type
        // and no implementation, and the next operation creates a fresh one.
        m_pImp.reset();
        m_Type = other.m_Type;
        if (other.m_pImp)
        {
            m_pImp = other.m_pImp->Clone();
        }
    }
    return *this;
}

CFinder::~CFinder() = default;

CFinderBaseImp* CFinder::CreateImplementation()
{
    // A type without a finder leaves the pointer null, so the factory is asked again on each call.
    if (!m_pImp)
    {
        m_pImp = CreateFinderImplementation(m_Type);
    }
    return m_pImp.get();
}

template <class Call> bool CFinder::Run(uint32_t* status, Call call)
{
    uint32_t local = 1;
    uint32_t* target = status != nullptr ? status : &local;
    try
    {
        // Inside the try block, so that exceptions from the factory are caught as well.
        CFinderBaseImp* imp = CreateImplementation();
        if (imp == nullptr)
        {
            *target = kFinderNotAvailable;
            return false;
        }
        return call(*imp, target);
    }
    catch (...)
    {
        *target = kFinderException;
        return false;
    }
}

void CFinder::SetParameter(const CParameter& parameter, uint32_t* status)
{
    if (status != nullptr)
    {
        *status = 1;
    }
    // The implementation's method returns nothing; the true only satisfies Run, whose answer is
    // dropped here. FindPeakAtMass is the one operation that passes it on.
    Run(status,
        [&](CFinderBaseImp& imp, uint32_t* s)
        {
            imp.SetParameter(parameter, s);
            return true;
        });
}

void CFinder::SetData(const std::vector<double>* x, const std::vector<double>* y, uint32_t* status)
{
    Run(status,
        [&](CFinderBaseImp& imp, uint32_t* s)
        {
            imp.SetData(x, y, s);
            return true;
        });
}

void CFinder::Find(const std::vector<double>* x, std::vector<double>* y, uint32_t* status)
{
    Run(status,
        [&](CFinderBaseImp& imp, uint32_t* s)
        {
            imp.Find(x, y, s);
            return true;
        });
}

bool CFinder::FindPeakAtMass(double mass, CBasePeakFinderResult& result, uint32_t* status)
{
    return Run(status, [&](CFinderBaseImp& imp, uint32_t* s) { return imp.FindPeakAtMass(mass, result, s); });
}

void CFinder::GetResult(CBasePeakFinderResult& result, uint32_t* status)
{
    Run(status,
        [&](CFinderBaseImp& imp, uint32_t* s)
        {
            imp.GetResult(result, s);
            return true;
        });
}

void CFinder::RefinePeaks(const std::vector<double>* x, const std::vector<double>* y, uint32_t* status)
{
    Run(status,
        [&](CFinderBaseImp& imp, uint32_t* s)
        {
            imp.RefinePeaks(x, y, s);
            return true;
        });
}

} // namespace KORU::QOR
