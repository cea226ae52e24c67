/*
 * Converts calibrator facades to transformators with ToTransformator and back with ToCalibrator,
 * and compares what returns with what went in. BridgeCases supplies the facades for the
 * parameterized round trip. The other tests look at single values on the way: index bounds,
 * offsets that are not whole numbers, the null transformator, temperature factors and the
 * constants that GetMainCalibConstants extracts. CKiteTransformator serves the error path of that
 * extraction.
 */
#include "WunTestSupport.h"

#include "objectmodel/ZopValues.h"
#include "objectmodel/wun/ICalibrationTransformatorIndexBoundsChecker.h"
#include "toolbox/calibration/KITECalibrationConstants.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "wun/CalibrationConstantsObjects.h"

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace KORU::TEST::WUN;
using namespace Koru::WUN;
using namespace Koru::WUN::Transformation;
using TransformatorPtr = ZOP::CZOPPtr<ICalibrationTransformator>;

namespace
{

// The bridge keeps its factory-serialization from the first use on, so the
// library's classes are registered before any test runs.
const bool kRegistered = (RegisterClasses(), true);

// A compensated facade in the form its binary state restores: effective
// constants and measured temperature, with factors of its own.
CCalibrator MeasuredTCTOF()
{
    KORU::QOR::CTOFTemperatureCompensatedCalibrationConstants cc;
    cc.SetMeasurement(TOFConstants(), {23.0}, 1);
    cc.Factor = {10.0};
    return CCalibrator(cc);
}

CCalibrator MeasuredTCTOF2()
{
    KORU::QOR::CTOF2TemperatureCompensatedCalibrationConstants cc;
    // The list of temperatures, the last argument and the list of factors go together: two
    // temperatures, 2 and two factors here, against one, 1 and one in MeasuredTCTOF.
    cc.SetMeasurement(TOF2Constants(), {23.0, 24.0}, 2);
    cc.Factor = {10.0, 5.0};
    return CCalibrator(cc);
}

std::vector<CalibratorCase> BridgeCases()
{
    std::vector<CalibratorCase> cases = AllCalibrators();
    // Selection is by position, so the order inside AllCalibrators() matters: a kind inserted
    // among its first five entries pushes another one out of this list.
    cases.resize(5); // the kinds whose binary state carries everything
    cases.push_back({"MeasuredTemperatureCompensatedTOF", MeasuredTCTOF});
    cases.push_back({"MeasuredTemperatureCompensatedTOF2", MeasuredTCTOF2});
    // This relies on the space-charge case being the last entry of AllCalibrators(); a case
    // appended there would be picked up here instead.
    cases.push_back(AllCalibrators().back()); // ICR with space charge
    cases.push_back({"PSD", [] { return CCalibrator(PSDConstants()); }});
    return cases;
}

// A transformator whose functional constants offer no computation form.
class CKiteTransformator final : public ZOP::CObjectBase, public ICalibrationTransformator
{
public:
    // A fresh object is a full clone because the class has no data members.
    ZOP::CZOPPtr<ZOP::IObject> Clone() const override { return ZOP::NewZOPObject<CKiteTransformator>(); }
    void GetText(std::string& text) const override { text = "kite"; }
    double GetIndexOffset() const override { return 0.0; }
    void GetFunctionalConstants(ZOP::CZOPPtr<ICalibrationConstantsFunctional>& constants) const override
    {
        // The handle is filled, so a caller gets past a null check and fails only when it looks
        // for the computation form.
        constants = MakeFunctionalConstants(7, KORU::QOR::CKITECalibrationConstants(), nullptr);
    }
    void SetFunctionalConstants(const ZOP::CZOPPtr<ICalibrationConstantsFunctional>&) override {}
    // The handle is left as the caller passed it, so one that was empty stays empty.
    void GetPhysicalConstants(ZOP::CZOPPtr<ICalibrationConstantsPhysical>&) const override {}
    void GetAdditionalParameter(ZOP::CZOPPtr<IAdditionalParameter>&) const override {}
    int32_t GetCalibrationTypeCode() const override { return -1; }
    int32_t GetCalibrationMode() const override { return 7; }
    void SetIndexOffset(double) override {}
};

} // namespace

