// The linear calibrator: the raw-axis value is the data index shifted by the
// index offset, and mass = intercept + slope * raw value.
#pragma once

#include "toolbox/calibration/ConstantsCalibImp.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"

namespace KORU::QOR
{

class CLinearCalibImp : public CConstantsCalibImp<CLinearCalibrationConstants>
{
public:
    CLinearCalibImp() = default;
    CLinearCalibImp(const CLinearCalibImp& other) = default;
    CLinearCalibImp& operator=(const CLinearCalibImp& other);
    ~CLinearCalibImp() override = default;

    std::unique_ptr<CCalibratorImp> Clone() const override;

    using CCalibratorImp::CalcErrorInPPM;
    using CCalibratorImp::Calibrate;
    // Exactly through one or two references, by least squares from three
    // on. Lists of different lengths give 102; a set without a line through
    // it (a single reference at a raw value at or below 0, equal raw values,
    // a regression without solution) gives 103; both leave the constants.
    bool Calibrate(CCalibrator& owner, const std::vector<double>& raws,
                   const std::vector<double>& masses) override;
    uint32_t CopyCalibration(CCalibrator& owner, const CCalibrator& source, int32_t option) override;

    // Index conversions never refuse.
    using CCalibratorImp::MassToRaw;
    using CCalibratorImp::RawToDIndex;
    using CCalibratorImp::RawToIndex;
    uint32_t IndexToRaw(const std::vector<uint32_t>& in, std::vector<double>& out) override;
    double IndexToRaw(int32_t index) override;
    int32_t RawToIndex(double raw) override;
    uint32_t DIndexToRaw(const std::vector<double>& in, std::vector<double>& out) override;
    double DIndexToRaw(double dindex) override;
    double RawToDIndex(double raw) override;
    uint32_t RawToMass(const std::vector<double>& in, std::vector<double>& out) override;
    double RawToMass(double raw) override;
    double MassToRaw(double mass) override;

    // intercept := the start truncated toward zero, 0 when negative.
    int32_t AlignDataWindow(double start, double end) override;
    // intercept, slope and the option, without range test.
    void SetCoefficients(double a, double b, double ignored, uint32_t option) override;
    void GetCoefficients(double& a, double& b, double& c, uint32_t& option) const override;
    void GetLinearParameters(double& a, double& b) const override;

    // Class record: intercept and slope (16 bytes).
    bool WriteState(CByteBufferWriter& writer) const override;
    uint16_t GetCalibrationType() const override { return 0x1002; }
    void ReadState(CByteBufferReader& reader) override;
};

} // namespace KORU::QOR
