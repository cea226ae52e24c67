// The one public entry to every peak finder of the toolbox. A handle is made
// with a finder type id; the factory makes the implementation the first time
// an operation needs it, and the type id given at construction decides the
// finder for the handle's whole life. The calling order of every caller:
// construct, SetParameter, check the status, Find (with or without
// positions), GetResult into a result of the caller's, destroy; the handle
// does not enforce it.
//
// The handle shields its caller from exceptions: whatever escapes the
// factory or the implementation ends as status 101 (FindPeakAtMass then
// answers false), and the implementation stays as the exception left it.
// A type id without a finder gives no implementation: every operation then
// reports 102 and FindPeakAtMass answers false. Only SetParameter presets
// the status to 1; the other operations leave it to the finder. A null
// status pointer is allowed and receives nothing.
//
// A copy holds a deep copy (clone) of the source's implementation, or none
// when the source has none yet; it then makes a fresh one on first use.
#pragma once

#include "toolbox/core/Parameter.h"
#include "toolbox/peaks/finders/FinderBaseImp.h"
#include "toolbox/peaks/results/BasePeakFinderResult.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

// An exception escaped the factory or the finder.
inline constexpr uint32_t kFinderException = 101;
// The handle's type id names no finder (the factory has no row for it).
inline constexpr uint32_t kFinderNotAvailable = 102;

class CFinder
{
public:
    explicit CFinder(uint32_t type);
    CFinder(const CFinder& other);
    CFinder& operator=(const CFinder& other);
    CFinder(CFinder&&) noexcept = default;
    CFinder& operator=(CFinder&&) noexcept = default;
    ~CFinder();

    uint32_t GetType() const { return m_Type; }
    bool HasImplementation() const { return m_pImp != nullptr; }
    // The implementation, made by the factory when missing; null for a type
    // id without a finder. Exceptions of the creator pass through.
    CFinderBaseImp* CreateImplementation();

    void SetParameter(const CParameter& parameter, uint32_t* status);
    void SetData(const std::vector<double>* x, const std::vector<double>* y, uint32_t* status);
    void Find(const std::vector<double>* x, std::vector<double>* y, uint32_t* status);
    bool FindPeakAtMass(double mass, CBasePeakFinderResult& result, uint32_t* status);
    void GetResult(CBasePeakFinderResult& result, uint32_t* status);
    void RefinePeaks(const std::vector<double>* x, const std::vector<double>* y, uint32_t* status);

private:
    // Runs `call` on the implementation with a status that is never null;
    // 102 without implementation, 101 for an exception. Returns what the
    // call returned, or false.
    template <class Call> bool Run(uint32_t* status, Call call);

    std::unique_ptr<CFinderBaseImp> m_pImp;
    uint32_t m_Type;
};

} // namespace KORU::QOR
