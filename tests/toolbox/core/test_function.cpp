/*
 * Checks the function handle when it has no usable implementation, either because it is empty or
 * because Init asked for a kind that nobody registered. In both cases evaluation must give 0.0
 * instead of failing.
 */
#include "toolbox/core/BaseException.h"
#include "toolbox/core/Function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace KORU::QOR;

#include "tests/toolbox/core/HPCFunctionCases.inc"

TEST(FunctionHandle, EmptyHandleGivesZeros)
{
    const CFunction f;
    EXPECT_EQ(f.GetStatus(), 1u);
    EXPECT_FALSE(f.HasImplementation());
    EXPECT_EQ(f.GetValue(3.0, 1), 0.0);
    // The outputs start at 5 so that the zeros below prove the call wrote them.
    uint32_t status = 5;
    double residual = 5.0;
    EXPECT_EQ(f.GetInverseValue(1.0, 0.0, -1.0, 1.0, &status, &residual), 0.0);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(residual, 0.0);
}

TEST(FunctionHandle, UnavailableKindSetsStatus2101AndRaises)
{
    // Nothing in this program registers function elements: only kind 9 is
    // built in.
    struct Case
    {
        uint32_t kind;
        const char* element;
    };
    // The unknown kind 1234 falls back to element type 4, while kind 7 asks the fixed-element
    // family.
    const Case cases[] = {{1234, "element type 4"}, {3, "element type 6"}, {7, "fixed-element type 3"}};
    for (const Case& c : cases)
    {
        // Starting from a working handle shows that a failed Init also drops the earlier
        // implementation.
        CFunction f = MakeHPC(1.0);
        uint32_t status = 0;
        try
        {
            f.Init(c.kind, {}, {}, &status);
            ADD_FAILURE() << c.kind;
        }
        catch (const EXCEPTION::CBaseException& e)
        {
            EXPECT_NE(e.GetText().find("kind " + std::to_string(c.kind)), std::string::npos) << e.GetText();
            EXPECT_NE(e.GetText().find(c.element), std::string::npos) << e.GetText();
        }
        EXPECT_EQ(status, 2101u);
        EXPECT_EQ(f.GetStatus(), 2101u);
        EXPECT_FALSE(f.HasImplementation());
        EXPECT_EQ(f.GetValue(150.0, 1), 0.0);
    }
}
