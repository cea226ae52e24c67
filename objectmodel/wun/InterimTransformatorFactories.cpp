/*
 * Two stateless factories whose conversion methods all end in ThrowNotAvailable, so a caller gets
 * an exception and its output arguments stay as they were. Both classes sit in an unnamed
 * namespace; other source files reach them through the table at the end, which pairs each class id
 * with a creator that ignores its arguments.
 */
#include "objectmodel/wun/InterimTransformatorFactories.h"

#include "objectmodel/ZopConstants.h"
#include "objectmodel/ZopException.h"
#include "objectmodel/wun/ICalibrationTransformatorFactory.h"
#include "objectmodel/wun/ICalibrationTransformatorFactorySerialization.h"
#include "objectmodel/wun/WunClassIds.h"

namespace Koru::WUN::detail
{
namespace
{

// The callers pass the method name as text because __FILE__ and __LINE__ expand here and would
// name only this helper. The [[noreturn]] promise rests on ThrowZOPException never returning; if
// it did, the behaviour would be undefined.
[[noreturn]] void ThrowNotAvailable(const char* function)
{
    ZOP::ThrowZOPException(
        {"WUN", __FILE__, __LINE__, function, ZOP::GetZOPConstant("Koru.ZOP.Exception.NotAvailable"), ""});
}

class CInterimTransformatorFactory final : public ZOP::CObjectBase, public ICalibrationTransformatorFactory
{
public:
    // There is no state to copy, so a newly made object is a complete clone.
    ZOP::CZOPPtr<ZOP::IObject> Clone() const override
    {
        return ZOP::NewZOPObject<CInterimTransformatorFactory>();
    }
    // The text does not say that the class is interim; a conversion call shows it.
    void GetText(std::string& text) const override { text = "CalibrationTransformatorFactory"; }

    // Throws for every pair of numbers, so a caller cannot mistake the result for the empty
    // transformator that stands for an invalid calibration.
    void CreateCompatibilityTransformator(ZOP::CZOPPtr<ICalibrationTransformator>&, double, double) override
    {
        ThrowNotAvailable("Koru::WUN::ICalibrationTransformatorFactory::CreateCompatibilityTransformator");
    }
    void CreateTransformator(ZOP::CZOPPtr<ICalibrationTransformator>&,
                             const ZOP::CZOPPtr<ICalibrationConstantsFunctional>&,
                             const ZOP::CZOPPtr<ICalibrationConstantsPhysical>&) override
    {
        ThrowNotAvailable("Koru::WUN::ICalibrationTransformatorFactory::CreateTransformator");
    }
};

class CInterimTransformatorFactorySerialization final : public ZOP::CObjectBase,
                                                        public ICalibrationTransformatorFactorySerialization
{
public:
    ZOP::CZOPPtr<ZOP::IObject> Clone() const override
    {
        return ZOP::NewZOPObject<CInterimTransformatorFactorySerialization>();
    }
    void GetText(std::string& text) const override { text = "CalibrationTransformatorFactorySerialization"; }

    void Serialize(const ZOP::CZOPPtr<ICalibrationTransformator>&, std::vector<uint8_t>&) override
    {
        ThrowNotAvailable("Koru::WUN::ICalibrationTransformatorFactorySerialization::Serialize");
    }
    void SerializeWithReferenceKey(const ZOP::CZOPPtr<ICalibrationTransformator>&, std::vector<uint8_t>&,
                                   uint8_t, uint8_t, uint8_t, uint8_t) override
    {
        ThrowNotAvailable(
            "Koru::WUN::ICalibrationTransformatorFactorySerialization::SerializeWithReferenceKey");
    }
    // Throws before looking at the bytes, so an empty vector and a well-formed state end the same
    // way.
    void Deserialize(ZOP::CZOPPtr<ZOP::IObject>&, const std::vector<uint8_t>&) override
    {
        ThrowNotAvailable("Koru::WUN::ICalibrationTransformatorFactorySerialization::Deserialize");
    }
};

} // namespace

std::vector<std::pair<ZOP::ZOP_GUID, ZOP::ZOPCreator>> InterimTransformatorFactoryClasses()
{
    // The pairs carry no version, so the registering code has to supply it. The explicit return
    // type makes both lambdas yield the IObject pointer.
    return {
        {CalibrationTransformatorFactoryClassId,
         [](const ZOP::ZOPArguments&) -> ZOP::CZOPPtr<ZOP::IObject>
         { return ZOP::NewZOPObject<CInterimTransformatorFactory>(); }},
        {CalibrationTransformatorFactorySerializationClassId,
         [](const ZOP::ZOPArguments&) -> ZOP::CZOPPtr<ZOP::IObject>
         { return ZOP::NewZOPObject<CInterimTransformatorFactorySerialization>(); }},
    };
}

} // namespace Koru::WUN::detail
