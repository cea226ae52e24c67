#include "objectmodel/ZopValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
using namespace Koru::ZOP;

std::string TextOf(const CZOPPtr<IObject>& object)
{
    std::string text;
    object->GetText(text);
    return text;
}

TEST(ZopValues, BoxesHoldTheirValueAndText)
{
    EXPECT_EQ(MakeInt32(-2147483647 - 1)->GetValue(), -2147483647 - 1);
    EXPECT_EQ(TextOf(MakeInt32(-17)), "-17");
    EXPECT_EQ(MakeString("")->GetValue(), "");
    EXPECT_EQ(TextOf(MakeString("ZOP text")), "ZOP text");

    // Real texts read back as the same double.
    for (double value : {0.1, -1e-300, 1.0 / 3.0, 12345678.9})
    {
        const std::string text = TextOf(MakeReal64(value));
        EXPECT_EQ(std::stod(text), value) << text;
    }
    EXPECT_TRUE(std::isnan(MakeReal64(std::numeric_limits<double>::quiet_NaN())->GetValue()));
    EXPECT_EQ(TextOf(MakeReal64Array({1.5, -2.0})), "1.5 -2");
    EXPECT_EQ(TextOf(MakeReal64Array({})), "");
}

TEST(ZopValues, ArrayBoxCopiesTheCallersVector)
{
    std::vector<double> values{1.0, 2.0};
    CZOPPtr<IReal64Array> box = Real64Array::Create(values);
    values[0] = 99.0;
    values.push_back(3.0);
    EXPECT_EQ(box->GetValue(), (std::vector<double>{1.0, 2.0}));
}

TEST(ZopValues, CloneOfABoxIsANewObjectWithTheSameValue)
{
    CZOPPtr<IReal64> original = MakeReal64(2.5);
    CZOPDynPtr<IReal64> clone(original->Clone());
    ASSERT_TRUE(clone);
    EXPECT_FALSE(clone == original);
    EXPECT_EQ(clone->GetValue(), 2.5);

    CZOPDynPtr<IString> notText(original);
    EXPECT_FALSE(notText);
}

TEST(ZopValues, BoxedBoolKeepsOneByte)
{
    static_assert(sizeof(Koru::_Bool) == 1);
    Koru::_Bool value = true;
    EXPECT_TRUE(value);
    Koru::_Bool other;
    EXPECT_FALSE(other);
    other = value;
    EXPECT_TRUE(other);
    EXPECT_EQ(other.m_Value, 1);
}

} // namespace
