// The constants handling that the calibrators with one constants class share
// (ICR, linear, ion-trap, TOF, TOF2 and the temperature-compensated ones): a
// current and a saved set of constants, their validation, the getters with
// their cast checks, save, restore and switch, option 1, the acceptance of a
// fit and the copy of a calibration from another facade of the same mode.
#pragma once

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/CalibratorImp.h"
#include "toolbox/core/BaseException.h"
#include "toolbox/core/CalibrationCodes.h"

#include <memory>
#include <utility>

namespace KORU::QOR
{

template <class TConstants> class CConstantsCalibImp : public CCalibratorImp
{
public:
    // Status := the constants' validation and the HPC record's check; the
    // constants must be of the calibrator's class (std::bad_cast otherwise).
    // A status of 1, 109, 100 or 103 then becomes the validation of the
    // stored constants; the calibrator is valid from here on.
    uint32_t SetCalibConstants(const CCalibrationConstants& constants) override
    {
        CCalibratorImp::SetCalibConstants(constants);
        m_cc = dynamic_cast<const TConstants&>(constants);
        Revalidate(true);
        m_bValid = true;
        return m_nStatus;
    }
    uint32_t CheckCalibConstants() const override { return m_cc.CheckConstants(); }
    void GetCalibConstants(CCalibrationConstants& constants) const override
    {
        auto* target = dynamic_cast<TConstants*>(&constants);
        if (target == nullptr)
        {
            KORU_QOR_THROW_BASE_EXCEPTION("GetCalibConstants, cast of cc failed");
        }
        *target = m_cc;
    }
    std::unique_ptr<CCalibrationConstants> CloneCalibConstants() const override { return m_cc.Clone(); }
    const CCalibrationConstants* GetCalibConstantsRef() const override { return &m_cc; }
    void GetSavedCalibConstants(CCalibrationConstants& constants) const override
    {
        auto* target = dynamic_cast<TConstants*>(&constants);
        if (target == nullptr)
        {
            KORU_QOR_THROW_BASE_EXCEPTION(SavedCastFailureText());
        }
        *target = m_Saved;
    }
    void SaveCalibConstants() override { m_Saved = m_cc; }
    void RestoreCalibConstants() override
    {
        m_cc = m_Saved;
        SetCalibConstants(TConstants(m_cc));
        Revalidate(false);
        m_bValid = true;
    }
    void SwitchCalibConstants() override
    {
        std::swap(m_cc, m_Saved);
        SetCalibConstants(TConstants(m_cc));
        Revalidate(false);
    }

    // Option 1 is the constants' own option.
    void SetOption1(uint32_t value) override { m_cc.option = static_cast<int32_t>(value); }
    uint32_t GetOption1() const override { return static_cast<uint32_t>(m_cc.option); }

    const TConstants& GetConstants() const { return m_cc; }

protected:
    CConstantsCalibImp() = default;
    CConstantsCalibImp(const CConstantsCalibImp&) = default;

    // The calibrator's assignment: base part, both constants, status, valid
    // flag and index offset.
    void AssignFrom(const CConstantsCalibImp& other)
    {
        AssignBase(other);
        m_cc = other.m_cc;
        m_Saved = other.m_Saved;
        m_nStatus = other.m_nStatus;
        m_bValid = other.m_bValid;
        m_nIndexOffset = other.m_nIndexOffset;
    }

    // The text of the exception of GetSavedCalibConstants.
    virtual const char* SavedCastFailureText() const { return "GetSavedCalibConstants, cast of cc failed"; }

    // A status of 1, 109 or 100 (and 103 where given) becomes the validation
    // of the current constants. A calibrator whose constants carry more to
    // validate extends it.
    virtual void Revalidate(bool include103)
    {
        if (m_nStatus == CalibrationStatus::kSuccess || m_nStatus == CalibrationStatus::kInvalidConstants ||
            m_nStatus == CalibrationStatus::kNotCalibrated ||
            (include103 && m_nStatus == CalibrationStatus::kImpossible))
        {
            m_nStatus = m_cc.CheckConstants();
        }
    }
    // After a successful fit: the calibrator is valid, a status of 100
    // becomes 1, and the revalidation follows.
    void AcceptFit()
    {
        m_bValid = true;
        if (m_nStatus == CalibrationStatus::kNotCalibrated)
        {
            SetStatus(1);
        }
        Revalidate(false);
    }
    // After SetCoefficients: a status of 1, 109 or 103 becomes the
    // validation.
    void RevalidateCoefficients()
    {
        if (m_nStatus == CalibrationStatus::kSuccess || m_nStatus == CalibrationStatus::kInvalidConstants ||
            m_nStatus == CalibrationStatus::kImpossible)
        {
            m_nStatus = m_cc.CheckConstants();
        }
    }

    // The source facade's constants and HPC record, with keepOwn(temp)
    // putting back what stays the calibrator's own (its axis). 111 for
    // facades of different modes; 100, with nothing changed, for a source
    // without calibration, whose default constants would discard the own.
    template <class F> uint32_t CopyFrom(CCalibrator& owner, const CCalibrator& source, F&& keepOwn)
    {
        if (owner.GetCalibrationMode() != source.GetCalibrationMode())
        {
            return CalibrationStatus::kCopyBetweenModes;
        }
        const std::unique_ptr<CCalibrationConstants> current = source.GetCalibConstants();
        const auto* constants = dynamic_cast<const TConstants*>(current.get());
        if (constants == nullptr)
        {
            return CalibrationStatus::kNotCalibrated;
        }
        TConstants temp = *constants;
        if (const std::unique_ptr<CHPCData> hpc = source.GetHPCData())
        {
            SetHPCData(*hpc);
        }
        keepOwn(temp);
        SetCalibConstants(temp);
        return 1;
    }

    TConstants m_cc;
    TConstants m_Saved;
};

} // namespace KORU::QOR
