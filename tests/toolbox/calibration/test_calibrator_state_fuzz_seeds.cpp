// Runs the calibrator-state fuzz entry (fuzz/CalibratorStateFuzz.cpp) over
// a calibrator of every calibration mode in each stored form the facade
// writes: its text, its binary state, its reference-key form and its split
// binary state; besides them the four-byte special states and the text of
// mode 8.
#include "CalibratorTestSupport.h"
#include "IcrSpaceChargeTestSupport.h"
#include "Kite2TestSupport.h"
#include "OnceHangingStates.h"

#include "tests/support/FuzzSeedRun.h"
#include "tests/support/TofConstants.h"
#include "toolbox/calibration/HPCData.h"
#include "toolbox/calibration/ICRCalibrationConstants.h"
#include "toolbox/calibration/Kite2CalibrationConstants.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/PSDCalibrationConstants.h"
#include "toolbox/calibration/TOFTemperatureCompensatedCalibrationConstants.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace KORU::QOR;

std::vector<CCalibrator> EveryMode()
{
    const CTOFCalibrationConstants tof = KORU::TEST::TofCalibrationConstants(1000.0, 0.5);
    CTOF2CalibrationConstants tof2(tof);
    tof2.c3 = 1e-6;
    tof2.dm = 0.5;
    CHalberdCalibrationConstants ionTrap;
    ionTrap.c0 = 50.0;
    ionTrap.c1 = 2.0;
    ionTrap.c2 = 1e-4;
    ionTrap.startPoint = 10.0;
    ionTrap.samplingRate = 2.0;
    ionTrap.option = 2;
    CICRCalibrationConstants icr;
    icr.option = 4;
    icr.pointCount = 1024;
    icr.lowFrequency = 1000.0;
    icr.bandwidth = 1e6;
    icr.C = 1e8;
    icr.B = -50.0;
    CPSDCalibrationConstants psdType1;
    psdType1.SetType1(FragmentTest::UnitTof(), {0.0, 0.5, 0.01}, 2.0, 1.0, 10.0, 50, 5000);
    CPSDCalibrationConstants psdType3;
    psdType3.SetType3(FragmentTest::UnitTof(), 2.0, 1.0, 10.0, 50, 5000);
    CTOFTemperatureCompensatedCalibrationConstants compensated;
    compensated.SetCompensation(tof, false, 1, {20.0}, {23.0}, {10.0});
    CTOF2TemperatureCompensatedCalibrationConstants compensated2;
    compensated2.SetCompensation(tof2, false, 2, {20.0, 30.0}, {23.0, 30.0}, {10.0, 5.0});
    CCalibrator withHpc(tof);
    withHpc.SetHPCData(CHPCData({0.01, 1e-5}, 0.5, 0.25, 100.0, 3000.0, true));
    CCalibrator saved(tof);
    saved.SaveCalibConstants();
    saved.SetMainCalibConstants(0.7, 1.2e6, -2e-4);
    saved.SetIndexOffset(4);
    saved.SetIndexBounds(5, 900);
    return {
        CCalibrator(tof),
        withHpc,
        saved,
        CCalibrator(ionTrap),
        CCalibrator(icr),
        CCalibrator(CLinearCalibrationConstants(100.0, 0.25)),
        CCalibrator(psdType1),
        CCalibrator(psdType3),
        CCalibrator(Kite2Test::KITEConstants()),
        CCalibrator(compensated),
        CCalibrator(Kite2Test::Kite2Constants()),
        CCalibrator(IcrSpaceChargeTest::Mode14WithCorrection()),
        CCalibrator(tof2),
        CCalibrator(compensated2),
    };
}

const char* const kSlowInputs[] = {
    "01060000000050c80400d06000000000000000f03f00000000000000000000000080842e4100000000000000000000000000010040"
    "000000000000f0860056332e304343616c696272613002003300f71300000000030000000000000000000000000000000000000000"
    "000000acbf0000000000000100d1000000d45d0600806000000000000000000000000000",
    "0306000000000000000000000000000000000000e0bf7b14010061100016860a0000000000002700000056332e04434b4954454361"
    "6c696272ffff0500ffffff0f43616c69627200000003000000000000001300f7fc0000000000000000000000000000000000000000"
    "000000acbf00000000000001000000000000000000000000000000",
    "03070000000000000000000000000000000000f03f00000000000000000000000080842e41000000003a2076616c7565206973206e6f"
    "7420646566696e6564000080842e41000000000000894000004e344b4f525533514f5231394943616c696253657269616c680000000300"
    "00000000000000000000000000000000000000000000f03facbf00000000000001000000000000000000000000000000",
};

