/*
 * Checks that the factory builds calibrator facades from constants, binary states and text, and
 * key objects from keyed states, and that they report what they were built from. Facades are kept
 * in a FacadeHolder and keys in a shared_ptr with InterfaceDeleter, both of which return the
 * object to the factory, so a test declares its factory first and lets it outlive them. Refusals
 * are compared by exception code through Code.
 */
#include "toolbox/calibration/CalibSerializationFactory.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/HPCData.h"
#include "toolbox/calibration/ICRCalibrationConstants.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/PSDCalibrationConstants.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/core/QORException.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

using namespace KORU::QOR;

namespace
{

// Takes over what a factory hands out and gives it back on destruction.
struct FacadeHolder
{
    // A reference, so the factory must outlive the holder. Locals are destroyed in reverse order,
    // which makes declaring the factory first sufficient.
    CalibSerializationFactory& factory;
    // Owned by the holder. Holders are built in place and not copied, since a copy would hand the
    // same object back a second time.
    ICalibSerialization* object;
    ~FacadeHolder() { factory.Destroy(object); }
    // The factory hands out the interface type, and static_cast does no check at run time: a
    // holder may only take a pointer whose object really is a CCalibrator.
    CCalibrator& operator*() const { return *static_cast<CCalibrator*>(object); }
    CCalibrator* operator->() const { return static_cast<CCalibrator*>(object); }
};

// Takes a callable so that the factory call runs inside the try block. 0 means that nothing was
// raised; an exception of another type passes through and fails the test.
uint32_t Code(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const CQORBaseException& e)
    {
        return e.GetCode();
    }
    return 0;
}

// Type and flag are both 0xFFFF. The facade reads this as an uncalibrated state, while the key
// reader refuses it with 1109.
const std::vector<unsigned char> kUncalibrated{0xFF, 0xFF, 0xFF, 0xFF};

} // namespace

TEST(CalibSerializationFactory, TofConstantsGiveAFacadeWhoseStatusReportsValidation)
{
    CalibSerializationFactory factory;
    FacadeHolder valid{factory, factory.CreateFromTofConstants(1000.0, 0.5, 50.0, 1e6, 1e-3)};
    EXPECT_EQ(valid->GetCalibrationMode(), 1u);
    EXPECT_EQ(valid->GetCalibrationError(), 1u);
    CTOFCalibrationConstants constants;
    valid->GetCalibConstants(constants);
    EXPECT_EQ(constants.delay, 1000.0);
    EXPECT_EQ(constants.m_timebase, 0.5);
    EXPECT_EQ(constants.c1, 1e6);
    // The call has no argument for the option, so it keeps its default of -1.
    EXPECT_EQ(constants.option, -1);

    // Only the timebase differs from the valid call. Bad constants do not raise: a facade still
    // comes back, and its error code 109 is the only sign, so callers have to ask for it.
    FacadeHolder invalid{factory, factory.CreateFromTofConstants(1000.0, 0.0, 50.0, 1e6, 1e-3)};
    EXPECT_EQ(invalid->GetCalibrationError(), 109u);
}

TEST(CalibSerializationFactory, HPCArgumentsReachTheRecordWithC0AndC2InPlace)
{
    CalibSerializationFactory factory;
    // The factory takes c0 before c2, while GetAll returns c2 before c0. The different values 5.0
    // and 7.0 would show a swap.
    FacadeHolder facade{factory,
                        factory.CreateFromTofConstantsWithHPC(1000.0, 0.5, 50.0, 1e6, 1e-3, {0.0, 1.0}, 5.0,
                                                              7.0, 100.0, 2000.0, true)};
    const std::unique_ptr<CHPCData> hpc = facade->GetHPCData();
    ASSERT_TRUE(hpc);
    uint32_t order = 0;
    std::vector<double> coefficients;
    double c2 = 0, c0 = 0, lo = 0, hi = 0;
    bool use = false;
    hpc->GetAll(order, coefficients, c2, c0, lo, hi, use);
    EXPECT_EQ(c0, 5.0);
    EXPECT_EQ(c2, 7.0);
    // The order is the number of coefficients less one: {0.0, 1.0} gives 1.
    EXPECT_EQ(order, 1u);
    EXPECT_EQ(lo, 100.0);
    EXPECT_EQ(hi, 2000.0);
    EXPECT_TRUE(use);

    FacadeHolder empty{factory, factory.CreateFromTofConstantsWithHPC(1000.0, 0.5, 50.0, 1e6, 1e-3, {}, 5.0,
                                                                      7.0, 100.0, 2000.0, true)};
    ASSERT_TRUE(empty->GetHPCData());
    EXPECT_FALSE(empty->GetHPCData()->GetUse()) << "an empty coefficient vector switches the record off";
}

