/*
 * Turns the noise of a spectrum into a table of segment values and answers queries by point index
 * from it. SetParameters chooses the filter and the source of the noise, Compute runs the filter
 * over the intensities in place and rebuilds the table, and GetSegmentValue walks a cursor along
 * it. A minimum noise or noise function set later has no effect on the answers until the next
 * Compute. Queries move the cursor, so they change the object.
 */
#include "toolbox/filters/BaseLineNoiseHandling.h"

#include "toolbox/calibration/WUN2QORConversion.h"

#include <algorithm>
#include <limits>
#include <new>

namespace KORU::QOR
{

namespace
{

double MassOfIndex(const TransformatorPtr& transformator, size_t index)
{
    // The transformator takes a signed 32-bit index; a larger one is held at 2147483647 instead of
    // turning negative.
    const size_t limit = static_cast<size_t>(std::numeric_limits<int32_t>::max());
    return transformator->IndexToMass(static_cast<int32_t>(std::min(index, limit)));
}

} // namespace

uint32_t BaseLineFilterTypeOf(uint32_t parameterType)
{
    struct SRow
    {
        uint32_t parameterType;
        uint32_t filterType;
    };
    // Type 7 gives 22, for example, while 8 has no row and ends as 0, which SetParameters takes as
    // a reason to leave the held filter alone.
    static constexpr SRow kRows[] = {{2, 4}, {3, 5}, {4, 18}, {5, 6}, {6, 21}, {7, 22}, {9, 8}, {50, 29}};
    for (const SRow& row : kRows)
    {
        if (row.parameterType == parameterType)
        {
            return row.filterType;
        }
    }
    return 0;
}

CBaseLineNoiseHandling::CBaseLineNoiseHandling() = default;

// The filter handle cannot be copied, so it is cloned, and the clone carries no filter result. The
// copied table and cursor still answer queries without a new Compute.
CBaseLineNoiseHandling::CBaseLineNoiseHandling(const CBaseLineNoiseHandling& other)
    : m_pFilter(other.m_pFilter ? other.m_pFilter->Clone() : nullptr), m_NoiseFunction(other.m_NoiseFunction),
      m_bHaveNoiseFunction(other.m_bHaveNoiseFunction), m_bNoiseFunctionGiven(other.m_bNoiseFunctionGiven),
      m_BaselineFunction(other.m_BaselineFunction), m_bHaveBaselineFunction(other.m_bHaveBaselineFunction),
      m_dMinNoise(other.m_dMinNoise), m_vSegmentValues(other.m_vSegmentValues),
      m_vSegmentStarts(other.m_vSegmentStarts), m_nCursorStart(other.m_nCursorStart), m_nCursor(other.m_nCursor),
      m_dCursorValue(other.m_dCursorValue)
{
}

CBaseLineNoiseHandling& CBaseLineNoiseHandling::operator=(const CBaseLineNoiseHandling& other)
{
    if (this != &other)
    {
        // The copy is made before any member is touched, so an exception while making it leaves
        // this object as it was. The old filter is destroyed with the temporary.
        CBaseLineNoiseHandling copy(other);
        std::swap(m_pFilter, copy.m_pFilter);
        std::swap(m_NoiseFunction, copy.m_NoiseFunction);
        m_bHaveNoiseFunction = copy.m_bHaveNoiseFunction;
        m_bNoiseFunctionGiven = copy.m_bNoiseFunctionGiven;
        std::swap(m_BaselineFunction, copy.m_BaselineFunction);
        m_bHaveBaselineFunction = copy.m_bHaveBaselineFunction;
        m_dMinNoise = copy.m_dMinNoise;
        m_vSegmentValues.swap(copy.m_vSegmentValues);
        m_vSegmentStarts.swap(copy.m_vSegmentStarts);
        m_nCursorStart = copy.m_nCursorStart;
        m_nCursor = copy.m_nCursor;
        m_dCursorValue = copy.m_dCursorValue;
    }
    return *this;
}

CBaseLineNoiseHandling::~CBaseLineNoiseHandling() = default;

void CBaseLineNoiseHandling::SetParameters(const CParameter* baseLineParameter, const CFunction* noiseFunction,
                                           double minNoise, uint32_t* status)
{
    // Written first, so that the paths that call no filter report success; a filter call below may
    // overwrite it.
    WriteStatus(status, 1);
    m_dMinNoise = minNoise;
    if (baseLineParameter == nullptr)
    {
        m_pFilter.reset();
        m_bHaveBaselineFunction = false;
    }
    else if (const uint32_t type = BaseLineFilterTypeOf(baseLineParameter->GetType()); type != 0)
    {
        if (m_pFilter && m_pFilter->GetTypeId() == type)
        {
            m_pFilter->SetParameter(*baseLineParameter, status);
        }
        else
        {
            // The old filter goes before the new one is made, so a failed allocation leaves the
            // object with no filter rather than with one of the wrong type.
            m_pFilter.reset();
            try
            {
                // Only a failure to allocate the handle itself reaches the catch, because the
                // handle turns exceptions of its implementation into a status.
                m_pFilter = std::make_unique<CFilter>(type, *baseLineParameter, status);
            }
            catch (const std::bad_alloc&)
            {
                WriteStatus(status, kBaseLineNoiseNoFilter);
            }
        }
    }

    // Records where the noise function came from: Compute discards one taken from a filter result
    // but keeps one given here.
    m_bNoiseFunctionGiven = noiseFunction != nullptr;
    m_bHaveNoiseFunction = m_bNoiseFunctionGiven;
    m_NoiseFunction = m_bNoiseFunctionGiven ? *noiseFunction : CFunction();
}

uint32_t CBaseLineNoiseHandling::Compute(std::vector<double>* y, TransformatorPtr transformator)
{
    if (y == nullptr)
    {
        return kBaseLineNoiseNoIntensities;
    }
    uint32_t status = 1;
    double level = 1.0;
    bool haveLevel = false;
    // A noise function of an earlier run's filter belongs to that spectrum.
    if (!m_bNoiseFunctionGiven)
    {
        m_bHaveNoiseFunction = false;
        m_NoiseFunction = CFunction();
    }
    if (m_pFilter && m_pFilter->GetTypeId() != 0)
    {
        m_pFilter->Filter(nullptr, y, &status);
        CBaseLineResult result;
        if (status == 1)
        {
            m_pFilter->GetResult(result, &status);
        }
        // After a failure the table is still built, from the caller's noise function or else as
        // one segment of 1.0, so queries have an answer even when the returned status is not 1.
        if (status == 1)
        {
            haveLevel = result.GetLevel(level);
            if (!m_bNoiseFunctionGiven)
            {
                m_bHaveNoiseFunction = result.GetNoiseFunction(m_NoiseFunction);
            }
            m_bHaveBaselineFunction = result.GetBaselineFunction(m_BaselineFunction);
        }
    }
    // The size is limited to 32 bits because the segment starts are stored as uint32_t.
    BuildSegments(std::min(y->size(), static_cast<size_t>(std::numeric_limits<uint32_t>::max())), transformator,
                  level, haveLevel);
    return status;
}

uint32_t CBaseLineNoiseHandling::ComputeWithCalibrator(std::vector<double>* y, const CCalibrator& calibrator)
{
    return Compute(y, Koru::WUN::Transformation::ToTransformator(calibrator));
}

void CBaseLineNoiseHandling::BuildSegments(size_t n, const TransformatorPtr& transformator, double level,
                                           bool haveLevel)
{
    m_vSegmentValues.clear();
    m_vSegmentStarts.clear();
    if (!m_bHaveNoiseFunction)
    {
        m_vSegmentStarts.push_back(0);
        m_vSegmentValues.push_back(haveLevel ? level : 1.0);
    }
    else
    {
        // 5000 points give segments of 50 with starts 0, 50, 100 and so on. 23 points give the
        // least length 10 with starts 0, 10 and 20 and midpoints 5, 15 and 23, the last one cut
        // from 25 to n.
        const size_t length = std::max<size_t>(n / 100, 10);
        const size_t half = length / 2;
        std::vector<double> abscissas;
        abscissas.reserve(n / length + 1);
        m_vSegmentStarts.reserve(n / length + 1);
        for (size_t start = 0; start < n; start += length)
        {
            const size_t mid = std::min(start + half, n);
            abscissas.push_back(transformator ? MassOfIndex(transformator, mid) : static_cast<double>(mid));
            m_vSegmentStarts.push_back(static_cast<uint32_t>(start));
        }
        m_NoiseFunction.GetValues(abscissas, m_vSegmentValues);
    }
    // The minimum applies to the single flat segment too: a level of 0.5 with a minimum of 2.0
    // gives 2.0.
    for (double& value : m_vSegmentValues)
    {
        value = std::max(value, m_dMinNoise);
    }
    // With a noise function but no points the table is empty and ResetCursor loads nothing. These
    // zeros then make a query return 0.0 instead of a value from the previous spectrum.
    m_nCursorStart = 0;
    m_nCursor = 0;
    m_dCursorValue = 0.0;
    ResetCursor();
}

// Afterwards m_nCursor is the index of the segment to load next, one past the loaded one, and 0
// means that none is loaded. The segment must exist in the table, which both callers check.
void CBaseLineNoiseHandling::Load(size_t segment)
{
    m_nCursorStart = m_vSegmentStarts[segment];
    m_dCursorValue = m_vSegmentValues[segment];
    m_nCursor = static_cast<uint32_t>(segment + 1);
}

void CBaseLineNoiseHandling::ResetCursor()
{
    if (!m_vSegmentStarts.empty())
    {
        Load(0);
    }
}

double CBaseLineNoiseHandling::GetSegmentValue(uint32_t index)
{
    // m_nCursor - 2 is the segment before the loaded one. With starts 0, 50, 100 and 150, a query
    // for 120 loads the segment at 150; 101 then stays there, while 100 restarts and stops at the
    // segment at 100.
    if (m_nCursor >= 2 && index <= m_vSegmentStarts[m_nCursor - 2])
    {
        ResetCursor();
    }
    // The second condition ends the walk at the last segment, whose value then serves every higher
    // index.
    while (index > m_nCursorStart && m_nCursor < m_vSegmentStarts.size())
    {
        Load(m_nCursor);
    }
    return m_dCursorValue;
}

// A held handle reports the type it was made for even when its implementation could not be
// created. Without a handle, out is left untouched.
bool CBaseLineNoiseHandling::GetFilterType(uint32_t& out) const
{
    if (!m_pFilter)
    {
        return false;
    }
    out = m_pFilter->GetTypeId();
    return true;
}

} // namespace KORU::QOR
