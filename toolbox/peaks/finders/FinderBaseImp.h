// The implementation base of every peak finder. The handle (CFinder) drives
// a finder through the virtual operations below; a finder owns a copy of
// its parameter, the data it was given by SetData and the peaks of its last
// search. Spectra are vectors of doubles passed by pointer: x (the
// positions, usually masses; may be missing) and y (the intensities, which
// some finders change in place during Find). The status pointer that the
// handle passes is never null; 1 means success.
#pragma once

#include "toolbox/core/Parameter.h"
#include "toolbox/peaks/results/BasePeakFinderResult.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CPeakFinderResult;
class CSumPeakFinderResult;

// The parameter of SetParameter as T, when its type id is `typeId` and it
// is a T; otherwise null, and the status set to `wrongParameter`.
template <class T>
const T* ParameterOfType(const CParameter& parameter, uint32_t typeId, uint32_t wrongParameter, uint32_t* status)
{
    const auto* typed = dynamic_cast<const T*>(&parameter);
    if (typed == nullptr || parameter.GetType() != typeId)
    {
        *status = wrongParameter;
        return nullptr;
    }
    return typed;
}

class CFinderBaseImp
{
public:
    CFinderBaseImp& operator=(const CFinderBaseImp&) = delete;
    virtual ~CFinderBaseImp() = default;

    // Checks the parameter's type id against the finder's own; a match is
    // copied into the finder, a mismatch sets the finder's wrong-parameter
    // code and changes nothing.
    virtual void SetParameter(const CParameter& parameter, uint32_t* status) = 0;
    // Stores a spectrum for FindPeakAtMass.
    virtual void SetData(const std::vector<double>* x, const std::vector<double>* y, uint32_t* status) = 0;
    // Searches the spectrum and replaces the finder's result with its peaks.
    // Without x, finders that can compute the positions from the
    // parameter's calibration (index to mass for 0 .. n - 1).
    virtual void Find(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) = 0;
    // The peak nearest to the mass in a narrow window of the stored
    // spectrum becomes the finder's result and is copied into `result`;
    // false without data, for a result type the finder does not serve, or
    // when no peak is found.
    virtual bool FindPeakAtMass(double mass, CBasePeakFinderResult& result, uint32_t* status) = 0;
    // Copies the finder's peaks into the caller's result, converted to its
    // class by its result type id.
    virtual void GetResult(CBasePeakFinderResult& result, uint32_t* status) = 0;
    // Refits the peaks of the last search with Gaussian shapes; the base
    // does nothing.
    virtual void RefinePeaks(const std::vector<double>* x, const std::vector<double>* y, uint32_t* status);
    // A deep copy: parameter, data and last result.
    virtual std::unique_ptr<CFinderBaseImp> Clone() const = 0;

protected:
    CFinderBaseImp() = default;
    CFinderBaseImp(const CFinderBaseImp&) = default;

    // Keeps the status of a search in the finder when the search ends,
    // whichever way it returns: a success always, a failure when the search
    // had begun to replace the finder's result (MarkResultReplaced). A search
    // refused before that leaves the result of the search before it, and
    // what GetResult makes of it, as they were.
    class CSearchStatusRecorder
    {
    public:
        // A search left by an exception counts as failed with the status the
        // finder handle gives it (101).
        CSearchStatusRecorder(CFinderBaseImp& finder, const uint32_t* status);
        CSearchStatusRecorder(const CSearchStatusRecorder&) = delete;
        CSearchStatusRecorder& operator=(const CSearchStatusRecorder&) = delete;
        ~CSearchStatusRecorder();

    private:
        CFinderBaseImp& m_Finder;
        const uint32_t* m_pStatus;
        int m_nExceptions;
    };

    // Called by a search where it clears or begins to rewrite the result.
    void MarkResultReplaced() { m_bResultReplaced = true; }

    // After a search that failed, what the finder holds is not its result:
    // a peak list or sum result of the caller is emptied, the status becomes
    // the failed search's, and true is returned. False after a search that
    // succeeded (or before any) and for other result types, which the
    // finder refuses with its own code.
    bool RefuseAfterFailedSearch(CBasePeakFinderResult& result, uint32_t* status) const;
    // The same for a finder that serves other result classes: after a
    // failed search `handOutNone` gives the caller's result what the finder
    // hands out then (no records), and answers false, leaving it unchanged,
    // for a result class the finder does not serve.
    bool RefuseAfterFailedSearch(CBasePeakFinderResult& result, uint32_t* status,
                                 const std::function<bool(CBasePeakFinderResult&)>& handOutNone) const;

    // The status of the last search (Find, or a search made for
    // FindPeakAtMass); 1 before the first.
    uint32_t m_nSearchStatus = 1;
    bool m_bResultReplaced = false;
};

// The caller's result as a peak list (type id 1) or a sum result (type id
// 4), or null: by type id first, since a WISP result is a peak list by class
// but not by type.
CPeakFinderResult* AsPeakList(CBasePeakFinderResult& result);
CSumPeakFinderResult* AsSumResult(CBasePeakFinderResult& result);
// The caller's peak list assigned from `peaks`, or its sum result rebuilt
// from them; false, with `result` unchanged, for any other result.
bool HandOutPeakList(const CPeakFinderResult& peaks, CBasePeakFinderResult& result);

// Clone for a finder class with a copy constructor.
template <class Derived> std::unique_ptr<CFinderBaseImp> CloneFinder(const Derived& finder)
{
    return std::make_unique<Derived>(finder);
}

} // namespace KORU::QOR