TEST(CalibSerializationFactory, ConstantsOfTheOtherCalibrators)
{
    CalibSerializationFactory factory;
    // The two arguments are the start point and the sampling rate. The coefficients are not passed
    // and come out as 0, 1, 0, which leaves a value unchanged.
    FacadeHolder trap{factory, factory.CreateFromHalberdConstants(10.0, 2.0)};
    EXPECT_EQ(trap->GetCalibrationMode(), 2u);
    // The mode is checked either way, the constants only if the facade reports itself calibrated.
    if (trap->IsCalibrated())
    {
        CHalberdCalibrationConstants c;
        trap->GetCalibConstants(c);
        EXPECT_EQ(c.c0, 0.0);
        EXPECT_EQ(c.c1, 1.0);
        EXPECT_EQ(c.c2, 0.0);
        EXPECT_EQ(c.startPoint, 10.0);
        EXPECT_EQ(c.samplingRate, 2.0);
    }

    FacadeHolder linear{factory, factory.CreateFromLinearConstants(100.0, 0.25)};
    EXPECT_EQ(linear->GetCalibrationMode(), 4u);
    if (linear->IsCalibrated())
    {
        double a = 0, b = 0;
        linear->SerializeToLinearConstants(a, b);
        EXPECT_EQ(a, 100.0);
        EXPECT_EQ(b, 0.25);
    }

    // Point count, option, low frequency mode and root flag come first, then low frequency,
    // bandwidth, A, B and C. The values differ between neighbours so that a shifted argument
    // shows.
    FacadeHolder icr{factory, factory.CreateFromIcrConstants(1024, 4, 1, true, 1000.0, 1e6, 1.0, -50.0, 1e8)};
    EXPECT_EQ(icr->GetCalibrationMode(), 3u);
    if (icr->IsCalibrated())
    {
        CICRCalibrationConstants c;
        icr->GetCalibConstants(c);
        EXPECT_EQ(c.pointCount, 1024);
        EXPECT_EQ(c.option, 4);
        EXPECT_EQ(c.lowFrequencyMode, 1);
        EXPECT_TRUE(c.rootFlag);
        EXPECT_EQ(c.lowFrequency, 1000.0);
        EXPECT_EQ(c.bandwidth, 1e6);
        EXPECT_EQ(c.A, 1.0);
        EXPECT_EQ(c.B, -50.0);
        EXPECT_EQ(c.C, 1e8);
    }
}

TEST(CalibSerializationFactory, PsdTypeFollowsTheCoefficients)
{
    CalibSerializationFactory factory;
    // No argument names the type. The calls differ in the three numbers before 0 and 10 and in the
    // closing vector: 2, 6, 1 with an empty vector gives type 3, and 1, 2, 4 with three entries
    // gives type 1.
    FacadeHolder type3{factory,
                       factory.CreateFromPsdConstants(0.0, 0.5, 0.0, 1e6, 0.0, 2.0, 6.0, 1.0, 0, 10, {})};
    FacadeHolder type1{
        factory, factory.CreateFromPsdConstants(0.0, 0.5, 0.0, 1e6, 0.0, 1.0, 2.0, 4.0, 0, 10, {1, 1, 1})};
    EXPECT_EQ(type3->GetCalibrationMode(), 6u);
    ASSERT_TRUE(type3->IsCalibrated());
    CPSDCalibrationConstants c;
    type3->GetCalibConstants(c);
    EXPECT_EQ(c.GetPSDType(), 3);
    // The same object is filled again, so the type 3 left from the first read must be overwritten.
    type1->GetCalibConstants(c);
    EXPECT_EQ(c.GetPSDType(), 1);
}

