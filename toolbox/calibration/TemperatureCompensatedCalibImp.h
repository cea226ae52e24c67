// The temperature-compensated time-of-flight calibrators. Each keeps the
// compensation data in its constants, which derive the compensated
// ("effective") TOF or TOF2 constants from the temperatures at calibration
// time and as measured; the effective constants go to an embedded facade,
// which does every conversion and every fit. The HPC correction is applied
// by the outer calibrator only.
#pragma once

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/ConstantsCalibImp.h"
#include "toolbox/calibration/RefKeyCalibImp.h"
#include "toolbox/calibration/TOFTemperatureCompensatedCalibrationConstants.h"

#include <type_traits>

namespace KORU::QOR
{

// What the TOF and the TOF2 variant share; TConstants is the constants class
// of the variant.
template <class TConstants>
class CTemperatureCompensatedCalibImp : public CRefKeyCalibImp<CConstantsCalibImp<TConstants>>
{
    using Base = CRefKeyCalibImp<CConstantsCalibImp<TConstants>>;

public:
    // Members of the base used by their plain names here.
    using Base::HPCMassesToRawMasses;
    using Base::HPCMassToRawMass;
    using Base::HPCRawMassesToMassesInPlace;
    using Base::HPCRawMassToMass;
    using Base::SetHPCData;
    using Base::SetStatus;

    using TEffective = std::remove_cvref_t<decltype(TConstants::effective)>;

    // The embedded calibrator's fits on the references after the HPC step;
    // a successful one makes the measured temperatures the calibration
    // temperatures. The valid flag is not changed.
    using CCalibratorImp::CalcErrorInPPM;
    using CCalibratorImp::Calibrate;
    bool CalibrateWithOptionWeighted(CCalibrator& owner, int32_t option, const std::vector<double>& times,
                                     const std::vector<double>& masses,
                                     const std::vector<double>& weights) override;
    bool CalibrateWithOption(CCalibrator& owner, int32_t option, const std::vector<double>& times,
                             const std::vector<double>& masses) override;
    bool Calibrate(CCalibrator& owner, const std::vector<double>& times,
                   const std::vector<double>& masses) override;
    // Takes the source's HPC record and, with option 1, its calibration
    // moved to the own measured temperatures; the own data window stays.
    uint32_t CopyCalibration(CCalibrator& owner, const CCalibrator& source, int32_t option) override;

    // Conversions through the embedded facade. A refusal returns 0.0 (or
    // the status) with the status set; a timebase that is not finite refuses
    // the conversions to positions and the scalar ones from them (103).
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

    // The own status, or the embedded facade's while the own one is 1.
    uint32_t GetStatus() const override;
    void SetIndexOffset(int32_t offset) override;
    // Moves delay of the embedded and of the effective constants onto the
    // start time of a data window. A timebase of 0 or a non-finite timebase
    // or start leaves both unchanged with status 103.
    int32_t AlignDataWindow(double start, double end) override;

    uint32_t SetCalibConstants(const CCalibrationConstants& constants) override;
    // c0, c1, c2 and the fit order of the effective constants; an order that
    // the embedded calibrator refuses (status 104) stores nothing.
    void SetCoefficients(double c0, double c1, double c2, uint32_t order) override;
    void GetCoefficients(double& c0, double& c1, double& c2, uint32_t& order) const override;

    // Option 2 is the fit order of the effective constants (option 1, the
    // constants' own option, comes with the base).
    void SetOption2(uint32_t value) override { m_cc.effective.option = static_cast<int32_t>(value); }
    uint32_t GetOption2() const override { return static_cast<uint32_t>(m_cc.effective.option); }

protected:
    using Base::m_bValid;
    using Base::m_cc;
    using Base::m_nIndexOffset;
    using Base::m_nStatus;
    using Base::m_Saved;

    CTemperatureCompensatedCalibImp();
    CTemperatureCompensatedCalibImp(const CTemperatureCompensatedCalibImp&) = default;
    void AssignFrom(const CTemperatureCompensatedCalibImp& other);

    const char* SavedCastFailureText() const override = 0;

    // True, with status 103, when the effective timebase is not finite.
    bool TimebaseUnusable();
    // status := the embedded facade's calibration error.
    void Refresh() { SetStatus(m_Facade.GetCalibrationError()); }
    // The constants revalidation: a status in the first set becomes the
    // validation of the constants, then a status of 1 or 109 the validation
    // of the effective constants.
    void Revalidate(bool include103) override;
    // The embedded facade's current constants into the effective constants.
    void LoadEffectiveFromFacade();

