// The function handle over registered implementations: which element each
// kind asks for, how failures of creation and initialisation are reported,
// and what a handle does with and without an implementation.
#include "toolbox/core/BaseException.h"
#include "toolbox/core/Function.h"
#include "toolbox/core/FunctionKinds.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace KORU::QOR;

namespace
{

// Evaluates to its tag (family * 100 + element type) plus x; remembers what
// Init was given; can be told to fail in Init.
class CFakeImp : public IFunctionImp
{
public:
    // Selects what Init throws: Condition gives the toolbox's own exception, Other a standard one.
    // The handle reports them with different statuses, 2101 and 2100.
    enum class EFail
    {
        None,
        Condition,
        Other
    };

    CFakeImp(double tag, EFail fail) : m_dTag(tag), m_eFail(fail) {}

    // The copy constructor carries tag, offset and extra list over, so a clone evaluates like its
    // source without another Init.
    std::unique_ptr<IFunctionImp> Clone() const override
    {
        ++s_nClones;
        return std::make_unique<CFakeImp>(*this);
    }
    void InitWithExtra(const std::vector<double>& x, const std::vector<double>& y, const std::vector<int32_t>& extra,
                       uint32_t* status) override
    {
        // Stored before Init is called, so the list is kept even when Init throws.
        m_vExtra = extra;
        Init(x, y, status);
    }
    void Init(const std::vector<double>& x, const std::vector<double>&, uint32_t*) override
    {
        // Both failures leave before the offset is set, so an object that failed still has offset
        // 0.0.
        if (m_eFail == EFail::Condition)
        {
            throw EXCEPTION::CBaseException("BaseException", "bad data", "fake.cpp", 7, 0);
        }
        if (m_eFail == EFail::Other)
        {
            throw std::runtime_error("other failure");
        }
        // The first x value becomes a visible mark of initialisation: with tag 109 and x = {2.0},
        // GetValue(0.0) gives 111. An empty x leaves the tag alone.
        m_dOffset = x.empty() ? 0.0 : x[0];
    }
    double GetValue(double x, uint32_t) override { return m_dTag + m_dOffset + x; }
    void GetValues(const std::vector<double>& x, std::vector<double>& y) override
    {
        // Bounded by the shorter vector and never resizing y, so a result of full length proves
        // that the handle sized the output first.
        for (size_t i = 0; i < std::min(x.size(), y.size()); ++i)
        {
            y[i] = GetValue(x[i], 1);
        }
    }
    double GetDerivative(double, uint32_t) override { return 1.0; }
    // Answers the start value, so that the handle's choice of start shows.
    double GetInverseValue(double, double start, double, double, uint32_t* status, double* residual) override
    {
        *status = 1;
        *residual = 0.0;
        return start;
    }
    void GetInverseValues(const std::vector<double>& targets, std::vector<double>& xs, double start, double,
                          double, std::vector<uint32_t>& statuses, std::vector<double>& residuals) override
    {
        // Writes by index without checking, so the caller must have sized all three outputs to the
        // targets beforehand.
        for (size_t i = 0; i < targets.size(); ++i)
        {
            xs[i] = start;
            statuses[i] = 1;
            residuals[i] = 0.0;
        }
    }
    void GetXValues(std::vector<double>& out) const override { out.clear(); }
    uint32_t GetType() const override { return 1; }

    std::vector<int32_t> m_vExtra;
    // Shared by all instances and never reset. A test has to compare it with a count taken just
    // before, not with a fixed number.
    static inline int s_nClones = 0;

private:
    double m_dTag;
    EFail m_eFail;
    double m_dOffset = 0.0;
};

// Element types that the doubles below reserve to fail.
constexpr uint32_t kConditionFailType = 11; // kind 10
// The kind is the element type less one here, so asking for kind 11 reaches this element.
constexpr uint32_t kOtherFailType = 12;     // kind 11

// Fills the program-wide creator table. Each test in this file calls it first, so none relies on
// another having run; in one process the same keys are therefore registered repeatedly.
void RegisterDoubles()
{
    struct Element
    {
        EFunctionFamily family;
        uint32_t type;
    };
    const Element elements[] = {
        {EFunctionFamily::ElementFunction, 4},      {EFunctionFamily::ElementFunction, 5},
        {EFunctionFamily::ElementFunction, 6},      {EFunctionFamily::ElementFunction, 7},
        {EFunctionFamily::ElementFunction, 8},      {EFunctionFamily::ElementFunction, 9},
        {EFunctionFamily::ElementFunction, 10},     {EFunctionFamily::FixedElementFunction, 2},
        {EFunctionFamily::FixedElementFunction, 3},
    };
    for (const Element& e : elements)
    {
        // Family and type can both be read back from the value: type 5 in the family numbered 1
        // gives 105, type 3 in the family numbered 2 gives 203.
        const double tag = static_cast<double>(static_cast<uint32_t>(e.family) * 100 + e.type);
        // The tag is captured by value because the creator runs long after this loop variable is
        // gone.
        RegisterFunctionImpCreator(e.family, e.type,
                                   [tag](uint32_t) { return std::make_unique<CFakeImp>(tag, CFakeImp::EFail::None); });
    }
    // The tag 0.0 is never seen, since Init throws before the object can be evaluated.
    RegisterFunctionImpCreator(EFunctionFamily::ElementFunction, kConditionFailType, [](uint32_t)
                               { return std::make_unique<CFakeImp>(0.0, CFakeImp::EFail::Condition); });
    RegisterFunctionImpCreator(EFunctionFamily::ElementFunction, kOtherFailType,
                               [](uint32_t) { return std::make_unique<CFakeImp>(0.0, CFakeImp::EFail::Other); });
}

} // namespace

