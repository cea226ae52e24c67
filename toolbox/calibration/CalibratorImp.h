// The abstract calibrator implementation. The calibrator facade owns one
// implementation, chosen by calibration mode, and reaches it only through
// these virtual operations. The base keeps what all calibrators share: the
// status code, the valid flag, the index offset, the HPC correction record
// with the correction function built from it, the error statistics over
// reference masses and the binary state envelope.
//
// Status codes: 1 success; 100 not calibrated; 102 reference and measured
// lists differ in length; 103 the constants make the conversion impossible;
// 104 calibration kind or option out of range; 105 not supported by this
// calibrator; 106 value outside the domain of the relation; 109 constants or
// HPC record invalid; 111 CopyCalibration between different modes; 112
// CopyCalibration not implemented.
#pragma once

#include "toolbox/calibration/HPCData.h"
#include "toolbox/calibration/RefCalibKey.h"
#include "toolbox/core/CalibrationConstants.h"
#include "toolbox/core/Function.h"
#include "toolbox/core/PeakRecord.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace KORU::QOR
{

class CBaseCalibrateData;
class CByteBufferReader;
class CByteBufferWriter;
class CCalibrator;

class CCalibratorImp : public IRefCalibKey
{
public:
    CCalibratorImp();
    CCalibratorImp(const CCalibratorImp& other);
    ~CCalibratorImp() override;

    // Reference key: the base carries none; the part getters raise
    // CQORBaseException 1112.
    bool HasRefCalibKey() const override { return false; }
    uint8_t GetRefCalibKeyPart1() const override;
    uint8_t GetRefCalibKeyPart2() const override;
    uint8_t GetRefCalibKeyPart3() const override;
    uint8_t GetRefCalibKeyPart4() const override;

    virtual std::unique_ptr<CCalibratorImp> Clone() const = 0;

    // --- Calibration. The owner is the facade that holds this calibrator;
    // the calibrator may set the facade's status through it.

    // The mass errors of every record (raw values against reference masses)
    // become the record's mass deviations.
    virtual void CalcErrorInPPM(CCalibrator& owner, const std::vector<CBaseCalibrateData*>& records);
    // CalibrateWithOption with the vectors of the first record.
    virtual bool Calibrate(CCalibrator& owner, uint32_t option,
                           const std::vector<CBaseCalibrateData*>& records);
    // The base drops the weights, then the option.
    virtual bool CalibrateWithOptionWeighted(CCalibrator& owner, int32_t option,
                                             const std::vector<double>& raws,
                                             const std::vector<double>& masses,
                                             const std::vector<double>& weights);
    virtual bool CalibrateWithOption(CCalibrator& owner, int32_t option, const std::vector<double>& raws,
                                     const std::vector<double>& masses);
    virtual bool Calibrate(CCalibrator& owner, const std::vector<uint32_t>& indices,
                           const std::vector<double>& masses);
    virtual bool Calibrate(CCalibrator& owner, const std::vector<double>& raws,
                           const std::vector<double>& masses) = 0;
    virtual bool CalibrateDIndex(CCalibrator& owner, const std::vector<double>& dindices,
                                 const std::vector<double>& masses);
    // The base copies nothing: 112 for facades of the same mode, else 111.
    virtual uint32_t CopyCalibration(CCalibrator& owner, const CCalibrator& source, int32_t option);

    // --- Conversions. The vector forms of the base resize the output to
    // the input, convert element by element and return GetStatus.
    virtual uint32_t IndexToRaw(const std::vector<uint32_t>& in, std::vector<double>& out);
    virtual double IndexToRaw(int32_t index) = 0;
    virtual uint32_t RawToIndex(const std::vector<double>& in, std::vector<int32_t>& out);
    virtual int32_t RawToIndex(double raw) = 0;
    virtual uint32_t DIndexToRaw(const std::vector<double>& in, std::vector<double>& out);
    virtual double DIndexToRaw(double dindex) = 0;
    virtual uint32_t RawToDIndex(const std::vector<double>& in, std::vector<double>& out);
    virtual double RawToDIndex(double raw) = 0;
    virtual uint32_t RawToMass(const std::vector<double>& in, std::vector<double>& out);
    virtual double RawToMass(double raw) = 0;
    // The masses of count indices, each shifted by shift first: the shift,
    // DIndexToRaw and RawToMass in one call with the same result and
    // status. The base converts in those three steps; a calibration whose
    // steps fuse into one pass over the points overrides it.
    virtual uint32_t ShiftedIndicesToMasses(const uint32_t* indices, size_t count, double shift,
                                            std::vector<double>& out);
    // RawToMass(DIndexToRaw(i)) for every index i from 0 to count - 1 into
    // out[0 .. count - 1]: each mass and the status afterwards exactly as
    // the two calls one point after the other give them. The base makes
    // those calls; a calibration overrides it to form the constants of its
    // per-point formula once for all points.
    virtual void LeadingIndicesToMasses(size_t count, double* out);
    virtual uint32_t MassToRaw(const std::vector<double>& in, std::vector<double>& out);
    virtual double MassToRaw(double mass) = 0;

    // Apparent-mass conversions: the identity except for fragment spectra.
    virtual uint32_t AppMassToMass(std::vector<double>& inOut);
    virtual uint32_t AppMassToMass(const std::vector<double>& in, std::vector<double>& out);
    virtual double AppMassToMass(double mass) { return mass; }
    virtual uint32_t MassToAppMass(std::vector<double>& inOut);
    virtual uint32_t MassToAppMass(const std::vector<double>& in, std::vector<double>& out);
    virtual double MassToAppMass(double mass) { return mass; }

    // Reference-peak assignment of the fragment calibrators: the peaks of a
    // profile (one intensity per data point) that belong to reference masses.
    // On return the references hold only those for which a peak was taken,
    // the measured masses and the peak records one entry for each of them;
    // the building blocks go to the peak finder, the choice mode and the
    // tolerance (mass units) rule which peak is taken. The base's short form
    // empties its three outputs and returns 1; the long form, with one offset
    // per reference after the two mass lists, calls the short one without
    // the offsets.
    virtual uint32_t AssignReferencePeaks(CCalibrator& owner, const std::vector<double>& intensities,
                                          std::vector<double>& measuredMasses,
                                          std::vector<double>& referenceMasses, const std::vector<double>& offsets,
                                          std::vector<tagPeakFinderResult>& peaks,
                                          const std::vector<std::string>& buildingBlocks, uint32_t choiceMode,
                                          double tolerance);
    virtual uint32_t AssignReferencePeaks(CCalibrator& owner, const std::vector<double>& intensities,
                                          std::vector<double>& measuredMasses,
                                          std::vector<double>& referenceMasses,
                                          std::vector<tagPeakFinderResult>& peaks,
                                          const std::vector<std::string>& buildingBlocks, uint32_t choiceMode,
                                          double tolerance);
    // Corrects the calibration from pairs of reference and measured masses
    // (what the option means is the calibrator's). The base changes nothing
    // and returns 1.
    virtual uint32_t RecalibrateWithReferences(CCalibrator& owner, const std::vector<double>& referenceMasses,
                                               const std::vector<double>& measuredMasses, int32_t option);

    // Constants of the FT-ICR calibrators; 105 elsewhere, outputs untouched.
    virtual uint32_t Set_DeCALConstant(double value);
    virtual uint32_t Get_DeCALConstant(double& value) const;
    virtual uint32_t Get_DeCALConstantRange(double& low, double& high) const;
    virtual uint32_t Set_DistCALConstant(double value);
    virtual uint32_t Get_DistCALConstant(double& value) const;
    virtual uint32_t Get_DistCALConstantRange(double& low, double& high) const;

    virtual void SetStatus(uint32_t status) { m_nStatus = status; }
    virtual uint32_t GetStatus() const { return m_nStatus; }
    virtual bool IsValid() const { return m_bValid; }
    virtual void SetIndexOffset(int32_t offset) { m_nIndexOffset = offset; }
    // Moves the data window onto a start value; returns the whole number of
    // sampling intervals moved (what that means is the calibrator's).
    virtual int32_t AlignDataWindow(double start, double end) = 0;

    // Status := the constants' validation, then the HPC record's; returns
    // it. Calibrators call it first and then store the constants.
    virtual uint32_t SetCalibConstants(const CCalibrationConstants& constants);
    virtual uint32_t CheckCalibConstants() const = 0;
    virtual void GetCalibConstants(CCalibrationConstants& constants) const = 0;
    virtual std::unique_ptr<CCalibrationConstants> CloneCalibConstants() const = 0;
    virtual const CCalibrationConstants* GetCalibConstantsRef() const = 0;
    virtual void GetSavedCalibConstants(CCalibrationConstants& constants) const = 0;
    virtual void SetCoefficients(double c0, double c1, double c2, uint32_t order) = 0;
    virtual void GetCoefficients(double& c0, double& c1, double& c2, uint32_t& order) const = 0;
    virtual void SaveCalibConstants() = 0;
    virtual void RestoreCalibConstants() = 0;
    virtual void SwitchCalibConstants() = 0;

    // True when the masses of the indices first .. last rise strictly under
    // the calibration of `facade`.
    virtual bool CheckIndexRange(uint32_t& first, uint32_t& last, const CCalibrator& facade);

    // Parameters for the compatibility serializations; CQORBaseException
    // 1108 for calibrators without them.
    virtual void GetLinearParameters(double& a, double& b) const;
    virtual void GetTOFParameters(double& delay, double& timebase, double& c0, double& c1, double& c2) const;
    virtual void GetPSDParameters(double& a, double& b) const;

    // Options 1 and 2 of the binary state.
    virtual void SetOption1(uint32_t value) = 0;
    virtual uint32_t GetOption1() const = 0;
    virtual void SetOption2(uint32_t) {}
    virtual uint32_t GetOption2() const { return 0; }

    // --- Binary state (class record, extension, reference-key forms).
    virtual bool WriteState(CByteBufferWriter& writer) const = 0;
    virtual void WriteExtensionState(CByteBufferWriter&) const {}
    virtual void WriteRefKeyExtensionState(CByteBufferWriter&) const {}
    // CQORBaseException 1108 in the base.
    virtual bool WriteRefKeyState(CByteBufferWriter& writer, uint8_t p1, uint8_t p2, uint8_t p3,
                                  uint8_t p4) const;
    virtual uint16_t GetCalibrationType() const = 0;
    // CQORBaseException 1112 in the base.
    virtual uint16_t GetRefKeyCalibrationType() const;
    virtual void ReadState(CByteBufferReader& reader) = 0;
    // CQORBaseException 1108 in the base.
    virtual void ReadRefKeyState(CByteBufferReader& reader);
    // Extensions after the options record; the base reads nothing and the
    // bytes left are ignored.
    virtual void ReadExtensionState(CByteBufferReader&) {}
    virtual void ReadRefKeyExtensionState(CByteBufferReader&) {}

    // The search interval of the inverse HPC correction around a value.
    virtual void GetHPCInverseBracket(double value, double& lower, double& upper) const;
    // Decay scale of the correction outside its mass range.
    virtual void ComputeHPCDecayScale(double& scale) const;

    // --- Shared, non-virtual.
    int32_t GetIndexOffset() const { return m_nIndexOffset; }
    std::unique_ptr<CHPCData> CloneHPCData() const { return std::make_unique<CHPCData>(m_HPCData); }
    const CHPCData* GetHPCDataRef() const { return &m_HPCData; }
    // Stores the record and builds the correction function from it (a
    // record without coefficients keeps the existing function).
    void SetHPCData(const CHPCData& data);
    void SetHPCUse(bool use);
    bool HPC_IsSet() const { return m_pHPCFunction != nullptr; }
    // Precise mass to the mass of the calibration relation, and back; the
    // identity while the record is not in use or no function exists.
    double HPCMassToRawMass(double mass) const;
    double HPCRawMassToMass(double value) const;
    uint32_t HPCMassesToRawMassesInPlace(std::vector<double>& masses) const;
    uint32_t HPCRawMassesToMassesInPlace(std::vector<double>& values) const;
    uint32_t HPCMassesToRawMasses(const std::vector<double>& in, std::vector<double>& out) const;
    uint32_t HPCRawMassesToMasses(const std::vector<double>& in, std::vector<double>& out) const;

    // (RawToMass(raw) - reference) / reference * 1e6; 0.0 for a reference
    // not above 0.
    double CalcErrorInPPM(double raw, double reference);
    double CalcErrorInPPM(int32_t index, double reference);
    // One error per pair (the shorter length); empty while not valid.
    void CalcErrorInPPM(const std::vector<double>& raws, const std::vector<double>& references,
                        std::vector<double>& errors);
    void CalcErrorInPPM(const std::vector<uint32_t>& indices, const std::vector<double>& references,
                        std::vector<double>& errors);
    // RMS of the ppm errors (n - 1 degrees of freedom); 0.0 when the mass
    // conversion fails or for fewer than two references.
    double GetRmsErrorPpm(const std::vector<double>& raws, const std::vector<double>& references);
    // The same in mass units.
    double GetRmsError(const std::vector<double>& raws, const std::vector<double>& references);
    // Bias-corrected standard deviation of the ppm errors for k fitted
    // parameters; -1.0 when it cannot be computed.
    double GetStandardDeviationPpm(const std::vector<double>& raws, const std::vector<double>& references,
                                   uint32_t fittedParameters);

    // The binary state: type code, HPC flag, class record, HPC record,
    // options record, extension.
    void WriteBinaryState(std::vector<uint8_t>& bytes) const;
    void WriteRefKeyBinaryState(std::vector<uint8_t>& bytes, uint8_t p1, uint8_t p2, uint8_t p3,
                                uint8_t p4) const;
    void SplitBinaryState(uint16_t& typeCode, uint16_t& hpcFlag, std::vector<uint8_t>& body) const;
    // A new implementation from its binary state; null for type 0xFFFF with
    // HPC flag 0. CQORBaseException 1106 (bytes missing), 1109 (unknown type
    // or flag) or 1111 (bad options record).
    static std::unique_ptr<CCalibratorImp> CreateFromBinaryState(std::span<const uint8_t> bytes);
    static std::unique_ptr<CCalibratorImp> CreateFromSplitState(uint16_t typeCode, uint16_t hpcFlag,
                                                                std::span<const uint8_t> body);

protected:
    // The base part of a calibrator's assignment: the HPC record and a clone
    // of the correction function. Status, valid flag and index offset are
    // copied by the calibrator's own assignment.
    void AssignBase(const CCalibratorImp& other);

    uint32_t m_nStatus;
    bool m_bValid;
    int32_t m_nIndexOffset;

private:
    void WriteOptionsRecord(CByteBufferWriter& writer, bool refKey) const;
    void ReadOptionsRecord(CByteBufferReader& reader, bool refKey);
    void HPCOffsets(double& low, double& high) const;

    CHPCData m_HPCData;
    std::unique_ptr<CFunction> m_pHPCFunction;
    double m_dMinBracketHalfWidth;
};

} // namespace KORU::QOR
