// The calibrator facade: the one calibrator type that the rest of the
// system holds. A copyable value that owns one calibrator implementation,
// chosen by calibration mode, and keeps the last status code. On top of the
// implementation it adds refusal while not calibrated, status 101 when the
// implementation raises, clamping of computed indices to an index window and
// the default values that refused conversions return.
//
// Calibration modes: 1 TOF, 2 ion trap, 3 FT-ICR, 4 linear, 5 none, 6 PSD,
// 7 KITE, 8 and 9 temperature-compensated TOF, 10 Kite2, 11 FT-ICR with
// space-charge correction, 12 TOF2, 13 temperature-compensated TOF2. A mode
// whose calibrator is not available holds no implementation.
#pragma once

#include "toolbox/calibration/CalibratorImp.h"
#include "toolbox/calibration/HPCData.h"
#include "toolbox/core/CalibInterfaces.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/CalibrationConstants.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace KORU::QOR
{

class CBaseCalibrateData;
class CBasePeakFinderResult;
struct tagWispFinderResult;

class CCalibrator : public ICalibSerialization,
                    public ICalibSerializationCompatibility,
                    public IRefCalibSerialization,
                    public ICalibTransformation
{
public:
    explicit CCalibrator(uint32_t mode);
    explicit CCalibrator(const CCalibrationConstants& constants);
    CCalibrator(const CCalibrator& other);
    CCalibrator& operator=(const CCalibrator& other);
    ~CCalibrator() override;

    // --- Serialization (text form, binary state, compatibility forms).
    // The text form and the compatibility forms of a facade without
    // calibration raise CQORBaseException 1113; the binary forms write the
    // four bytes FF FF FF FF.
    void Serialize(std::string& text) override;
    void Serialize(std::vector<uint8_t>& bytes) override;
    // The binary state split after its two 16-bit head fields.
    void SerializeToSplitState(uint16_t& typeCode, uint16_t& hpcFlag, std::vector<uint8_t>& body);
    // The compatibility interface's name for SerializeToSplitState.
    void SerializeToQelQuickInfo(uint16_t& typeCode, uint16_t& hpcFlag, std::vector<uint8_t>& body) override
    {
        SerializeToSplitState(typeCode, hpcFlag, body);
    }
    uint32_t GetCalibrationMode() const override { return m_nMode; }
    void SerializeToLinearConstants(double& a, double& b) override;
    void SerializeToTofConstants(double& delay, double& timebase, double& c0, double& c1,
                                 double& c2) override;
    void SerializeToPsdVoltages(double& a, double& b) override;
    void SerializeRefCalib(std::vector<uint8_t>& bytes, uint8_t key1, uint8_t key2, uint8_t key3,
                           uint8_t key4) override;

    // --- Conversions (refused conversions return the default value 0 / 0.0
    // or fill their outputs with it).
    uint32_t IndexToRaw(const std::vector<uint32_t>& in, std::vector<double>& out) override;
    double IndexToRaw(uint32_t index) override;
    uint32_t DIndexToRaw(const std::vector<double>& in, std::vector<double>& out) override;
    double DIndexToRaw(double dindex) override;
    uint32_t MassToRaw(const std::vector<double>& in, std::vector<double>& out) override;
    double MassToRaw(double mass) override;
    uint32_t RawToIndex(const std::vector<double>& in, std::vector<uint32_t>& out) override;
    uint32_t RawToIndex(double raw) override;
    uint32_t RawToDIndex(const std::vector<double>& in, std::vector<double>& out) override;
    double RawToDIndex(double raw) override;
    uint32_t RawToMass(const std::vector<double>& in, std::vector<double>& out) override;
    double RawToMass(double raw) override;
    uint32_t MassToIndex(const std::vector<double>& in, std::vector<uint32_t>& out) override;
    uint32_t MassToIndex(double mass) override;
    // The masses of the indices min(a, b) .. max(a, b) in ascending index
    // order. A range of more than 2^31 - 1 indices is refused with 104 and
    // an empty output.
    uint32_t IndexRangeToMasses(int32_t a, int32_t b, std::vector<double>& out) override;
    uint32_t IndexToMass(const std::vector<uint32_t>& in, std::vector<double>& out) override;
    double IndexToMass(uint32_t index) override;
    uint32_t MassToDIndex(const std::vector<double>& in, std::vector<double>& out) override;
    double MassToDIndex(double mass) override;
    uint32_t DIndexToMass(const std::vector<double>& in, std::vector<double>& out) override;
    double DIndexToMass(double dindex) override;
    // DIndexToMass of the indices shifted by shift, without building the
    // shifted indices and the raw values as separate vectors.
    uint32_t ShiftedIndicesToMasses(const std::vector<uint32_t>& indices, double shift, std::vector<double>& out);
    // out[i] = DIndexToMass(i) for the indices i from 0 to count - 1 (out
    // gets count values), each mass and the status afterwards exactly as
    // that call one point after the other gives them, with the constants
    // of the calibration's formula formed once.
    void LeadingIndicesToMasses(size_t count, std::vector<double>& out);
    uint32_t DIndexWidthToMassWidth(double mass, double indexWidth, double& massWidth) override;
    uint32_t MassWidthToDIndexWidth(double mass, double massWidth, double& indexWidth) override;

    // --- Lifecycle and status.
    // Modes 1 to 13 replace the implementation (mode 5: none, status 100);
    // any other mode leaves none, status 100 and the mode field unchanged.
    CCalibratorImp* SetCalibrationMode(int32_t mode);
    // A facade at status 100 or without implementation stays at 100.
    void SetStatus(uint32_t status);
    // The status, refreshed from the implementation while it is 1.
    uint32_t GetCalibrationError() const;
    void ClearCalibrationError();
    bool IsCalibrated() const { return m_nStatus != CalibrationStatus::kNotCalibrated && m_pImp != nullptr; }
    bool IsValid();
    std::unique_ptr<CCalibratorImp> CloneImplementation();
    // A negative lower bound and an upper bound of 2^31 - 1 or more leave
    // that side unbounded.
    void SetIndexBounds(int32_t lower, uint32_t upper);
    bool GetIndexBounds(int32_t& lower, int32_t& upper) const;
    void SetIndexOffset(int32_t offset);
    int32_t GetIndexOffset() const;
    int32_t AlignDataWindow(double start);

    // --- Calibration.
    bool Calibrate(const std::vector<double>& raws, const std::vector<double>& masses);
    bool Calibrate(const std::vector<uint32_t>& indices, const std::vector<double>& masses);
    bool CalibrateDIndex(const std::vector<double>& dindices, const std::vector<double>& masses);
    bool Calibrate(const std::vector<double>& raws, const std::vector<double>& masses, int32_t option);
    bool Calibrate(const std::vector<uint32_t>& indices, const std::vector<double>& masses, int32_t option);
    bool CalibrateDIndex(const std::vector<double>& dindices, const std::vector<double>& masses,
                         int32_t option);
    bool CalibrateWithOption(int32_t option, const std::vector<double>& raws,
                             const std::vector<double>& masses);
    bool CalibrateWithOptionWeighted(int32_t option, const std::vector<double>& raws,
                                     const std::vector<double>& masses, const std::vector<double>& weights);
    bool Calibrate(uint32_t option, const std::vector<CBaseCalibrateData*>& records);
    // Calibrates, then gives the ppm errors of the references and the
    // standard deviation of the fit (sigma -1.0 when not computed).
    bool CalibrateWithOption(int32_t option, const std::vector<double>& raws,
                             const std::vector<double>& masses, std::vector<double>& errors, double& sigma);

    // --- Constants.
    // Switches the mode to the constants' class (resetting the index bounds)
    // and hands them to the implementation; the outcome is in the status.
    void SetCalibConstants(const CCalibrationConstants& constants);
    void GetCalibConstants(CCalibrationConstants& constants) const;
    void GetSavedCalibConstants(CCalibrationConstants& constants) const;
    std::unique_ptr<CCalibrationConstants> GetCalibConstants() const;
    const CCalibrationConstants* GetCalibConstantsRef() const;
    void SaveCalibConstants();
    void RestoreCalibConstants();
    void SwitchCalibConstants();
    void SetMainCalibConstants(double c0, double c1, double c2, int32_t option);
    void SetMainCalibConstants(double c0, double c1, double c2);
    void GetMainCalibConstants(double& c0, double& c1, double& c2, int32_t& option);
    void GetMainCalibConstants(double& c0, double& c1, double& c2);
    void SetCalibOption(int32_t option);

    // --- HPC correction record.
    void SetHPCData(const CHPCData& data);
    std::unique_ptr<CHPCData> GetHPCData() const;
    bool GetHPCUse() const;
    const CHPCData* GetHPCDataRef() const;
    bool HPC_IsSet() const;
    void SetHPCUse(bool use);

    // --- Forwarders to the FT-ICR constants (105 elsewhere, 100 while not
    // calibrated).
    int32_t Set_DeCALConstant(double value);
    int32_t Get_DeCALConstant(double& value);
    int32_t Get_DeCALConstantRange(double& low, double& high);
    int32_t Set_DistCALConstant(double value);
    int32_t Get_DistCALConstant(double& value);
    int32_t Get_DistCALConstantRange(double& low, double& high);

    // --- Apparent-mass and precise-mass conversions.
    double AppMassToMass(double mass);
    double MassToAppMass(double mass);
    double PreciseMassToMass(double mass);
    double MassToPreciseMass(double mass);
    uint32_t AppMassToMass(const std::vector<double>& in, std::vector<double>& out);
    uint32_t AppMassToMass(std::vector<double>& inOut);
    uint32_t MassToAppMass(const std::vector<double>& in, std::vector<double>& out);
    uint32_t MassToAppMass(std::vector<double>& inOut);
    uint32_t PreciseMassToMass(const std::vector<double>& in, std::vector<double>& out);
    uint32_t PreciseMassToMass(std::vector<double>& inOut);
    uint32_t MassToPreciseMass(const std::vector<double>& in, std::vector<double>& out);
    uint32_t MassToPreciseMass(std::vector<double>& inOut);

    // --- Recalibration from the saved to the current constants. The saved
    // constants are current only inside these calls, also when they raise.
    uint32_t RecalibrateMass(double& mass);
    uint32_t RecalibrateMasses(std::vector<double>& masses);
    uint32_t RecalibrateMassWidth(double mass, double& width);
    uint32_t RecalibrateMassWidths(const std::vector<double>& masses, std::vector<double>& widths);
    uint32_t RecalibrateArea(double leftDIndex, double rightDIndex, double& area);
    uint32_t RecalibrateAreas(const std::vector<double>& left, const std::vector<double>& right,
                              std::vector<double>& areas);

    // Peak records: the mass from the saved to the current constants, the
    // width at the old mass, the area over the record's borders (or scaled
    // with the width). 108 for a record without mass.
    uint32_t RecalibrateMass(tagPeakFinderResult& peak);
    // The same for a WISP record, over every mass-, width- and area-valued
    // field of its own that is set (listed in toolbox/core/WispRecord.h);
    // its areas over its own borders. The inherited area and borders stay.
    uint32_t RecalibrateMass(tagWispFinderResult& peak);
    // Every record of a peak list (type id 1) or a WISP result (type id 2)
    // through the record forms, the results of single records ignored; the
    // columns of a sum result (type id 4: 108 without a mass column); other
    // results are left as they are. The result classes are reached through
    // the slot of ResultRecalibrationSource.h; while it is empty (the
    // peak-results archive linked without its load-time object) the answer
    // is 105 and the result stays as it is.
    uint32_t RecalibrateMasses(CBasePeakFinderResult& result);

    // The fragment calibrators' reference-peak assignment (arguments as the
    // implementation's), forwarded only at status 1; the measured masses are
    // emptied first. An exception of the implementation leaves status 101
    // and is raised again.
    uint32_t AssignReferencePeaks(const std::vector<double>& intensities, std::vector<double>& measuredMasses,
                                  std::vector<double>& referenceMasses, const std::vector<double>& offsets,
                                  std::vector<tagPeakFinderResult>& peaks,
                                  const std::vector<std::string>& buildingBlocks, uint32_t choiceMode,
                                  double tolerance);
    uint32_t AssignReferencePeaks(const std::vector<double>& intensities, std::vector<double>& measuredMasses,
                                  std::vector<double>& referenceMasses, std::vector<tagPeakFinderResult>& peaks,
                                  const std::vector<std::string>& buildingBlocks, uint32_t choiceMode,
                                  double tolerance);
    // The fragment calibrators' correction from reference and measured
    // masses, forwarded only at status 1 (status 100 while not calibrated),
    // with the same treatment of exceptions.
    uint32_t RecalibrateWithReferences(const std::vector<double>& referenceMasses,
                                       const std::vector<double>& measuredMasses, int32_t option);

    // --- Calibration errors.
    // 2^1023 while not calibrated or at a status other than 1.
    double CalcErrorInPPM(double raw, double refMass);
    double CalcErrorInPPM(int32_t index, double refMass);
    uint32_t CalcErrorInPPM(const std::vector<double>& raws, const std::vector<double>& refMasses,
                            std::vector<double>& errors);
    uint32_t CalcErrorInPPM(const std::vector<uint32_t>& indices, const std::vector<double>& refMasses,
                            std::vector<double>& errors);
    uint32_t CalcErrorInPPM(const std::vector<CBaseCalibrateData*>& records);
    double GetRmsErrorPpm(const std::vector<double>& raws, const std::vector<double>& refMasses);
    double GetRmsError(const std::vector<double>& raws, const std::vector<double>& refMasses);
    double GetStandardDeviationPpm(const std::vector<double>& raws, const std::vector<double>& refMasses,
                                   uint32_t fittedParameters);
    static int32_t GetFitParameterCount(uint32_t option);
    bool CheckIndexRange(uint32_t& first, uint32_t& last);
    static double GaussianProbabilityWithin(double sigma, double x);

    // --- Comparison and adaptation.
    // Uncalibrated facades are equal; otherwise mode, status, index offset,
    // index window, HPC record and current constants must agree.
    bool operator==(const CCalibrator& other) const;
    bool operator!=(const CCalibrator& other) const { return !(*this == other); }
    // Takes the reference's calibration while keeping the own data window.
    int32_t AdaptToReference(const CCalibrator& reference, int32_t option);
    // Takes the reference's temperature compensation (modes 9 and 13).
    int32_t AdaptToReference(const CCalibrator& reference);

    // --- Creation.
    static std::unique_ptr<CCalibrator> CreateFromBinaryState(const std::vector<uint8_t>& bytes);
    // The counterpart of SerializeToSplitState.
    static std::unique_ptr<CCalibrator> CreateFromSplitState(uint16_t typeCode, uint16_t hpcFlag,
                                                             const std::vector<uint8_t>& body);
    static std::unique_ptr<CCalibrator> CreateFromImplementation(const CCalibratorImp& imp);
    // The four bytes FF FF FF FF of a facade without calibration.
    static std::vector<uint8_t> GetEmptyBinaryState();
    // Deletes a facade handed out through its serialization interface.
    static void DestroyCalibrator(ICalibSerialization* calibrator);

    friend std::ostream& operator<<(std::ostream& os, CCalibrator& calibrator);
    friend std::istream& operator>>(std::istream& is, CCalibrator& calibrator);

private:
    // Lets the unit tests install an implementation of their own.
    friend class CCalibratorTestAccess;

    // Guard of the forwarding operations: false (status 100) while not
    // calibrated.
    bool Ready() const;
    // After a forwarded change of the constants: a status of 1, 103 or 109
    // becomes the implementation's validation.
    void Revalidate();
    bool ApplyCalibrationRule(bool result, bool failureClearsStatus);
    void ResetIndexBounds() { SetIndexBounds(-1, 0xFFFFFFFFu); }
    int32_t ClampIndex(int32_t index) const;
    double ClampDIndex(double dindex) const;
    // Runs f; an exception of the implementation leaves status 101.
    template <class F> auto Guarded(F&& f) const -> decltype(f());
    // Guard G1: the status unless calibrated with status 1, else f under
    // Guarded.
    template <class F> uint32_t ForwardAtSuccess(F&& f);
    // Runs f with the saved constants current and switches back on every
    // exit, also when f raises.
    template <class F> auto WithSavedConstants(F&& f) -> decltype(f());
    bool NotCalibrated() const { return m_nStatus == CalibrationStatus::kNotCalibrated || m_pImp == nullptr; }
    // A vector conversion whose result status becomes the facade's: refused
    // (out holds size default values) unless calibrated with status 1.
    template <class F> uint32_t StatusVectorCall(std::vector<double>& out, size_t size, F&& call);

    std::unique_ptr<CCalibratorImp> m_pImp;
    uint32_t m_nMode;
    // The last status; refreshed by const queries as well.
    mutable uint32_t m_nStatus;
    bool m_bIndexBounds;
    int32_t m_nLowerIndexBound;
    int32_t m_nUpperIndexBound;
    uint32_t m_nDefaultIndex;
    double m_dDefaultValue;
};

std::ostream& operator<<(std::ostream& os, CCalibrator& calibrator);
std::istream& operator>>(std::istream& is, CCalibrator& calibrator);

template <class F> auto CCalibrator::Guarded(F&& f) const -> decltype(f())
{
    try
    {
        return f();
    }
    catch (...)
    {
        m_nStatus = CalibrationStatus::kImplementationRaised;
        throw;
    }
}

template <class F> auto CCalibrator::WithSavedConstants(F&& f) -> decltype(f())
{
    m_pImp->SwitchCalibConstants();
    auto result = [&]
    {
        try
        {
            return f();
        }
        catch (...)
        {
            m_pImp->SwitchCalibConstants();
            throw;
        }
    }();
    m_pImp->SwitchCalibConstants();
    return result;
}

} // namespace KORU::QOR
