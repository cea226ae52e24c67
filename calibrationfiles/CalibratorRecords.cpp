/*
 * Turns stored calibrators into transformators and transformators back into stored bytes. Older
 * forms pass through a calibrator facade, converted either directly or by serialising the facade
 * and deserialising the result; the current form is deserialised without a facade. The stream
 * functions take a whole text or array off the stream first and leave decoding to the functions
 * working on bytes. Error handling differs by path: TryConvertToTransformator and
 * DeserializeTransformator drop object-model exceptions, while ConvertCalibratorWithReferenceKey
 * and the stream reads let them through.
 */
#include "calibrationfiles/CalibratorRecords.h"

#include "objectmodel/ZopException.h"
#include "objectmodel/wun/CalibrationFactories.h"
#include "objectmodel/wun/IAdditionalParameter.h"
#include "toolbox/calibration/CalibSerializationFactory.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/core/CalibrationCodes.h"

#include <memory>
#include <sstream>
#include <string>

using namespace Koru;
namespace GENERIC = KORU::DRL::GENERIC;

namespace
{

using ZOPException = ZOP::CZOPPtr<ZOP::IException>;

// Deserialises into a general object first and then asks it for the transformator interface, so an
// object of another kind gives an empty pointer instead of an exception. Exceptions of the factory
// are left to the callers, which treat them differently.
CalibrationTransformatorPtr TransformatorOf(const std::vector<uint8_t>& bytes)
{
    const auto factory = KORU::OMRA::CreateCalibrationTransformatorFactorySerialization();
    ZOP::CZOPPtr<ZOP::IObject> object;
    factory->Deserialize(object, bytes);
    return ZOP::CZOPDynPtr<WUN::ICalibrationTransformator>(object);
}

void ReadFacadeText(GENERIC::IBinaryBase& stream, KORU::QOR::CCalibrator& calibrator)
{
    std::string text;
    // The complete text leaves the stream before the facade parses it, so the position for the
    // next field does not depend on how much of the text the facade consumes.
    GENERIC::ReadCString(stream, text);
    std::istringstream input(text);
    input >> calibrator;
}

} // namespace

const GENERIC::CMagicNumber& ReferenceCalibratorTag()
{
    static const GENERIC::CMagicNumber tag("ReferenceCalibrator");
    return tag;
}

void TryConvertToTransformator(const KORU::QOR::CCalibrator& calibrator, CalibrationTransformatorPtr& target)
{
    try
    {
        // The assignment happens after the conversion has returned, so a throw cannot leave a
        // half-written target. Exceptions of other types are not caught here.
        target = WUN::Transformation::ToTransformator(calibrator);
    }
    catch (const ZOPException&)
    {
        // The calibrator cannot become a transformator: the target stays.
    }
}

GENERIC::IBinaryBase& ReadTransformatorFromTaggedText(GENERIC::IBinaryBase& stream,
                                                      CalibrationTransformatorPtr& target)
{
    KORU::QOR::CCalibrator calibrator(5u);
    ReadFacadeText(stream, calibrator);
    TryConvertToTransformator(calibrator, target);
    return stream;
}

std::istream& ReadTransformatorFromText(std::istream& stream, CalibrationTransformatorPtr& target)
{
    // Unlike the tagged form, the facade extracts straight from the caller's stream, so that
    // stream's position and state afterwards are those the facade's reader leaves.
    KORU::QOR::CCalibrator calibrator(5u);
    stream >> calibrator;
    TryConvertToTransformator(calibrator, target);
    return stream;
}

std::vector<uint8_t>& SerializeTransformator(std::vector<uint8_t>& bytes,
                                             const CalibrationTransformatorPtr& transformator)
{
    const auto factory = KORU::OMRA::CreateCalibrationTransformatorFactorySerialization();
    if (!transformator)
    {
        // The bytes are not cleared here. A caller that must tell an empty transformator apart has
        // to pass an empty vector, as WriteTransformatorBytes does.
        return bytes;
    }
    ZOP::CZOPPtr<WUN::IAdditionalParameter> parameter;
    transformator->GetAdditionalParameter(parameter);
    // The reference key travels in the additional parameter. One that does not offer the
    // reference-info interface leads to the plain form below, without a key.
    const ZOP::CZOPDynPtr<WUN::IAdditionalParameterReferenceInfo> reference(parameter);
    if (reference)
    {
        const uint8_t k1 = reference->GetKeyPart(1);
        const uint8_t k2 = reference->GetKeyPart(2);
        const uint8_t k3 = reference->GetKeyPart(3);
        const uint8_t k4 = reference->GetKeyPart(4);
        factory->SerializeWithReferenceKey(transformator, bytes, k1, k2, k3, k4);
    }
    else
    {
        factory->Serialize(transformator, bytes);
    }
    return bytes;
}

void DeserializeTransformator(const std::vector<uint8_t>& bytes, CalibrationTransformatorPtr& target)
{
    try
    {
        // Two failures end differently: an exception keeps the old target, while bytes that
        // deserialise into some other kind of object overwrite it with an empty pointer.
        target = TransformatorOf(bytes);
    }
    catch (const ZOPException&)
    {
        // Bytes the library cannot read: the target stays.
    }
}

