/*
 * Turns calibration modes and binary type codes into concrete calibrator and constants objects.
 * Calibrators come from two separate switches, one keyed by facade mode and one by type code,
 * while creation, text form and equality of constants go through a single table of function
 * pointers searched by mode. That table is the only state, is constant and is built on first use.
 * A new calibrator with its own constants therefore needs an entry in the table, in both creation
 * switches and in the list of modes that map to themselves.
 */
#include "toolbox/calibration/CalibratorModes.h"

#include "toolbox/calibration/HalberdCalibImp.h"
#include "toolbox/calibration/ICRCalibImp.h"
#include "toolbox/calibration/ICRCalibrationConstants.h"
#include "toolbox/calibration/ICRSpaceChargeCalibImp.h"
#include "toolbox/calibration/KITECalibImp.h"
#include "toolbox/calibration/KITECalibrationConstants.h"
#include "toolbox/calibration/Kite2CalibImp.h"
#include "toolbox/calibration/Kite2CalibrationConstants.h"
#include "toolbox/calibration/LinearCalibImp.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/PSDCalibImp.h"
#include "toolbox/calibration/PSDCalibrationConstants.h"
#include "toolbox/calibration/TOF2CalibImp.h"
#include "toolbox/calibration/TOFCalibImp.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/calibration/TOFTemperatureCompensatedCalibrationConstants.h"
#include "toolbox/calibration/TemperatureCompensatedCalibImp.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/QORException.h"

