// Helpers of the calibration-tool and recalibration tests: calibrated TOF
// and linear facades, and a line transformator (raw = index, mass = a + b x
// raw) that can be told to throw or to report a width in points that jumps.
#pragma once

#include "objectmodel/ZopObject.h"
#include "tests/wun/TransformatorStubs.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "wun/CalibrationServices.h"

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace KORU::TEST::RECALIBRATION
{

using KORU::QOR::CCalibrator;

// Both facade helpers call this before they build a calibrator, so it runs again for each facade a
// test creates. Line does not call it, because the line transformator converts by its own
// arithmetic.
inline void RegisterClasses()
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
}

// mass = intercept + slope x index.
inline CCalibrator LinearFacade(double intercept, double slope)
{
    RegisterClasses();
    return CCalibrator(KORU::QOR::CLinearCalibrationConstants(intercept, slope));
}

// A TOF calibration over 0.5 ns steps, with c1 scaled by `scale`.
inline CCalibrator TOFFacade(double scale = 1.0)
{
    RegisterClasses();
    KORU::QOR::CTOFCalibrationConstants cc;
    cc.delay = 1000.0;
    cc.m_timebase = 0.5;
    cc.c0 = 50.0;
    // The scale acts on c1 alone, so two facades with different scales still share delay, time
    // base and the other coefficients. A scale of 1.0 + 80e-6 gives c1 = 1000080.
    cc.c1 = 1e6 * scale;
    cc.c2 = 1e-3;
    cc.option = 2;
    return CCalibrator(cc);
}

// Raw value and index are the same number here, so the index conversions forward to RawToMass and
// MassToRaw. With intercept 100 and slope 0.25, mass 200 is index 400 and back.
class CLineTransformator final : public KORU::TEST::WUN::CTransformatorStubs
{
public:
    // The slope must not be zero, because MassToRaw and the default width conversion divide by it.
    CLineTransformator(double intercept, double slope) : m_dA(intercept), m_dB(slope) {}

    Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> Clone() const override
    {
        return Koru::ZOP::NewZOPObject<CLineTransformator>(*this);
    }
    void GetText(std::string& text) const override { text = "line"; }

    double RawToMass(double raw) const override { return Guard(m_dA + m_dB * raw); }
    double MassToRaw(double mass) const override { return Guard((mass - m_dA) / m_dB); }
    void RawToMasses(const std::vector<double>& raw, std::vector<double>& masses) const override
    {
        // This is the one conversion that passes m_bThrowTarget on. With m_bThrow set instead, the
        // failure comes from RawToMass at the first element.
        Each(raw, masses, [this](double r) { return RawToMass(r); }, m_bThrowTarget);
    }
    void MassesToRaw(const std::vector<double>& masses, std::vector<double>& raw) const override
    {
        Each(masses, raw, [this](double m) { return MassToRaw(m); }, false);
    }
    double IndexToMass(int32_t index) const override { return RawToMass(static_cast<double>(index)); }
    double DIndexToMass(double dindex) const override { return RawToMass(dindex); }
    void DIndicesToMasses(const std::vector<double>& dindices, std::vector<double>& masses) const override
    {
        Each(dindices, masses, [this](double d) { return RawToMass(d); }, false);
    }
    double MassToDIndex(double mass) const override { return MassToRaw(mass); }
    int32_t MassToIndex(double mass) const override
    {
        // Rounds to the nearest index, halves away from zero, so 2.5 becomes 3 where a plain cast
        // would give 2.
        return static_cast<int32_t>(std::lround(MassToDIndex(mass)));
    }
    double MassWidthToIndexWidth(double mass, double width) const override
    {
        // A width function set by a test replaces the division and bypasses Guard, so m_bThrow has
        // no effect on its result. Without one, a width of 1.0 at slope 0.25 is 4 points at every
        // mass.
        return m_WidthInPoints ? m_WidthInPoints(mass, width) : Guard(width / m_dB);
    }
    double IndexWidthToMassWidth(double, double points) const override { return Guard(points * m_dB); }

    // Every conversion throws; or only the target side of TransferPositions
    // (RawToMasses).
    bool m_bThrow = false;
    bool m_bThrowTarget = false;
    // Takes the mass first and the width second. It is empty by default, which selects width /
    // slope.
    std::function<double(double, double)> m_WidthInPoints;

private:
    double Guard(double value) const
    {
        if (m_bThrow)
        {
            throw std::runtime_error("conversion failed");
        }
        return value;
    }
    // The two vectors must be different objects, since out is cleared before in is read.
    template <class F>
    static void Each(const std::vector<double>& in, std::vector<double>& out, F f, bool fail)
    {
        out.clear(); // a failing conversion leaves its output half written
        for (const double x : in)
        {
            // Waits until one result is stored: with two inputs the first is converted and the
            // second throws, which leaves out with one element.
            if (fail && !out.empty())
            {
                throw std::runtime_error("conversion failed");
            }
            out.push_back(f(x));
        }
        // Reached with fail set only when the input had no or one element, so a failing conversion
        // throws for every input length.
        if (fail)
        {
            throw std::runtime_error("conversion failed");
        }
    }

    double m_dA;
    double m_dB;
};

// Returns the concrete type, so that a test can still set the throw flags or the width function
// before it passes the pointer to the tools.
inline Koru::ZOP::CZOPPtr<CLineTransformator> Line(double intercept, double slope)
{
    return Koru::ZOP::NewZOPObject<CLineTransformator>(intercept, slope);
}

} // namespace KORU::TEST::RECALIBRATION
