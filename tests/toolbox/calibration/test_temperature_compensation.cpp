/*
 * Checks how TOF and TOF2 calibration constants are corrected for temperature, and how the
 * corrected objects are converted and stored as text. A factor f = 1 + sum((TempCalib - Meas) *
 * Factor) / 1e6 links two sets of constants: the effective c1 is the reference c1 times f, while
 * c2 and c3 are divided by f. SetCompensation takes either set and derives the other; Rebase
 * applies an existing calibration at new temperatures. Base() supplies the starting constants, and
 * Text() and ReadBack() carry objects through the text form.
 */
#include "toolbox/calibration/TOFTemperatureCompensatedCalibrationConstants.h"
#include "toolbox/calibration/VectorDoubleText.h"
#include "toolbox/core/QORException.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace KORU::QOR;

namespace
{

// The fractions 0.25, 0.5 and 0.125 are exact in binary, so untouched constants can be compared
// with EXPECT_EQ. Option 0 can be told apart from the -1 of a default-constructed object.
CTOFCalibrationConstants Base()
{
    CTOFCalibrationConstants cc;
    cc.delay = 100.0;
    cc.m_timebase = 0.25;
    cc.c0 = 0.5;
    cc.c1 = 1000.0;
    cc.c2 = 0.125;
    cc.option = 0;
    return cc;
}

template <class T> std::string Text(const T& cc)
{
    std::ostringstream os;
    T::WriteText(os, cc);
    return os.str();
}

// ReadText fills a default-constructed T, so a member that the text does not carry shows its
// default afterwards.
template <class T> T ReadBack(const std::string& text)
{
    std::istringstream is(text);
    T cc;
    T::ReadText(is, cc);
    return cc;
}

} // namespace

// The three lists start with one element of 0.0 instead of being empty, so a fresh object looks
// like one with a single sensor.
TEST(TemperatureCompensation, DefaultState)
{
    const CTOFTemperatureCompensatedCalibrationConstants cc;
    EXPECT_EQ(cc.compensationMode, 0);
    EXPECT_EQ(cc.TempCalib, std::vector<double>{0.0});
    EXPECT_EQ(cc.Meas, std::vector<double>{0.0});
    EXPECT_EQ(cc.Factor, std::vector<double>{0.0});
    EXPECT_TRUE(cc.upToDate);
    EXPECT_EQ(cc.option, -1);
    EXPECT_EQ(cc.CheckConstants(), 109u); // effective timebase 0
}

TEST(TemperatureCompensation, SetCompensationWithEffectiveConstantsUndoesTheFactorOnTheReferences)
{
    CTOFTemperatureCompensatedCalibrationConstants cc;
    // One sensor, 2 degrees warmer than at calibration, 5 ppm per degree.
    cc.SetCompensation(Base(), true, 1, {20.0}, {22.0}, {5.0});
    // f = -2 * 5 / 1e6 + 1 = 0.99999. The flag true marks Base() as the effective set, so the
    // reference is found by undoing f: c1Ref is about 1000.01.
    const double f = (20.0 - 22.0) * 5.0 / 1e6 + 1.0;
    EXPECT_EQ(cc.effective, Base());
    EXPECT_DOUBLE_EQ(cc.c1Ref, 1000.0 / f);
    EXPECT_DOUBLE_EQ(cc.c2Ref, f * 0.125);
    EXPECT_TRUE(cc.upToDate);

    // With the flag false, Base() is the reference set: c1Ref stays 1000 and the effective c1
    // drops to 999.99.
    CTOFTemperatureCompensatedCalibrationConstants ref;
    ref.SetCompensation(Base(), false, 1, {20.0}, {22.0}, {5.0});
    EXPECT_DOUBLE_EQ(ref.c1Ref, 1000.0);
    EXPECT_DOUBLE_EQ(ref.effective.c1, f * 1000.0);
    EXPECT_DOUBLE_EQ(ref.effective.c2, 0.125 / f);
    EXPECT_TRUE(ref.upToDate);
}

