/*
 * Keeps the finder's settings and turns them into peak-shape options counted in data points. The
 * optional values are stored as they come; nothing is converted until ConfigurePeakShapeOptions is
 * called for an index range, which needs a calibration and writes only to m_PeakShapeOptions. Copy
 * construction and assignment both go through CopyOwn, so a new member has to be added there and,
 * if it can be unset, in Reset as well. The second baseline is an owned clone with a separate flag
 * that decides whether it is reported.
 */
#include "toolbox/peaks/finders/EnhSumPeakFinderParameter.h"

#include "toolbox/core/parameters/ParameterAssignment.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KORU::QOR
{

namespace
{

constexpr double kWholeAxis = 8.98846567431158e307; // 2^1023
constexpr uint32_t kConstantFunctionKind = 1;

// trunc(v + 0.5) as an int32, saturated (NaN gives 0).
int32_t RoundedPoints(double v)
{
    // Halves go up, so 2.5 gives 3; negative values are cut towards zero after the shift, so -2.7
    // gives -2.
    const double r = std::trunc(v + 0.5);
    // The negated comparison also lets NaN in here, which a plain "less or equal" would miss.
    if (!(r > static_cast<double>(std::numeric_limits<int32_t>::min())))
    {
        return r != r ? 0 : std::numeric_limits<int32_t>::min();
    }
    // The upper bound is tested before the cast because converting an out-of-range double to
    // int32_t is undefined.
    return r >= static_cast<double>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                         : static_cast<int32_t>(r);
}

} // namespace

CEnhSumPeakFinderParameter::CEnhSumPeakFinderParameter(const CEnhSumPeakFinderParameter& other)
    : CBaseFinderParameter(other)
{
    CopyOwn(other);
}

CEnhSumPeakFinderParameter& CEnhSumPeakFinderParameter::operator=(const CEnhSumPeakFinderParameter& other)
{
    // Without this check a self-assignment would reset the very values it is about to copy.
    if (this != &other)
    {
        Reset();
        CBaseFinderParameter::operator=(other);
        CopyOwn(other);
    }
    return *this;
}

CEnhSumPeakFinderParameter::~CEnhSumPeakFinderParameter() = default;

void CEnhSumPeakFinderParameter::CopyOwn(const CEnhSumPeakFinderParameter& other)
{
    m_pSecondBaseLine.reset();
    if (other.m_pSecondBaseLine)
    {
        std::unique_ptr<CParameter> clone = other.m_pSecondBaseLine->Clone();
        // Ownership passes from the CParameter pointer to the member; the static_cast relies on a
        // filter parameter cloning itself as a filter parameter.
        m_pSecondBaseLine.reset(static_cast<CBaseFilterParameter*>(clone.release()));
    }
    // Copied apart from the object, since a clone can be stored while its flag is false.
    m_bSecondBaseLine = other.m_bSecondBaseLine;
    m_ShapeFunction = other.m_ShapeFunction;
    m_ShapePoints = other.m_ShapePoints;
    m_SecondIntegerWidth = other.m_SecondIntegerWidth;
    m_ShapeExtraValue1 = other.m_ShapeExtraValue1;
    m_ShapeSecondWidth = other.m_ShapeSecondWidth;
    m_ShapeExtraValue3 = other.m_ShapeExtraValue3;
    m_dTriple1 = other.m_dTriple1;
    m_dTriple2 = other.m_dTriple2;
    m_Triple3 = other.m_Triple3;
    m_bTriple = other.m_bTriple;
    m_PeakShapeOptions = other.m_PeakShapeOptions;
}

std::unique_ptr<CParameter> CEnhSumPeakFinderParameter::Clone() const
{
    return std::make_unique<CEnhSumPeakFinderParameter>(*this);
}

void CEnhSumPeakFinderParameter::Assign(const CBaseFinderParameter& other)
{
    AssignParameter<CEnhSumPeakFinderParameter, CBaseFinderParameter>(*this, other);
}

void CEnhSumPeakFinderParameter::Reset()
{
    CBaseFinderParameter::Reset();
    m_pSecondBaseLine.reset();
    m_bSecondBaseLine = false;
    m_ShapeFunction.Clear();
    m_ShapePoints.Clear();
    m_SecondIntegerWidth.Clear();
    m_ShapeExtraValue1.Clear();
    m_ShapeSecondWidth.Clear();
    m_ShapeExtraValue3.Clear();
    m_bTriple = false;
}

void CEnhSumPeakFinderParameter::SetSecondBaseLineParameter(const CBaseFilterParameter* parameter)
{
    m_pSecondBaseLine.reset();
    m_bSecondBaseLine = false;
    if (parameter == nullptr)
    {
        return;
    }
    std::unique_ptr<CParameter> clone = parameter->Clone();
    m_pSecondBaseLine.reset(static_cast<CBaseFilterParameter*>(clone.release()));
    TransformatorPtr own;
    // The calibration has to be set before the second baseline. Without it the flag stays false,
    // and a calibration that arrives later does not raise it; this method has to be called again.
    if (!GetCalibrationTransformator(own))
    {
        return;
    }
    m_bSecondBaseLine = true;
    TransformatorPtr theirs;
    if (!m_pSecondBaseLine->GetCalibrationTransformator(theirs))
    {
        m_pSecondBaseLine->SetCalibrationTransformator(own);
    }
}

bool CEnhSumPeakFinderParameter::GetSecondBaseLineParameter(CBaseFilterParameter*& out) const
{
    // When unset, out is left as it was. The pointer handed out stays owned here and dangles after
    // the next set, Reset or assignment.
    if (m_bSecondBaseLine)
    {
        out = m_pSecondBaseLine.get();
    }
    return m_bSecondBaseLine;
}

void CEnhSumPeakFinderParameter::SetOption5(double value)
{
    CBaseFinderParameter::SetOption5(value);
    uint32_t status = 0;
    const CFunction constant(kConstantFunctionKind, {-kWholeAxis, kWholeAxis}, {value, value}, &status);
    // If the function could not be made, the previous shape function stays, although the base has
    // already been given the new value.
    if (status == 1)
    {
        m_ShapeFunction.Set(constant);
    }
}

bool CEnhSumPeakFinderParameter::GetTripleOption(double& first, double& second, uint32_t& third) const
{
    if (m_bTriple)
    {
        first = m_dTriple1;
        second = m_dTriple2;
        third = m_Triple3;
    }
    return m_bTriple;
}

void CEnhSumPeakFinderParameter::ConfigurePeakShapeOptions(int32_t first, int32_t last)
{
    TransformatorPtr t;
    if (!GetCalibrationTransformator(t) || !t)
    {
        return;
    }
    // Points per mass unit over the range.
    double f = 0.0;
    // Indexes 1000 and 3000 at masses 500 and 510 give 2000 / 10 = 200 points per mass unit.
    // Swapped ends give the same factor, and 0 remains when none can be derived.
    if (first >= 0 && last >= 0 && first != last)
    {
        const double m0 = t->DIndexToMass(static_cast<double>(first));
        const double m1 = t->DIndexToMass(static_cast<double>(last));
        if (m1 != m0)
        {
            f = static_cast<double>(last - first) / (m1 - m0);
        }
    }
    // With factor 0 a value is taken as points already.
    const auto inPoints = [f](double v) { return f != 0.0 ? v * f : v; };

    tagPeakShapeOptions& o = m_PeakShapeOptions;
    double width = 0.0;
    const bool hasWidth = GetPeakWidth(width);
    double w = 0.0;
    if (hasWidth)
    {
        // At 200 points per mass unit a width of 0.05 is 10 points: half width 5 and, without an
        // explicit count, 10 * 0.8 = 8 points.
        w = inPoints(width);
        o.SetWidth(w * 0.5);
    }
    uint32_t shapePoints = 0;
    if (GetShapePoints(shapePoints))
    {
        // Capped first, so that a large unsigned count cannot turn negative in the cast.
        o.SetPoints(
            static_cast<int32_t>(std::min<uint32_t>(shapePoints, std::numeric_limits<int32_t>::max())));
    }
    else if (hasWidth)
    {
        o.SetPoints(std::max(2, RoundedPoints(w * 0.8)));
    }
    else
    {
        o.SetPoints(2);
    }
    double value = 0.0;
    // From here on an absent value leaves the option as an earlier call set it. Only this one is
    // converted to points; the three below are passed on as stored.
    if (GetSecondIntegerWidth(value))
    {
        o.SetSecondIntegerOption(RoundedPoints(inPoints(value)));
    }
    if (GetShapeSecondWidth(value))
    {
        o.SetSecondWidth(value);
    }
    if (GetShapeExtraValue3(value))
    {
        o.SetExtraValue3(value);
    }
    if (GetShapeExtraValue1(value))
    {
        o.SetExtraValue1(value);
    }
}

} // namespace KORU::QOR
