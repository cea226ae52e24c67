/*
 * Gives the finders their shared handling of search status and result classes. A recorder placed
 * around a search notes how it ended, and RefuseAfterFailedSearch later uses that note to hand out
 * an empty result with the failure's status. The cast helpers tell the two supported result
 * classes apart.
 */
#include "toolbox/peaks/finders/FinderBaseImp.h"

#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/results/PeakFinderResult.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"

#include <exception>

namespace KORU::QOR
{

// A finder without a refinement step inherits this; the status is left as it was.
void CFinderBaseImp::RefinePeaks(const std::vector<double>*, const std::vector<double>*, uint32_t*) {}

CFinderBaseImp::CSearchStatusRecorder::CSearchStatusRecorder(CFinderBaseImp& finder, const uint32_t* status)
    : m_Finder(finder), m_pStatus(status), m_nExceptions(std::uncaught_exceptions())
{
    // Cleared for each search; the finder sets it again through MarkResultReplaced once it touches
    // its result.
    m_Finder.m_bResultReplaced = false;
}

CFinderBaseImp::CSearchStatusRecorder::~CSearchStatusRecorder()
{
    // Comparing counts finds only exceptions thrown since construction: a search started during
    // another unwinding begins at 1, and ending at 1 is no failure.
    const uint32_t status = std::uncaught_exceptions() > m_nExceptions ? kFinderException : *m_pStatus;
    // A search that failed before touching the result keeps the earlier status, which still fits
    // the rows that are kept.
    if (status == 1 || m_Finder.m_bResultReplaced)
    {
        m_Finder.m_nSearchStatus = status;
    }
}

bool CFinderBaseImp::RefuseAfterFailedSearch(CBasePeakFinderResult& result, uint32_t* status) const
{
    return RefuseAfterFailedSearch(result, status, [](CBasePeakFinderResult& out) {
        if (CPeakFinderResult* list = AsPeakList(out))
        {
            *list = CPeakFinderResult();
            return true;
        }
        if (CSumPeakFinderResult* sum = AsSumResult(out))
        {
            sum->Clear();
            return true;
        }
        return false;
    });
}

bool CFinderBaseImp::RefuseAfterFailedSearch(CBasePeakFinderResult& result, uint32_t* status,
                                             const std::function<bool(CBasePeakFinderResult&)>& handOutNone) const
{
    // The output is emptied only after a failed search. If its class is unknown, status is not
    // written and the caller reports the mismatch itself.
    if (m_nSearchStatus == 1 || !handOutNone(result))
    {
        return false;
    }
    *status = m_nSearchStatus;
    return true;
}

CPeakFinderResult* AsPeakList(CBasePeakFinderResult& result)
{
    // The type id and the dynamic class both have to match; otherwise the answer is null.
    return result.GetType() == kPeakListResultType ? dynamic_cast<CPeakFinderResult*>(&result) : nullptr;
}

CSumPeakFinderResult* AsSumResult(CBasePeakFinderResult& result)
{
    return result.GetType() == kSumPeakResultType ? dynamic_cast<CSumPeakFinderResult*>(&result) : nullptr;
}

bool HandOutPeakList(const CPeakFinderResult& peaks, CBasePeakFinderResult& result)
{
    if (CPeakFinderResult* list = AsPeakList(result))
    {
        *list = peaks;
        return true;
    }
    if (CSumPeakFinderResult* sum = AsSumResult(result))
    {
        sum->AssignFromPeakList(peaks);
        return true;
    }
    return false;
}

} // namespace KORU::QOR