void ReadCalibratorFromBinaryState(const std::vector<uint8_t>& bytes, KORU::QOR::CCalibrator& calibrator)
{
    const std::unique_ptr<KORU::QOR::CCalibrator> read = KORU::QOR::CCalibrator::CreateFromBinaryState(bytes);
    if (read)
    {
        // The state is copied into the caller's facade and the temporary one is freed on return.
        // Without a result the facade keeps its mode, which ReadReferenceCalibratorRecord relies
        // on to skip the conversion.
        calibrator = *read;
    }
}

void ConvertCalibratorWithReferenceKey(KORU::QOR::CCalibrator& calibrator,
                                       CalibrationTransformatorPtr& target)
{
    if (calibrator.GetCalibrationError() == 109)
    {
        return;
    }
    std::vector<uint8_t> bytes;
    // These bytes serve twice: the key is looked up in them, and for a facade with neither a key
    // nor one of the listed modes they are what gets deserialised at the end.
    calibrator.Serialize(bytes);

    KORU::QOR::CalibSerializationFactory factory;
    // The key is released through the factory by its deleter. The factory must therefore be
    // declared before the key, so that it is destroyed after it.
    const std::shared_ptr<KORU::QOR::IRefCalibKey> key(factory.CreateRefCalibKey(bytes),
                                                       KORU::QOR::InterfaceDeleter(factory));
    if (key && key->HasRefCalibKey())
    {
        const uint8_t k1 = key->GetRefCalibKeyPart1();
        const uint8_t k2 = key->GetRefCalibKeyPart2();
        const uint8_t k3 = key->GetRefCalibKeyPart3();
        const uint8_t k4 = key->GetRefCalibKeyPart4();
        calibrator.SerializeRefCalib(bytes, k1, k2, k3, k4);
    }
    else
    {
        switch (calibrator.GetCalibrationMode())
        {
        case 1:
        case 9:
        case 12:
        case 13:
            // For example, a facade of mode 12 without a key is serialised again with four zero
            // key parts, so it reaches the factory in the reference form like one that has a key.
            calibrator.SerializeRefCalib(bytes, 0, 0, 0, 0);
            break;
        default:
            break;
        }
    }
    // Not guarded: an exception here reaches the caller of ReadReferenceCalibratorRecord for
    // versions 0.1 and 0.2, whereas the 1.0 path drops it in DeserializeTransformator.
    target = TransformatorOf(bytes);
}

GENERIC::OBinaryBase& WriteByteArray(GENERIC::OBinaryBase& stream, const std::vector<uint8_t>& bytes)
{
    GENERIC::WriteArray(stream, bytes);
    return stream;
}

GENERIC::IBinaryBase& ReadCalibratorFromByteArray(GENERIC::IBinaryBase& stream,
                                                  KORU::QOR::CCalibrator& calibrator)
{
    std::vector<uint8_t> bytes;
    GENERIC::ReadArray(stream, bytes);
    ReadCalibratorFromBinaryState(bytes, calibrator);
    return stream;
}

GENERIC::OBinaryBase& WriteTransformatorBytes(GENERIC::OBinaryBase& stream,
                                              const CalibrationTransformatorPtr& transformator)
{
    std::vector<uint8_t> bytes;
    SerializeTransformator(bytes, transformator);
    return WriteByteArray(stream, bytes);
}

GENERIC::IBinaryBase& ReadTransformatorBytes(GENERIC::IBinaryBase& stream,
                                             CalibrationTransformatorPtr& target)
{
    std::vector<uint8_t> bytes;
    GENERIC::ReadArray(stream, bytes);
    // The array is already consumed at this point, so bytes that cannot be decoded do not disturb
    // the reading of whatever follows.
    DeserializeTransformator(bytes, target);
    return stream;
}

bool WriteReferenceCalibratorRecord(GENERIC::OBinaryBase& stream,
                                    const CalibrationTransformatorPtr& transformator)
{
    // Type id, version and payload must keep this order, since ReadReferenceCalibratorRecord
    // chooses the payload's form by the version it has just read.
    GENERIC::Write(stream, ReferenceCalibratorTag());
    GENERIC::Write(stream, GENERIC::CVersionNumber(1, 0));
    WriteTransformatorBytes(stream, transformator);
    return true;
}

bool ReadReferenceCalibratorRecord(GENERIC::IBinaryBase& stream, CalibrationTransformatorPtr& target)
{
    GENERIC::Read(stream, ReferenceCalibratorTag());
    GENERIC::CVersionNumber version;
    GENERIC::Read(stream, version);

    const GENERIC::CVersionNumber current(1, 0);
    if (version > current)
    {
        return false;
    }
    if (version < current)
    {
        // The facade starts in mode 5, none. A version such as 0.3 matches neither branch below,
        // the mode stays 5 and the conversion is skipped.
        KORU::QOR::CCalibrator calibrator(5u);
        if (version == GENERIC::CVersionNumber(0, 1))
        {
            ReadCalibratorFromByteArray(stream, calibrator);
        }
        else if (version == GENERIC::CVersionNumber(0, 2))
        {
            ReadFacadeText(stream, calibrator);
        }
        if (calibrator.GetCalibrationMode() != KORU::QOR::CalibrationModes::kModeNone)
        {
            ConvertCalibratorWithReferenceKey(calibrator, target);
        }
    }
    else
    {
        ReadTransformatorBytes(stream, target);
    }
    // Reports what the target holds now, including a transformator from before the call. To learn
    // whether this record supplied one, pass an empty target.
    return bool(target);
}