TEST(TemperatureCompensation, SeveralSensorsSumTheirCorrections)
{
    CTOFTemperatureCompensatedCalibrationConstants cc;
    // Mode 3 sums over the lists: -1 * 4 + 2 * 1 = -2 ppm, so f = 0.999998.
    cc.SetCompensation(Base(), false, 3, {20.0, 30.0}, {21.0, 28.0}, {4.0, 1.0});
    const double f = ((20.0 - 21.0) * 4.0 + (30.0 - 28.0) * 1.0) / 1e6 + 1.0;
    EXPECT_DOUBLE_EQ(cc.effective.c1, f * 1000.0);

    CTOF2TemperatureCompensatedCalibrationConstants two;
    CTOF2CalibrationConstants base2(Base());
    base2.c3 = 0.002;
    // The same two sensors need mode 2 in this class, where the other class uses mode 3.
    two.SetCompensation(base2, false, 2, {20.0, 30.0}, {21.0, 28.0}, {4.0, 1.0});
    const double f2 = ((20.0 - 21.0) * 4.0 + (30.0 - 28.0) * 1.0) * 1e-6 + 1.0;
    EXPECT_DOUBLE_EQ(two.effective.c1, f2 * 1000.0);
    EXPECT_DOUBLE_EQ(two.effective.c3, 0.002 / f2);
}

TEST(TemperatureCompensation, FactorOfZeroLeavesConstantsUncorrected)
{
    CTOFTemperatureCompensatedCalibrationConstants cc;
    // -1 * 1e6 / 1e6 + 1 gives exactly 0, which cannot serve as a divisor. The constants stay as
    // given and upToDate turns false to report it.
    cc.SetCompensation(Base(), false, 1, {20.0}, {21.0}, {1e6});
    EXPECT_EQ(cc.effective, Base());
    EXPECT_FALSE(cc.upToDate);
}

TEST(TemperatureCompensation, ShortTemperatureVectorsGiveNoFactor)
{
    // Factor lists three sensors but only one temperature each is known.
    CTOFTemperatureCompensatedCalibrationConstants cc;
    // Unlike a factor of zero, missing temperatures count as no correction at all, so upToDate
    // stays true.
    cc.SetCompensation(Base(), false, 3, {20.0}, {25.0}, {1.0, 2.0, 3.0});
    EXPECT_EQ(cc.effective, Base());
    EXPECT_TRUE(cc.upToDate);
    CTOFTemperatureCompensatedCalibrationConstants one;
    one.SetCompensation(Base(), false, 1, {}, {}, {});
    EXPECT_EQ(one.effective, Base());
    CTOF2TemperatureCompensatedCalibrationConstants two;
    two.SetCompensation(CTOF2CalibrationConstants(Base()), false, 3, {20.0, 1.0}, {25.0}, {1.0, 2.0});
    EXPECT_EQ(two.effective, CTOF2CalibrationConstants(Base()));
}

TEST(TemperatureCompensation, RebaseCorrectsTheSourceCalibrationOnce)
{
    CTOFTemperatureCompensatedCalibrationConstants source;
    source.SetCompensation(Base(), true, 1, {20.0}, {20.0}, {10.0});
    CTOFTemperatureCompensatedCalibrationConstants moved;
    // The source was calibrated and measured at 20 degrees, so its reference c1 is 1000. At 23
    // degrees f = -3 * 10 / 1e6 + 1 = 0.99997, which makes the effective c1 999.97.
    moved.Rebase(source, {23.0});
    const double f = (20.0 - 23.0) * 10.0 / 1e6 + 1.0;
    EXPECT_EQ(moved.TempCalib, std::vector<double>{20.0});
    EXPECT_EQ(moved.Meas, std::vector<double>{23.0});
    EXPECT_DOUBLE_EQ(moved.c1Ref, 1000.0);
    EXPECT_DOUBLE_EQ(moved.effective.c1, f * 1000.0);
    EXPECT_TRUE(moved.upToDate);

    // Source and target are the same object here, so Rebase must not lose source values by
    // overwriting them early. Applying f twice would give about 999.94 instead of 999.97.
    moved.Rebase(moved, {23.0}); // rebasing onto itself: no change of temperature
    EXPECT_DOUBLE_EQ(moved.effective.c1, f * 1000.0);
}