class BridgeRoundTrip : public ::testing::TestWithParam<CalibratorCase>
{
};

TEST_P(BridgeRoundTrip, CalibratorComesBackEqualWithOffsetAndBounds)
{
    ASSERT_TRUE(kRegistered);
    CCalibrator facade = GetParam().make();
    ASSERT_TRUE(facade.IsCalibrated()) << "calibrator did not calibrate";
    // The first round trip runs before any offset or bounds are set, so a failure here lies in the
    // constants themselves.
    EXPECT_TRUE(ToCalibrator(ToTransformator(facade)) == facade);

    facade.SetIndexOffset(3);
    facade.SetIndexBounds(5, 4000);
    const TransformatorPtr t = ToTransformator(facade);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetIndexOffset(), 3.0);
    EXPECT_TRUE(ZOP::CZOPDynPtr<ICalibrationTransformatorIndexBoundsChecker>(t));
    EXPECT_TRUE(ToCalibrator(t) == facade);

    // A negative offset comes back as itself, too.
    facade.SetIndexOffset(-3);
    // The bounds 5 to 4000 are still set, so the negative offset travels together with them.
    EXPECT_EQ(ToTransformator(facade)->GetIndexOffset(), -3.0);
    EXPECT_TRUE(ToCalibrator(ToTransformator(facade)) == facade);
}

