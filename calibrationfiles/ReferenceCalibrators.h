// The reference calibrators of a calibration file: one calibration
// transformator per polarity, with the calibration-status list that travels
// with them in the binary form.
//
// Polarity keys: 0 or 1 for one polarity, 2 for every polarity. Two keys
// match when they are equal or either is 2; every lookup and merge scans the
// entries from the front and stops at the first match.
//
// Record forms:
//   "CReferenceCalibrators"  0.1 .. 0.3 read, 0.3 written: an array of
//                            "ReferenceCalibrator" entries, then (0.2 and
//                            later) a "CCalibrationStati" record
//   "ReferenceCalibrator"    0.1 .. 0.3 read, 0.3 written: polarity key and
//                            second key (int32), then the calibrator: 0.1 as
//                            facade text, 0.2 as the facade's binary state,
//                            0.3 as a calibrator record (CalibratorHelper.h)
#pragma once

#include "calibrationfiles/CalibrationStatus.h"
#include "foundation/BinaryStream.h"
#include "foundation/DateTime.h"

#include <cstdint>
#include <string>
#include <vector>

struct ReferenceCalibrator
{
    int32_t m_PolarityKey = -1;
    // Stored and written, never compared.
    int32_t m_SecondKey = 0;
    CalibrationTransformatorPtr m_Transformator;
};

class IReferenceCalibrators
{
public:
    virtual ~IReferenceCalibrators() = default;

    // Appends an entry (a further reference to the transformator).
    virtual void Add(int32_t& polarityKey, int32_t& secondKey,
                     CalibrationTransformatorPtr& transformator) = 0;
    // found is cleared first; on the first entry whose polarity key matches
    // it points to that entry's transformator and the result is true. The
    // second key is not looked at.
    virtual bool Find(uint32_t& polarityKey, uint32_t& secondKey,
                      const CalibrationTransformatorPtr*& found) const = 0;
    // For each of the other's entries in order: a matching entry of this
    // collection takes its transformator (keeping its keys); otherwise the
    // entry is appended. The other must be a CReferenceCalibrators
    // (std::bad_cast otherwise). Always true.
    virtual bool Merge(const IReferenceCalibrators& other) = 0;
    virtual bool MergeFrom(const IReferenceCalibrators& other) = 0;
    virtual bool GetFlag() const = 0;
    virtual void SetFlag(bool flag) = 0;
    virtual KORU::DRL::GENERIC::OBinaryBase& Write(KORU::DRL::GENERIC::OBinaryBase& stream) const = 0;
    virtual void Read(KORU::DRL::GENERIC::IBinaryBase& stream) = 0;
    virtual bool IsEmpty() const = 0;
    // For each entry: the first status of the other's list whose polarity
    // key matches the entry's, copied with the given code, text and time,
    // its previous time becoming the found status' time. Nothing when other
    // is null.
    virtual void AppendMatchingCalibrationStatus(CalibrationStatusList& output,
                                                 const IReferenceCalibrators* other,
                                                 KORU::DRL::GENERIC::CDateTimeTZI time, uint32_t code,
                                                 const std::string& text) const = 0;
    // For each entry: a new status with the code, text and time, the entry's
    // keys and transformator and the calibration-type code of its curve.
    virtual void AppendCalibrationStatus(CalibrationStatusList& output, KORU::DRL::GENERIC::CDateTimeTZI time,
                                         uint32_t code, const std::string& text) const = 0;
    virtual CalibrationStatusList& GetCalibrationStatusList() = 0;
    virtual const CalibrationStatusList& GetCalibrationStatusList() const = 0;
};

class CReferenceCalibrators : public IReferenceCalibrators
{
public:
    CReferenceCalibrators() = default;

    void Add(int32_t& polarityKey, int32_t& secondKey, CalibrationTransformatorPtr& transformator) override;
    bool Find(uint32_t& polarityKey, uint32_t& secondKey,
              const CalibrationTransformatorPtr*& found) const override;
    bool Merge(const IReferenceCalibrators& other) override;
    bool MergeFrom(const IReferenceCalibrators& other) override;
    bool GetFlag() const override { return m_bFlag; }
    void SetFlag(bool flag) override { m_bFlag = flag; }
    KORU::DRL::GENERIC::OBinaryBase& Write(KORU::DRL::GENERIC::OBinaryBase& stream) const override;
    // Replaces the entries, then drops those of key 2, those without a
    // transformator and, from records older than 0.3, temperature-
    // compensated TOF2 calibrators whose compensation holds exactly one
    // calibration temperature. From 0.2 on the status list is replaced too.
    void Read(KORU::DRL::GENERIC::IBinaryBase& stream) override;
    bool IsEmpty() const override { return m_Entries.empty(); }
    void AppendMatchingCalibrationStatus(CalibrationStatusList& output, const IReferenceCalibrators* other,
                                         KORU::DRL::GENERIC::CDateTimeTZI time, uint32_t code,
                                         const std::string& text) const override;
    void AppendCalibrationStatus(CalibrationStatusList& output, KORU::DRL::GENERIC::CDateTimeTZI time,
                                 uint32_t code, const std::string& text) const override;
    CalibrationStatusList& GetCalibrationStatusList() override { return m_CalibrationStatusList; }
    const CalibrationStatusList& GetCalibrationStatusList() const override { return m_CalibrationStatusList; }

    // Appends a copy of a whole entry.
    void AddEntry(const ReferenceCalibrator& entry);
    const std::vector<ReferenceCalibrator>& GetEntries() const { return m_Entries; }

private:
    std::vector<ReferenceCalibrator> m_Entries;
    bool m_bFlag = true;
    CalibrationStatusList m_CalibrationStatusList;
};

// Polarity keys match when equal or when either is 2.
bool PolarityKeysMatch(int64_t first, int64_t second);

// The calibration-type code of a transformator's curve: 2 HPC; by the
// transformator's type code t: 1 or 5 give 1, 25 gives 3; t = -1 by mode and
// form (modes 1, 9: quadratic 1, linear 0; modes 12, 13: quadratic enhanced
// 5, cubic enhanced 6, quadratic 1, linear 0; no form found 0xFFFF; other
// modes 0); any other t gives 0. An empty transformator has no form: 0xFFFF.
uint32_t ClassifyCalibrationType(const CalibrationTransformatorPtr& transformator);
