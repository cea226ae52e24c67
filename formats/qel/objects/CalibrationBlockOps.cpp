/*
 * Moves calibration transformators in and out of a calibration block's payload through the
 * registered serialisation factory. On the way in, the index offset is checked and the bytes are
 * built in a local buffer before they replace the payload. On the way out, the payload is copied,
 * deserialised and cast to the transformator interface, and reading a reference key goes through
 * the same step. CCalibrationCopies adds a one-entry cache, keyed by the payload bytes, for runs
 * of equal blocks.
 */
#include "formats/qel/objects/CalibrationBlockOps.h"

#include "dataaccess/CalibrationFactoryRegistry.h"
#include "formats/qel/objects/ObjectChecks.h"
#include "formats/qel/objects/ValueStore.h"
#include "objectmodel/wun/IAdditionalParameter.h"

#include <algorithm>
#include <vector>

namespace KORU::OMRA::QEL
{

namespace
{

constexpr uint16_t kCalibrationFormatWord = 16;

void StorePayload(CalibrationBlock& block, const std::vector<uint8_t>& bytes)
{
    block.m_Payload.Clear();
    block.m_Payload.Write(bytes.data(), bytes.size());
}

std::vector<uint8_t> PayloadBytes(const CalibrationBlock& block)
{
    const uint8_t* data = block.m_Payload.Data();
    // A payload without a buffer gives an empty vector, so no range is formed from a null pointer.
    return data == nullptr ? std::vector<uint8_t>()
                           : std::vector<uint8_t>(data, data + block.m_Payload.GetCount());
}

CalibrationTransformatorPtr Deserialize(const CalibrationBlock& block)
{
    Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> object;
    InternalTransformatorRegistry::GetSerializationFactory()->Deserialize(object, PayloadBytes(block));
    // The dynamic cast leaves the result empty when the factory made some other kind of object, so
    // callers must test it.
    return Koru::ZOP::CZOPDynPtr<Koru::WUN::ICalibrationTransformator>(object);
}

} // namespace

void CheckTransformatorStorable(const CalibrationTransformatorPtr& transformator)
{
    // The comparison is exact, so even an offset of 1e-9 is refused. An empty transformator passes
    // on to the factory.
    if (transformator && transformator->GetIndexOffset() != 0.0)
    {
        ThrowDoesNotFit("a calibration with an index offset cannot be stored");
    }
}

void SerializeTransformator(CalibrationBlock& block, const CalibrationTransformatorPtr& transformator)
{
    CheckTransformatorStorable(transformator);
    // Serialising into a local buffer keeps the old payload if the factory throws.
    std::vector<uint8_t> bytes;
    InternalTransformatorRegistry::GetSerializationFactory()->Serialize(transformator, bytes);
    StorePayload(block, bytes);
}

void SerializeTransformatorWithKey(CalibrationBlock& block, const CalibrationTransformatorPtr& transformator,
                                   const SpectrumTypeKey& key)
{
    // Stored order polarity, acquisition mode, value, further mode.
    const std::array<uint8_t, 4> keyBytes = MakeKeyBytes(key);
    CheckTransformatorStorable(transformator);
    std::vector<uint8_t> bytes;
    // The last two key bytes change places here: key bytes 0, 1, 2, 3 are passed as 0, 1, 3, 2.
    InternalTransformatorRegistry::GetSerializationFactory()->SerializeWithReferenceKey(
        transformator, bytes, keyBytes[0], keyBytes[1], keyBytes[3], keyBytes[2]);
    StorePayload(block, bytes);
}

void CreateTransformatorFromBlock(const CalibrationBlock& block, CalibrationTransformatorPtr& out)
{
    out = Deserialize(block);
}

void CCalibrationCopies::Create(const CalibrationBlock& block, CalibrationTransformatorPtr& out)
{
    const uint8_t* data = block.m_Payload.Data();
    const size_t size = data == nullptr ? 0 : static_cast<size_t>(block.m_Payload.GetCount());
    // Sizes are compared first, which also keeps std::equal within m_Bytes.
    if (m_pKept && size != 0 && size == m_Bytes.size() && std::equal(data, data + size, m_Bytes.begin()))
    {
        out = Koru::ZOP::CZOPDynPtr<Koru::WUN::ICalibrationTransformator>(m_pKept->Clone());
        if (out)
        {
            return;
        }
    }
    // The cache is emptied before deserialising, so an exception cannot leave an entry that
    // belongs to another block.
    m_pKept.reset();
    m_Bytes.clear();
    out = Deserialize(block);
    if (out && size != 0)
    {
        // A clone is kept because the caller owns and may change the object in out.
        m_pKept = out->Clone();
        m_Bytes.assign(data, data + size);
    }
}

bool ReadBlockReferenceKey(const CalibrationBlock& block, SpectrumTypeKey& key)
{
    if (block.m_Payload.IsEmpty())
    {
        return false;
    }
    const CalibrationTransformatorPtr transformator = Deserialize(block);
    if (!transformator)
    {
        return false;
    }
    Koru::ZOP::CZOPPtr<Koru::WUN::IAdditionalParameter> parameter;
    transformator->GetAdditionalParameter(parameter);
    const Koru::ZOP::CZOPDynPtr<Koru::WUN::IAdditionalParameterReferenceInfo> reference(parameter);
    if (!reference)
    {
        return false;
    }
    key = SpectrumTypeKey(reference->GetKeyPart(1), reference->GetKeyPart(2), reference->GetKeyPart(3),
                          reference->GetKeyPart(4));
    return true;
}

void ResetCalibrationBlock(CalibrationBlock& block)
{
    block.m_Head = BlockHead(CalibrationBlock::kType);
    block.m_FormatWord = kCalibrationFormatWord;
    block.m_Reserved = 0;
    block.m_Payload.Clear();
}

} // namespace KORU::OMRA::QEL
