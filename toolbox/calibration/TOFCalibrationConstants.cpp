/*
 * Validates, compares, clones and streams two flat sets of time-of-flight constants, the second of
 * which adds c3 and dm. Each text form is a tag word followed by space-separated fields in a fixed
 * order, so a writer and its reader have to change together. The reader of the first set also
 * takes two older layouts and consumes their extra fields. Neither reader calls CheckConstants, so
 * a caller that relies on the checked relations has to run it after reading.
 */
#include "toolbox/calibration/TOFCalibrationConstants.h"

#include "toolbox/calibration/ConstantsEquality.h"
#include "toolbox/calibration/ConstantsText.h"
#include "toolbox/calibration/VectorDoubleText.h"
#include "toolbox/core/CalibrationCodes.h"

#include <cmath>
#include <initializer_list>
#include <vector>

namespace KORU::QOR
{

using namespace ConstantsEquality;

namespace
{

// True when no value is NaN or infinite; an empty list also gives true.
bool Finite(std::initializer_list<double> values)
{
    for (double v : values)
    {
        if (!std::isfinite(v))
        {
            return false;
        }
    }
    return true;
}

} // namespace

using namespace ConstantsText;

std::unique_ptr<CCalibrationConstants> CTOFCalibrationConstants::Clone() const
{
    return std::make_unique<CTOFCalibrationConstants>(*this);
}

// The limits are inclusive: with c1 = 1e-3, c0 = -1e-3 still passes and c0 = 1.1e-3 fails. delay
// takes no part in the test.
uint32_t CTOFCalibrationConstants::CheckConstants() const
{
    if (CCalibrationConstants::CheckConstants() != 1)
    {
        return CalibrationStatus::kInvalidConstants;
    }
    // Written as acceptance tests so that NaN fails them; infinite values
    // give no usable relation either.
    if (!Finite({m_timebase, c0, c1, c2}) || !(m_timebase >= 1e-12) || !(c1 >= 1e-12) ||
        !(std::fabs(c0) <= c1) || !(std::fabs(c2) <= c1))
    {
        return CalibrationStatus::kInvalidConstants;
    }
    return 1;
}

bool CTOFCalibrationConstants::operator==(const CTOFCalibrationConstants& other) const
{
    return BaseEquals(other) && Same(delay, other.delay) && Same(m_timebase, other.m_timebase) &&
           Same(c0, other.c0) && Same(c1, other.c1) && Same(c2, other.c2);
}

std::ostream& CTOFCalibrationConstants::WriteText(std::ostream& os, const CTOFCalibrationConstants& cc)
{
    os << "V3.0CTOFCalibrationConstants ";
    // The precision stays set on the stream after the return. The trailing space below ends the
    // last field, so another text can follow directly.
    os.precision(kScalarPrecision);
    os << cc.delay << " " << cc.m_timebase << " " << cc.c0 << " " << cc.c1 << " " << cc.c2 << " " << cc.option
       << " ";
    return os;
}

std::istream& CTOFCalibrationConstants::ReadText(std::istream& is, CTOFCalibrationConstants& cc)
{
    const std::string tag = ReadWord(is);
    int version = 0;
    if (tag == "V3.0CTOFCalibrationConstants")
    {
        version = 3;
    }
    else if (tag == "V2.0CTOFCalibrationConstants")
    {
        version = 2;
    }
    else if (tag == "V1.0CTOFCalibrationConstants")
    {
        version = 1;
    }
    else
    {
        ThrowIncomplete();
    }

    // The chain stops at the first field for which ReadField returns false; the fields after it
    // keep the values cc had before.
    ReadField(is, cc.delay) && ReadField(is, cc.m_timebase) && ReadField(is, cc.c0) && ReadField(is, cc.c1) &&
        ReadField(is, cc.c2) && ReadField(is, cc.option);
    // A V1.0 text skips this check and the one at the end, so a truncated one returns without an
    // exception.
    if (version != 1)
    {
        CheckStream(is);
    }
    if (version == 3)
    {
        return is;
    }

    // Fields of the older versions that no longer exist are read and dropped.
    std::vector<double> legacy;
    if (version == 2)
    {
        double a = 0.0, b = 0.0;
        is >> legacy >> a >> b;
    }
    else
    {
        is >> legacy >> legacy >> legacy >> legacy;
    }
    // Both older forms end with a flag and an integer. They are consumed so that the stream stands
    // behind the record, where an enclosing record continues with its own fields.
    bool flag = false;
    int32_t number = 0;
    ReadFlag(is, flag);
    ReadField(is, number);
    if (version != 1)
    {
        CheckStream(is);
    }
    return is;
}

CTOF2CalibrationConstants::CTOF2CalibrationConstants(const CTOFCalibrationConstants& tof)
{
    *this = tof;
}

CTOF2CalibrationConstants& CTOF2CalibrationConstants::operator=(const CTOFCalibrationConstants& tof)
{
    option = tof.option;
    delay = tof.delay;
    m_timebase = tof.m_timebase;
    c0 = tof.c0;
    c1 = tof.c1;
    c2 = tof.c2;
    // The target may already hold a cubic term and a mass offset; keeping them would mix two
    // calibrations.
    c3 = 0.0;
    dm = 0.0;
    return *this;
}

std::unique_ptr<CCalibrationConstants> CTOF2CalibrationConstants::Clone() const
{
    return std::make_unique<CTOF2CalibrationConstants>(*this);
}

// Unlike the TOF check, c0 is not examined: c0 = 5 with c1 = 1 is accepted here and rejected
// there. delay, c3 and dm are not tested either.
uint32_t CTOF2CalibrationConstants::CheckConstants() const
{
    if (CCalibrationConstants::CheckConstants() != 1)
    {
        return CalibrationStatus::kInvalidConstants;
    }
    if (!Finite({m_timebase, c1, c2}) || !(m_timebase >= 1e-12) || !(c1 >= 1e-12) || !(std::fabs(c2) <= c1))
    {
        return CalibrationStatus::kInvalidConstants;
    }
    return 1;
}

bool CTOF2CalibrationConstants::operator==(const CTOF2CalibrationConstants& other) const
{
    return BaseEquals(other) && Same(delay, other.delay) && Same(m_timebase, other.m_timebase) &&
           Same(c0, other.c0) && Same(c1, other.c1) && Same(c2, other.c2) && Same(c3, other.c3) &&
           Same(dm, other.dm);
}

std::ostream& CTOF2CalibrationConstants::WriteText(std::ostream& os, const CTOF2CalibrationConstants& cc)
{
    os << "V1.0CTOF2CalibrationConstants ";
    os.precision(kScalarPrecision);
    os << cc.delay << " " << cc.m_timebase << " " << cc.c0 << " " << cc.c1 << " " << cc.c2 << " " << cc.c3
       << " " << cc.dm << " " << cc.option << " ";
    return os;
}

std::istream& CTOF2CalibrationConstants::ReadText(std::istream& is, CTOF2CalibrationConstants& cc)
{
    if (ReadWord(is) != "V1.0CTOF2CalibrationConstants")
    {
        ThrowIncomplete();
    }
    ReadField(is, cc.delay) && ReadField(is, cc.m_timebase) && ReadField(is, cc.c0) && ReadField(is, cc.c1) &&
        ReadField(is, cc.c2) && ReadField(is, cc.c3) && ReadField(is, cc.dm) && ReadField(is, cc.option);
    // There is one layout here, so the check has no version exception as in the TOF reader.
    CheckStream(is);
    return is;
}

} // namespace KORU::QOR