// The mode comes from the list lengths: one element gives 1, empty lists give 2, several give 3.
// Factor and TempCalib of different lengths make the call fail.
TEST(TemperatureCompensation, GetCompensationInfersTheMode)
{
    CTOFTemperatureCompensatedCalibrationConstants cc;
    // -5 is not a mode, so reading 1 afterwards proves that the call wrote it.
    int32_t mode = -5;
    std::vector<double> t, f;
    double a, b, c;
    EXPECT_TRUE(cc.GetCompensation(mode, t, f, a, b, c));
    EXPECT_EQ(mode, 1);
    cc.Factor = {1.0, 2.0};
    cc.TempCalib = {1.0, 2.0, 3.0};
    EXPECT_FALSE(cc.GetCompensation(mode, t, f, a, b, c));
    cc.Factor.clear();
    cc.TempCalib.clear();
    EXPECT_TRUE(cc.GetCompensation(mode, t, f, a, b, c));
    EXPECT_EQ(mode, 2);
    cc.Factor = cc.TempCalib = {1.0, 2.0};
    EXPECT_TRUE(cc.GetCompensation(mode, t, f, a, b, c));
    EXPECT_EQ(mode, 3);

    CTOF2TemperatureCompensatedCalibrationConstants two;
    double d, e;
    // The TOF2 class refuses a fresh object, whereas the TOF class accepted one; setting its
    // compensationMode to 2 is enough to make the call succeed.
    EXPECT_FALSE(two.GetCompensation(mode, t, f, a, b, c, d, e));
    two.compensationMode = 2;
    EXPECT_TRUE(two.GetCompensation(mode, t, f, a, b, c, d, e));
}

TEST(TemperatureCompensation, ConversionsBetweenTheTwoClassesMapTheModes)
{
    struct Case
    {
        int32_t tofMode, tof2Mode;
    };
    // TOF modes 1 and 3 both become TOF2 mode 2, so the number of sensors can no longer be told
    // from the mode. The constant c3, unknown to TOF, starts at 0.
    for (const Case c : {Case{0, 0}, Case{2, 1}, Case{1, 2}, Case{3, 2}})
    {
        CTOFTemperatureCompensatedCalibrationConstants tof;
        tof.compensationMode = c.tofMode;
        tof.effective = Base();
        tof.c2Ref = 3.0;
        const CTOF2TemperatureCompensatedCalibrationConstants two(tof);
        EXPECT_EQ(two.compensationMode, c.tof2Mode) << c.tofMode;
        EXPECT_EQ(two.effective.c3, 0.0);
        EXPECT_EQ(two.c2Ref, 3.0);
    }
    // On the way back, modes 2 and 3 both give 1, so a TOF object in mode 3 returns from a round
    // trip in mode 1.
    for (const Case c : {Case{0, 0}, Case{2, 1}, Case{1, 2}, Case{1, 3}})
    {
        CTOF2TemperatureCompensatedCalibrationConstants two;
        two.compensationMode = c.tof2Mode;
        const CTOFTemperatureCompensatedCalibrationConstants tof(two);
        EXPECT_EQ(tof.compensationMode, c.tofMode) << c.tof2Mode;
    }
}

