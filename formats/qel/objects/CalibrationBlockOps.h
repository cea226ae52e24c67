// The calibration-block operations that the spectrum condition and the meta
// information share: a calibration transformator in and out of the payload
// of a calibration block (type 6), through the registered
// calibration-serialisation factory, whose lookup throws when none is
// registered.
#pragma once

#include "dataaccess/CalibrationInformation.h"
#include "dataaccess/SpectrumTypeKey.h"
#include "formats/qel/VarTabBlocks.h"

#include <cstdint>
#include <vector>

namespace KORU::OMRA::QEL
{

// The stored calibration state holds the calibrator alone, not the
// transformator's index offset: a transformator with an offset would read
// back with every mass shifted, so it is refused (content exception code 5)
// before anything is stored.
void CheckTransformatorStorable(const CalibrationTransformatorPtr& transformator);
// The factory's serialised form of the transformator becomes the payload.
void SerializeTransformator(CalibrationBlock& block, const CalibrationTransformatorPtr& transformator);
// The same with the low bytes of the key's fields (polarity, acquisition
// mode, further mode, value) as the transformator's reference information.
// A key field that does not fit its byte is refused before anything
// changes.
void SerializeTransformatorWithKey(CalibrationBlock& block, const CalibrationTransformatorPtr& transformator,
                                   const SpectrumTypeKey& key);
// The transformator that the factory makes from the payload (empty when the
// made object is no transformator).
void CreateTransformatorFromBlock(const CalibrationBlock& block, CalibrationTransformatorPtr& out);
// The transformators of a series of calibration blocks, as
// CreateTransformatorFromBlock makes them. Spectra of one analysis mostly
// carry the same calibration bytes: a block with the bytes of the block
// before gets a copy of a transformator kept from then instead of
// deserialising them again. Every transformator handed out is a new object
// of its own; the kept one is never handed out.
class CCalibrationCopies
{
public:
    void Create(const CalibrationBlock& block, CalibrationTransformatorPtr& out);

private:
    std::vector<uint8_t> m_Bytes;
    Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> m_pKept;
};
// True, with the key's four fields from the serialised transformator's
// reference information, when it carries one; false (key untouched) for an
// empty payload or a transformator without reference information.
bool ReadBlockReferenceKey(const CalibrationBlock& block, SpectrumTypeKey& key);
// Head rewritten, format word 16, no payload.
void ResetCalibrationBlock(CalibrationBlock& block);

} // namespace KORU::OMRA::QEL
