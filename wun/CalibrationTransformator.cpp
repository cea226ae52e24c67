/*
 * Converts between raw values, masses and indices through a toolbox calibrator, with an index
 * offset and an optional index window kept on top of it. An index from the caller has the offset
 * added before it reaches the calibrator; an index that comes back has it subtracted and is then
 * clamped to the window, so the window limits resulting indices but not masses or widths.
 * Replacing the functional or the physical constants rebuilds the other half from the current
 * calibrator, combines the two and exchanges the calibrator. The bounds-checked variant sets the
 * window on a copy and inherits the conversions.
 */
#include "wun/CalibrationTransformator.h"

#include "objectmodel/ZopConstants.h"
#include "objectmodel/ZopException.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/core/CalibrationCodes.h"
#include "wun/CalibrationConstantsObjects.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Koru::WUN
{

using KORU::QOR::CCalibrator;

namespace
{

[[noreturn]] void ThrowArgument(const char* function, const char* argument)
{
    ZOP::ThrowZOPException({"Koru.WUN", __FILE__, __LINE__, function,
                            ZOP::GetZOPConstant("Koru.ZOP.Exception.ArgumentInvalid"), argument});
}

// NaN counts as equal to NaN here, so that a clone of a transformator with such an offset still
// compares equal to its source.
bool SameOffset(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

int32_t NearestIndex(double dindex)
{
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    // Values outside the range of int32_t must be caught before the cast, which would be undefined
    // behaviour for them. They saturate at the nearest limit, and NaN is given the lowest index.
    if (std::isnan(dindex) || dindex <= lowest)
    {
        return std::numeric_limits<int32_t>::min();
    }
    if (dindex >= highest)
    {
        return std::numeric_limits<int32_t>::max();
    }
    // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    return static_cast<int32_t>(std::round(dindex));
}

CCalibrationTransformator::CCalibrationTransformator(const CCalibrator& calibrator, double indexOffset,
                                                     std::optional<ReferenceKey> key)
    : m_Calibrator(calibrator), m_dIndexOffset(indexOffset), m_ReferenceKey(key)
{
    // The offset is to live in one place only. An integer offset inside the calibrator is added to
    // the member and then set to zero there, as it would otherwise be counted twice: a given 0.5
    // and an own 3 make 3.5.
    const int32_t own = m_Calibrator.GetIndexOffset();
    if (own != 0)
    {
        m_dIndexOffset += own;
        m_Calibrator.SetIndexOffset(0);
    }
    // Index bounds the calibrator may bring along are overwritten; the limits of a transformator
    // are applied by ClampIndex alone.
    m_Calibrator.SetIndexBounds(-1, 0xFFFFFFFFu);
}

// The members are copied one by one, so a new member has to be added to this list. Clones and
// bounds-checked copies both pass through here and would silently lose it.
CCalibrationTransformator::CCalibrationTransformator(const CCalibrationTransformator& other)
    : ZOP::IObject(), ICalibrationTransformator(), ZOP::CObjectBase(other), m_Calibrator(other.m_Calibrator),
      m_dIndexOffset(other.m_dIndexOffset), m_ReferenceKey(other.m_ReferenceKey),
      m_bIndexBounds(other.m_bIndexBounds), m_dLowerBound(other.m_dLowerBound),
      m_dUpperBound(other.m_dUpperBound)
{
}

ZOP::CZOPPtr<ZOP::IObject> CCalibrationTransformator::Clone() const
{
    return ZOP::NewZOPObject<CCalibrationTransformator>(*this);
}

void CCalibrationTransformator::GetText(std::string& text) const
{
    text = "calibration transformator of mode " + std::to_string(m_Calibrator.GetCalibrationMode());
}

int32_t CCalibrationTransformator::GetCalibrationMode() const
{
    return static_cast<int32_t>(m_Calibrator.GetCalibrationMode());
}

void CCalibrationTransformator::GetFunctionalConstants(
    ZOP::CZOPPtr<ICalibrationConstantsFunctional>& constants) const
{
    const std::unique_ptr<KORU::QOR::CCalibrationConstants> current = m_Calibrator.GetCalibConstants();
    if (!current)
    {
        constants.reset();
        return;
    }
    const std::unique_ptr<KORU::QOR::CHPCData> hpc = m_Calibrator.GetHPCData();
    // The constants object is a snapshot: changes made to it reach this transformator only when it
    // is handed back through SetFunctionalConstants.
    constants = MakeFunctionalConstants(GetCalibrationMode(), *current, hpc.get());
}

void CCalibrationTransformator::SetFunctionalConstants(
    const ZOP::CZOPPtr<ICalibrationConstantsFunctional>& constants)
{
    const auto* functional = dynamic_cast<const CFunctionalConstantsBase*>(constants.get());
    if (functional == nullptr)
    {
        ThrowArgument("Koru::WUN::ICalibrationTransformator::SetFunctionalConstants", "constants");
    }
    const std::unique_ptr<KORU::QOR::CCalibrationConstants> current = m_Calibrator.GetCalibConstants();
    // The current window and offset are wrapped as physical constants so that only the functional
    // half is exchanged.
    const ZOP::CZOPPtr<CPhysicalConstantsBase> physical =
        MakePhysicalConstants(GetCalibrationMode(), *current, m_dIndexOffset);
    CCalibrationParts parts = CombineConstants(*functional, physical.get());
    // This assignment bypasses the constructor and therefore depends on CombineConstants
    // delivering a calibrator without index offset and bounds of its own. The member offset is
    // left as it is.
    m_Calibrator = parts.calibrator;
}

void CCalibrationTransformator::GetPhysicalConstants(
    ZOP::CZOPPtr<ICalibrationConstantsPhysical>& constants) const
{
    const std::unique_ptr<KORU::QOR::CCalibrationConstants> current = m_Calibrator.GetCalibConstants();
    if (!current)
    {
        constants.reset();
        return;
    }
    constants = MakePhysicalConstants(GetCalibrationMode(), *current, m_dIndexOffset);
}

void CCalibrationTransformator::GetAdditionalParameter(ZOP::CZOPPtr<IAdditionalParameter>& parameter) const
{
    if (m_ReferenceKey)
    {
        parameter = ZOP::NewZOPObject<CReferenceInfo>(*m_ReferenceKey);
    }
    else
    {
        parameter.reset();
    }
}

bool CCalibrationTransformator::IsEqual(const ZOP::CZOPPtr<ICalibrationTransformator>& other) const
{
    const CCalibrationTransformator* own = AsOwnTransformator(other);
    if (own == nullptr)
    {
        return false;
    }
    // Identity settles the question without comparing the calibrators.
    if (own == this)
    {
        return true;
    }
    // The bounds are compared only when a window is set, as they have no effect otherwise. A
    // transformator with a window is never equal to one without, even if the window would not cut
    // anything off.
    return m_Calibrator == own->m_Calibrator && SameOffset(m_dIndexOffset, own->m_dIndexOffset) &&
           m_bIndexBounds == own->m_bIndexBounds &&
           (!m_bIndexBounds ||
            (m_dLowerBound == own->m_dLowerBound && m_dUpperBound == own->m_dUpperBound)) &&
           m_ReferenceKey == own->m_ReferenceKey;
}

void CCalibrationTransformator::SetPhysicalConstants(const ZOP::CZOPPtr<ICalibrationConstantsPhysical>& constants)
{
    const auto* physical = dynamic_cast<const CPhysicalConstantsBase*>(constants.get());
    const std::unique_ptr<KORU::QOR::CCalibrationConstants> current = m_Calibrator.GetCalibConstants();
    if (physical == nullptr || !current)
    {
        ThrowArgument("Koru::WUN::ICalibrationTransformator::SetPhysicalConstants", "constants");
    }
    // The HPC record belongs to the functional half and has to be carried along; without it, a
    // mere change of the physical constants would drop it.
    const std::unique_ptr<KORU::QOR::CHPCData> hpc = m_Calibrator.GetHPCData();
    const ZOP::CZOPPtr<CFunctionalConstantsBase> functional =
        MakeFunctionalConstants(GetCalibrationMode(), *current, hpc.get());
    CCalibrationParts parts = CombineConstants(*functional, physical);
    m_Calibrator = parts.calibrator;
    // In contrast to SetFunctionalConstants the offset is taken over here, because it is part of
    // what physical constants describe.
    m_dIndexOffset = parts.indexOffset;
}

void CCalibrationTransformator::SetRawRange(double first, double /*last*/)
{
    // Modes other than linear leave the shift to the calibrator's data window. The end of the
    // range is not used in either branch.
    if (GetCalibrationMode() != KORU::QOR::CalibrationModes::kModeLinear)
    {
        m_Calibrator.AlignDataWindow(first);
        return;
    }
    const std::unique_ptr<KORU::QOR::CCalibrationConstants> current = m_Calibrator.GetCalibConstants();
    auto* linear = dynamic_cast<KORU::QOR::CLinearCalibrationConstants*>(current.get());
    // A value that is not finite would turn the intercept into NaN or infinity and with it every
    // later mass.
    if (linear == nullptr || !std::isfinite(first))
    {
        ThrowArgument("Koru::WUN::ICalibrationTransformator::SetRawRange", "first");
    }
    // The raw value of a linear axis is the index; a raw value computed back
    // from the mass of an index may fall a rounding below it, which must not
    // move the window one index down (the TOF window allows 1e-8 alike).
    linear->intercept += linear->slope * std::floor(first + 1e-8);
    // The constants were fetched as a separate object, so the shift takes effect only once they
    // are set again.
    m_Calibrator.SetCalibConstants(*linear);
}

void CCalibrationTransformator::RawToMasses(const std::vector<double>& rawValues,
                                            std::vector<double>& masses) const
{
    m_Calibrator.RawToMass(rawValues, masses);
}

double CCalibrationTransformator::RawToMass(double raw) const
{
    return m_Calibrator.RawToMass(raw);
}

double CCalibrationTransformator::MassToRaw(double mass) const
{
    return m_Calibrator.MassToRaw(mass);
}

void CCalibrationTransformator::MassesToRaw(const std::vector<double>& masses,
                                            std::vector<double>& rawValues) const
{
    rawValues.assign(masses.size(), 0.0);
    m_Calibrator.MassToRaw(masses, rawValues);
}

void CCalibrationTransformator::RawToDIndices(const std::vector<double>& rawValues,
                                              std::vector<double>& dindices) const
{
    m_Calibrator.RawToDIndex(rawValues, dindices);
    FromFacadeIndices(dindices);
}

double CCalibrationTransformator::RawWidthToMassWidth(double mass, double rawWidth) const
{
    // The raw width is laid symmetrically around the raw value of the mass. The absolute value
    // keeps the result positive on an axis whose mass falls with the raw value.
    const double raw = m_Calibrator.MassToRaw(mass);
    return std::fabs(m_Calibrator.RawToMass(raw + rawWidth / 2.0) -
                     m_Calibrator.RawToMass(raw - rawWidth / 2.0));
}

double CCalibrationTransformator::IndexToMass(int32_t index) const
{
    return DIndexToMass(static_cast<double>(index));
}

double CCalibrationTransformator::DIndexToMass(double dindex) const
{
    // The input is not clamped: an index outside the window still gets its mass.
    return m_Calibrator.DIndexToMass(dindex + m_dIndexOffset);
}

int32_t CCalibrationTransformator::MassToIndex(double mass) const
{
    // Rounding follows the clamp and uses the same function as GetIndexBounds, so an upper bound
    // of 99.6 allows index 100 here and is reported as 100 there.
    return NearestIndex(MassToDIndex(mass));
}

double CCalibrationTransformator::MassToDIndex(double mass) const
{
    // The window is expressed in this object's indices, so the offset has to go first. With offset
    // 1000 and a window from 0 to 100, a calibrator index of 1250 becomes 250 and then 100.
    return ClampIndex(m_Calibrator.MassToDIndex(mass) - m_dIndexOffset);
}

void CCalibrationTransformator::IndicesToMasses(const std::vector<uint32_t>& indices,
                                                std::vector<double>& masses) const
{
    m_Calibrator.ShiftedIndicesToMasses(indices, m_dIndexOffset, masses);
}

void CCalibrationTransformator::DIndicesToMasses(const std::vector<double>& dindices,
                                                 std::vector<double>& masses) const
{
    // Without an offset the caller's vector can be passed on directly, which saves the shifted
    // copy.
    if (m_dIndexOffset == 0.0)
    {
        m_Calibrator.DIndexToMass(dindices, masses);
        return;
    }
    m_Calibrator.DIndexToMass(ToFacadeIndices(dindices), masses);
}

void CCalibrationTransformator::MassesToDIndices(const std::vector<double>& masses,
                                                 std::vector<double>& dindices) const
{
    m_Calibrator.MassToDIndex(masses, dindices);
    FromFacadeIndices(dindices);
}

void CCalibrationTransformator::IndexRangeToMasses(int32_t first, int32_t last,
                                                   std::vector<double>& masses) const
{
    // The ends may come in either order and both are included: 10 and 5 give six masses, from
    // index 5 up to 10. In 64 bits the count cannot overflow, even for the full int32_t range.
    const int64_t lower = std::min(first, last);
    const int64_t upper = std::max(first, last);
    if (lower >= 0)
    {
        // The fused conversion of indices gives the same masses to the last
        // bit as the steps below; the indices are a working vector of the
        // thread, so a range converted again and again reuses its memory.
        thread_local std::vector<uint32_t> indices;
        indices.resize(static_cast<size_t>(upper - lower + 1));
        for (size_t i = 0; i < indices.size(); ++i)
        {
            indices[i] = static_cast<uint32_t>(lower + static_cast<int64_t>(i));
        }
        m_Calibrator.ShiftedIndicesToMasses(indices, m_dIndexOffset, masses);
        return;
    }
    // Negative indices do not fit the unsigned type of the fused conversion, so a range that
    // starts below zero is shifted as doubles.
    std::vector<double> shifted(static_cast<size_t>(upper - lower + 1));
    for (size_t i = 0; i < shifted.size(); ++i)
    {
        shifted[i] = static_cast<double>(lower + static_cast<int64_t>(i)) + m_dIndexOffset;
    }
    m_Calibrator.DIndexToMass(shifted, masses);
}

double CCalibrationTransformator::MassWidthToIndexWidth(double mass, double massWidth) const
{
    double indexWidth = 0.0;
    m_Calibrator.MassWidthToDIndexWidth(mass, massWidth, indexWidth);
    return indexWidth;
}

double CCalibrationTransformator::IndexWidthToMassWidth(double mass, double indexWidth) const
{
    // Widths do not depend on the index offset, so the facade's own indices
    // serve. The facade centres the points on the mass's index, the forward
    // conversion centres the width on the mass: the facade's width is the
    // start, and a few rescalings make it the exact inverse of
    // MassWidthToIndexWidth at this mass (the width in points grows almost
    // in proportion to the mass width).
    double massWidth = 0.0;
    m_Calibrator.DIndexWidthToMassWidth(mass, indexWidth, massWidth);
    for (int step = 0; step < 50 && std::isfinite(massWidth) && massWidth > 0.0; ++step)
    {
        const double points = MassWidthToIndexWidth(mass, massWidth);
        // The negated comparison also catches NaN. Leaving the loop here keeps the last width and
        // avoids a division by zero in the rescaling.
        if (!(points > 0.0) || !std::isfinite(points) || std::fabs(points - indexWidth) <= 1e-13 * indexWidth)
        {
            break;
        }
        // If 10 points are wanted and a width of 0.2 covers 8, the next try is 0.2 * 10 / 8 =
        // 0.25. The step limit ends the loop when rounding keeps the difference above the
        // tolerance.
        massWidth *= indexWidth / points;
    }
    return massWidth;
}

void CCalibrationTransformator::SetIndexWindow(double lower, double upper)
{
    m_bIndexBounds = true;
    m_dLowerBound = lower;
    m_dUpperBound = upper;
}

double CCalibrationTransformator::ClampIndex(double dindex) const
{
    // The lower bound is tested first, which decides the result for a reversed window: with lower
    // 10 and upper 5, an index of 7 gives 10 and one of 12 gives 5. NaN fails both comparisons and
    // passes through.
    if (!m_bIndexBounds)
    {
        return dindex;
    }
    // Not std::clamp: a window given with lower > upper must not be
    // undefined behaviour.
    if (dindex < m_dLowerBound)
    {
        return m_dLowerBound;
    }
    if (dindex > m_dUpperBound)
    {
        return m_dUpperBound;
    }
    return dindex;
}

std::vector<double> CCalibrationTransformator::ToFacadeIndices(const std::vector<double>& dindices) const
{
    std::vector<double> shifted(dindices.size());
    for (size_t i = 0; i < dindices.size(); ++i)
    {
        shifted[i] = dindices[i] + m_dIndexOffset;
    }
    return shifted;
}

void CCalibrationTransformator::FromFacadeIndices(std::vector<double>& dindices) const
{
    // Both conditions are needed: with offset 0 a window still has to be applied.
    if (m_dIndexOffset == 0.0 && !m_bIndexBounds)
    {
        return;
    }
    for (double& value : dindices)
    {
        value = ClampIndex(value - m_dIndexOffset);
    }
}

CIndexBoundsCheckedTransformator::CIndexBoundsCheckedTransformator(const CCalibrationTransformator& source,
                                                                   double lower, double upper)
    : ZOP::IObject(), ICalibrationTransformator(), CCalibrationTransformator(source)
{
    // Set after the base copy, so it overrides a window that the source may already have.
    SetIndexWindow(lower, upper);
}

CIndexBoundsCheckedTransformator::CIndexBoundsCheckedTransformator(
    const CIndexBoundsCheckedTransformator& other)
    : ZOP::IObject(), ICalibrationTransformator(), CCalibrationTransformator(other),
      ICalibrationTransformatorIndexBoundsChecker()
{
}

ZOP::CZOPPtr<ZOP::IObject> CIndexBoundsCheckedTransformator::Clone() const
{
    // Overridden because the base version would create a plain transformator, which keeps the
    // window but no longer offers the bounds-checker interface.
    return ZOP::NewZOPObject<CIndexBoundsCheckedTransformator>(*this);
}

ZOP::CZOPPtr<ZOP::IObject> CReferenceInfo::Clone() const
{
    return ZOP::NewZOPObject<CReferenceInfo>(*this);
}

void CReferenceInfo::GetText(std::string& text) const
{
    text = "reference key " + std::to_string(m_Key[0]) + " " + std::to_string(m_Key[1]) + " " +
           std::to_string(m_Key[2]) + " " + std::to_string(m_Key[3]);
}

uint8_t CReferenceInfo::GetKeyPart(uint32_t part) const
{
    // Parts are counted from 1, so part 1 is the first element and part 4 the last. Zero has to be
    // refused before the subtraction, which would wrap around in the unsigned type.
    if (part < 1 || part > 4)
    {
        ThrowArgument("Koru::WUN::IAdditionalParameterReferenceInfo::GetKeyPart", "part");
    }
    return m_Key[part - 1];
}

const CCalibrationTransformator*
AsOwnTransformator(const ZOP::CZOPPtr<ICalibrationTransformator>& transformator)
{
    // The interface is a virtual base, which a static_cast cannot go down from. Bounds-checked
    // transformators pass as well, being derived from the class; null gives null. The result is a
    // borrowed pointer.
    return dynamic_cast<const CCalibrationTransformator*>(transformator.get());
}

} // namespace Koru::WUN
