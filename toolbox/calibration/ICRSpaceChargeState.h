// The space-charge state block: the class record of the space-charge
// corrected ICR calibrator inside the binary state. Little-endian, no
// padding:
//     0   56  the ICR record of the ICR constants (model, A, B, C, root
//             flag, point count, window mode, window start, bandwidth)
//     56   8  space-charge value (0.0 when the constants carry none)
//     64   8  reference space-charge value
//     72   4  offset of array 1 from the block start (84, or 0 when empty)
//     76   4  offset of array 2 (84 + 8 count 1, or 0 when empty)
//     80   2  count 1: the space-charge coefficients
//     82   2  count 2: the one-point correction
//     84      array 1, then array 2, as doubles
// One codec serves both descriptions of the block. The reader follows the
// offsets and fills a fresh holder, so an array with a zero offset or count
// reads as empty and replaces the constants' list.
#pragma once

#include "toolbox/calibration/ICRCalibrationConstants.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CByteBufferReader;
class CByteBufferWriter;

struct CSpaceChargeStateBlock
{
    static constexpr uint32_t kHeaderLength = 84;

    CICRCalibrationConstants icr;
    double spaceChargeValue = 0.0;
    double spaceChargeReference = 0.0;
    uint32_t offset1 = 0;
    uint32_t offset2 = 0;
    uint16_t count1 = 0;
    uint16_t count2 = 0;
    std::vector<double> array1;
    std::vector<double> array2;
};

// The block of the constants, offsets and counts set; CQORBaseException 1105
// when an array holds more than 65535 values.
CSpaceChargeStateBlock SpaceChargeStateBlockOf(const CICRSpaceChargeCorrectionCalibrationConstants& cc);
// Appends the block; CQORBaseException 1105 when a write is refused or a
// count does not fit its field, before any byte is appended.
void WriteSpaceChargeStateBlock(CByteBufferWriter& writer, const CSpaceChargeStateBlock& block);
// Reads a block from the reader's position and leaves the reader after the
// last byte read. CQORBaseException 1106 when the header or an array runs
// past the end of the buffer (checked before anything is allocated).
void ReadSpaceChargeStateBlock(CSpaceChargeStateBlock& block, CByteBufferReader& reader);
// Constants from a block: the ICR constants marked present, the model also
// as the constants' own option; a space-charge value of 0.0 is the value
// written for "none" and is read as none.
CICRSpaceChargeCorrectionCalibrationConstants ConstantsOf(const CSpaceChargeStateBlock& block);

} // namespace KORU::QOR
