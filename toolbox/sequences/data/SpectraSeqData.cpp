/*
 * Presents a sequence of spectra as one object and can average neighbouring spectra into groups.
 * It owns a chain: trace arrays when the data came as arrays, a cache that reads the access, and a
 * container chosen by the kind of spectrum 0. SetSpectraSeqAccess builds the chain, and most later
 * calls pass through Forward, which refuses them until it stands. The group operations turn a
 * group number into a range of spectra and average what the plain reads deliver. m_nStatus and
 * m_Buffer are shared between calls, so a list returned by reference from m_Buffer lasts only
 * until the next call that fills it.
 */
#include "toolbox/sequences/data/SpectraSeqData.h"

#include "toolbox/sequences/data/LineSeqDataImp.h"
#include "toolbox/sequences/data/ProfileSeqDataImp.h"
#include "toolbox/sequences/data/SpectraSeqCodes.h"

#include <algorithm>

namespace KORU::QOR
{

using namespace SEQCODES;

namespace
{

// Data kinds of the first spectrum.
constexpr uint32_t kProfileKind = 1;
constexpr uint32_t kLineKind = 2;
constexpr uint32_t kSharedAxisKind = 3;

} // namespace

// The start value matters: SetSpectraSeqAccess turns the status to success after Init only if it
// finds kNotSetUp.
CSpectraSeqData::CSpectraSeqData() : m_nStatus(kNotSetUp) {}

// Delegating first means the object counts as constructed, so the destructor still releases the
// chain if the set-up throws.
CSpectraSeqData::CSpectraSeqData(ISpectraSeqAccess* access, uint32_t queryLayout) : CSpectraSeqData()
{
    m_nStatus = SetSpectraSeqAccess(access, queryLayout);
}

CSpectraSeqData::CSpectraSeqData(const std::vector<double>& sequenceAxis, const std::vector<double>& commonAxis,
                                 const std::vector<std::vector<double>>& traces, const uint32_t* samplingMode,
                                 const double* tolerance)
    : CSpectraSeqData()
{
    SetTraceArrays(sequenceAxis, commonAxis, traces, samplingMode, tolerance);
}

CSpectraSeqData::CSpectraSeqData(const CSpectraSeqData& other) : CSpectraSeqData()
{
    *this = other;
}

CSpectraSeqData::CSpectraSeqData(CSpectraSeqData&& other) noexcept : CSpectraSeqData()
{
    *this = std::move(other);
}

// The container was given the address of the cache. Moving the owning pointers leaves the cache
// where it is, so that address stays good in the new owner.
CSpectraSeqData& CSpectraSeqData::operator=(CSpectraSeqData&& other) noexcept
{
    if (this != &other)
    {
        Release();
        m_nStatus = other.m_nStatus;
        m_pCache = std::move(other.m_pCache);
        m_pTraceArrays = std::move(other.m_pTraceArrays);
        m_pImp = std::move(other.m_pImp);
        m_Buffer = std::move(other.m_Buffer);
        m_Transformator = std::move(other.m_Transformator);
        m_nGrouping = other.m_nGrouping;
        m_nGroupSize = other.m_nGroupSize;
        m_Request = other.m_Request;
        m_Progress = other.m_Progress;
        // The source has lost its chain; this status makes its forwarded calls refuse and lets it
        // be set up anew.
        other.m_nStatus = kNotSetUp;
    }
    return *this;
}

CSpectraSeqData& CSpectraSeqData::operator=(const CSpectraSeqData& other)
{
    if (this == &other)
    {
        return *this;
    }
    Release();
    if (other.m_pTraceArrays)
    {
        // The copy reads the source's own trace arrays, ungrouped, so that
        // the grouping it copies below answers as the source does. The
        // arrays never change after they are built: the copy shares them
        // and keeps them alive, so that copying costs no copy of the data.
        m_pTraceArrays = other.m_pTraceArrays;
        if (other.m_pCache)
        {
            m_pCache = other.m_pCache->CloneWithAccess(m_pTraceArrays.get(), other.m_pCache->GetTraceAccess());
        }
    }
    else if (other.m_pCache)
    {
        // The copy has its own cache but reads the same access object, which must outlive both.
        m_pCache = other.m_pCache->Clone();
    }
    // Comes after the cache, because the cloned container must read through the new cache and not
    // the source's.
    if (other.m_pImp && m_pCache)
    {
        // The container's copy brings its sampling mode and tolerance.
        m_pImp = other.m_pImp->Clone(m_pCache.get());
    }
    m_nStatus = other.m_nStatus;
    m_Buffer = other.m_Buffer;
    m_Transformator = other.m_Transformator;
    m_nGrouping = other.m_nGrouping;
    m_nGroupSize = other.m_nGroupSize;
    m_Request = other.m_Request;
    m_Progress = other.m_Progress;
    return *this;
}

CSpectraSeqData::~CSpectraSeqData()
{
    // Called explicitly so that the order of destruction does not depend on the order in which the
    // members are declared.
    Release();
}

void CSpectraSeqData::Release()
{
    // The container reads through the cache, the cache through the arrays.
    m_pImp.reset();
    m_pCache.reset();
    m_pTraceArrays.reset();
}

bool CSpectraSeqData::IsValid() const
{
    // Only kNotSetUp or a missing part shuts the object. Another failure left in m_nStatus, such
    // as 3033, does not stop later calls.
    return m_nStatus != kNotSetUp && m_pCache && m_pImp;
}

// The common gate of the forwarding operations: the container is handed to `call` only when the
// chain is complete, otherwise the stored status is the answer. An exception is recorded as 3033
// and still reaches the caller.
template <class Call> uint32_t CSpectraSeqData::Forward(Call call)
{
    if (!IsValid())
    {
        return m_nStatus;
    }
    try
    {
        return call(*m_pImp);
    }
    catch (...)
    {
        m_nStatus = kExceptionPassed;
        throw;
    }
}

// On a fresh object a failed Init yields 3031, while the cache keeps the more exact reason; a kind
// without a container yields 3032. A `queryLayout` of 0 saves the sampling reads but leaves the
// constancy flags false, so CreateImp then refuses spectra of kind 3.
uint32_t CSpectraSeqData::SetSpectraSeqAccess(ISpectraSeqAccess* access, uint32_t queryLayout)
{
    Release();
    m_pCache = std::make_unique<CSpectraSeqAccess>(access, nullptr);
    if (m_pCache->Init(queryLayout != 0) == kSuccess && m_nStatus == kNotSetUp)
    {
        m_nStatus = kSuccess;
    }
    const uint32_t result = CreateImp();
    if (m_nStatus == kSuccess)
    {
        m_nStatus = result;
        return result;
    }
    return m_nStatus;
}

uint32_t CSpectraSeqData::CreateImp()
{
    if (!m_pCache)
    {
        return kNoAccessCache;
    }
    if (m_pCache->GetStatus() != kSuccess)
    {
        return m_pCache->GetStatus();
    }
    m_pImp.reset();
    bool sameAxis = false;
    m_pCache->IsSameAxis(sameAxis);
    // Stays 0 if spectrum 0 cannot be read, which can happen when Init had to settle for a later
    // spectrum. 0 matches no container and ends in kKindNotSupported.
    uint32_t kind = 0;
    m_pCache->GetDataKind(0, kind);
    if (kind == kProfileKind)
    {
        m_pImp = std::make_unique<CVariableProfileSSDImp>(m_pCache.get(), 1);
    }
    else if (kind == kLineKind)
    {
        // Kinds 1 and 2 get their container whether or not the axis is shared; only kind 3 depends
        // on the flag.
        m_pImp = std::make_unique<CVariableLineSSDImp>(m_pCache.get(), 1);
    }
    else if (kind == kSharedAxisKind && sameAxis)
    {
        m_pImp = std::make_unique<CAllConstProfileSSDImp>(m_pCache.get(), 0);
    }
    else
    {
        return kKindNotSupported;
    }
    // A request or progress event set before the container existed was kept in the members and
    // reaches it here.
    m_pImp->SetRequest(m_Request.Value());
    m_pImp->SetProgressEvent(m_Progress.Value());
    return kSuccess;
}

uint32_t CSpectraSeqData::SetTraceArrays(const std::vector<double>& sequenceAxis,
                                         const std::vector<double>& commonAxis,
                                         const std::vector<std::vector<double>>& traces,
                                         const uint32_t* samplingMode, const double* tolerance)
{
    auto arrays = std::make_shared<CTraceArraySSA>(sequenceAxis, commonAxis, traces);
    m_nStatus = SetSpectraSeqAccess(arrays.get(), 1);
    // Must follow SetSpectraSeqAccess, whose Release clears m_pTraceArrays. Stored earlier, the
    // arrays would be freed just before the cache reads them; until here the local pointer keeps
    // them alive.
    m_pTraceArrays = std::move(arrays);
    // Comes last because it goes through Forward and needs the container that was just created.
    SetSampling(samplingMode, tolerance);
    return m_nStatus;
}

// The pointer is kept only in the cache. Without a cache it is dropped, and a new set-up starts
// without a trace access, so call this after each one.
uint32_t CSpectraSeqData::SetChromSeqAccess(IChromSeqAccess* traceAccess)
{
    if (m_pCache)
    {
        m_pCache->SetTraceAccess(traceAccess);
    }
    return m_nStatus;
}

// Goes to two places: the container in use, and the member from which CreateImp equips a later
// one.
bool CSpectraSeqData::SetRequest(IRequest* request)
{
    if (m_pImp)
    {
        m_pImp->SetRequest(request);
    }
    return m_Request.Set(request);
}

bool CSpectraSeqData::SetProgressEvent(IProgressEvent* progress)
{
    if (m_pImp)
    {
        m_pImp->SetProgressEvent(progress);
    }
    return m_Progress.Set(progress);
}

const std::vector<double>& CSpectraSeqData::GetSeqAxis(uint32_t* status)
{
    PutStatus(status, GetSeqAxis(m_Buffer));
    return m_Buffer;
}

// Ungrouped, this is the container's axis. Grouped, each value is the midpoint between the first
// and last position of the group's span.
uint32_t CSpectraSeqData::GetSeqAxis(std::vector<double>& out)
{
    if (m_nGrouping == 0)
    {
        return GetRawSeqAxis(out);
    }
    if (m_nGroupSize == 0)
    {
        return kAccessUnavailable;
    }
    std::vector<double> x;
    const uint32_t result = GetRawSeqAxis(x);
    if (result != kSuccess)
    {
        return result;
    }
    // 64-bit, so that n + size - 1 cannot wrap for a very large group size.
    const uint64_t n = x.size();
    const uint64_t size = m_nGroupSize;
    // Rounds up: 10 spectra in groups of 4 give 3 groups, and an empty axis gives none.
    const uint64_t groups = (n + size - 1) / size;
    // A group's axis value spans `span` spectra, never more than there are.
    const uint64_t span = std::min(size, n);
    out.resize(static_cast<size_t>(groups));
    for (uint64_t g = 0; g < groups; ++g)
    {
        // The last group is pulled back to a full span. With n = 10 and size 4 the starts are 0, 4
        // and min(8, 6) = 6, so the last value is the mean of x[6] and x[9].
        const uint64_t a = std::min(g * size, n - span);
        out[static_cast<size_t>(g)] = (x[static_cast<size_t>(a)] + x[static_cast<size_t>(a + span - 1)]) * 0.5;
    }
    return kSuccess;
}

// Calls the container directly and not through Forward, so an exception here leaves m_nStatus
// unchanged. Without a complete chain the object's own m_Transformator is the answer.
SeqTransformatorPtr CSpectraSeqData::GetTransformator(uint32_t* status)
{
    if (IsValid())
    {
        return m_pImp->GetTransformator(status);
    }
    PutStatus(status, m_nStatus);
    return m_Transformator;
}

uint32_t CSpectraSeqData::GetRawSeqAxis(std::vector<double>& out)
{
    if (!m_pImp)
    {
        return m_nStatus;
    }
    return m_pImp->GetSeqAxis(out);
}

uint32_t CSpectraSeqData::GetNumberOfSpectra(uint32_t* count)
{
    return Forward([&](CSpectraSeqDataImp& imp) { return imp.GetNumberOfSpectra(count); });
}

// Stores a failed read in m_nStatus as well as returning it, which ReadIntensities does not. A
// later success does not clear the stored value.
uint32_t CSpectraSeqData::GetIntensities(uint32_t index, std::vector<double>& out)
{
    return Forward([&](CSpectraSeqDataImp& imp) {
        const uint32_t result = imp.GetIntensities(index, out);
        if (result != kSuccess)
        {
            m_nStatus = result;
        }
        return result;
    });
}

uint32_t CSpectraSeqData::GetNumberOfPoints(uint32_t* count)
{
    return Forward([&](CSpectraSeqDataImp& imp) { return imp.GetNumberOfPoints(count); });
}

uint32_t CSpectraSeqData::GetCommonAxis(std::vector<double>& out)
{
    return Forward([&](CSpectraSeqDataImp& imp) { return imp.GetCommonAxis(out); });
}

const std::vector<double>& CSpectraSeqData::GetCommonAxis(uint32_t* status)
{
    // Gives the reference something to refer to when Forward refuses the call; the contents are
    // then unrelated to the axis, so the status must be checked.
    const std::vector<double>* axis = &m_Buffer;
    const uint32_t result = Forward([&](CSpectraSeqDataImp& imp) {
        uint32_t read = kSuccess;
        axis = &imp.GetCommonAxis(&read);
        return read;
    });
    PutStatus(status, result);
    return *axis;
}

uint32_t CSpectraSeqData::GetTransformator(SeqTransformatorPtr& out)
{
    return Forward([&](CSpectraSeqDataImp& imp) { return imp.GetTransformator(out); });
}

uint32_t CSpectraSeqData::ReadIntensities(uint32_t index, std::vector<double>& out)
{
    return Forward([&](CSpectraSeqDataImp& imp) { return imp.ReadIntensities(index, out); });
}

uint32_t CSpectraSeqData::InterpolateAt(double position, const std::vector<double>& x, std::vector<double>& out,
                                        uint32_t combine, double weight, double factor)
{
    return Forward(
        [&](CSpectraSeqDataImp& imp) { return imp.InterpolateAt(position, x, out, combine, weight, factor); });
}

uint32_t CSpectraSeqData::GetTrace(uint32_t point, std::vector<double>& out)
{
    return Forward([&](CSpectraSeqDataImp& imp) { return imp.GetTrace(point, out); });
}

uint32_t CSpectraSeqData::SetRange(double low, double high)
{
    return Forward([&](CSpectraSeqDataImp& imp) {
        imp.SetRange(low, high);
        return kSuccess;
    });
}

uint32_t CSpectraSeqData::GetSampling(uint32_t* samplingMode, double* tolerance)
{
    return Forward([&](CSpectraSeqDataImp& imp) { return imp.GetSampling(samplingMode, tolerance); });
}

uint32_t CSpectraSeqData::SetSampling(const uint32_t* samplingMode, const double* tolerance)
{
    return Forward([&](CSpectraSeqDataImp& imp) { return imp.SetSampling(samplingMode, tolerance); });
}

uint32_t CSpectraSeqData::SetTolerance(double tolerance)
{
    return Forward([&](CSpectraSeqDataImp& imp) { return imp.SetTolerance(tolerance); });
}

uint32_t CSpectraSeqData::Dump(uint32_t skip, const std::string& name)
{
    return Forward([&](CSpectraSeqDataImp& imp) { return imp.Dump(skip, name); });
}

// Stored unchecked. A size of 0 makes the group operations answer kAccessUnavailable while
// grouping is on; with `on` equal to 0 a group is simply one spectrum.
void CSpectraSeqData::SetGrouping(uint32_t on, uint32_t size)
{
    m_nGrouping = on;
    m_nGroupSize = size;
}

void CSpectraSeqData::GetGrouping(uint32_t* on, uint32_t* size) const
{
    PutStatus(on, m_nGrouping);
    PutStatus(size, m_nGroupSize);
}

uint32_t CSpectraSeqData::GetNumberOfGroups(uint32_t* count)
{
    uint32_t spectra = 0;
    const uint32_t result = GetNumberOfSpectra(&spectra);
    if (m_nGrouping == 0)
    {
        PutStatus(count, spectra);
        return result;
    }
    if (m_nGroupSize == 0)
    {
        return kAccessUnavailable;
    }
    const uint64_t size = m_nGroupSize;
    // The same rounding up as in GetSeqAxis, so the count matches the length of the grouped axis.
    // It is written even when the spectra could not be counted.
    PutStatus(count, static_cast<uint32_t>((spectra + size - 1) / size));
    return result;
}

// Turns a group number into an inclusive range of spectra. `failure` starts out pessimistic and
// becomes success only at the end, so an early return needs to set nothing.
bool CSpectraSeqData::GroupBounds(uint32_t group, uint32_t& first, uint32_t& last, uint32_t& failure)
{
    failure = kAccessUnavailable;
    if (m_nGroupSize == 0)
    {
        return false;
    }
    uint32_t n = 0;
    const uint32_t result = GetNumberOfSpectra(&n);
    if (result != kSuccess)
    {
        // The cause goes into m_nStatus, while the caller sees kAccessUnavailable in `failure`.
        m_nStatus = result;
        return false;
    }
    // Widened before multiplying: group 70000 of size 70000 starts at 4.9e9, which in 32 bits
    // would wrap to an index that might look valid.
    const uint64_t start = static_cast<uint64_t>(group) * m_nGroupSize;
    // The test for 0 has to come first, since n - 1 would otherwise wrap to the largest value.
    if (n == 0 || start > n - 1)
    {
        return false;
    }
    // A group covers size + 1 spectra; a size beyond the sequence covers
    // all of it.
    const uint32_t size = std::min(m_nGroupSize, n - 1);
    // With n = 10 and size 4 the groups cover 0 to 4, 4 to 8 and, pulled back from 8, 5 to 9.
    // Neighbours share spectra. The subtraction cannot wrap, as size is at most n - 1.
    first = static_cast<uint32_t>(std::min<uint64_t>(start, n - size - 1));
    last = first + size;
    failure = kSuccess;
    return true;
}

bool CSpectraSeqData::GetGroupRange(uint32_t group, uint32_t* first, uint32_t* last)
{
    uint32_t low = group;
    uint32_t high = group;
    uint32_t failure = kSuccess;
    // Without grouping the number is returned as both bounds and is not compared with the length
    // of the sequence.
    if (m_nGrouping != 0 && !GroupBounds(group, low, high, failure))
    {
        return false;
    }
    PutStatus(first, low);
    PutStatus(last, high);
    return true;
}

// Averages point by point over the group's spectra; `fetch` chooses which plain read supplies
// them. Without grouping it is that read alone, for the spectrum numbered `group`.
uint32_t CSpectraSeqData::GroupMean(uint32_t group, std::vector<double>& out, Fetch fetch)
{
    if (m_nGrouping == 0)
    {
        return (this->*fetch)(group, out);
    }
    uint32_t first = 0;
    uint32_t last = 0;
    uint32_t failure = kSuccess;
    if (!GroupBounds(group, first, last, failure))
    {
        return failure;
    }
    uint32_t points = 0;
    const uint32_t counted = GetNumberOfPoints(&points);
    if (counted != kSuccess)
    {
        return counted;
    }
    std::vector<double> sum(points, 0.0);
    std::vector<double> spectrum;
    uint32_t result = kSuccess;
    uint32_t added = 0;
    for (uint32_t i = first; i <= last; ++i)
    {
        const uint32_t read = (this->*fetch)(i, spectrum);
        // A failed spectrum is left out of both the sum and the divisor, and the first failure
        // becomes the result.
        if (read != kSuccess)
        {
            if (result == kSuccess)
            {
                result = read;
            }
            continue;
        }
        ++added;
        // Guards against lists of unequal length. A shorter spectrum adds nothing to the points
        // past its end, though it still counts in the divisor.
        const size_t count = std::min(sum.size(), spectrum.size());
        for (size_t j = 0; j < count; ++j)
        {
            sum[j] += spectrum[j];
        }
    }
    // If one of five spectra failed, the scale is 1/4. If all failed, the division is skipped and
    // the zeros stand.
    if (added > 0)
    {
        const double scale = 1.0 / static_cast<double>(added);
        for (double& value : sum)
        {
            value *= scale;
        }
    }
    // Handed over even when `result` is a failure, so the caller may receive a mean over part of
    // the group.
    out = std::move(sum);
    return result;
}

uint32_t CSpectraSeqData::GetGroupIntensities(uint32_t group, std::vector<double>& out)
{
    // Through this fetch a failed spectrum also ends up in m_nStatus; ReadGroupIntensities only
    // returns it.
    return GroupMean(group, out, &CSpectraSeqData::GetIntensities);
}

uint32_t CSpectraSeqData::ReadGroupIntensities(uint32_t group, std::vector<double>& out)
{
    return GroupMean(group, out, &CSpectraSeqData::ReadIntensities);
}

const std::vector<double>& CSpectraSeqData::ReadGroupIntensities(uint32_t group, uint32_t* status)
{
    PutStatus(status, ReadGroupIntensities(group, m_Buffer));
    return m_Buffer;
}

uint32_t CSpectraSeqData::GetGroupSpectrum(uint32_t group, std::vector<double>& commonAxis,
                                           std::vector<double>& out)
{
    const uint32_t result = GetGroupIntensities(group, out);
    // On failure `commonAxis` is not touched, while `out` may already hold a partial mean.
    if (result != kSuccess)
    {
        return result;
    }
    return GetCommonAxis(commonAxis);
}

// Turns the data from one list per group into one list per axis point: 3 groups over 1000 points
// give 1000 traces of 3 values. Failures do not stop it; the first is returned, and cells without
// data stay 0.0.
uint32_t CSpectraSeqData::GetTraces(std::vector<double>& sequenceAxis, std::vector<double>& commonAxis,
                                    std::vector<std::vector<double>>& traces, uint32_t* samplingMode,
                                    double* tolerance)
{
    uint32_t result = GetSeqAxis(sequenceAxis);
    const uint32_t axis = GetCommonAxis(commonAxis);
    if (result == kSuccess)
    {
        result = axis;
    }
    const uint32_t sampling = GetSampling(samplingMode, tolerance);
    // GetSeqAxis already takes the grouping into account, so this is the number of groups, or of
    // spectra when grouping is off.
    const size_t groups = sequenceAxis.size();
    traces.assign(commonAxis.size(), std::vector<double>(groups, 0.0));
    std::vector<double> values;
    for (size_t g = 0; g < groups; ++g)
    {
        // GroupMean can return before it writes its output. Without the clear, the previous
        // group's values would then be copied into this column.
        values.clear();
        const uint32_t read = ReadGroupIntensities(static_cast<uint32_t>(g), values);
        if (read != kSuccess && result == kSuccess)
        {
            result = read;
        }
        const size_t count = std::min(values.size(), traces.size());
        for (size_t j = 0; j < count; ++j)
        {
            traces[j][g] = values[j];
        }
    }
    // A failure to get the sampling settings is reported only when the axes and all the groups
    // were read without one.
    return result != kSuccess ? result : sampling;
}

} // namespace KORU::QOR
