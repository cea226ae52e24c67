/*
 * Checks the functions that classify a transformator by its functional constants as linear,
 * quadratic, cubic, enhanced or HPC. Form builds a transformator around fake constants that offer
 * a chosen set of interfaces, and a table lists the expected answer of each test for it. HPC cases
 * use transformators taken from a real CCalibrator instead. The remaining tests cover the
 * exception thrown for an empty transformator and the identity of the shared utilities object. The
 * classes have to be registered before any of this runs.
 */
#include "tests/wun/WunTestSupport.h"

#include "objectmodel/ZopConstants.h"
#include "toolbox/calibration/HPCData.h"
#include "toolbox/calibration/TransformationUtilities.h"

#include <limits>

using namespace KORU::TEST::WUN;
using namespace Koru::WUN;
using TransformatorPtr = ZOP::CZOPPtr<ICalibrationTransformator>;
namespace U = Koru::WUN::Utilities;

namespace
{

// The comma expression runs RegisterClasses during static initialisation, drops its result and
// yields true.
const bool kRegistered = (RegisterClasses(), true);

struct Coefficients
{
    double quadratic = 0.0;
    double cubic = 0.0;
    double enhancement = 0.0;
};

// Functional constants offering exactly the views Views...; the members
// that belong to views the object does not offer are plain functions.
template <class... Views> class CFakeFunctional final : public ZOP::CObjectBase, public virtual Views...
{
public:
    explicit CFakeFunctional(Coefficients c) : m_c(c) {}
    ZOP::CZOPPtr<ZOP::IObject> Clone() const override { return ZOP::NewZOPObject<CFakeFunctional>(m_c); }
    void GetText(std::string& text) const override { text = "fake functional constants"; }

    // These members carry no override because the keyword is an error in an instantiation whose
    // views do not declare the function. Where a view does declare it as virtual, a matching
    // signature overrides it anyway, so name, parameters and const have to stay in step with the
    // interfaces.
    int32_t GetCalibrationMode() const { return 12; }
    double GetConstantCoefficient() const { return 1.0; }
    double GetLinearCoefficient() const { return 2.0; }
    double GetQuadraticCoefficient() const { return m_c.quadratic; }
    double GetCubicCoefficient() const { return m_c.cubic; }
    double GetCoefficient(uint32_t) const { return 0.0; }
    double GetEnhancementTerm() const { return m_c.enhancement; }

private:
    Coefficients m_c;
};

class CFormTransformator final : public ZOP::CObjectBase, public ICalibrationTransformator
{
public:
    explicit CFormTransformator(ZOP::CZOPPtr<ICalibrationConstantsFunctional> f) : m_Functional(std::move(f))
    {
    }
    ZOP::CZOPPtr<ZOP::IObject> Clone() const override
    {
        // Hands the same pointer to the new object and does not clone the functional constants.
        return ZOP::NewZOPObject<CFormTransformator>(m_Functional);
    }
    void GetText(std::string& text) const override { text = "form"; }
    double GetIndexOffset() const override { return 0.0; }
    void GetFunctionalConstants(ZOP::CZOPPtr<ICalibrationConstantsFunctional>& constants) const override
    {
        constants = m_Functional;
    }
    // Ignores its argument, so the form chosen at construction stays fixed for the life of the
    // object.
    void SetFunctionalConstants(const ZOP::CZOPPtr<ICalibrationConstantsFunctional>&) override {}
    void GetPhysicalConstants(ZOP::CZOPPtr<ICalibrationConstantsPhysical>&) const override {}
    void GetAdditionalParameter(ZOP::CZOPPtr<IAdditionalParameter>&) const override {}
    int32_t GetCalibrationTypeCode() const override { return -1; }
    int32_t GetCalibrationMode() const override { return 12; }
    void SetIndexOffset(double) override {}

private:
    ZOP::CZOPPtr<ICalibrationConstantsFunctional> m_Functional;
};

// Builds a transformator whose constants offer exactly Views. The conversion to the base interface
// pointer hides them from the static type, so they can be discovered only from the object at run
// time.
template <class... Views> TransformatorPtr Form(Coefficients c)
{
    return ZOP::NewZOPObject<CFormTransformator>(
        ZOP::CZOPPtr<ICalibrationConstantsFunctional>(ZOP::NewZOPObject<CFakeFunctional<Views...>>(c)));
}

using Linear = ICalibrationConstantsFunctionalComputationLinear;
using Quadratic = ICalibrationConstantsFunctionalComputationQuadratic;
using Cubic = ICalibrationConstantsFunctionalComputationCubic;
using TOF2 = ICalibrationConstantsFunctionalTOF2;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(TransformationUtilities, ClassifiesByTheFormOfTheFunctionalConstants)
{
    ASSERT_TRUE(kRegistered);
    struct Case
    {
        const char* name;
        TransformatorPtr t;
        // The rows fill these flags by position, so a new flag in the middle would shift the
        // meaning of each row.
        bool nonexclusivelyQuadratic, nonexclusivelyCubic, quadratic, quadraticEnhanced, cubicEnhanced,
            linear;
    };
    // There is no tolerance around zero: 1e-300 already counts as quadratic. Offering TOF2 is not
    // enough for an enhanced form, since the enhancement term must be non-zero as well; {2.0, 0,
    // 0} stays plain quadratic and {2.0, 0, 0.5} becomes enhanced. The plain cubic row passes both
    // nonexclusive tests yet none of the exclusive ones in the table.
    const Case cases[] = {
        {"quadratic coefficient 0", Form<Quadratic>({0.0, 0, 0}), false, false, false, false, false, true},
        {"quadratic coefficient 1e-300", Form<Quadratic>({1e-300, 0, 0}), true, false, true, false, false,
         false},
        {"quadratic coefficient +inf counts as zero", Form<Quadratic>({kInf, 0, 0}), false, false, false,
         false, false, true},
        {"quadratic coefficient NaN counts as non-zero", Form<Quadratic>({kNaN, 0, 0}), true, false, true,
         false, false, false},
        {"quadratic with zero enhancement", Form<Quadratic, TOF2>({2.0, 0, 0}), true, false, true, false,
         false, false},
        {"quadratic enhanced", Form<Quadratic, TOF2>({2.0, 0, 0.5}), true, false, false, true, false, false},
        {"quadratic and cubic", Form<Cubic>({2.0, 1.0, 0}), true, true, false, false, false, false},
        {"cubic enhanced", Form<Cubic, TOF2>({2.0, 1.0, 0.5}), true, true, false, false, true, false},
        {"linear only", Form<Linear>({}), false, false, false, false, false, true},
        {"no form", Form<ICalibrationConstantsFunctional>({2.0, 1.0, 0.5}), false, false, false, false, false,
         false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(bool(U::IsNonexclusivelyQuadratic(c.t)), c.nonexclusivelyQuadratic) << c.name;
        EXPECT_EQ(bool(U::IsNonexclusivelyCubic(c.t)), c.nonexclusivelyCubic) << c.name;
        EXPECT_EQ(bool(U::IsQuadratic(c.t)), c.quadratic) << c.name;
        EXPECT_EQ(bool(U::IsQuadraticEnhanced(c.t)), c.quadraticEnhanced) << c.name;
        EXPECT_EQ(bool(U::IsCubicEnhanced(c.t)), c.cubicEnhanced) << c.name;
        EXPECT_EQ(bool(U::IsLinear(c.t)), c.linear) << c.name;
        EXPECT_FALSE(U::IsHPC(c.t)) << c.name;
        EXPECT_EQ(bool(U::IsHPC(c.t)), bool(U::IsNonexclusivelyHPC(c.t))) << c.name;
    }
}

TEST(TransformationUtilities, HPCExcludesQuadraticAndLinear)
{
    CCalibrator facade(TOFConstants());
    const TransformatorPtr plain = FromCalibrator(facade);
    EXPECT_TRUE(U::IsQuadratic(plain));
    facade.SetHPCData(KORU::QOR::CHPCData({0.0, 0.0, 1e-7}, 0.0, 0.0, 100.0, 2000.0, true));
    // A new transformator is taken after SetHPCData, so the test does not depend on whether the
    // earlier one follows the change.
    const TransformatorPtr hpc = FromCalibrator(facade);
    ASSERT_TRUE(hpc);
    EXPECT_TRUE(U::IsHPC(hpc));
    EXPECT_TRUE(U::IsNonexclusivelyHPC(hpc));
    EXPECT_TRUE(U::IsNonexclusivelyQuadratic(hpc));
    EXPECT_FALSE(U::IsQuadratic(hpc));

    auto linearConstants = TOFConstants();
    linearConstants.c2 = 0.0;
    CCalibrator linear(linearConstants);
    EXPECT_TRUE(U::IsLinear(FromCalibrator(linear)));
    linear.SetHPCData(KORU::QOR::CHPCData({0.0, 0.0, 1e-7}, 0.0, 0.0, 100.0, 2000.0, true));
    // The constants are the same as in the linear check above, so the HPC data alone turns the
    // answer to false.
    EXPECT_FALSE(U::IsLinear(FromCalibrator(linear)));
}

TEST(TransformationUtilities, EmptyTransformatorIsRefusedByTheOutermostTest)
{
    using TestFunction = Koru::_Bool (*)(TransformatorPtr);
    struct Case
    {
        TestFunction test;
        const char* name;
        // The line number the exception is expected to report. It is compared exactly, so this
        // column has to change together with the reported numbers.
        int32_t line;
    };
    const Case cases[] = {
        {U::IsNonexclusivelyHPC, "Koru::WUN::Utilities::IsNonexclusivelyHPC", 260},
        {U::IsNonexclusivelyCubic, "Koru::WUN::Utilities::IsNonexclusivelyCubic", 266},
        {U::IsNonexclusivelyCubicEnhanced, "Koru::WUN::Utilities::IsNonexclusivelyCubicEnhanced", 282},
        {U::IsNonexclusivelyQuadratic, "Koru::WUN::Utilities::IsNonexclusivelyQuadratic", 300},
        {U::IsNonexclusivelyQuadraticEnhanced, "Koru::WUN::Utilities::IsNonexclusivelyQuadraticEnhanced",
         315},
        {U::IsNonexclusivelyLinear, "Koru::WUN::Utilities::IsNonexclusivelyLinear", 334},
        {U::IsCubicEnhanced, "Koru::WUN::Utilities::IsCubicEnhanced", 367},
        {U::IsQuadratic, "Koru::WUN::Utilities::IsQuadratic", 373},
        {U::IsQuadraticEnhanced, "Koru::WUN::Utilities::IsQuadraticEnhanced", 387},
        {U::IsLinear, "Koru::WUN::Utilities::IsLinear", 399},
    };
    for (const Case& c : cases)
    {
        try
        {
            c.test(TransformatorPtr());
            ADD_FAILURE() << c.name << ": no exception";
        }
        catch (const ZOP::CZOPPtr<ZOP::IException>& e)
        {
            // An empty exception pointer has to end the test here, because the checks below
            // dereference it. ASSERT_TRUE returns from the whole test, so the later rows are then
            // not run.
            ASSERT_TRUE(e) << c.name;
            EXPECT_EQ(e->GetFunction(), c.name);
            EXPECT_EQ(e->GetLine(), c.line) << c.name;
            EXPECT_EQ(e->GetComponent(), "ZOP");
            EXPECT_EQ(e->GetArgumentName(), "ICalibrationTransformatorPtr");
            // Only part of the file name is compared, which leaves the directory and extension
            // free to differ.
            EXPECT_NE(e->GetSourceFile().find("TransformationUtilities"), std::string::npos);
            EXPECT_EQ(ZOP::GetExceptionText(e), ZOP::GetZOPConstant("Koru.ZOP.Exception.ObjectInvalid1"));
        }
    }
    // IsHPC is absent from the table because it answers false for an empty transformator where the
    // listed functions throw.
    EXPECT_FALSE(U::IsHPC(TransformatorPtr())) << "IsHPC has no test of its own";
}

TEST(TransformationUtilities, UtilitiesObjectIsTheNamedSingleton)
{
    const auto first = U::GetCalibrationUtilities();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first == U::GetCalibrationUtilities());
    // Looking the object up by name must give the same instance as the accessor, so both routes
    // share one object.
    EXPECT_TRUE(first == ZOP::GetZOPSingleton(CalibrationUtilitiesSingletonName));
}