TEST(FunctionKindTable, EachKindCreatesItsElement)
{
    RegisterDoubles();
    struct Case
    {
        uint32_t kind;
        double tag;
    };
    // Kinds and types do not run in parallel: kind 1 asks for type 5 and kind 2 for type 4. Kinds
    // 0 and 12 are outside the known ones and fall back to type 4. Kind 9 gives 110, so a
    // registered element is preferred to the built-in one. Kinds 10 and 11 are left out because
    // their elements fail in Init.
    const Case cases[] = {
        {1, 105}, {2, 104}, {3, 106}, {4, 107}, {5, 108}, {6, 109}, {7, 203}, {8, 202}, {9, 110}, {0, 104}, {12, 104},
    };
    for (const Case& c : cases)
    {
        uint32_t status = 0;
        // Empty data keeps the offset at 0, so the value at 0.0 is exactly the tag.
        const CFunction f(c.kind, {}, {}, &status);
        EXPECT_EQ(status, 1u) << c.kind;
        EXPECT_EQ(f.GetStatus(), 1u) << c.kind;
        EXPECT_EQ(f.GetKind(), c.kind);
        EXPECT_EQ(f.GetValue(0.0, 1), c.tag) << c.kind;
    }
}

TEST(FunctionCreation, FailuresGiveTheirStatusOnEveryPathAndLeaveNoImplementation)
{
    RegisterDoubles();
    const std::vector<int32_t> extra{1, 2};
    struct Path
    {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*run)(CFunction& f, uint32_t kind, const std::vector<int32_t>& extra, uint32_t* status);
    };
    // In the two constructor rows the exception leaves while the temporary is being built, so the
    // assignment to f never happens. The caller can learn the status only through the pointer,
    // which must be written before the exception gets out.
    const Path paths[] = {
        {"constructor", [](CFunction& f, uint32_t kind, const std::vector<int32_t>&, uint32_t* status)
         { f = CFunction(kind, {}, {}, status); }},
        {"constructor with extra", [](CFunction& f, uint32_t kind, const std::vector<int32_t>& e, uint32_t* status)
         { f = CFunction(kind, {}, {}, e, status); }},
        {"Init", [](CFunction& f, uint32_t kind, const std::vector<int32_t>&, uint32_t* status)
         { f.Init(kind, {}, {}, status); }},
        {"InitWithExtra", [](CFunction& f, uint32_t kind, const std::vector<int32_t>& e, uint32_t* status)
         { f.InitWithExtra(kind, {}, {}, e, status); }},
    };
    for (const Path& p : paths)
    {
        // Kind 1 initialises without failure, and a null status pointer is accepted.
        CFunction f(1, {}, {}, nullptr);
        uint32_t status = 0;
        try
        {
            p.run(f, 10, extra, &status);
            ADD_FAILURE() << p.name << ": no exception";
        }
        catch (const EXCEPTION::CBaseException& e)
        {
            // A copy of the condition that failed, all fields kept.
            EXPECT_EQ(e.GetText(), "bad data") << p.name;
            EXPECT_EQ(e.GetSource(), "fake.cpp") << p.name;
            EXPECT_EQ(e.GetLine(), 7u) << p.name;
        }
        EXPECT_EQ(status, 2101u) << p.name;

        CFunction g(1, {}, {}, nullptr);
        status = 0;
        // A standard exception reaches the caller with its own type and the status 2100. The new
        // handle and the reset status keep the 2101 of the first half from being mistaken for this
        // result.
        EXPECT_THROW(p.run(g, 11, extra, &status), std::runtime_error) << p.name;
        EXPECT_EQ(status, 2100u) << p.name;
    }

    // The handle itself keeps the status and, after the failure, no
    // implementation: it evaluates to 0.0 rather than through an object that
    // was never initialised.
    CFunction f(1, {}, {}, nullptr);
    // With no status pointer given, the handle's own status is the only record of the failure.
    EXPECT_THROW(f.Init(10, {}, {}, nullptr), EXCEPTION::CBaseException);
    EXPECT_EQ(f.GetStatus(), 2101u);
    // The kind is the one asked for, even though nothing was created for it.
    EXPECT_EQ(f.GetKind(), 10u);
    EXPECT_FALSE(f.HasImplementation());
    EXPECT_EQ(f.GetValue(3.0, 1), 0.0);
    // Runs on the handle that has just failed, so a failed Init does not block another one, and
    // the newer status replaces the older.
    EXPECT_THROW(f.Init(11, {}, {}, nullptr), std::runtime_error);
    EXPECT_EQ(f.GetStatus(), 2100u);
    EXPECT_FALSE(f.HasImplementation());
}

