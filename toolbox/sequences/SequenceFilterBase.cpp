/*
 * Holds the results of a spectra sequence and the part of the filter frame that does not depend on
 * the algorithm. Concrete filters work in FilterWithData; Filter reaches it with default spectrum
 * data. The result keeps its own clone of a calibration and gives out clones or converted copies,
 * so changing one holder's transformator cannot shift another's masses. Optional lists carry a
 * flag that their getters return, and Reset unsets it.
 */
#include "toolbox/sequences/SequenceFilterBase.h"

#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/core/TransformatorClone.h"

#include <cmath>
#include <limits>
#include <typeinfo>

namespace KORU::QOR
{

CSpectraSeqFilterResult::CSpectraSeqFilterResult() : m_CachedCalibrator(5u)
{
    // The qualified call names the version that runs, since virtual dispatch does not reach
    // derived classes during construction.
    CSpectraSeqFilterResult::Reset();
}

CSpectraSeqFilterResult::CSpectraSeqFilterResult(const CSpectraSeqFilterResult& other)
    : CFilterResultOf(other), m_CachedCalibrator(5u)
{
    CSpectraSeqFilterResult::Reset();
    CopyFields(other);
}

void CSpectraSeqFilterResult::Reset()
{
    m_XValues.clear();
    m_YValues.clear();
    // Store puts in an empty list with the flag unset, so the old elements go as well as the flag.
    m_Occurrences.Store({});
    m_SecondaryValues.clear();
    m_Counts.clear();
    m_ReferenceMasses.Store({});
    m_pCalibration.reset();
    m_ExtraColumns.Store({});
}

// Optional lists and a calibration that are missing in the source leave the target's own
// untouched. The target must therefore be emptied first, as the copy constructor does with Reset.
void CSpectraSeqFilterResult::CopyFields(const CSpectraSeqFilterResult& other)
{
    m_XValues = other.m_XValues;
    m_YValues = other.m_YValues;
    m_SecondaryValues = other.m_SecondaryValues;
    m_Counts = other.m_Counts;
    if (other.m_Occurrences.IsSet())
    {
        m_Occurrences.CopySetFrom(other.m_Occurrences);
    }
    if (other.m_ReferenceMasses.IsSet())
    {
        m_ReferenceMasses.CopySetFrom(other.m_ReferenceMasses);
    }
    if (other.m_pCalibration)
    {
        m_pCalibration = CloneCalibrationTransformator(other.m_pCalibration);
    }
    if (other.m_ExtraColumns.IsSet())
    {
        m_ExtraColumns.CopySetFrom(other.m_ExtraColumns);
    }
}

void CSpectraSeqFilterResult::GetCountsRounded(std::vector<uint32_t>& out) const
{
    out.resize(m_Counts.size());
    constexpr double largest = std::numeric_limits<uint32_t>::max();
    for (size_t i = 0; i < m_Counts.size(); ++i)
    {
        // Halves round up: 2.4 gives 2.9 and then 2, while 2.5 gives 3. The range tests below must
        // come before the cast, because converting an out-of-range double to an integer is
        // undefined.
        const double rounded = std::trunc(m_Counts[i] + 0.5);
        // A negative or NaN count has no unsigned value: 0.
        out[i] = !(rounded > 0.0) ? 0u : rounded >= largest ? std::numeric_limits<uint32_t>::max()
                                                              : static_cast<uint32_t>(rounded);
    }
}

void CSpectraSeqFilterResult::SetCalibrationTransformator(TransformatorPtr transformator)
{
    m_pCalibration = CloneCalibrationTransformator(transformator);
}

void CSpectraSeqFilterResult::SetCalibrator(const CCalibrator& calibrator)
{
    m_pCalibration = Koru::WUN::Transformation::ToTransformator(calibrator);
}

bool CSpectraSeqFilterResult::GetCalibrationTransformator(TransformatorPtr& out) const
{
    if (!m_pCalibration)
    {
        return false;
    }
    out = CloneCalibrationTransformator(m_pCalibration);
    return true;
}

bool CSpectraSeqFilterResult::GetCalibrator(CCalibrator& out) const
{
    if (!m_pCalibration)
    {
        return false;
    }
    // The output is assigned last, so an exception from the conversion leaves it as it was.
    m_CachedCalibrator = Koru::WUN::Transformation::ToCalibrator(CloneCalibrationTransformator(m_pCalibration));
    out = m_CachedCalibrator;
    return true;
}

bool CSpectraSeqFilterResult::SetExtraColumns(const ExtraColumnList& columns)
{
    // The whole list is checked before anything is stored, so one empty pointer also drops a list
    // set earlier. A list without columns passes and counts as set.
    for (const auto& column : columns)
    {
        if (!column)
        {
            m_ExtraColumns.Store({});
            return false;
        }
    }
    m_ExtraColumns.Set(columns);
    return true;
}

CSpectraSeqFilterImp::CSpectraSeqFilterImp()
{
    m_pResult = std::make_unique<CSpectraSeqFilterResult>();
}

void CSpectraSeqFilterImp::Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status)
{
    const CSpectrumDataParameter data;
    FilterWithData(x, y, data, status);
}

// The typeid test compares the exact dynamic class, so even a class derived from the held one is
// refused. Subclasses rely on this when they cast the held parameter without a check.
void CSpectraSeqFilterImp::SetParameter(const CParameter& parameter, uint32_t* status)
{
    // The workers read the held parameter through its class, so a parameter
    // of another class that answers the same type id is refused as well.
    if (m_pParameter && typeid(parameter) != typeid(*m_pParameter))
    {
        WriteStatus(status, kSmoothingParameterRefused);
        return;
    }
    AcceptParameter(parameter, status, kSmoothingParameterRefused);
}

// The status is left unwritten, so a caller's earlier value survives.
void CSpectraSeqFilterImp::Prepare(uint32_t*)
{
    m_bPrepared = true;
}

const CSpectrumDataParameter& CSpectraSeqFilterImp::SpectrumDataOf(const CParameter& data)
{
    // A static object, because the returned reference must outlive this call.
    static const CSpectrumDataParameter none;
    // The type id and the class must both match; the cast gives null for a foreign class that
    // answers the same id.
    const auto* own = data.GetType() == CSpectrumDataParameter::kTypeId
                          ? dynamic_cast<const CSpectrumDataParameter*>(&data)
                          : nullptr;
    return own != nullptr ? *own : none;
}

} // namespace KORU::QOR
