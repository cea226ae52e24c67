// The ion-trap calibrator: the raw axis is a time sampled at a fixed rate,
// a fractional index x lies at t = (x + startPoint + offset) / samplingRate,
// and mass = c0 + c1 t + c2 t^2.
#pragma once

#include "toolbox/calibration/ConstantsCalibImp.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"

namespace KORU::QOR
{

class CHalberdCalibImp : public CConstantsCalibImp<CHalberdCalibrationConstants>
{
public:
    CHalberdCalibImp() = default;
    CHalberdCalibImp(const CHalberdCalibImp& other) = default;
    CHalberdCalibImp& operator=(const CHalberdCalibImp& other);
    ~CHalberdCalibImp() override = default;

    std::unique_ptr<CCalibratorImp> Clone() const override;

    using CCalibratorImp::CalcErrorInPPM;
    using CCalibratorImp::Calibrate;
    // A line through two references; a least-squares line (fit kind 1) or
    // parabola from three on. Lists of different lengths give 102; fewer
    // than two references or a set without a curve through it (equal raw
    // times, a regression without solution) give false with constants and
    // status unchanged.
    bool Calibrate(CCalibrator& owner, const std::vector<double>& times,
                   const std::vector<double>& masses) override;
    uint32_t CopyCalibration(CCalibrator& owner, const CCalibrator& source, int32_t option) override;

    // A sampling rate of 0 or a non-finite one refuses the index
    // conversions with status 103; the vector forms leave their output.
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
    uint32_t MassToRaw(const std::vector<double>& in, std::vector<double>& out) override;
    double MassToRaw(double mass) override;

    // Moves startPoint by whole data points so that the start time lies at
    // the start of the data window; returns the number of points. An
    // unusable sampling rate or start leaves it with status 103.
    int32_t AlignDataWindow(double start, double end) override;
    // Fit kinds 0 to 2; a larger one sets status 104 and stores nothing.
    void SetCoefficients(double c0, double c1, double c2, uint32_t kind) override;
    void GetCoefficients(double& c0, double& c1, double& c2, uint32_t& kind) const override;

    // Class record: c0, c1, c2, startPoint, samplingRate (40 bytes).
    bool WriteState(CByteBufferWriter& writer) const override;
    uint16_t GetCalibrationType() const override { return 0x1001; }
    void ReadState(CByteBufferReader& reader) override;

private:
    bool RateUsable();
    // The time of a mass after the HPC step on the rising branch of the
    // parabola; false (status 103) when there is none.
    bool TimeOfCorrectedMass(double m, double& t);
};

} // namespace KORU::QOR