TEST(TemperatureCompensationText, SeveralSensorsRoundTrip)
{
    CTOFTemperatureCompensatedCalibrationConstants cc;
    // 4/3 and 1/7 have no finite decimal form, which puts the number of digits written to the
    // test.
    cc.SetCompensation(Base(), true, 3, {20.1, 30.2}, {21.3, 28.4}, {4.0 / 3.0, 1.0 / 7.0});
    const std::string text = Text(cc);
    EXPECT_NE(text.find(" 3 V1.0VectorDouble 2 "), std::string::npos) << text;
    EXPECT_NE(text.find("  V1.0VectorDouble"), std::string::npos) << text; // two blanks after a vector
    const auto back = ReadBack<CTOFTemperatureCompensatedCalibrationConstants>(text);
    EXPECT_EQ(back, cc);
}

TEST(TemperatureCompensationText, OneSensorTextIsExact)
{
    CTOFTemperatureCompensatedCalibrationConstants cc;
    cc.SetCompensation(Base(), true, 1, {20.0}, {20.0}, {5.0});
    // After the tagged effective constants come the mode, TempCalib, Meas, Factor, the three
    // reference constants and upToDate. One sensor is written as plain numbers without a vector
    // tag, and the trailing blank belongs to the format.
    EXPECT_EQ(Text(cc), "V1.0CTOFTemperatureCompensatedCalibrationConstants "
                        "V3.0CTOFCalibrationConstants 100 0.25 0.5 1000 0.125 0 "
                        "1 20 20 5 0.5 1000 0.125 1 ");
    EXPECT_EQ(ReadBack<CTOFTemperatureCompensatedCalibrationConstants>(Text(cc)), cc);
}

TEST(TemperatureCompensationText, TOF2ModeThreeIsWrittenAsTwo)
{
    CTOF2TemperatureCompensatedCalibrationConstants cc;
    // Mode 3 is accepted as a list mode but does not survive the text; the lists and effective
    // constants do.
    cc.SetCompensation(CTOF2CalibrationConstants(Base()), true, 3, {1.0, 2.0}, {1.5, 2.5}, {0.5, 0.25});
    const auto back = ReadBack<CTOF2TemperatureCompensatedCalibrationConstants>(Text(cc));
    EXPECT_EQ(back.compensationMode, 2);
    EXPECT_EQ(back.Factor, cc.Factor);
    EXPECT_EQ(back.effective, cc.effective);
}

TEST(TemperatureCompensationText, ReaderAcceptsTheOtherTagAndRefusesTheRest)
{
    // After the constants, 2 is the mode, 7 8 9 are the single-sensor values, 10 11 12 the
    // reference constants and 0 is upToDate. The leading blank separates the tag put in front.
    const std::string body = " V3.0CTOFCalibrationConstants 1 2 3 4 5 1 2 7 8 9 10 11 12 0 ";
    const auto cc =
        ReadBack<CTOFTemperatureCompensatedCalibrationConstants>("V1.0CWexaCalibrationConstants" + body);
    EXPECT_EQ(cc.compensationMode, 2);
    EXPECT_EQ(cc.Meas, std::vector<double>{8.0});
    EXPECT_FALSE(cc.upToDate);
    EXPECT_EQ(cc.option, -1); // the object's own option is not in the text

    // One text has an unknown version and the other ends before Factor; both must raise the same
    // code. The explicit std::string keeps the two list elements of one type, which the loop needs
    // to deduce the list.
    for (const std::string& text : {"V2.0CTOFTemperatureCompensatedCalibrationConstants" + body,
                                    std::string("V1.0CTOFTemperatureCompensatedCalibrationConstants "
                                                "V3.0CTOFCalibrationConstants 1 2 3 4 5 1 2 7 8")})
    {
        std::istringstream is(text);
        CTOFTemperatureCompensatedCalibrationConstants target;
        try
        {
            CTOFTemperatureCompensatedCalibrationConstants::ReadText(is, target);
            ADD_FAILURE() << text;
        }
        catch (const CQORSerializeException& e)
        {
            EXPECT_EQ(e.GetCode(), 1103u);
        }
    }
}
