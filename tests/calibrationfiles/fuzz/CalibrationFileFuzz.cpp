// Fuzz entry point of the per-analysis calibration file: the input is the
// whole "Calibrator.ami" of an analysis folder, loaded as an analysis loads
// it when it opens (the file's kind-1 calibrator texts, or its kind-2
// organizer with reference calibrators, lock-mass calibrations and their
// status records). When it loads, every spectrum of the lock-mass list (and
// one beyond it) asks for its recalibration for either polarity and each
// calibration-file mode, with a TOF, a TOF2, a temperature-compensated TOF,
// a linear and an ion-trap spectrum calibration; a recalibration given is
// then used for masses. A hostile file may be refused (false) or raise the
// reader's exceptions; it must never read out of bounds, hang or crash.
//
// Built as a libFuzzer program (fuzz_calibration_file) when the compiler is
// clang. The test suite runs the same entry over a seed corpus of calibration
// files (test_calibration_file_fuzz_seeds).
#include "calibrationfiles/CalibratorAmiInterface.h"
#include "calibrationfiles/CalibratorDataFile.h"
#include "tests/support/FuzzSteps.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TofConstants.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/calibration/TOFTemperatureCompensatedCalibrationConstants.h"
#include "wun/CalibrationServices.h"
#include "wun/CalibrationTransformator.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

using Koru::WUN::ICalibrationTransformator;
using TransformatorPtr = Koru::ZOP::CZOPPtr<ICalibrationTransformator>;

TransformatorPtr TransformatorOf(const KORU::QOR::CCalibrator& calibrator)
{
    return Koru::ZOP::NewZOPObject<Koru::WUN::CCalibrationTransformator>(calibrator, 0.0);
}

// The spectrum calibrations that ask for their recalibration.
const std::vector<TransformatorPtr>& SpectrumCalibrations()
{
    static const std::vector<TransformatorPtr> calibrations = []
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        const KORU::QOR::CTOFCalibrationConstants tof = KORU::TEST::TofCalibrationConstants(1000.0, 0.5);
        KORU::QOR::CTOF2CalibrationConstants tof2(tof);
        tof2.c3 = 1e-6;
        tof2.dm = 0.5;
        KORU::QOR::CTOFTemperatureCompensatedCalibrationConstants compensated;
        compensated.SetCompensation(tof, false, 1, {20.0}, {23.0}, {10.0});
        KORU::QOR::CHalberdCalibrationConstants ionTrap;
        ionTrap.c0 = 50.0;
        ionTrap.c1 = 2.0;
        ionTrap.startPoint = 10.0;
        ionTrap.samplingRate = 2.0;
        ionTrap.option = 2;
        return std::vector<TransformatorPtr>{
            TransformatorOf(KORU::QOR::CCalibrator(tof)),
            TransformatorOf(KORU::QOR::CCalibrator(tof2)),
            TransformatorOf(KORU::QOR::CCalibrator(compensated)),
            TransformatorOf(KORU::QOR::CCalibrator(KORU::QOR::CLinearCalibrationConstants(100.0, 0.25))),
            TransformatorOf(KORU::QOR::CCalibrator(ionTrap)),
        };
    }();
    return calibrations;
}

void UseRecalibration(const TransformatorPtr& transformator)
{
    std::string text;
    KORU::TEST::FuzzStep([&] { transformator->GetText(text); });
    KORU::TEST::FuzzStep(
        [&]
        {
            const double mass = transformator->RawToMass(20000.0);
            transformator->MassToRaw(mass);
            std::vector<double> masses;
            transformator->RawToMasses({0.0, 1.0, 5000.0, 1e6}, masses);
        });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<TransformatorPtr>& spectra = SpectrumCalibrations();
    static const KORU::TEST::CScratchDir folder("amifuzz");
    folder.Write(CCalibratorDataFile::FileName, std::string(reinterpret_cast<const char*>(data), size));
    CCalibratorAmiInterface file;
    bool loaded = false;
    KORU::TEST::FuzzStep([&] { loaded = file.LoadReferenceCalibrators(folder.Str().c_str()); });
    if (!loaded)
    {
        return 0;
    }
    file.HasRecalibrations();
    const uint32_t spectrumCount = static_cast<uint32_t>(
        std::min<size_t>(file.GetOrganizer().m_LockMassCalibrationMgr.GetCalibrationDataCount(), 8) + 1);
    for (uint32_t index = 0; index < spectrumCount; ++index)
    {
        for (const TransformatorPtr& spectrum : spectra)
        {
            for (const bool negative : {false, true})
            {
                for (const uint32_t mode : {0u, 1u, 3u})
                {
                    KORU::TEST::FuzzStep(
                        [&]
                        {
                            TransformatorPtr transformator =
                                Koru::ZOP::CZOPDynPtr<ICalibrationTransformator>(spectrum->Clone());
                            if (file.GetRecalibration(index, negative, mode, transformator) && transformator)
                            {
                                UseRecalibration(transformator);
                            }
                        });
                }
            }
        }
    }
    return 0;
}