// GoogleTest uses these names in the test names, so each case name must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, BridgeRoundTrip, ::testing::ValuesIn(BridgeCases()),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(BridgeToTransformator, IndexBoundsGiveACheckerWithTheOpenSideAtTheLimit)
{
    CCalibrator facade(TOFConstants());
    EXPECT_FALSE(ZOP::CZOPDynPtr<ICalibrationTransformatorIndexBoundsChecker>(ToTransformator(facade)))
        << "without bounds no checker is made";

    facade.SetIndexBounds(5, 2147483647u);
    ZOP::CZOPDynPtr<ICalibrationTransformatorIndexBoundsChecker> checker(ToTransformator(facade));
    ASSERT_TRUE(checker);
    EXPECT_EQ(checker->GetLowerIndexBound(), 5.0);
    EXPECT_EQ(checker->GetUpperIndexBound(), 2147483647.0);

    // A negative lower bound counts as open: -5 reaches the checker as -2147483648, while the
    // upper bound 100 is kept.
    facade.SetIndexBounds(-5, 100);
    checker = ZOP::CZOPDynPtr<ICalibrationTransformatorIndexBoundsChecker>(ToTransformator(facade));
    ASSERT_TRUE(checker);
    EXPECT_EQ(checker->GetLowerIndexBound(), -2147483648.0);
    EXPECT_EQ(checker->GetUpperIndexBound(), 100.0);
    int32_t lower = 0, upper = 0;
    // On the way back the open side stays at the int32_t minimum; the original -5 is not restored.
    ASSERT_TRUE(ToCalibrator(checker).GetIndexBounds(lower, upper));
    EXPECT_EQ(lower, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(upper, 100);
}

TEST(BridgeToCalibrator, IndexOffsetIsRoundedAndSaturated)
{
    struct Case
    {
        double offset;
        int32_t expected;
    };
    // Halves round up here (2.5 gives 3), and -0.7 gives -1 instead of being cut to 0. Values
    // beyond int32_t must be limited before the cast, since casting an out-of-range double is
    // undefined. NaN needs its own handling because every ordered comparison with it is false.
    const Case cases[] = {
        {2.4, 2},
        {2.5, 3},
        {-0.7, -1},
        {-2.4, -2},
        {-2.6, -3},
        {-3.0, -3},
        {1e12, std::numeric_limits<int32_t>::max()},
        {-1e12, std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    const TransformatorPtr t = ToTransformator(CCalibrator(TOFConstants()));
    ASSERT_TRUE(t);
    for (const Case& c : cases)
    {
        // The offset is set on the transformator, which takes a double; one object serves all
        // cases, each overwriting the offset of the case before.
        t->SetIndexOffset(c.offset);
        EXPECT_EQ(ToCalibrator(t).GetIndexOffset(), c.expected) << c.offset;
    }
}

TEST(BridgeNone, NoCalibrationGivesNoTransformatorAndBack)
{
    EXPECT_FALSE(ToTransformator(CCalibrator(5u)));
    EXPECT_FALSE(ToTransformator(CCalibrator(1u))) << "a facade of a mode but not calibrated";
    CCalibrator none = ToCalibrator(TransformatorPtr());
    // Mode 5 with error 100 is the state a null transformator turns into, the counterpart of the
    // uncalibrated facade of mode 5 above.
    EXPECT_EQ(none.GetCalibrationMode(), 5u);
    EXPECT_EQ(none.GetCalibrationError(), 100u);
}

TEST(BridgeToTransformator, CarriesTheTemperatureCompensationFactors)
{
    CCalibrator facade = MeasuredTCTOF();
    ASSERT_TRUE(facade.IsCalibrated()) << "temperature-compensated calibrator did not calibrate";
    const TransformatorPtr t = ToTransformator(facade);
    ASSERT_TRUE(t);
    ZOP::CZOPPtr<ICalibrationConstantsFunctional> functional;
    t->GetFunctionalConstants(functional);
    ZOP::CZOPDynPtr<ICalibrationConstantsFunctionalTemperatureCompensation> tc(functional);
    ASSERT_TRUE(tc);
    std::vector<double> factors;
    tc->GetFactorList(factors);
    EXPECT_EQ(factors, std::vector<double>{10.0});

    // The factors come back into the facade from the transformator, not from
    // the binary state (which does not hold them).
    tc->SetFactorList({7.0});
    t->SetFunctionalConstants(functional);
    KORU::QOR::CTOFTemperatureCompensatedCalibrationConstants back;
    ToCalibrator(t).GetCalibConstants(back);
    EXPECT_EQ(back.Factor, std::vector<double>{7.0});
}

TEST(BridgeMainConstants, ComputationFormWithTheTOFConstantConverted)
{
    // The value -1 marks the outputs as unwritten, which lets the null case prove that nothing was
    // stored.
    double c0 = -1.0, c1 = -1.0, c2 = -1.0;
    GetMainCalibConstants(TransformatorPtr(), c0, c1, c2);
    EXPECT_EQ(c0, -1.0) << "nothing is written for a null transformator";

    const auto tof = TOFConstants();
    GetMainCalibConstants(ToTransformator(CCalibrator(tof)), c0, c1, c2);
    EXPECT_EQ(c0, tof.c0);
    // c1 passes through a root and back, so it is compared with a tolerance of a few last digits;
    // c0 and c2 are copied through and must match exactly.
    EXPECT_DOUBLE_EQ(c1, tof.c1);
    EXPECT_EQ(c2, tof.c2);

    const auto tof2 = TOF2Constants();
    GetMainCalibConstants(ToTransformator(CCalibrator(tof2)), c0, c1, c2);
    EXPECT_DOUBLE_EQ(c1, tof2.c1);
    EXPECT_EQ(c2, tof2.c2) << "the cubic form is read for its quadratic part";

    const TransformatorPtr linear = ToTransformator(CCalibrator(LinearConstants()));
    if (linear)
    {
        GetMainCalibConstants(linear, c0, c1, c2);
        EXPECT_EQ(c0, 100.0);
        EXPECT_EQ(c1, 0.25) << "not a time-of-flight mode: c1 is not converted";
        EXPECT_EQ(c2, 0.0);
    }

    // The exception is caught by hand so that its text can be checked too; an exception of another
    // type leaves the test body and is reported by GoogleTest as a failure.
    try
    {
        GetMainCalibConstants(ZOP::NewZOPObject<CKiteTransformator>(), c0, c1, c2);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "cannot extract main calib constants");
    }
}

TEST(BridgeTOFConstant, ConvertsTheRootCoefficientBack)
{
    // Worked through: 1e12 / 4e6 is 250000, its root is 500, and 1e12 / (500 * 500) gives 4e6
    // again.
    EXPECT_DOUBLE_EQ(ConvertTOFConstant(std::sqrt(1e12 / 4e6)), 4e6);
    EXPECT_TRUE(GetTOFUtilities() == GetTOFUtilities()) << "one process-wide object";
    EXPECT_TRUE(GetTransformatorFactorySerialization() == GetTransformatorFactorySerialization());
}
