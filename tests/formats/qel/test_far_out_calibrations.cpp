// Stored calibrations that once hung or stalled a reader, as an analysis
// holds them: the spectrum calibration of every spectrum in "calib.bin",
// written by the QEL writer, and the same calibrator as the reference
// calibrator of "Calibrator.ami". Opened through the product server, the
// analysis answers every call, with values or with an error.
#include "DamagedAnalysisSupport.h"

#include "tests/automation/com/ServerReadSupport.h"
#include "tests/calibrationfiles/CalibrationFileBytes.h"
#include "tests/toolbox/calibration/OnceHangingStates.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace KORU::OMRA::QEL::TEST
{
namespace
{

using namespace KORU::NUVOTEST;

// The factory hands back a general object, which is then turned into the transformator interface.
// The caller checks the pointer before it writes spectra with it.
CalibrationTransformatorPtr FromState(const std::vector<uint8_t>& state)
{
    Koru::WUN::CCalibrationTransformatorFactorySerialization serialization;
    Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> object;
    serialization.Deserialize(object, state);
    return Koru::ZOP::CZOPDynPtr<Koru::WUN::ICalibrationTransformator>(object);
}

struct FarOutCase
{
    const char* name;
    std::vector<uint8_t> state;
};

// Four states come ready made. The last two are serialized here, one from a calibrator read from
// text and one from a calibrator built on the first PSD entry. The names double as trace labels
// and folder names, so they have to differ.
std::vector<FarOutCase> FarOutCases()
{
    const HangTest::SOnceHanging hanging = HangTest::OnceHanging();
    std::vector<FarOutCase> cases{{"Kite2", hanging.kite2States[0]},
                                  {"Kite2Cubic", hanging.kite2States[1]},
                                  {"Kite2Shortest", hanging.shortestKite2State},
                                  {"Kite2BelowZero", hanging.belowZeroKite2State}};
    std::vector<uint8_t> fromText;
    KORU::QOR::CCalibrator read(5u);
    std::istringstream in(hanging.kite2Text);
    in >> read;
    read.Serialize(fromText);
    cases.push_back({"Kite2FromText", fromText});
    std::vector<uint8_t> psd;
    KORU::QOR::CCalibrator(hanging.psd[0]).Serialize(psd);
    cases.push_back({"PSD", psd});
    return cases;
}

// Both outcomes pass, but a failed call must bring an error text with it. The main point is that
// the call returns at all.
void ExpectAnAnswer(const CallRead& read)
{
    if (FAILED(read.hr))
    {
        EXPECT_NE(read.error, "");
    }
}

using FarOutCalibrationsThroughTheServer = CProductServer;

TEST_F(FarOutCalibrationsThroughTheServer, AnswerEveryCall)
{
    for (const FarOutCase& c : FarOutCases())
    {
        SCOPED_TRACE(c.name);
        const CalibrationTransformatorPtr calibration = FromState(c.state);
        ASSERT_TRUE(calibration);
        const std::string folder = m_Dir.File(c.name);
        WriteFiveSpectra(folder, calibration);
        std::string text;
        // The entry holds the calibrator as text, so the binary state is loaded once more and
        // serialized in its text form.
        KORU::QOR::CCalibrator::CreateFromBinaryState(c.state)->Serialize(text);
        std::ofstream(folder + "/Calibrator.ami", std::ios::binary)
            << KORU::TEST::CCalibrationFileBytes(1, 1).Entry(0, 0, text).Str();

        const ServerRead read = ReadThroughTheServer(folder);
        // Asserted rather than expected, because the loop below would check nothing if the
        // analysis did not open or gave no spectra.
        ASSERT_EQ(read.open, S_OK) << read.openError;
        ASSERT_EQ(read.count, static_cast<LONG>(kDamagedSpectra));
        ASSERT_EQ(read.spectra.size(), kDamagedSpectra);
        for (const ServerSpectrum& spectrum : read.spectra)
        {
            // The retention time has to succeed for every calibration here; only the profile and
            // line reads may end in an error.
            EXPECT_EQ(spectrum.retentionTime.hr, S_OK);
            ExpectAnAnswer(spectrum.profile);
            ExpectAnAnswer(spectrum.line);
        }
    }
}

} // namespace
} // namespace KORU::OMRA::QEL::TEST