TEST(CalibSerializationFactory, EmptyAndInvalidStates)
{
    CalibSerializationFactory factory;
    // An uncalibrated state still gives a facade, of mode 5, not null. The key reader returns null
    // only for the form with flag 0.
    FacadeHolder none{factory, factory.CreateFromBinaryState(kUncalibrated)};
    EXPECT_EQ(none->GetCalibrationMode(), 5u);
    EXPECT_EQ(Code([&] { factory.CreateRefCalibKey(kUncalibrated); }), 1109u);
    EXPECT_EQ(factory.CreateRefCalibKey({0xFF, 0xFF, 0x00, 0x00}), nullptr);
    // PSD coefficients can be put only into a PSD state: an uncalibrated one and the TOF state
    // below are both refused with 1114.
    EXPECT_EQ(Code([&] { factory.CreateWithPsdType1Coefficients(kUncalibrated, {1.0}); }), 1114u);
    EXPECT_EQ(Code([&] { factory.CreateWithPsdType2Coefficients(kUncalibrated, {1.0}, {}); }), 1114u);

    std::vector<uint8_t> tof;
    CCalibrator(CTOFCalibrationConstants()).Serialize(tof);
    CTOFCalibrationConstants valid;
    valid.m_timebase = 0.5;
    valid.c1 = 1e6;
    CCalibrator(valid).Serialize(tof);
    EXPECT_EQ(Code([&] { factory.CreateWithPsdType1Coefficients(tof, {1.0}); }), 1114u) << "a TOF state";
    // Six bytes hold the head and the first two bytes of the class record, so the type is known
    // but its constants are cut off.
    const std::vector<unsigned char> truncated(tof.begin(), tof.begin() + 6);
    EXPECT_NE(Code([&] { factory.CreateFromBinaryState(truncated); }), 0u);

    // Null is accepted by both calls; FacadeHolder can therefore destroy whatever it was given.
    factory.Destroy(nullptr);
    factory.DestroyRefCalibKey(nullptr);
}

TEST(CalibSerializationFactory, ReferenceKeysFromTheirStates)
{
    CalibSerializationFactory factory;
    CTOFCalibrationConstants constants;
    constants.m_timebase = 0.5;
    constants.c1 = 1e6;
    CCalibrator facade(constants);
    std::vector<uint8_t> plain;
    facade.Serialize(plain);
    std::vector<uint8_t> keyed;
    facade.SerializeRefCalib(keyed, 1, 2, 3, 4);

    // A readable state without a key gives an object, not null, but its part getters raise.
    // Callers ask HasRefCalibKey before reading a part.
    const std::shared_ptr<IRefCalibKey> none(factory.CreateRefCalibKey(plain), InterfaceDeleter(factory));
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->HasRefCalibKey());
    EXPECT_NE(Code([&] { none->GetRefCalibKeyPart1(); }), 0u);

    const std::shared_ptr<IRefCalibKey> key(factory.CreateRefCalibKey(keyed), InterfaceDeleter(factory));
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->HasRefCalibKey());
    EXPECT_EQ(key->GetRefCalibKeyPart1(), 1);
    EXPECT_EQ(key->GetRefCalibKeyPart2(), 2);
    EXPECT_EQ(key->GetRefCalibKeyPart3(), 3);
    EXPECT_EQ(key->GetRefCalibKeyPart4(), 4);
}

TEST(CalibSerializationFactory, TextAndStatesGiveEqualFacades)
{
    CalibSerializationFactory factory;
    CTOFCalibrationConstants constants;
    // All five constants are set to different values, so that one lost or swapped on any of the
    // three routes breaks the equality with the original.
    constants.delay = 12.5;
    constants.m_timebase = 0.5;
    constants.c0 = 3.0;
    constants.c1 = 1e6;
    constants.c2 = 1e-3;
    CCalibrator original(constants);
    std::ostringstream text;
    text << original;
    FacadeHolder fromText{factory, factory.CreateFromText(text.str())};
    EXPECT_TRUE(*fromText == original);

    std::vector<uint8_t> state;
    original.Serialize(state);
    FacadeHolder fromState{factory, factory.CreateFromBinaryState(state)};
    EXPECT_TRUE(*fromState == original);

    uint16_t type = 0, hpc = 0;
    std::vector<uint8_t> body;
    // The type and the HPC flag travel beside the body here, so all three have to be handed back
    // together.
    original.SerializeToQelQuickInfo(type, hpc, body);
    FacadeHolder fromQuickInfo{factory, factory.CreateFromQelQuickInfo(type, hpc, body)};
    EXPECT_TRUE(*fromQuickInfo == original);

    const std::string truncated = text.str().substr(0, 24);
    // Destroy runs only if the text is accepted after all; Code then gives 0 and the comparison
    // fails, without leaving the facade behind.
    EXPECT_EQ(Code([&] { factory.Destroy(factory.CreateFromText(truncated)); }), 1102u)
        << "a text the reader refuses raises, and the facade is not leaked";
}
