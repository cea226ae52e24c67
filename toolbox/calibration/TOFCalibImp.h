// The time-of-flight calibrator. With m' the mass after the HPC step and s
// its sign, the flight time is t = c0 + s (sqrt(1e12 / c1 |m'|) + c2 |m'|), and
// a fractional index x lies at t = (offset + x) * timebase + delay.
#pragma once

#include "toolbox/calibration/ConstantsCalibImp.h"
#include "toolbox/calibration/RefKeyCalibImp.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"

namespace KORU::QOR
{

class CTOFCalibImp : public CRefKeyCalibImp<CConstantsCalibImp<CTOFCalibrationConstants>>
{
public:
    CTOFCalibImp() = default;
    CTOFCalibImp(const CTOFCalibImp& other) = default;
    CTOFCalibImp& operator=(const CTOFCalibImp& other);
    ~CTOFCalibImp() override = default;

    std::unique_ptr<CCalibratorImp> Clone() const override;

    using CCalibratorImp::CalcErrorInPPM;
    using CCalibratorImp::Calibrate;
    bool CalibrateWithOptionWeighted(CCalibrator& owner, int32_t option, const std::vector<double>& times,
                                     const std::vector<double>& masses,
                                     const std::vector<double>& weights) override;
    bool CalibrateWithOption(CCalibrator& owner, int32_t option, const std::vector<double>& times,
                             const std::vector<double>& masses) override;
    bool Calibrate(CCalibrator& owner, const std::vector<double>& times,
                   const std::vector<double>& masses) override;
    uint32_t CopyCalibration(CCalibrator& owner, const CCalibrator& source, int32_t option) override;

    uint32_t IndexToRaw(const std::vector<uint32_t>& in, std::vector<double>& out) override;
    double IndexToRaw(int32_t index) override;
    uint32_t RawToIndex(const std::vector<double>& in, std::vector<int32_t>& out) override;
    int32_t RawToIndex(double time) override;
    uint32_t DIndexToRaw(const std::vector<double>& in, std::vector<double>& out) override;
    double DIndexToRaw(double dindex) override;
    uint32_t RawToDIndex(const std::vector<double>& in, std::vector<double>& out) override;
    double RawToDIndex(double time) override;
    uint32_t RawToMass(const std::vector<double>& in, std::vector<double>& out) override;
    double RawToMass(double time) override;
    uint32_t ShiftedIndicesToMasses(const uint32_t* indices, size_t count, double shift,
                                    std::vector<double>& out) override;
    void LeadingIndicesToMasses(size_t count, double* out) override;
    uint32_t MassToRaw(const std::vector<double>& in, std::vector<double>& out) override;
    double MassToRaw(double mass) override;

    // Moves delay by whole sampling intervals onto the start time t of a
    // data window and returns the number of intervals. A timebase of 0 or
    // a non-finite one leaves the window unchanged with status 103.
    int32_t AlignDataWindow(double start, double end) override;
    // Orders 0 to 2; a larger one sets status 104 and stores nothing.
    void SetCoefficients(double c0, double c1, double c2, uint32_t order) override;
    void GetCoefficients(double& c0, double& c1, double& c2, uint32_t& order) const override;

    void GetTOFParameters(double& delay, double& timebase, double& c0, double& c1, double& c2) const override;

    // Class record: delay, timebase, c0, c1, c2 (40 bytes); the reference-key
    // form adds the key parts in the order 1, 2, 4, 3.
    bool WriteState(CByteBufferWriter& writer) const override;
    uint16_t GetCalibrationType() const override { return 1; }
    uint16_t GetRefKeyCalibrationType() const override { return 4; }
    void ReadState(CByteBufferReader& reader) override;
    void ReadRefKeyState(CByteBufferReader& reader) override;

private:
    // The time of a mass after the HPC step.
    double TimeOfCorrectedMass(double m) const;
    // One-point and one-parameter helpers of the optioned fit.
    bool OnePointC0(double t, double m, double c2h);
    bool OnePointC1(double t, double m, double c2h);
    // The root masses x = sqrt(m') of the references; a negative mass sets
    // status 100 and gives false.
    bool RootMasses(const std::vector<double>& masses, std::vector<double>& x);
    // The references of one optioned fit and a handler per option.
    class COptionFit;
};

} // namespace KORU::QOR
