#include "toolbox/calibration/CalibratorModes.h"

#include "toolbox/calibration/HalberdCalibImp.h"
#include "toolbox/calibration/ICRCalibImp.h"
#include "toolbox/calibration/ICRCalibrationConstants.h"
#include "toolbox/calibration/KITECalibrationConstants.h"
#include "toolbox/calibration/LinearCalibImp.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/PSDCalibrationConstants.h"
#include "toolbox/calibration/TOF2CalibImp.h"
#include "toolbox/calibration/TOFCalibImp.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/calibration/TemperatureCompensatedCalibImp.h"
#include "toolbox/calibration/TOFTemperatureCompensatedCalibrationConstants.h"
#include "toolbox/core/QORException.h"

namespace KORU::QOR::CalibratorModes
{

namespace
{

// What the facade needs of one constants class.
struct CConstantsKind
{
    uint32_t mode;
    std::unique_ptr<CCalibrationConstants> (*create)();
    void (*write)(std::ostream&, const CCalibrationConstants&);
    void (*read)(std::istream&, CCalibrationConstants&);
    bool (*equal)(const CCalibrationConstants&, const CCalibrationConstants&);
};

template <class T> CConstantsKind Kind(uint32_t mode)
{
    return CConstantsKind{
        mode,
        []() -> std::unique_ptr<CCalibrationConstants> { return std::make_unique<T>(); },
        [](std::ostream& os, const CCalibrationConstants& c) { T::WriteText(os, dynamic_cast<const T&>(c)); },
        [](std::istream& is, CCalibrationConstants& c) { T::ReadText(is, dynamic_cast<T&>(c)); },
        [](const CCalibrationConstants& a, const CCalibrationConstants& b)
        {
            const T* pa = dynamic_cast<const T*>(&a);
            const T* pb = dynamic_cast<const T*>(&b);
            return pa != nullptr && pb != nullptr && *pa == *pb;
        },
    };
}

// The constants classes by the mode they report. Mode 8 shares the class
// of mode 9.
const CConstantsKind* FindKind(uint32_t mode)
{
    static const CConstantsKind kinds[] = {
        Kind<CTOFCalibrationConstants>(1),
        Kind<CHalberdCalibrationConstants>(2),
        Kind<CICRCalibrationConstants>(3),
        Kind<CLinearCalibrationConstants>(4),
        Kind<CPSDCalibrationConstants>(6),
        Kind<CKITECalibrationConstants>(7),
        Kind<CTOFTemperatureCompensatedCalibrationConstants>(9),
        Kind<CICRSpaceChargeCorrectionCalibrationConstants>(11),
        Kind<CTOF2CalibrationConstants>(12),
        Kind<CTOF2TemperatureCompensatedCalibrationConstants>(13),
    };
    for (const CConstantsKind& kind : kinds)
    {
        if (kind.mode == mode)
        {
            return &kind;
        }
    }
    return nullptr;
}

const CConstantsKind& KindOf(const CCalibrationConstants& constants)
{
    const CConstantsKind* kind = FindKind(constants.GetCalibrationMode());
    if (kind == nullptr)
    {
        throw CQORSerializeException(1103);
    }
    return *kind;
}

} // namespace

uint32_t FacadeModeOfConstants(uint32_t reportedMode)
{
    switch (reportedMode)
    {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
        return reportedMode;
    default:
        return 5;
    }
}

std::unique_ptr<CCalibratorImp> CreateImplementation(uint32_t mode)
{
    switch (mode)
    {
    case 1:
        return std::make_unique<CTOFCalibImp>();
    case 2:
        return std::make_unique<CHalberdCalibImp>();
    case 3:
        return std::make_unique<CICRCalibImp>();
    case 4:
        return std::make_unique<CLinearCalibImp>();
    case 8:
    case 9:
        return std::make_unique<CTOFTemperatureCompensatedCalibImp>();
    case 12:
        return std::make_unique<CTOF2CalibImp>();
    case 13:
        return std::make_unique<CTOF2TemperatureCompensatedCalibImp>();
    default:
        // Mode 5 and modes whose calibrators are not available hold none.
        return nullptr;
    }
}

std::unique_ptr<CCalibrationConstants> CreateConstants(uint32_t mode)
{
    const CConstantsKind* kind = FindKind(mode == 8 ? 9 : mode);
    return kind ? kind->create() : nullptr;
}

void WriteConstantsText(std::ostream& os, const CCalibrationConstants& constants)
{
    KindOf(constants).write(os, constants);
}

void ReadConstantsText(std::istream& is, CCalibrationConstants& constants)
{
    KindOf(constants).read(is, constants);
}

bool ConstantsEqual(const CCalibrationConstants& a, const CCalibrationConstants& b)
{
    if (a.GetCalibrationMode() != b.GetCalibrationMode())
    {
        return false;
    }
    const CConstantsKind* kind = FindKind(a.GetCalibrationMode());
    return kind != nullptr && kind->equal(a, b);
}

std::unique_ptr<CCalibratorImp> CreateForTypeCode(uint16_t typeCode, bool& refKey)
{
    refKey = false;
    switch (typeCode)
    {
    case 1:
        return std::make_unique<CTOFCalibImp>();
    case 2:
        refKey = true;
        return std::make_unique<CTOFTemperatureCompensatedCalibImp>();
    case 3:
        return std::make_unique<CTOFTemperatureCompensatedCalibImp>();
    case 4:
        refKey = true;
        return std::make_unique<CTOFCalibImp>();
    case 9:
        return std::make_unique<CTOF2CalibImp>();
    case 10:
        return std::make_unique<CTOF2TemperatureCompensatedCalibImp>();
    case 11:
        refKey = true;
        return std::make_unique<CTOF2CalibImp>();
    case 12:
        refKey = true;
        return std::make_unique<CTOF2TemperatureCompensatedCalibImp>();
    case 0x101:
        return std::make_unique<CICRCalibImp>();
    case 0x1001:
        return std::make_unique<CHalberdCalibImp>();
    case 0x1002:
        return std::make_unique<CLinearCalibImp>();
    case 0xFFFF:
        return nullptr;
    default:
        throw CQORBaseException(1109);
    }
}

} // namespace KORU::QOR::CalibratorModes
