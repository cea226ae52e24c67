// Fuzz entry point of the calibrators' stored forms: byte 0 chooses the form
// of the rest, as the serialization factory reads it from an analysis:
//   0  the facade's text form
//   1  the facade's binary state
//   2  the reference-key form of a binary state
//   3  the split binary state: type code and HPC flag (16 bits each), then
//      the body
// The text of form 0 is also read as the Kite3 constants' text and by the
// character-buffer parser of the vector form, which no calibrator mode
// reads.
// A calibrator read is then used as a client uses it: written back in the
// text, binary, split and reference-key forms, each read once more, and
// asked for masses, raw values and indices. Hostile bytes may be refused
// with the calibration library's exceptions or a status; they must never
// read out of bounds, convert a value its target cannot hold, hang or crash.
//
// Built as a libFuzzer program (fuzz_calibrator_state) when the compiler is
// clang. The test suite runs the same entry over a seed corpus of every
// calibrator kind in every form (test_calibrator_state_fuzz_seeds).
#include "tests/support/FuzzSteps.h"
#include "toolbox/calibration/CalibSerializationFactory.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/Kite2CalibrationConstants.h"
#include "toolbox/calibration/VectorDoubleText.h"
#include "toolbox/functions/FunctionRegistration.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using KORU::QOR::CalibSerializationFactory;
using KORU::QOR::CCalibrator;
using KORU::QOR::CCalibratorImp;
using KORU::QOR::ICalibSerialization;
using KORU::QOR::IRefCalibKey;
using KORU::TEST::FuzzStep;

// A facade handed out by the factory, handed back to it when done.
struct FactoryFacade
{
    void operator()(ICalibSerialization* object) const { CalibSerializationFactory().Destroy(object); }
};
using FacadePtr = std::unique_ptr<ICalibSerialization, FactoryFacade>;

struct FactoryKey
{
    void operator()(IRefCalibKey* key) const { CalibSerializationFactory().DestroyRefCalibKey(key); }
};
using KeyPtr = std::unique_ptr<IRefCalibKey, FactoryKey>;

void UseKey(const IRefCalibKey& key)
{
    if (key.HasRefCalibKey())
    {
        key.GetRefCalibKeyPart1();
        key.GetRefCalibKeyPart2();
        key.GetRefCalibKeyPart3();
        key.GetRefCalibKeyPart4();
    }
}

// The conversions a client asks of a calibration, over a short index range.
void Convert(CCalibrator& calibrator)
{
    FuzzStep(
        [&]
        {
            for (const double raw : {0.0, 1.0, 1000.0, 20000.0, 1e6})
            {
                const double mass = calibrator.RawToMass(raw);
                calibrator.MassToRaw(mass);
                calibrator.RawToIndex(raw);
                calibrator.RawToDIndex(raw);
            }
        });
    FuzzStep(
        [&]
        {
            for (const double mass : {0.5, 100.0, 1000.0, 5000.0})
            {
                calibrator.MassToIndex(mass);
                const double dindex = calibrator.MassToDIndex(mass);
                calibrator.DIndexToMass(dindex);
                double width = 0.0;
                calibrator.DIndexWidthToMassWidth(mass, 1.0, width);
                calibrator.MassWidthToDIndexWidth(mass, 0.01, width);
            }
        });
    FuzzStep(
        [&]
        {
            std::vector<double> masses;
            calibrator.IndexRangeToMasses(0, 15, masses);
            calibrator.LeadingIndicesToMasses(16, masses);
            std::vector<double> raws;
            calibrator.IndexToRaw(std::vector<uint32_t>{0, 1, 100, 70000}, raws);
            calibrator.IndexToMass(3u);
        });
    calibrator.GetCalibrationError();
    calibrator.IsValid();
}

// Writes the calibrator in every form and reads each back.
void WriteAndReadBack(CCalibrator& calibrator)
{
    FuzzStep(
        [&]
        {
            std::string text;
            calibrator.Serialize(text);
            CCalibrator back(5u);
            std::istringstream in(text);
            in >> back;
        });
    FuzzStep(
        [&]
        {
            std::vector<uint8_t> bytes;
            calibrator.Serialize(bytes);
            CCalibrator::CreateFromBinaryState(bytes);
        });
    FuzzStep(
        [&]
        {
            uint16_t typeCode = 0;
            uint16_t hpcFlag = 0;
            std::vector<uint8_t> body;
            calibrator.SerializeToSplitState(typeCode, hpcFlag, body);
            CCalibrator::CreateFromSplitState(typeCode, hpcFlag, body);
        });
    FuzzStep(
        [&]
        {
            std::vector<uint8_t> bytes;
            calibrator.SerializeRefCalib(bytes, 1, 2, 3, 4);
            const KeyPtr key(CalibSerializationFactory().CreateRefCalibKey(bytes));
            if (key)
            {
                UseKey(*key);
            }
        });
}

void UseCalibrator(CCalibrator& calibrator)
{
    Convert(calibrator);
    WriteAndReadBack(calibrator);
    FuzzStep(
        [&]
        {
            CCalibrator copy(calibrator);
            copy.SetIndexBounds(2, 900);
            copy.SetIndexOffset(-3);
            Convert(copy);
            static_cast<void>(copy == calibrator);
        });
}

void UseFacade(ICalibSerialization* object)
{
    const FacadePtr facade(object);
    if (CCalibrator* calibrator = dynamic_cast<CCalibrator*>(facade.get()))
    {
        UseCalibrator(*calibrator);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (KORU::QOR::RegisterFunctionObjects(), true);
    (void)registered;
    if (size == 0)
    {
        return 0;
    }
    const std::vector<uint8_t> payload(data + 1, data + size);
    CalibSerializationFactory factory;
    switch (data[0] & 3)
    {
    case 0:
    {
        const std::string text(payload.begin(), payload.end());
        FuzzStep([&] { UseFacade(factory.CreateFromText(text)); });
        FuzzStep(
            [&]
            {
                std::istringstream in(text);
                KORU::QOR::CKite3CalibrationConstants kite3;
                KORU::QOR::CKite3CalibrationConstants::ReadText(in, kite3);
                kite3.CheckConstants();
            });
        FuzzStep(
            [&]
            {
                const char* end = nullptr;
                std::vector<double> values;
                KORU::QOR::ParseVectorDouble(text.c_str(), end, values);
            });
        break;
    }
    case 1:
        FuzzStep([&] { UseFacade(factory.CreateFromBinaryState(payload)); });
        break;
    case 2:
        FuzzStep(
            [&]
            {
                const KeyPtr key(factory.CreateRefCalibKey(payload));
                if (!key)
                {
                    return;
                }
                UseKey(*key);
                if (const CCalibratorImp* imp = dynamic_cast<const CCalibratorImp*>(key.get()))
                {
                    const std::unique_ptr<CCalibrator> calibrator = CCalibrator::CreateFromImplementation(*imp);
                    UseCalibrator(*calibrator);
                }
            });
        break;
    default:
        if (payload.size() >= 4)
        {
            uint16_t typeCode = 0;
            uint16_t hpcFlag = 0;
            std::memcpy(&typeCode, payload.data(), 2);
            std::memcpy(&hpcFlag, payload.data() + 2, 2);
            const std::vector<uint8_t> body(payload.begin() + 4, payload.end());
            FuzzStep(
                [&]
                {
                    const std::unique_ptr<CCalibrator> calibrator =
                        CCalibrator::CreateFromSplitState(typeCode, hpcFlag, body);
                    if (calibrator)
                    {
                        UseCalibrator(*calibrator);
                    }
                });
        }
        break;
    }
    return 0;
}