std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
    {
        bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::vector<uint8_t> Form(uint8_t form, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> seed{form};
    seed.insert(seed.end(), payload.begin(), payload.end());
    return seed;
}

std::vector<uint8_t> SplitSeed(CCalibrator& calibrator)
{
    uint16_t typeCode = 0;
    uint16_t hpcFlag = 0;
    std::vector<uint8_t> body;
    calibrator.SerializeToSplitState(typeCode, hpcFlag, body);
    std::vector<uint8_t> split(4 + body.size());
    std::memcpy(split.data(), &typeCode, 2);
    std::memcpy(split.data() + 2, &hpcFlag, 2);
    std::copy(body.begin(), body.end(), split.begin() + 4);
    return Form(3, split);
}

// The stored states that once hung or stalled a reader (OnceHangingStates.h):
// three Kite2 binary states with the far search bounds, the first of them
// in text form, five PSD split states, and a Kite2 state whose upper search
// bound lies far below 0.
std::vector<std::vector<uint8_t>> OnceHangingStates()
{
    std::vector<std::vector<uint8_t>> seeds;
    const HangTest::SOnceHanging hanging = HangTest::OnceHanging();
    for (const std::vector<uint8_t>& state : hanging.kite2States)
    {
        seeds.push_back(Form(1, state));
    }
    seeds.push_back(Form(1, hanging.shortestKite2State));
    seeds.push_back(Form(0, KORU::TEST::FuzzBytes(hanging.kite2Text)));
    for (CCalibrator psd : hanging.psd)
    {
        seeds.push_back(SplitSeed(psd));
    }
    seeds.push_back(Form(1, hanging.belowZeroKite2State));
    return seeds;
}

TEST(CalibratorStateFuzzSeeds, TheReadersTakeEveryModeInEveryFormTheirCutsAndInvertedBytes)
{
    std::vector<std::vector<uint8_t>> seeds;
    for (CCalibrator& calibrator : EveryMode())
    {
        SCOPED_TRACE(calibrator.GetCalibrationMode());
        std::string text;
        calibrator.Serialize(text);
        seeds.push_back(Form(0, std::vector<uint8_t>(text.begin(), text.end())));
        std::vector<uint8_t> state;
        calibrator.Serialize(state);
        seeds.push_back(Form(1, state));
        // The reference-key form, of the calibrators that have one.
        std::vector<uint8_t> keyed;
        try
        {
            calibrator.SerializeRefCalib(keyed, 1, 2, 3, 4);
            seeds.push_back(Form(2, keyed));
        }
        catch (const std::exception&)
        {
        }
        seeds.push_back(SplitSeed(calibrator));
        // Mode 8 is read as mode 9.
        if (calibrator.GetCalibrationMode() == 9)
        {
            const size_t mode = text.find(" 9 ");
            ASSERT_NE(mode, std::string::npos);
            text[mode + 1] = '8';
            seeds.push_back(Form(0, std::vector<uint8_t>(text.begin(), text.end())));
        }
    }
    for (const uint8_t form : std::initializer_list<uint8_t>{1, 2})
    {
        seeds.push_back(Form(form, {0xFF, 0xFF, 0xFF, 0xFF}));
        seeds.push_back(Form(form, {0xFF, 0xFF, 0x00, 0x00}));
    }
    // The Kite3 constants' text and the vector form, which the entry also
    // reads from every text.
    CKite3CalibrationConstants kite3;
    kite3.SetTOFConstants(FragmentTest::UnitTof(), 1000.0, 50.0, 100, 80000, false);
    kite3.SetPolynomials({FragmentTest::Poly({100.0, 1000.0, 0.01}, 1000.0, 1.0, 60.0)});
    std::ostringstream kite3Text;
    CKite3CalibrationConstants::WriteText(kite3Text, kite3);
    seeds.push_back(Form(0, KORU::TEST::FuzzBytes(kite3Text.str())));
    seeds.push_back(Form(0, KORU::TEST::FuzzBytes("V1.0VectorDouble 3 1.5 -2e300 4")));
    // Inputs that once took many seconds: a KITE split state whose
    // interval ends far below 0, and PSD states whose mass range lies far
    // beyond the integers a double can step through.
    for (const char* hex : kSlowInputs)
    {
        seeds.push_back(FromHex(hex));
    }
    KORU::TEST::RunFuzzSeeds("calibrator", seeds, 64);
}

// Each state that once hung or stalled a reader is read, used, written back
// and read again by the entry, whole and cut or inverted at a few places.
TEST(CalibratorStateFuzzSeeds, TheStatesThatOnceHungOrStalledAReaderReturn)
{
    const std::vector<std::vector<uint8_t>> seeds = OnceHangingStates();
    ASSERT_EQ(seeds.size(), 10u);
    // The forms and type codes: binary Kite2 states, the text, split PSD
    // states, a binary Kite2 state.
    for (size_t k = 0; k < seeds.size(); ++k)
    {
        const std::vector<uint8_t> head = k == 3            ? std::vector<uint8_t>{0}
                                          : k < 3 || k == 9 ? std::vector<uint8_t>{1, 8, 0, 0}
                                                            : std::vector<uint8_t>{3, 6, 0, 0};
        EXPECT_EQ(std::vector<uint8_t>(seeds[k].begin(),
                                       seeds[k].begin() + static_cast<std::ptrdiff_t>(head.size())),
                  head)
            << k;
    }
    KORU::TEST::RunFuzzSeeds("hung", seeds, 4);
}

} // namespace
