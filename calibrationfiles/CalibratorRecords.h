// The forms in which the calibration file stores calibrators, and their
// conversion into calibration transformators:
//   - the calibrator facade's text form, read into a facade and converted;
//   - a byte array ("CArray", 0xBFA00001, a 32-bit count or a 64-bit one
//     when the stream's storage flags hold 2, then the bytes) holding a
//     serialised transformator;
//   - the record "ReferenceCalibrator": 0.1 a byte array with a facade's
//     binary state, 0.2 a "CString-ASCII" text with a facade's text form,
//     1.0 a byte array with a serialised transformator; only 1.0 is written.
// A target that a reader leaves untouched keeps what it held.
#pragma once

#include "foundation/BinaryStream.h"
#include "foundation/TaggedRecord.h"
#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/ICalibrationTransformator.h"
#include "toolbox/calibration/Calibrator.h"

#include <cstdint>
#include <istream>
#include <vector>

using CalibrationTransformatorPtr = Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator>;

// The type id of the record name "ReferenceCalibrator".
const KORU::DRL::GENERIC::CMagicNumber& ReferenceCalibratorTag();

// target := the facade as transformator; an object-model exception of the
// conversion is dropped and leaves the target as it was.
void TryConvertToTransformator(const KORU::QOR::CCalibrator& calibrator, CalibrationTransformatorPtr& target);

// A facade (mode 5 to start with) read with the facade's text reader from a
// "CString-ASCII" text of the stream, then TryConvertToTransformator.
KORU::DRL::GENERIC::IBinaryBase& ReadTransformatorFromTaggedText(KORU::DRL::GENERIC::IBinaryBase& stream,
                                                                 CalibrationTransformatorPtr& target);
// The same from a character stream.
std::istream& ReadTransformatorFromText(std::istream& stream, CalibrationTransformatorPtr& target);

// The serialised transformator, with its reference key when it carries one;
// an empty transformator leaves the bytes as they were.
std::vector<uint8_t>& SerializeTransformator(std::vector<uint8_t>& bytes,
                                             const CalibrationTransformatorPtr& transformator);
// target := the transformator of the bytes (empty when they hold none); an
// object-model exception leaves the target as it was.
void DeserializeTransformator(const std::vector<uint8_t>& bytes, CalibrationTransformatorPtr& target);

// calibrator := the facade of the binary state, when one results.
void ReadCalibratorFromBinaryState(const std::vector<uint8_t>& bytes, KORU::QOR::CCalibrator& calibrator);
// The facade as transformator through its reference-key state: the key that
// its binary state carries, or for the time-of-flight modes (1, 9, 12, 13)
// the key 0, 0, 0, 0; other modes keep their plain state. A facade whose calibration error is 109 gives
// nothing. Exceptions pass (an uncalibrated facade raises 1109 from the key reader).
void ConvertCalibratorWithReferenceKey(KORU::QOR::CCalibrator& calibrator,
                                       CalibrationTransformatorPtr& target);

// A count beyond the 32-bit field raises boost's numeric-cast overflow before
// anything is written.
KORU::DRL::GENERIC::OBinaryBase& WriteByteArray(KORU::DRL::GENERIC::OBinaryBase& stream,
                                                const std::vector<uint8_t>& bytes);
KORU::DRL::GENERIC::IBinaryBase& ReadCalibratorFromByteArray(KORU::DRL::GENERIC::IBinaryBase& stream,
                                                             KORU::QOR::CCalibrator& calibrator);
// An empty transformator is written as an array of count 0.
KORU::DRL::GENERIC::OBinaryBase& WriteTransformatorBytes(KORU::DRL::GENERIC::OBinaryBase& stream,
                                                         const CalibrationTransformatorPtr& transformator);
KORU::DRL::GENERIC::IBinaryBase& ReadTransformatorBytes(KORU::DRL::GENERIC::IBinaryBase& stream,
                                                        CalibrationTransformatorPtr& target);

// Type id, version 1.0, the transformator's byte array; always true.
bool WriteReferenceCalibratorRecord(KORU::DRL::GENERIC::OBinaryBase& stream,
                                    const CalibrationTransformatorPtr& transformator);
// True when the target holds a transformator afterwards. A version above
// 1.0 gives false after only the type id and the version were read;
// versions below 1.0 other than 0.1 and 0.2 read nothing more.
bool ReadReferenceCalibratorRecord(KORU::DRL::GENERIC::IBinaryBase& stream,
                                   CalibrationTransformatorPtr& target);