TEST(FunctionCreation, ExtraIntegersReachTheImplementation)
{
    RegisterDoubles();
    uint32_t status = 0;
    // Kind 6 creates element type 9 of the first family, hence the tag 109 below.
    CFunction f(6, {2.0}, {}, {1, 2, 3, 4}, &status);
    EXPECT_EQ(status, 1u);
    // x[0] = 2 offsets the value: Init ran after the extra list was kept.
    EXPECT_EQ(f.GetValue(0.0, 1), 109.0 + 2.0);
}

TEST(FunctionHandleCopies, CopyClonesAndSelfAssignmentKeepsEverything)
{
    RegisterDoubles();
    CFunction f(2, {1.0}, {}, nullptr);
    const int clonesBefore = CFakeImp::s_nClones;
    CFunction copy(f);
    // Exactly one clone for one copy; a detour through a temporary handle would show up as a
    // higher count.
    EXPECT_EQ(CFakeImp::s_nClones, clonesBefore + 1);
    EXPECT_EQ(copy.GetKind(), 2u);
    // 104 is the tag, the first 1.0 the offset taken from x[0] and the second the argument. The
    // offset shows that the clone carries the initialised state.
    EXPECT_EQ(copy.GetValue(1.0, 1), 104.0 + 1.0 + 1.0);

    CFunction& alias = f;
    // The unchanged clone count shows that self-assignment does no work. An assignment that
    // released its own implementation first would have nothing left to clone.
    f = alias;
    EXPECT_EQ(CFakeImp::s_nClones, clonesBefore + 1);
    EXPECT_TRUE(f.HasImplementation());
    EXPECT_EQ(f.GetValue(1.0, 1), 106.0);

    // Assigning an empty handle removes the implementation.
    copy = CFunction();
    EXPECT_FALSE(copy.HasImplementation());
    // The kind is taken over as well and returns to the 0 of an empty handle.
    EXPECT_EQ(copy.GetKind(), 0u);
    EXPECT_EQ(copy.GetValue(1.0, 1), 0.0);
}

TEST(FunctionHandleVectors, OutputsAreSizedToTheInputAndZeroWithoutImplementation)
{
    RegisterDoubles();
    const std::vector<double> x{1.0, 2.0, 3.0};
    const CFunction empty;
    // Five old values must shrink to three here, and the single one below must grow to three, with
    // no 9.0 left over.
    std::vector<double> y{9.0, 9.0, 9.0, 9.0, 9.0};
    empty.GetValues(x, y);
    EXPECT_EQ(y, (std::vector<double>{0.0, 0.0, 0.0}));
    y = {9.0};
    empty.GetDerivatives(x, y);
    EXPECT_EQ(y, (std::vector<double>{0.0, 0.0, 0.0}));
    std::vector<double> xs{5.0};
    std::vector<uint32_t> statuses{5, 5, 5, 5};
    std::vector<double> residuals;
    // The outputs enter with one, four and no elements, so each has to be resized separately to
    // the three targets.
    empty.GetInverseValues(x, xs, 1.0, 0.0, 2.0, statuses, residuals);
    EXPECT_EQ(xs, (std::vector<double>{0.0, 0.0, 0.0}));
    EXPECT_EQ(statuses, (std::vector<uint32_t>{0, 0, 0}));
    EXPECT_EQ(residuals, (std::vector<double>{0.0, 0.0, 0.0}));

    const CFunction f(2, {}, {}, nullptr);
    y.clear();
    f.GetValues(x, y);
    // Tag 104 plus each x, as the offset is 0 with empty data.
    EXPECT_EQ(y, (std::vector<double>{105.0, 106.0, 107.0}));
    f.GetDerivatives(x, y);
    EXPECT_EQ(y, (std::vector<double>{1.0, 1.0, 1.0}));
}

TEST(FunctionHandleInverse, InRangeFormsStartAtTheMidpoint)
{
    RegisterDoubles();
    const CFunction f(2, {}, {}, nullptr);
    uint32_t status = 0;
    double residual = 1.0;
    // The double answers its start value, so the result is the start the handle chose: (2 + 6) / 2
    // = 4. The target 5.0 has no influence.
    EXPECT_EQ(f.GetInverseValueInRange(5.0, 2.0, 6.0, &status, &residual), 4.0);
    EXPECT_EQ(status, 1u);
    std::vector<double> xs;
    std::vector<uint32_t> statuses;
    std::vector<double> residuals;
    // The outputs come in empty although the double writes by index, so the handle must size them
    // first. The midpoint of -1 and 3 is 1 for both targets.
    f.GetInverseValuesInRange({1.0, 2.0}, xs, -1.0, 3.0, statuses, residuals);
    EXPECT_EQ(xs, (std::vector<double>{1.0, 1.0}));
    EXPECT_EQ(statuses, (std::vector<uint32_t>{1, 1}));
}
