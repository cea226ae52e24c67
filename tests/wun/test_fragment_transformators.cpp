// Transformators over the fragment calibrators. The KITE and Kite2
// functions are the function-object library's elements. The fragment
// inverses are iterative solves, warm-started in the vector forms, so
// masses come back to indices within the solves' tolerance rather than to
// the last bit (the kind suite of test_transformator.cpp asks for that).
#include "WunTestSupport.h"

#include "toolbox/calibration/KITECalibrationConstants.h"
#include "toolbox/calibration/Kite2CalibrationConstants.h"
#include "toolbox/functions/FunctionRegistration.h"

#include <cmath>

using namespace KORU::TEST::WUN;
using Koru::WUN::ICalibrationTransformator;
using TransformatorPtr = ZOP::CZOPPtr<ICalibrationTransformator>;

namespace
{

// The comma operator discards what the registration returns and yields true, so initialising this
// constant is what registers the functions. That happens before a test body runs and calls a make
// function.
const bool kFunctionsRegistered = (KORU::QOR::RegisterFunctionObjects(), true);

KORU::QOR::CTOFCalibrationConstants UnitTof()
{
    KORU::QOR::CTOFCalibrationConstants tof;
    tof.m_timebase = 1.0;
    tof.c1 = 1e6;
    tof.option = 1;
    return tof;
}

CCalibrator Kite()
{
    KORU::QOR::CKITECalibrationConstants cc;
    cc.SetCalibration({0.0, 0.0, 1.0}, 800.0, 0.0, 1000.0);
    cc.SetTOFConstants(UnitTof(), 800.0, 5.0, 10, 5000, false);
    return CCalibrator(cc);
}

CCalibrator Kite2()
{
    KORU::QOR::CCalibPolynomial local;
    local.coefficients = {100.0, 1000.0};
    local.parentMass = 1000.0;
    local.aux1 = 1.0;
    local.aux2 = 50.0;
    KORU::QOR::CCalibPolynomial global;
    global.coefficients = {0.0, 1.0};
    global.parentMass = 2465.0;
    global.aux2 = 8000.0;
    KORU::QOR::CKite2CalibrationConstants cc;
    cc.SetPolynomials({local}, global, {}, 1, 1);
    cc.SetTOFConstants(UnitTof(), 1000.0, 50.0, 100, 60000, false);
    return CCalibrator(cc);
}

// The parameter holds a name and a maker, not a finished calibrator. The KITE and Kite2
// calibrators are therefore built inside the test body, after the function objects have been
// registered.
class FragmentTransformators : public ::testing::TestWithParam<CalibratorCase>
{
};

TEST_P(FragmentTransformators, TransformatorConvertsAsItsFacade)
{
    ASSERT_TRUE(kFunctionsRegistered);
    CCalibrator facade = GetParam().make();
    ASSERT_EQ(facade.GetCalibrationError(), 1u);
    const TransformatorPtr t = FromCalibrator(facade);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetCalibrationMode(), static_cast<int32_t>(facade.GetCalibrationMode()));
    std::vector<double> raws;
    for (int i = 0; i < 40; ++i)
    {
        // The raw values come from the facade's own index axis, from 1000 up to 1000 + 97.5 * 39 =
        // 4802.5, so whole and half indices alternate and the expected index of entry i is known
        // without an inverse.
        raws.push_back(facade.DIndexToRaw(1000.0 + 97.5 * i));
    }
    std::vector<double> expected;
    facade.RawToMass(raws, expected);
    std::vector<double> masses;
    t->RawToMasses(raws, masses);
    // The forward direction is compared exactly: the transformator has to give the same doubles as
    // the facade for the same raw values. Only the inverse below gets a tolerance.
    EXPECT_EQ(masses, expected);
    std::vector<double> dindices;
    t->MassesToDIndices(masses, dindices);
    ASSERT_EQ(dindices.size(), masses.size());
    for (size_t i = 0; i < masses.size(); ++i)
    {
        // This closes the loop from index to raw to mass and back to index. Entry 2, for example,
        // has to return to 1195 within 1e-6.
        EXPECT_NEAR(dindices[i], 1000.0 + 97.5 * static_cast<double>(i), 1e-6) << i;
        EXPECT_NEAR(t->MassToDIndex(masses[i]), dindices[i], 1e-6) << i;
    }
    std::vector<uint8_t> bytes;
    FactorySerialization()->Serialize(t, bytes);
    const TransformatorPtr second = FromState(bytes);
    ASSERT_TRUE(second);
    // Equality after the round trip shows that the constants of the fragment kinds survive in the
    // bytes, not just that the bytes can be read.
    EXPECT_TRUE(second->IsEqual(t));
}

INSTANTIATE_TEST_SUITE_P(Kinds, FragmentTransformators,
                         ::testing::Values(CalibratorCase{"PSD", [] { return CCalibrator(PSDConstants()); }},
                                           CalibratorCase{"KITE", Kite}, CalibratorCase{"Kite2", Kite2}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
