// Calibration transformators for tests that need a calibration without a
// calibrator behind it: a linear axis, a time-of-flight axis with a time
// step, a non-linear axis (mass = (a + b i)^2), and one that throws on
// clone and on every conversion. Each answers every conversion of the
// transformator contract from two closed formulas (raw of mass, mass of
// raw), so that a test can compute what a caller must get.
//
// Index and raw axis: the data point at position p (fractional index plus
// index offset) lies at raw = start + step * p. SetRawRange moves start to
// the grid point at or below `first`, as the project's transformators do.
// The calibration mode and the answer of IsEqual can be set, so that a test
// can present a calibration of any mode, or two that claim to be equal or
// different whatever they hold.
#pragma once

#include "objectmodel/ZopConstants.h"
#include "objectmodel/ZopException.h"
#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/ICalibrationConstants.h"
#include "objectmodel/wun/ICalibrationTransformator.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace KORU::TEST
{

using TransformatorDoublePtr = Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator>;

[[noreturn]] inline void ThrowDoubleNotOffered(const char* function)
{
    Koru::ZOP::ThrowZOPException({"Koru.TEST", __FILE__, __LINE__, function,
                                  Koru::ZOP::GetZOPConstant("Koru.ZOP.Exception.NotAvailable"), ""});
}

// The formulas' two coefficients a, b and the raw grid (start, step).
struct AxisDoubleValues
{
    double a = 0.0;
    double b = 1.0;
    double rawStart = 0.0;
    double rawStep = 1.0;
    int32_t mode = 1;
};

class CAxisTransformatorDouble : public Koru::ZOP::CObjectBase, public Koru::WUN::ICalibrationTransformator
{
public:
    // --- What a test sets.
    void SetCalibrationMode(int32_t mode) { m_Values.mode = mode; }
    // From now on IsEqual answers `answer`; std::nullopt compares values.
    void SetIsEqualAnswer(std::optional<bool> answer) { m_EqualAnswer = answer; }
    // The range of the last SetRawRange (NaN before).
    double RawRangeFirst() const { return m_dRangeFirst; }
    double RawRangeLast() const { return m_dRangeLast; }
    const AxisDoubleValues& Values() const { return m_Values; }

    // --- The contract.
    double GetIndexOffset() const override { return m_dOffset; }
    void SetIndexOffset(double offset) override { m_dOffset = offset; }
    void
    GetFunctionalConstants(Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctional>&) const override
    {
    }
    void
    SetFunctionalConstants(const Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctional>&) override
    {
        ThrowDoubleNotOffered("CAxisTransformatorDouble::SetFunctionalConstants");
    }
    void GetPhysicalConstants(Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsPhysical>&) const override {}
    void GetAdditionalParameter(Koru::ZOP::CZOPPtr<Koru::WUN::IAdditionalParameter>&) const override {}
    int32_t GetCalibrationTypeCode() const override { return -1; }
    int32_t GetCalibrationMode() const override { return m_Values.mode; }

    bool IsEqual(const TransformatorDoublePtr& other) const override
    {
        if (m_EqualAnswer)
        {
            return *m_EqualAnswer;
        }
        const auto* same = dynamic_cast<const CAxisTransformatorDouble*>(other.get());
        return same != nullptr && typeid(*same) == typeid(*this) && same->m_dOffset == m_dOffset &&
               same->m_Values.a == m_Values.a && same->m_Values.b == m_Values.b &&
               same->m_Values.rawStart == m_Values.rawStart && same->m_Values.rawStep == m_Values.rawStep &&
               same->m_Values.mode == m_Values.mode;
    }

    void SetRawRange(double first, double last) override
    {
        if (!std::isfinite(first))
        {
            throw std::invalid_argument("raw range start is not finite");
        }
        // The small allowance keeps a grid point that `first` names exactly.
        const double points = std::floor((first - m_Values.rawStart) / m_Values.rawStep + 1e-9);
        m_Values.rawStart += points * m_Values.rawStep;
        m_dRangeFirst = first;
        m_dRangeLast = last;
    }

    double RawToMass(double raw) const override { return MassOfRaw(raw); }
    double MassToRaw(double mass) const override { return RawOfMass(mass); }
    void RawToMasses(const std::vector<double>& raw, std::vector<double>& masses) const override
    {
        masses.resize(raw.size());
        for (size_t i = 0; i < raw.size(); ++i)
        {
            masses[i] = RawToMass(raw[i]);
        }
    }
    void RawToDIndices(const std::vector<double>& raw, std::vector<double>& dindices) const override
    {
        dindices.resize(raw.size());
        for (size_t i = 0; i < raw.size(); ++i)
        {
            dindices[i] = DIndexOfRaw(raw[i]);
        }
    }
    double RawWidthToMassWidth(double mass, double rawWidth) const override
    {
        const double raw = MassToRaw(mass);
        return RawToMass(raw + rawWidth / 2.0) - RawToMass(raw - rawWidth / 2.0);
    }

    double IndexToMass(int32_t index) const override { return DIndexToMass(static_cast<double>(index)); }
    double DIndexToMass(double dindex) const override { return RawToMass(RawOfDIndex(dindex)); }
    double MassToDIndex(double mass) const override { return DIndexOfRaw(MassToRaw(mass)); }
    int32_t MassToIndex(double mass) const override
    {
        const double d = std::round(MassToDIndex(mass));
        if (!(d > static_cast<double>(std::numeric_limits<int32_t>::min())))
        {
            return std::numeric_limits<int32_t>::min();
        }
        if (d >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        {
            return std::numeric_limits<int32_t>::max();
        }
        return static_cast<int32_t>(d);
    }
    void IndicesToMasses(const std::vector<uint32_t>& indices, std::vector<double>& masses) const override
    {
        masses.resize(indices.size());
        for (size_t i = 0; i < indices.size(); ++i)
        {
            masses[i] = DIndexToMass(static_cast<double>(indices[i]));
        }
    }
    void DIndicesToMasses(const std::vector<double>& dindices, std::vector<double>& masses) const override
    {
        masses.resize(dindices.size());
        for (size_t i = 0; i < dindices.size(); ++i)
        {
            masses[i] = DIndexToMass(dindices[i]);
        }
    }
    void MassesToDIndices(const std::vector<double>& masses, std::vector<double>& dindices) const override
    {
        dindices.resize(masses.size());
        for (size_t i = 0; i < masses.size(); ++i)
        {
            dindices[i] = MassToDIndex(masses[i]);
        }
    }
    void IndexRangeToMasses(int32_t first, int32_t last, std::vector<double>& masses) const override
    {
        const int64_t low = std::min(first, last);
        const int64_t high = std::max(first, last);
        masses.clear();
        for (int64_t i = low; i <= high; ++i)
        {
            masses.push_back(DIndexToMass(static_cast<double>(i)));
        }
    }
    double MassWidthToIndexWidth(double mass, double massWidth) const override
    {
        return MassToDIndex(mass + massWidth / 2.0) - MassToDIndex(mass - massWidth / 2.0);
    }
    void MassesToRaw(const std::vector<double>& masses, std::vector<double>& raw) const override
    {
        raw.clear();
        for (const double m : masses)
        {
            raw.push_back(MassToRaw(m));
        }
    }
    // The inverse of MassWidthToIndexWidth at the mass: the mass width of the
    // points around the mass's index, rescaled until it spans them.
    double IndexWidthToMassWidth(double mass, double indexWidth) const override
    {
        const double d = MassToDIndex(mass);
        double width = std::fabs(DIndexToMass(d + indexWidth / 2.0) - DIndexToMass(d - indexWidth / 2.0));
        for (int step = 0; step < 50 && width > 0.0; ++step)
        {
            const double points = MassWidthToIndexWidth(mass, width);
            if (!(points > 0.0) || std::fabs(points - indexWidth) <= 1e-13 * indexWidth)
            {
                break;
            }
            width *= indexWidth / points;
        }
        return width;
    }

protected:
    explicit CAxisTransformatorDouble(const AxisDoubleValues& values) : m_Values(values) {}
    CAxisTransformatorDouble(const CAxisTransformatorDouble&) = default;

    virtual double MassOfRaw(double raw) const = 0;
    virtual double RawOfMass(double mass) const = 0;

    double RawOfDIndex(double dindex) const
    {
        return m_Values.rawStart + m_Values.rawStep * (dindex + m_dOffset);
    }
    double DIndexOfRaw(double raw) const { return (raw - m_Values.rawStart) / m_Values.rawStep - m_dOffset; }

    AxisDoubleValues m_Values;

private:
    double m_dOffset = 0.0;
    std::optional<bool> m_EqualAnswer;
    double m_dRangeFirst = std::numeric_limits<double>::quiet_NaN();
    double m_dRangeLast = std::numeric_limits<double>::quiet_NaN();
};

// mass = a + b raw, the raw value being the index (mode 4).
class CLinearTransformatorDouble final : public CAxisTransformatorDouble
{
public:
    CLinearTransformatorDouble(double intercept, double slope)
        : CAxisTransformatorDouble({intercept, slope, 0.0, 1.0, 4})
    {
    }
    Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> Clone() const override
    {
        return Koru::ZOP::NewZOPObject<CLinearTransformatorDouble>(*this);
    }
    void GetText(std::string& text) const override { text = "linear transformator double"; }

private:
    double MassOfRaw(double raw) const override { return m_Values.a + m_Values.b * raw; }
    double RawOfMass(double mass) const override { return (mass - m_Values.a) / m_Values.b; }
};

// mass = (a + b raw)^2 over the index (a non-linear axis), mode 1.
class CSquareTransformatorDouble final : public CAxisTransformatorDouble
{
public:
    CSquareTransformatorDouble(double a, double b) : CAxisTransformatorDouble({a, b, 0.0, 1.0, 1}) {}
    Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> Clone() const override
    {
        return Koru::ZOP::NewZOPObject<CSquareTransformatorDouble>(*this);
    }
    void GetText(std::string& text) const override { text = "square transformator double"; }

private:
    double MassOfRaw(double raw) const override
    {
        const double root = m_Values.a + m_Values.b * raw;
        return root * root;
    }
    double RawOfMass(double mass) const override { return (std::sqrt(mass) - m_Values.a) / m_Values.b; }
};

// The data window of the time-of-flight double: delay and time step.
class CTOFPhysicalConstantsDouble final : public Koru::ZOP::CObjectBase,
                                          public Koru::WUN::ICalibrationConstantsPhysicalTOF
{
public:
    CTOFPhysicalConstantsDouble(double delay, double timeBase) : m_dDelay(delay), m_dTimeBase(timeBase) {}
    CTOFPhysicalConstantsDouble(const CTOFPhysicalConstantsDouble&) = default;
    Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> Clone() const override
    {
        return Koru::ZOP::NewZOPObject<CTOFPhysicalConstantsDouble>(*this);
    }
    void GetText(std::string& text) const override { text = "TOF physical constants double"; }
    int32_t GetCalibrationMode() const override { return 1; }
    double GetDelay() const override { return m_dDelay; }
    void SetDelay(double delay) override { m_dDelay = delay; }
    double GetTimeBase() const override { return m_dTimeBase; }
    void SetTimeBase(double timeBase) override { m_dTimeBase = timeBase; }

private:
    double m_dDelay;
    double m_dTimeBase;
};

// A time-of-flight axis: flight time t = delay + timeBase p, mass =
// ((t - t0) / c)^2 with t0 = a, c = b (mode 1). The physical constants are
// the delay and the time step, handed out as a copy and taken back by
// SetPhysicalConstants.
class CTOFTransformatorDouble final : public CAxisTransformatorDouble
{
public:
    CTOFTransformatorDouble(double delay, double timeBase, double t0, double c)
        : CAxisTransformatorDouble({t0, c, delay, timeBase, 1})
    {
    }
    Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> Clone() const override
    {
        return Koru::ZOP::NewZOPObject<CTOFTransformatorDouble>(*this);
    }
    void GetText(std::string& text) const override { text = "TOF transformator double"; }

    void GetPhysicalConstants(
        Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsPhysical>& constants) const override
    {
        constants = Koru::ZOP::NewZOPObject<CTOFPhysicalConstantsDouble>(m_Values.rawStart, m_Values.rawStep);
    }
    void SetPhysicalConstants(
        const Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsPhysical>& constants) override
    {
        const auto* tof = dynamic_cast<const Koru::WUN::ICalibrationConstantsPhysicalTOF*>(constants.get());
        if (tof == nullptr || !(tof->GetTimeBase() > 0.0))
        {
            throw std::invalid_argument("no time-of-flight data window");
        }
        m_Values.rawStart = tof->GetDelay();
        m_Values.rawStep = tof->GetTimeBase();
    }

private:
    double MassOfRaw(double raw) const override
    {
        const double root = (raw - m_Values.a) / m_Values.b;
        return root * root;
    }
    double RawOfMass(double mass) const override { return m_Values.a + m_Values.b * std::sqrt(mass); }
};

// A transformator that fails: its clone (when asked) and every conversion
// throw, either a standard exception ("standard clone failed", "standard
// conversion failed") or the object model's ("object model ..."). The
// remaining getters answer as a calibration of the set mode.
class CThrowingTransformatorDouble final : public Koru::ZOP::CObjectBase,
                                           public Koru::WUN::ICalibrationTransformator
{
public:
    enum class Kind
    {
        Standard,
        ObjectModel
    };
    explicit CThrowingTransformatorDouble(Kind kind, bool cloneThrows = true, int32_t mode = 1)
        : m_Kind(kind), m_bCloneThrows(cloneThrows), m_Mode(mode)
    {
    }
    CThrowingTransformatorDouble(const CThrowingTransformatorDouble&) = default;

    // The text of the failure of `what` ("clone" or "conversion").
    static std::string FailureText(Kind kind, const std::string& what)
    {
        return std::string(kind == Kind::Standard ? "standard " : "object model ") + what + " failed";
    }

    Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> Clone() const override
    {
        if (m_bCloneThrows)
        {
            Fail("clone");
        }
        return Koru::ZOP::NewZOPObject<CThrowingTransformatorDouble>(*this);
    }
    void GetText(std::string& text) const override { text = "throwing transformator double"; }
    double GetIndexOffset() const override { return 0.0; }
    void SetIndexOffset(double) override { Fail("conversion"); }
    void
    GetFunctionalConstants(Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctional>&) const override
    {
    }
    void
    SetFunctionalConstants(const Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctional>&) override
    {
        Fail("conversion");
    }
    void GetPhysicalConstants(Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsPhysical>&) const override {}
    void GetAdditionalParameter(Koru::ZOP::CZOPPtr<Koru::WUN::IAdditionalParameter>&) const override {}
    int32_t GetCalibrationTypeCode() const override { return -1; }
    int32_t GetCalibrationMode() const override { return m_Mode; }
    bool IsEqual(const TransformatorDoublePtr&) const override { return false; }
    void SetPhysicalConstants(const Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsPhysical>&) override
    {
        Fail("conversion");
    }
    void SetRawRange(double, double) override { Fail("conversion"); }
    void RawToMasses(const std::vector<double>&, std::vector<double>&) const override { Fail("conversion"); }
    double RawToMass(double) const override { Fail("conversion"); }
    double MassToRaw(double) const override { Fail("conversion"); }
    void RawToDIndices(const std::vector<double>&, std::vector<double>&) const override
    {
        Fail("conversion");
    }
    double RawWidthToMassWidth(double, double) const override { Fail("conversion"); }
    double IndexToMass(int32_t) const override { Fail("conversion"); }
    double DIndexToMass(double) const override { Fail("conversion"); }
    int32_t MassToIndex(double) const override { Fail("conversion"); }
    double MassToDIndex(double) const override { Fail("conversion"); }
    void IndicesToMasses(const std::vector<uint32_t>&, std::vector<double>&) const override
    {
        Fail("conversion");
    }
    void DIndicesToMasses(const std::vector<double>&, std::vector<double>&) const override
    {
        Fail("conversion");
    }
    void MassesToDIndices(const std::vector<double>&, std::vector<double>&) const override
    {
        Fail("conversion");
    }
    void IndexRangeToMasses(int32_t, int32_t, std::vector<double>&) const override { Fail("conversion"); }
    double MassWidthToIndexWidth(double, double) const override { Fail("conversion"); }

private:
    [[noreturn]] void Fail(const char* what) const
    {
        const std::string text = FailureText(m_Kind, what);
        if (m_Kind == Kind::ObjectModel)
        {
            Koru::ZOP::ThrowZOPException({"Koru.TEST", __FILE__, __LINE__, what, text, ""});
        }
        throw std::runtime_error(text);
    }

    Kind m_Kind;
    bool m_bCloneThrows;
    int32_t m_Mode;
};

inline TransformatorDoublePtr MakeThrowingTransformator(CThrowingTransformatorDouble::Kind kind,
                                                        bool cloneThrows = true, int32_t mode = 1)
{
    return Koru::ZOP::NewZOPObject<CThrowingTransformatorDouble>(kind, cloneThrows, mode);
}

} // namespace KORU::TEST