    CCalibrator m_Facade;

private:
    // The fit through the embedded facade with option (0: Calibrate).
    bool CalibrateEmbedded(int32_t option, const std::vector<double>& times,
                           const std::vector<double>& masses, const std::vector<double>& weights);
};

// Temperature-compensated TOF: facade modes 8 and 9, type codes 3 and 2.
// Sensor modes travel in a lossy code: 1 and 3 as 1, 2 as 0.
class CTOFTemperatureCompensatedCalibImp
    : public CTemperatureCompensatedCalibImp<CTOFTemperatureCompensatedCalibrationConstants>
{
public:
    CTOFTemperatureCompensatedCalibImp() = default;
    CTOFTemperatureCompensatedCalibImp(const CTOFTemperatureCompensatedCalibImp&) = default;
    CTOFTemperatureCompensatedCalibImp& operator=(const CTOFTemperatureCompensatedCalibImp& other);
    ~CTOFTemperatureCompensatedCalibImp() override = default;

    std::unique_ptr<CCalibratorImp> Clone() const override;

    // Class record of 52 bytes with the first measured temperature; every
    // measured temperature in the extension block 0xCFA0 when there are
    // more than one. The reference-key record of 64 bytes carries the first
    // calibration temperature and factor, the extension block 0xCFA1 all.
    bool WriteState(CByteBufferWriter& writer) const override;
    void WriteExtensionState(CByteBufferWriter& writer) const override;
    void WriteRefKeyExtensionState(CByteBufferWriter& writer) const override;
    bool WriteRefKeyState(CByteBufferWriter& writer, uint8_t p1, uint8_t p2, uint8_t p3,
                          uint8_t p4) const override;
    uint16_t GetCalibrationType() const override { return 3; }
    uint16_t GetRefKeyCalibrationType() const override { return 2; }
    void ReadState(CByteBufferReader& reader) override;
    void ReadRefKeyState(CByteBufferReader& reader) override;
    // Offsets and counts of a stored block are checked against the block
    // and the bytes left (CQORBaseException 1106); another magic raises 1115.
    void ReadExtensionState(CByteBufferReader& reader) override;
    void ReadRefKeyExtensionState(CByteBufferReader& reader) override;

protected:
    const char* SavedCastFailureText() const override { return "GetCalibConstants, cast of cc failed"; }

private:
    uint32_t ModeCode() const;
};

// Temperature-compensated TOF2: facade mode 13, type codes 10 and 12. The
// class record carries every measured temperature, the reference-key record
// every calibration temperature and factor.
class CTOF2TemperatureCompensatedCalibImp
    : public CTemperatureCompensatedCalibImp<CTOF2TemperatureCompensatedCalibrationConstants>
{
public:
    CTOF2TemperatureCompensatedCalibImp() = default;
    CTOF2TemperatureCompensatedCalibImp(const CTOF2TemperatureCompensatedCalibImp&) = default;
    CTOF2TemperatureCompensatedCalibImp& operator=(const CTOF2TemperatureCompensatedCalibImp& other);
    ~CTOF2TemperatureCompensatedCalibImp() override = default;

    std::unique_ptr<CCalibratorImp> Clone() const override;

    bool WriteState(CByteBufferWriter& writer) const override;
    bool WriteRefKeyState(CByteBufferWriter& writer, uint8_t p1, uint8_t p2, uint8_t p3,
                          uint8_t p4) const override;
    uint16_t GetCalibrationType() const override { return 10; }
    uint16_t GetRefKeyCalibrationType() const override { return 12; }
    // Offsets and counts of the stored vectors are checked against the bytes
    // left (CQORBaseException 1106).
    void ReadState(CByteBufferReader& reader) override;
    void ReadRefKeyState(CByteBufferReader& reader) override;

protected:
    const char* SavedCastFailureText() const override { return "GetSavedCalibConstants, cast of cc failed"; }
};

extern template class CTemperatureCompensatedCalibImp<CTOFTemperatureCompensatedCalibrationConstants>;
extern template class CTemperatureCompensatedCalibImp<CTOF2TemperatureCompensatedCalibrationConstants>;

} // namespace KORU::QOR
