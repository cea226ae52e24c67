// The operations of the per-spectrum quick-information record and of the
// companion entry that carries it. The record and the entry (with their
// stored form) are the quick-information layout records; these are the
// operations through which the quick-information visitor fills them and
// the table reader reuses them between spectra.
//
// The 16-bit fields at offsets 56 and 58 of the record's fixed part hold
// the first two 16-bit words of the serialised calibration, whose remaining
// bytes follow the precursor masses; they are 0 until a calibration is
// stored, so a record without calibration keeps them 0.
#pragma once

#include "dataaccess/CalibrationInformation.h"
#include "formats/qel/QuickInfoRecord.h"

#include <vector>

namespace KORU::OMRA::QEL
{

// The initial values again (numbers 0, the five summaries and the
// condition value -1.0, the three codes 255) and both lists emptied.
void ResetQuickInfoRecord(QuickInfoRecord& record);
// Replaces the precursor masses with a copy of the list (the precursor
// count is set by the caller). More than 255 masses, or a list that would
// make the stored record 65536 bytes or more, are refused with
// COMRAContentException code 5 and change nothing.
void SetPrecursorMasses(QuickInfoRecord& record, const std::vector<float>& masses);
void GetPrecursorMasses(const QuickInfoRecord& record, std::vector<float>& out);
// Stores the transformator in serialised form: the first two 16-bit words
// (little-endian) in CalibrationHead1 and CalibrationHead2, the remaining
// bytes as the calibration data; a form of 4 bytes or fewer gives 0xFFFF,
// 0xFFFF and no data. An empty pointer changes nothing; a missing factory
// surfaces as its factory exception. A form that would make the stored
// record 65536 bytes or more is refused (code 5) and changes nothing.
void SetCalibration(QuickInfoRecord& record, const CalibrationTransformatorPtr& transformator);
// Head zero, record reset, no extension items.
void ResetQuickInfoEntry(QuickInfoEntry& entry);

} // namespace KORU::OMRA::QEL
