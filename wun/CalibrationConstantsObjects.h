// The constants objects that transformators hand out: snapshots of the two
// parts of a calibration (see ConstantsParts.h for the division). A
// functional object offers exactly the views its calibration mode has, so
// that viewing it through another interface gives an empty view.
//
//   mode          views of the functional constants
//   1             computation quadratic, first-order TOF
//   9             computation quadratic, first-order TOF, temperature compensation
//   12            computation cubic, TOF2
//   13            computation cubic, TOF2, temperature compensation
//   2, 3, 11      computation quadratic
//   4             computation linear
//   others        none
// The physical constants of the modes with a TOF data window (1, 6, 7, 9,
// 12, 13) offer the TOF view; every physical object carries the index
// offset of the transformator it came from.
#pragma once

#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/ICalibrationConstants.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/HPCData.h"
#include "toolbox/core/CalibrationConstants.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Koru::WUN
{

class CFunctionalConstantsBase : public ZOP::CObjectBase, public virtual ICalibrationConstantsFunctional
{
public:
    int32_t GetCalibrationMode() const override { return m_nMode; }
    void GetText(std::string& text) const override;

    const KORU::QOR::CCalibrationConstants& GetConstants() const { return *m_pConstants; }
    KORU::QOR::CCalibrationConstants& GetMutableConstants() { return *m_pConstants; }
    // Null when the calibration carries no HPC record.
    const KORU::QOR::CHPCData* GetHPCData() const { return m_pHPC.get(); }
    // Set when the temperature-compensation inputs were changed through the
    // view, so that the effective constants must be computed again.
    bool IsCompensationChanged() const { return m_bCompensationChanged; }
    void MarkCompensationChanged() { m_bCompensationChanged = true; }

protected:
    CFunctionalConstantsBase(int32_t mode, const KORU::QOR::CCalibrationConstants& constants,
                             const KORU::QOR::CHPCData* hpc);
    CFunctionalConstantsBase(const CFunctionalConstantsBase& other);
    ~CFunctionalConstantsBase() override = default;

private:
    int32_t m_nMode;
    std::unique_ptr<KORU::QOR::CCalibrationConstants> m_pConstants;
    std::unique_ptr<KORU::QOR::CHPCData> m_pHPC;
    bool m_bCompensationChanged = false;
};

class CPhysicalConstantsBase : public ZOP::CObjectBase, public virtual ICalibrationConstantsPhysical
{
public:
    int32_t GetCalibrationMode() const override { return m_nMode; }
    void GetText(std::string& text) const override;

    const KORU::QOR::CCalibrationConstants& GetConstants() const { return *m_pConstants; }
    KORU::QOR::CCalibrationConstants& GetMutableConstants() { return *m_pConstants; }
    double GetIndexOffset() const { return m_dIndexOffset; }

protected:
    CPhysicalConstantsBase(int32_t mode, const KORU::QOR::CCalibrationConstants& constants,
                           double indexOffset);
    CPhysicalConstantsBase(const CPhysicalConstantsBase& other);
    ~CPhysicalConstantsBase() override = default;

private:
    int32_t m_nMode;
    std::unique_ptr<KORU::QOR::CCalibrationConstants> m_pConstants;
    double m_dIndexOffset;
};

// The functional part of a calibration; hpc may be null.
ZOP::CZOPPtr<CFunctionalConstantsBase>
MakeFunctionalConstants(int32_t mode, const KORU::QOR::CCalibrationConstants& constants,
                        const KORU::QOR::CHPCData* hpc);

// Temperature-compensated first-order TOF functional constants with the
// reference constants c0, c1, c2, the calibration temperatures, the factors
// and the compensation mode (first-order TOF numbering). The effective
// constants are computed when the constants meet physical constants.
ZOP::CZOPPtr<CFunctionalConstantsBase>
MakeTOFTemperatureCompensationConstants(double c0, double c1, double c2, const std::vector<double>& tempCalib,
                                        const std::vector<double>& factor, int32_t compensationMode);

ZOP::CZOPPtr<CPhysicalConstantsBase>
MakePhysicalConstants(int32_t mode, const KORU::QOR::CCalibrationConstants& constants, double indexOffset);

// What a transformator is made of: a calibrated facade (without index
// offset and bounds of its own) and the index offset.
struct CCalibrationParts
{
    KORU::QOR::CCalibrator calibrator;
    double indexOffset;
};

// The calibration of the functional constants placed on the physical ones
// (null: the functional object's own physical part and index offset 0).
// Physical constants of another mode are accepted when both modes have a
// TOF data window (the window, and the measured temperatures between two
// compensated kinds, are taken over). Throws the object model's exception
// for other modes and for a mode without calibrator.
CCalibrationParts CombineConstants(const CFunctionalConstantsBase& functional,
                                   const CPhysicalConstantsBase* physical);

} // namespace Koru::WUN
