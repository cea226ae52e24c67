/*
 * Holds the values that finders share and keeps a private baseline parameter in step with the
 * finder's calibration. Whichever of the two is set last, HandCalibrationToBaseLine passes the
 * calibration on, so callers may set them in either order. Some setters touch a second value: the
 * peak width clears the width in points, and Option5 replaces its function.
 */
#include "toolbox/core/parameters/FinderParameter.h"

#include "toolbox/calibration/Calibrator.h"

namespace KORU::QOR
{

namespace
{

// The constant Option5 function spans (-2^1023, 2^1023).
constexpr double kWholeAxis = 8.98846567431158e307;
constexpr uint32_t kConstantFunctionKind = 1;

} // namespace

CBaseFinderParameter::CBaseFinderParameter()
{
    CBaseFinderParameter::Reset();
}

CBaseFinderParameter::CBaseFinderParameter(const CBaseFinderParameter& other) : CParameter(other)
{
    CBaseFinderParameter::Reset();
    // Named with its class: while the base part is being built the derived part does not exist
    // yet, and its values are copied by its own constructor.
    CBaseFinderParameter::Assign(other);
}

CBaseFinderParameter& CBaseFinderParameter::operator=(const CBaseFinderParameter& other)
{
    CBaseFinderParameter::Assign(other);
    return *this;
}

CBaseFinderParameter::~CBaseFinderParameter() = default;

void CBaseFinderParameter::Assign(const CBaseFinderParameter& other)
{
    // Needed because SetBaseLineParameter destroys the held baseline before cloning its argument,
    // which on self-assignment would be that same object.
    if (&other == this)
    {
        return;
    }
    m_Calibration = other.m_Calibration;
    // Comes after the calibration, since the new clone is given whatever calibration this object
    // holds at that moment.
    SetBaseLineParameter(other.m_pBaseLine.get());
    m_ThreshSN = other.m_ThreshSN;
    m_MassRangeLow = other.m_MassRangeLow;
    m_MassRangeHigh = other.m_MassRangeHigh;
    m_PeakWidth = other.m_PeakWidth;
    m_PeakWidthPoints = other.m_PeakWidthPoints;
    m_MinimumIntensity = other.m_MinimumIntensity;
    m_MaximumIntensity = other.m_MaximumIntensity;
    m_RelativeThresholdBasePeak = other.m_RelativeThresholdBasePeak;
    m_CentroidLevelPercent = other.m_CentroidLevelPercent;
    m_Option5 = other.m_Option5;
    m_Option5Function = other.m_Option5Function;
    m_Option6 = other.m_Option6;
    m_Option7 = other.m_Option7;
    m_Option8 = other.m_Option8;
    m_MaxNumberOfPeaks = other.m_MaxNumberOfPeaks;
    m_Option9 = other.m_Option9;
    m_Option10 = other.m_Option10;
    m_bFlag1 = other.m_bFlag1;
    m_bFlag2 = other.m_bFlag2;
    m_bFlag3 = other.m_bFlag3;
    m_Flag4 = other.m_Flag4;
    m_Flag5 = other.m_Flag5;
}

void CBaseFinderParameter::Reset()
{
    m_Calibration.Clear();
    m_pBaseLine.reset();
    m_ThreshSN = {};
    m_MassRangeLow = {};
    m_MassRangeHigh = {};
    m_PeakWidth = {};
    m_PeakWidthPoints.Store(2);
    m_MinimumIntensity = {};
    m_MaximumIntensity = {};
    m_RelativeThresholdBasePeak = {};
    m_CentroidLevelPercent = {};
    m_Option5 = {};
    m_Option5Function = {};
    m_Option6 = {};
    m_Option7 = {};
    m_Option8 = {};
    m_MaxNumberOfPeaks = {};
    m_Option9 = {};
    m_Option10 = {};
    m_bFlag1 = false;
    m_bFlag2 = false;
    m_bFlag3 = false;
    m_Flag4.Set(true);
    m_Flag5.Set(true);
}

bool CBaseFinderParameter::SetCalibrationTransformator(TransformatorPtr transformator)
{
    const bool stored = m_Calibration.SetTransformator(transformator);
    HandCalibrationToBaseLine();
    return stored;
}

bool CBaseFinderParameter::SetCalibrator(const CCalibrator& calibrator)
{
    const bool stored = m_Calibration.SetCalibrator(calibrator);
    HandCalibrationToBaseLine();
    return stored;
}

void CBaseFinderParameter::SetBaseLineParameter(const CBaseFilterParameter* parameter)
{
    m_pBaseLine.reset();
    if (!parameter)
    {
        return;
    }
    std::unique_ptr<CParameter> clone = parameter->Clone();
    // The cast relies on a filter parameter's Clone returning a filter parameter; release passes
    // sole ownership to the member.
    m_pBaseLine.reset(static_cast<CBaseFilterParameter*>(clone.release()));
    HandCalibrationToBaseLine();
}

// The pointer stays valid only until the baseline is replaced or removed by SetBaseLineParameter,
// Assign or Reset, or this object ends; without a baseline, out is left untouched.
bool CBaseFinderParameter::GetBaseLineParameter(CBaseFilterParameter*& out) const
{
    if (m_pBaseLine)
    {
        out = m_pBaseLine.get();
    }
    return m_pBaseLine != nullptr;
}

void CBaseFinderParameter::HandCalibrationToBaseLine()
{
    // A finder without calibration leaves in place the one its baseline brought along.
    if (m_pBaseLine && m_Calibration.IsSet())
    {
        m_pBaseLine->SetCalibrationTransformator(m_Calibration.Transformator());
    }
}

void CBaseFinderParameter::SetPeakWidth(double value)
{
    m_PeakWidth.Set(value);
    // This works one way only: setting the width and then 4 points leaves both set, while points
    // followed by width leave just the width.
    m_PeakWidthPoints.Clear();
}

void CBaseFinderParameter::SetOption5(double value)
{
    // The constant element holds one value per knot: both ends of the axis
    // carry the value.
    const CFunction constant(kConstantFunctionKind, {-kWholeAxis, kWholeAxis}, {value, value}, nullptr);
    m_Option5.Set(value);
    // SetOption5Function does not update Option5, so after SetOption5(3.0) and a later function
    // the two can differ.
    m_Option5Function.Set(constant);
}

void CBaseFinderParameter::ClearMaxNumberOfPeaks()
{
    m_MaxNumberOfPeaks.Clear();
    m_Option9.Clear();
}

bool CBaseFinderParameter::GetFlag1(bool& out) const
{
    out = m_bFlag1;
    return true;
}

bool CBaseFinderParameter::GetFlag2(bool& out) const
{
    out = m_bFlag2;
    return true;
}

bool CBaseFinderParameter::GetFlag3(bool& out) const
{
    out = m_bFlag3;
    return true;
}

CStandardFinderParameter::CStandardFinderParameter()
{
    // The base constructor has reset only the base part, as virtual calls made there do not reach
    // this class.
    CStandardFinderParameter::Reset();
}

std::unique_ptr<CParameter> CStandardFinderParameter::Clone() const
{
    return std::make_unique<CStandardFinderParameter>(*this);
}

void CStandardFinderParameter::Assign(const CBaseFinderParameter& other)
{
    AssignParameter<CStandardFinderParameter, CBaseFinderParameter>(*this, other);
}

void CStandardFinderParameter::Reset()
{
    CBaseFinderParameter::Reset();
    m_Option1.Clear();
    m_Option2.Clear();
}

} // namespace KORU::QOR
