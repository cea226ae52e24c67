// Transformator doubles for the noise estimations: mass = (offset + step *
// index)^power, with the nearest index (halves away from zero) back.
#pragma once

#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/ICalibrationTransformator.h"
#include "tests/wun/TransformatorStubs.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace KORU::QOR::TEST
{

// The two conversions are inverses up to rounding. With offset 10, step 0.01 and power 2, index
// 4000 gives (10 + 40)^2 = 2500, and back (50 - 10) / 0.01 = 4000.
class CPowerTransformator final : public KORU::TEST::WUN::CTransformatorStubs
{
public:
    CPowerTransformator(double offset, double step, double power) : m_Offset(offset), m_Step(step), m_Power(power)
    {
    }
    Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> Clone() const override
    {
        return Koru::ZOP::NewZOPObject<CPowerTransformator>(m_Offset, m_Step, m_Power);
    }
    void GetText(std::string& text) const override { text = "power"; }

    double IndexToMass(int32_t index) const override
    {
        return std::pow(m_Offset + m_Step * static_cast<double>(index), m_Power);
    }
    int32_t MassToIndex(double mass) const override
    {
        // Step and power are divisors here, so neither may be zero.
        const double d = std::round((std::pow(mass, 1.0 / m_Power) - m_Offset) / m_Step);
        // The negated comparison is also true for NaN, such as from the root of a negative mass.
        // Converting NaN or an out-of-range double to int32_t is undefined, so both ends clamp
        // before the cast.
        if (!(d > -2147483648.0))
        {
            return std::numeric_limits<int32_t>::min();
        }
        return d < 2147483647.0 ? static_cast<int32_t>(d) : std::numeric_limits<int32_t>::max();
    }

private:
    double m_Offset;
    double m_Step;
    double m_Power;
};

// mass = 100 + index.
inline Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator> LinearFrom100()
{
    return Koru::ZOP::NewZOPObject<CPowerTransformator>(100.0, 1.0, 1.0);
}

} // namespace KORU::QOR::TEST
