// The class records of the fragment calibrators in the binary state, one
// writer and one reader per record; both descriptions of these records give
// the same bytes. Little-endian, no padding; sections of doubles are found
// through offsets counted from the record start, so that a reader also
// takes records whose writer left a gap after the header.
//
// PSD (type code 6), a 104-byte header:
//     0  40  TOF delay, sampling interval, c0, c1, c2
//    40  32  referenceSetting, scaleSetting, currentSetting,
//            referenceSetting2 (type 2 only, else 0.0)
//    72   8  first and last index, rounded half away from zero (i32; the
//            bytes of the u32 indices 0 .. 2^31 - 1 of the other reading)
//    80   4  PSD type (model) 1, 2 or 3
//    84  12  offsets of sections 1 to 3 (0 when empty)
//    96   6  counts of sections 1 to 3, then 2 zero bytes
//            section 1 coefficients1, 2 coefficients2, 3 correction2
// KITE (type code 7), a 104-byte header:
//     0  40  TOF constants
//    40  48  calibrationParentMass, rangeLow, rangeHigh, parentMass, tKite,
//            tKiteAdjusted (the other reading's t0)
//    88   8  tofOption1, tofOption2 (i32; the first and last index of the
//            other reading)
//    96   2  tofFlag (the extend-range flag), 0
//    98   6  offset of the coefficients (104, unaligned), their count (u16)
// Kite2 (type code 8), a 100-byte header:
//     0  40  TOF constants
//    40  24  parentMass, tKite, tKiteAdjusted (given and effective TKite)
//    64  16  polynomialMode, polynomialOption, tofOption1, tofOption2 (the
//            polynomial kind, mass-correction flag, first and last index of
//            the other reading)
//    80   4  tofFlag (extend-range flag), 3 zero bytes
//    84   4  counts of local polynomials and of c0 coefficients (u16)
//    88  12  offsets of the global polynomial record (100), of the first
//            local record (0 when none) and of the c0 coefficients (0 when
//            none)
// then the global record, the local records one after the other and the
// c0 coefficients. A polynomial record: parentMass, aux1, aux2 (the x
// range), 2 zero bytes, the coefficient count (u16), the record-header size
// (32; a reader skips a larger one), then the coefficients.
#pragma once

#include "toolbox/calibration/KITECalibrationConstants.h"
#include "toolbox/calibration/Kite2CalibrationConstants.h"
#include "toolbox/calibration/PSDCalibrationConstants.h"

namespace KORU::QOR
{

class CByteBufferReader;
class CByteBufferWriter;

namespace FragmentStateRecords
{

// CQORBaseException 1114, nothing written, for a PSD type outside 1 to 3;
// 1105, nothing written, for a section of more than 65535 values.
void WritePSD(CByteBufferWriter& writer, const CPSDCalibrationConstants& cc);
// Reads a record from the reader's position into fresh constants through
// the type's setter (the derived coefficients are computed again); the
// constants' own option word stays. 1106 when the header or a section runs
// past the end, before anything is allocated; `cc` is then unchanged.
void ReadPSD(CByteBufferReader& reader, CPSDCalibrationConstants& cc);

void WriteKITE(CByteBufferWriter& writer, const CKITECalibrationConstants& cc);
// The two integers and the flag are stored as given; the option word
// becomes -1.
void ReadKITE(CByteBufferReader& reader, CKITECalibrationConstants& cc);

// 1105, nothing written, for a count above 65535.
void WriteKite2(CByteBufferWriter& writer, const CKite2CalibrationConstants& cc);
// Through SetPolynomials, SetTOFConstants and SetTKiteAdjusted of fresh
// constants; the option word stays. 1106, `cc` unchanged, for a record
// that runs past the end or a record-header size below 32.
void ReadKite2(CByteBufferReader& reader, CKite2CalibrationConstants& cc);

} // namespace FragmentStateRecords
} // namespace KORU::QOR
