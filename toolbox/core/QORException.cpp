/*
 * Turns the numeric code of an exception into a fixed text through one switch, to which what()
 * passes the stored code.
 */
#include "toolbox/core/QORException.h"

namespace KORU::QOR
{

// The texts are string literals, so the pointer stays valid after the exception is gone, and
// nothing is allocated that could throw.
const char* CQORBaseException::GetCodeText(uint32_t code) noexcept
{
    switch (code)
    {
    case 1100:
        return "General Serialize Exception";
    case 1101:
        return "HPC read: string incomplete";
    case 1102:
        return "Calibrator read: string incomplete";
    case 1103:
        return "CalibConstant read: string incomplete";
    case 1104:
        return "VectorDouble read: string incomplete";
    case 1105:
        return "Could not write the specified number of bytes";
    case 1106:
        return "Could not read the specified number of bytes";
    case 1107:
        return "Reference calibrator key not valid";
    case 1108:
        return "Function not implemented";
    case 1109:
        return "Unknown calibrator type to deserialize";
    case 1110:
        return "Not all bytes where used during deserialization";
    case 1111:
        return "Unknown calibrator extension type to deserialize";
    case 1112:
        return "IRefCalibKey not implemented";
    case 1113:
        return "Calibrator not initialized";
    case 1114:
        return "An unknown PSD type was found while serializing";
    case 1115:
        return "Calibrator extension has unknown magic number";
    // Takes 0, the base class's default code, and every number outside 1100 to 1115, so the result
    // is never null.
    default:
        return "Default QOR Exception";
    }
}

const char* CQORBaseException::what() const noexcept
{
    return GetCodeText(m_nCode);
}

} // namespace KORU::QOR
