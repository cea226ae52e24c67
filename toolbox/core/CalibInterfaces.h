// The pure interfaces through which the calibrator facade is serialised and
// through which it converts between index, raw-axis value and mass.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace KORU::QOR
{

// Callers pick the form by the type of the output argument: a string selects the text state, a
// byte vector the binary one.
class ICalibSerialization
{
public:
    virtual void Serialize(std::string& text) = 0;
    virtual void Serialize(std::vector<uint8_t>& bytes) = 0;
    virtual ~ICalibSerialization() = default;
};

// These members return no status for a failed conversion; CalibrationErrors reserves code 1113 for
// a facade without calibration.
class ICalibSerializationCompatibility
{
public:
    // The type code belongs to CalibrationTypes, not to the numbering of GetCalibrationMode: TOF2
    // is type 9 but mode 12.
    virtual void SerializeToQelQuickInfo(uint16_t& typeCode, uint16_t& hpcFlag,
                                         std::vector<uint8_t>& body) = 0;
    virtual uint32_t GetCalibrationMode() const = 0;
    virtual void SerializeToLinearConstants(double& a, double& b) = 0;
    virtual void SerializeToTofConstants(double& delay, double& timebase, double& c0, double& c1,
                                         double& c2) = 0;
    virtual void SerializeToPsdVoltages(double& a, double& b) = 0;
    virtual ~ICalibSerializationCompatibility() = default;
};

// Kept apart from ICalibSerialization because this form also needs four key bytes from the caller.
class IRefCalibSerialization
{
public:
    virtual void SerializeRefCalib(std::vector<uint8_t>& bytes, uint8_t key1, uint8_t key2, uint8_t key3,
                                   uint8_t key4) = 0;
    virtual ~IRefCalibSerialization() = default;
};

// Conversions between the axes of a spectrum: the integer index, the
// fractional index ("DIndex"), the raw-axis value ("Raw") and the mass.
// Vector forms fill their output and return a status (1 success).
class ICalibTransformation
{
public:
    virtual uint32_t IndexToRaw(const std::vector<uint32_t>& in, std::vector<double>& out) = 0;
    // The scalar forms return the converted value itself, so unlike the vector forms they have no
    // separate status to check.
    virtual double IndexToRaw(uint32_t index) = 0;
    virtual uint32_t DIndexToRaw(const std::vector<double>& in, std::vector<double>& out) = 0;
    virtual double DIndexToRaw(double dindex) = 0;
    virtual uint32_t MassToRaw(const std::vector<double>& in, std::vector<double>& out) = 0;
    virtual double MassToRaw(double mass) = 0;
    virtual uint32_t RawToIndex(const std::vector<double>& in, std::vector<uint32_t>& out) = 0;
    // Here the uint32_t is the index, while in the vector overload above it is the status: a
    // result of 1 means index 1, not success.
    virtual uint32_t RawToIndex(double raw) = 0;
    virtual uint32_t RawToDIndex(const std::vector<double>& in, std::vector<double>& out) = 0;
    virtual double RawToDIndex(double raw) = 0;
    virtual uint32_t RawToMass(const std::vector<double>& in, std::vector<double>& out) = 0;
    virtual double RawToMass(double raw) = 0;
    virtual uint32_t MassToIndex(const std::vector<double>& in, std::vector<uint32_t>& out) = 0;
    virtual uint32_t MassToIndex(double mass) = 0;
    // Takes signed bounds, whereas the other index conversions take unsigned values.
    virtual uint32_t IndexRangeToMasses(int32_t a, int32_t b, std::vector<double>& out) = 0;
    virtual uint32_t IndexToMass(const std::vector<uint32_t>& in, std::vector<double>& out) = 0;
    virtual double IndexToMass(uint32_t index) = 0;
    virtual uint32_t MassToDIndex(const std::vector<double>& in, std::vector<double>& out) = 0;
    virtual double MassToDIndex(double mass) = 0;
    virtual uint32_t DIndexToMass(const std::vector<double>& in, std::vector<double>& out) = 0;
    virtual double DIndexToMass(double dindex) = 0;
    // A width converts only at a given mass, because the axes need not be proportional. If mass
    // were the square of the index, one index step would span 20 around mass 100 (9.5 to 10.5) but
    // 40 around mass 400 (19.5 to 20.5). The return value is the status; the width comes back
    // through the reference.
    virtual uint32_t DIndexWidthToMassWidth(double mass, double indexWidth, double& massWidth) = 0;
    virtual uint32_t MassWidthToDIndexWidth(double mass, double massWidth, double& indexWidth) = 0;
    virtual ~ICalibTransformation() = default;
};

} // namespace KORU::QOR
