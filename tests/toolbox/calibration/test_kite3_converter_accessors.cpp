// The Kite3 constants' accessors of the constants converters, against the
// fields of the constants' text form: TOF constants, polynomial list, three
// doubles, the parent polynomial, two integers, the flag, three integers.
#include "toolbox/calibration/Kite2CalibrationConstants.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace KORU::QOR;

namespace
{

// Every field distinct: delay 11, time base 0.25, c0 0.5, c1 2e6, c2 0.125,
// option 2; one local polynomial; doubles 310.5 (tKite), 320.25 (adjusted),
// 1456.75 (parent mass); integers 7 and -3, flag 1; then 1, 1, 0.
const std::string kText = "V1.0CKite3CalibrationConstants "
                          "V3.0CTOFCalibrationConstants 11 0.25 0.5 2000000 0.125 2 "
                          "1 V1.0CCalibPolynomial V1.0VectorDouble 2 1.5 2.5 1000 1 3 "
                          "310.5 320.25 1456.75 "
                          "V1.0CCalibPolynomial V1.0VectorDouble 1 4.5 1456.75 1 3 "
                          "7 -3 1 1 1 0 ";

CKite3CalibrationConstants Read(const std::string& text)
{
    std::istringstream is(text);
    CKite3CalibrationConstants cc;
    CKite3CalibrationConstants::ReadText(is, cc);
    EXPECT_FALSE(is.fail());
    return cc;
}

std::vector<std::string> Words(const std::string& text)
{
    std::istringstream is(text);
    std::vector<std::string> words;
    for (std::string w; is >> w;)
    {
        words.push_back(w);
    }
    return words;
}

} // namespace

TEST(Kite3ConverterAccessors, TheGroupReadOutGivesTheFieldsOfTheTextInParameterOrder)
{
    const CKite3CalibrationConstants cc = Read(kText);
    CTOFCalibrationConstants tof;
    double parentMass = 0.0;
    double tKite = 0.0;
    int32_t option1 = 0;
    int32_t option2 = 0;
    bool flag = false;
    cc.GetConverterValues(tof, parentMass, tKite, option1, option2, flag);
    EXPECT_EQ(tof.delay, 11.0);
    EXPECT_EQ(tof.m_timebase, 0.25);
    EXPECT_EQ(tof.c0, 0.5);
    EXPECT_EQ(tof.c1, 2e6);
    EXPECT_EQ(tof.c2, 0.125);
    EXPECT_EQ(tof.option, 2);
    EXPECT_EQ(parentMass, 1456.75); // the third double
    EXPECT_EQ(tKite, 310.5);        // the first double
    EXPECT_EQ(option1, 7);
    EXPECT_EQ(option2, -3);
    EXPECT_TRUE(flag);

    double scalar = 0.0;
    cc.GetConverterScalar(scalar);
    EXPECT_EQ(scalar, 320.25); // the second double
}

TEST(Kite3ConverterAccessors, TheScalarSetterWritesOnlyTheSecondDoubleOfTheText)
{
    CKite3CalibrationConstants cc = Read(kText);
    cc.SetConverterScalar(333.125);
    std::ostringstream os;
    CKite3CalibrationConstants::WriteText(os, cc);
    const std::vector<std::string> written = Words(os.str());
    std::vector<std::string> expected = Words(kText);
    ASSERT_EQ(written.size(), expected.size());
    // The words after the tag, the TOF constants (7 words) and the list (a
    // count and one polynomial of 8 words): the three doubles.
    constexpr size_t kSecondDouble = 1 + 7 + 1 + 8 + 1;
    expected[kSecondDouble] = "333.125";
    EXPECT_EQ(written, expected);

    double scalar = 0.0;
    Read(os.str()).GetConverterScalar(scalar);
    EXPECT_EQ(scalar, 333.125);
}