namespace KORU::QOR::CalibratorModes
{

namespace
{

using namespace CalibrationModes;
using namespace CalibrationTypes;

// What the facade needs of one constants class.
struct CConstantsKind
{
    // The search key of the table. FindKind returns the first match, so a second entry with the
    // same mode would not be reached.
    uint32_t mode;
    std::unique_ptr<CCalibrationConstants> (*create)();
    void (*write)(std::ostream&, const CCalibrationConstants&);
    void (*read)(std::istream&, CCalibrationConstants&);
    bool (*equal)(const CCalibrationConstants&, const CCalibrationConstants&);
};

// Builds the table entry for one class. The lambdas capture nothing and so convert to plain
// function pointers; the type T lives on only inside them, which lets entries of unrelated classes
// share one array.
template <class T> CConstantsKind Kind(uint32_t mode)
{
    // Writing and reading cast by reference, so an object that reports this mode but is not a T
    // raises std::bad_cast instead of being treated as one.
    return CConstantsKind{
        mode,
        []() -> std::unique_ptr<CCalibrationConstants> { return std::make_unique<T>(); },
        [](std::ostream& os, const CCalibrationConstants& c) { T::WriteText(os, dynamic_cast<const T&>(c)); },
        [](std::istream& is, CCalibrationConstants& c) { T::ReadText(is, dynamic_cast<T&>(c)); },
        [](const CCalibrationConstants& a, const CCalibrationConstants& b)
        {
            // Pointer casts yield null on a mismatch, so comparing objects of the wrong class
            // gives false and does not throw, unlike the text functions above.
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
    // A function-local static is initialised once, on the first call, and lives until the program
    // ends. The pointers handed out can thus be kept without any question of ownership.
    static const CConstantsKind kinds[] = {
        Kind<CTOFCalibrationConstants>(kModeTOF),
        Kind<CHalberdCalibrationConstants>(kModeIonTrap),
        Kind<CICRCalibrationConstants>(kModeICR),
        Kind<CLinearCalibrationConstants>(kModeLinear),
        Kind<CPSDCalibrationConstants>(kModePSD),
        Kind<CKITECalibrationConstants>(kModeKITE),
        Kind<CTOFTemperatureCompensatedCalibrationConstants>(kModeTOFTemperatureCompensated),
        Kind<CKite2CalibrationConstants>(kModeKite2),
        Kind<CICRSpaceChargeCorrectionCalibrationConstants>(kModeICRSpaceCharge),
        Kind<CTOF2CalibrationConstants>(kModeTOF2),
        Kind<CTOF2TemperatureCompensatedCalibrationConstants>(kModeTOF2TemperatureCompensated),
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

// Turns a failed lookup into an exception, so the text functions can use the result without a null
// check. The old temperature-compensated mode has no table entry and also ends in 1103 here.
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

// The old temperature-compensated mode is missing from the list and falls to kModeNone, although
// CreateImplementation and CreateConstants accept it as an argument.
uint32_t FacadeModeOfConstants(uint32_t reportedMode)
{
    switch (reportedMode)
    {
    case kModeTOF:
    case kModeIonTrap:
    case kModeICR:
    case kModeLinear:
    case kModePSD:
    case kModeKITE:
    case kModeTOFTemperatureCompensated:
    case kModeKite2:
    case kModeICRSpaceCharge:
    case kModeTOF2:
    case kModeTOF2TemperatureCompensated:
        return reportedMode;
    default:
        return kModeNone;
    }
}

std::unique_ptr<CCalibratorImp> CreateImplementation(uint32_t mode)
{
    switch (mode)
    {
    case kModeTOF:
        return std::make_unique<CTOFCalibImp>();
    case kModeIonTrap:
        return std::make_unique<CHalberdCalibImp>();
    case kModeICR:
        return std::make_unique<CICRCalibImp>();
    case kModeLinear:
        return std::make_unique<CLinearCalibImp>();
    case kModePSD:
        return std::make_unique<CPSDCalibImp>();
    case kModeKITE:
        return std::make_unique<CKITECalibImp>();
    // Both temperature-compensated modes build the same class, so the object alone does not tell
    // which of the two was asked for.
    case kModeTOFTemperatureCompensatedOld:
    case kModeTOFTemperatureCompensated:
        return std::make_unique<CTOFTemperatureCompensatedCalibImp>();
    case kModeKite2:
        return std::make_unique<CKite2CalibImp>();
    case kModeICRSpaceCharge:
        return std::make_unique<CICRSpaceChargeCorrectionCalibImp>();
    case kModeTOF2:
        return std::make_unique<CTOF2CalibImp>();
    case kModeTOF2TemperatureCompensated:
        return std::make_unique<CTOF2TemperatureCompensatedCalibImp>();
    default:
        // Mode 5 and modes whose calibrators are not available hold none.
        return nullptr;
    }
}

std::unique_ptr<CCalibrationConstants> CreateConstants(uint32_t mode)
{
    // The table knows only the newer temperature-compensated mode, so the old one is replaced
    // before the search. Without this the old mode would get a calibrator from
    // CreateImplementation but null constants from here.
    const CConstantsKind* kind =
        FindKind(mode == kModeTOFTemperatureCompensatedOld ? kModeTOFTemperatureCompensated : mode);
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
    // Once the modes agree, one lookup serves both objects.
    if (a.GetCalibrationMode() != b.GetCalibrationMode())
    {
        return false;
    }
    const CConstantsKind* kind = FindKind(a.GetCalibrationMode());
    // Constants whose mode has no table entry are unequal even to themselves, since there is
    // nothing to compare them with.
    return kind != nullptr && kind->equal(a, b);
}

std::unique_ptr<CCalibratorImp> CreateForTypeCode(uint16_t typeCode, bool& refKey)
{
    // Set before the switch so that the caller has a defined value on every path, including the
    // null return and the exception. Only the reference-key cases change it.
    refKey = false;
    switch (typeCode)
    {
    case kTypeTOF:
        return std::make_unique<CTOFCalibImp>();
    // The reference-key code and the ordinary code build the same class. They differ only in the
    // flag, which makes CreateFromBinaryState choose ReadRefKeyState over ReadState.
    case kTypeTOFTemperatureCompensatedRefKey:
        refKey = true;
        return std::make_unique<CTOFTemperatureCompensatedCalibImp>();
    case kTypeTOFTemperatureCompensated:
        return std::make_unique<CTOFTemperatureCompensatedCalibImp>();
    case kTypeTOFRefKey:
        refKey = true;
        return std::make_unique<CTOFCalibImp>();
    case kTypePSD:
        return std::make_unique<CPSDCalibImp>();
    case kTypeKITE:
        return std::make_unique<CKITECalibImp>();
    case kTypeKite2:
        return std::make_unique<CKite2CalibImp>();
    case kTypeTOF2:
        return std::make_unique<CTOF2CalibImp>();
    case kTypeTOF2TemperatureCompensated:
        return std::make_unique<CTOF2TemperatureCompensatedCalibImp>();
    case kTypeTOF2RefKey:
        refKey = true;
        return std::make_unique<CTOF2CalibImp>();
    case kTypeTOF2TemperatureCompensatedRefKey:
        refKey = true;
        return std::make_unique<CTOF2TemperatureCompensatedCalibImp>();
    case kTypeICR:
        return std::make_unique<CICRCalibImp>();
    case kTypeICRSpaceCharge:
        return std::make_unique<CICRSpaceChargeCorrectionCalibImp>();
    case kTypeIonTrap:
        return std::make_unique<CHalberdCalibImp>();
    case kTypeLinear:
        return std::make_unique<CLinearCalibImp>();
    // The empty state is a valid code and must stay apart from the default branch: null makes the
    // caller return no calibrator, while the exception rejects the state.
    case kTypeNone:
        return nullptr;
    default:
        throw CQORBaseException(CalibrationErrors::kUnknownType);
    }
}

} // namespace KORU::QOR::CalibratorModes
