// The versioned text form of the calibrator facade: "V1.0CCalibrator" to
// "V4.0CCalibrator" are read, "V3.0CCalibrator" is written.
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/CalibratorModes.h"
#include "toolbox/calibration/ConstantsText.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/QORException.h"

#include <string>

namespace KORU::QOR
{

namespace
{

// The 64-bit parameter takes the writer's unsigned and the reader's signed mode without changing
// the value, so a mode of -1 read from text stays negative and gives false. 0, 5 and anything
// above 13 give false too.
bool ModeHasConstants(int64_t mode)
{
    return (mode >= 1 && mode <= 4) || (mode >= 6 && mode <= 13);
}

} // namespace

std::ostream& operator<<(std::ostream& os, CCalibrator& f)
{
    const uint32_t mode = f.m_nMode;
    f.GetCalibrationError();
    os << "V3.0CCalibrator " << mode << " " << f.m_nStatus << " ";
    os << f.GetIndexOffset() << " " << (f.m_bIndexBounds ? "1 " : "0 ") << f.m_nLowerIndexBound << " "
       << f.m_nUpperIndexBound << " ";

    if (f.m_nStatus != CalibrationStatus::kNotCalibrated && f.m_pImp)
    {
        f.GetHPCData()->WriteText(os);
    }
    else
    {
        // The status word is already in the text by now, so this changes the facade only. A
        // default record still goes out, because the reader expects one from version 3 on.
        f.m_nStatus = CalibrationStatus::kNotCalibrated;
        CHPCData().WriteText(os);
    }

    if (ModeHasConstants(mode))
    {
        std::unique_ptr<CCalibrationConstants> current = CalibratorModes::CreateConstants(mode);
        std::unique_ptr<CCalibrationConstants> saved = CalibratorModes::CreateConstants(mode);
        // A mode whose constants class is not available carries no
        // constants text.
        if (current && saved)
        {
            f.GetCalibConstants(*current);
            if (f.GetCalibrationError() != 107)
            {
                // The current set goes before the saved one, the order in which the reader takes
                // them back. A status of 107 leaves out both.
                f.GetSavedCalibConstants(*saved);
                CalibratorModes::WriteConstantsText(os, *current);
                CalibratorModes::WriteConstantsText(os, *saved);
            }
        }
    }
    os << " ";
    return os;
}

std::istream& operator>>(std::istream& is, CCalibrator& f)
{
    using ConstantsText::ReadField;
    const std::string tag = ConstantsText::ReadWord(is);
    int version = 0;
    if (tag == "V1.0CCalibrator")
    {
        version = 1;
    }
    else if (tag == "V2.0CCalibrator")
    {
        version = 2;
    }
    else if (tag == "V3.0CCalibrator")
    {
        version = 3;
    }
    else if (tag == "V4.0CCalibrator")
    {
        version = 4;
    }
    else
    {
        // An unknown tag is no error here: the word is consumed, the facade stays untouched and
        // nothing is thrown.
        return is;
    }

    // Keeps the status of the implementation and of the facade equal before throwing; without a
    // calibrated implementation the facade falls back to not calibrated.
    auto fail = [&f]()
    {
        if (f.m_nStatus != CalibrationStatus::kNotCalibrated && f.m_pImp)
        {
            f.m_pImp->SetStatus(CalibrationStatus::kImplementationRaised);
            f.m_nStatus = CalibrationStatus::kImplementationRaised;
        }
        else
        {
            f.m_nStatus = CalibrationStatus::kNotCalibrated;
        }
        throw CQORSerializeException(1102);
    };

    // A mode that cannot be read leaves the facade's mode as it was.
    int32_t mode = 0;
    const bool modeRead = ReadField(is, mode);
    if (modeRead)
    {
        // Takes effect before the rest is read, so a later failure leaves the new mode in place.
        f.SetCalibrationMode(mode);
    }
    int32_t status = 0;
    ReadField(is, status);
    // Also catches an unreadable mode, since the failed stream makes the status read fail as well.
    if (is.fail())
    {
        fail();
    }
    // Only 1 and 100 to 109 survive: 105 stays 105, while 2 or 110 becomes 0.
    const uint32_t mapped =
        (status == 1 || (status >= 100 && status <= 109)) ? static_cast<uint32_t>(status) : 0u;
    if (f.m_nStatus != CalibrationStatus::kNotCalibrated && f.m_pImp)
    {
        f.m_pImp->SetStatus(mapped);
        f.m_nStatus = mapped;
    }
    else
    {
        f.m_nStatus = CalibrationStatus::kNotCalibrated;
    }

    if (version >= 2)
    {
        int32_t offset = 0;
        if (ReadField(is, offset))
        {
            f.SetIndexOffset(offset);
        }
        int32_t flag = 0;
        if (ReadField(is, flag))
        {
            // Only exactly 1 switches the bounds on; a 2 counts as off.
            f.m_bIndexBounds = flag == 1;
        }
        ReadField(is, f.m_nLowerIndexBound) && ReadField(is, f.m_nUpperIndexBound);
        if (is.fail())
        {
            fail();
        }
    }

    if (version >= 3)
    {
        CHPCData record;
        // Read even when there is no implementation to take it, so that the stream stands at the
        // constants afterwards.
        record.ReadText(is);
        if (f.m_pImp)
        {
            f.SetHPCData(record);
        }
        else
        {
            f.m_nStatus = CalibrationStatus::kNotCalibrated;
        }
    }

    if (ModeHasConstants(mode))
    {
        std::unique_ptr<CCalibrationConstants> current =
            CalibratorModes::CreateConstants(static_cast<uint32_t>(mode));
        std::unique_ptr<CCalibrationConstants> saved =
            CalibratorModes::CreateConstants(static_cast<uint32_t>(mode));
        if (!current || !saved)
        {
            // Constants of a class that is not available cannot be read.
            throw CQORSerializeException(1103);
        }
        CalibratorModes::ReadConstantsText(is, *current);
        CalibratorModes::ReadConstantsText(is, *saved);
        f.SetCalibConstants(*current);
        if (f.GetCalibrationError() != 107)
        {
            // The saved set is reached by swapping. With A read as current and S as saved, the
            // switch moves A to the saved place, S is set as current, and the second switch leaves
            // A current and S saved.
            f.SwitchCalibConstants();
            f.SetCalibConstants(*saved);
            f.SwitchCalibConstants();
        }
    }

    // The version test comes first, so older texts do not lose the word that follows them. On a
    // mismatch the values already applied stay in the facade.
    if (version == 4 && ConstantsText::ReadWord(is) != "V4.0CCalibEnd")
    {
        f.SetStatus(CalibrationStatus::kImplementationRaised);
        throw CQORSerializeException(1102);
    }
    return is;
}

} // namespace KORU::QOR
