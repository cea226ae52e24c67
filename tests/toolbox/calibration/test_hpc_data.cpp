/*
 * Checks the CHPCData calibration record from construction to both of its stored forms. The text
 * form is driven through two small helpers, one of which turns a serialize exception into its
 * code. The binary form goes through CByteBufferWriter into a byte vector and back through
 * CByteBufferReader. Status 1 stands for an acceptable record and 109 for one in use that cannot
 * be used, while failed reads and writes raise exceptions with codes 1101, 1105 and 1106.
 */
#include "toolbox/calibration/ByteBuffer.h"
#include "toolbox/calibration/HPCData.h"
#include "toolbox/core/QORException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace KORU::QOR;

namespace
{

std::string Text(const CHPCData& d)
{
    std::ostringstream os;
    d.WriteText(os);
    return os.str();
}

// Returns 0 when the text reads without an exception. The record is passed by reference, so a test
// can look at the state a failed read leaves behind.
uint32_t ReadCode(const std::string& text, CHPCData& d)
{
    std::istringstream is(text);
    try
    {
        d.ReadText(is);
    }
    catch (const CQORSerializeException& e)
    {
        return e.GetCode();
    }
    return 0;
}

} // namespace

TEST(HPCData, ConstructionAndUse)
{
    // The order is the coefficient count less one, so three coefficients give 2, but an empty list
    // gives 0. Without coefficients the requested use flag is dropped.
    const CHPCData empty({}, 1.0, 2.0, 100.0, 200.0, true);
    EXPECT_EQ(empty.GetOrder(), 0u);
    EXPECT_FALSE(empty.GetUse());

    CHPCData d({0.1, 1e-4, 2e-8}, 0.0, 0.0, 100.0, 2000.0, true);
    EXPECT_EQ(d.GetOrder(), 2u);
    EXPECT_TRUE(d.GetUse());
    EXPECT_EQ(d.CheckHPCData(), 1u);

    struct Case
    {
        std::vector<double> coeff;
        double lo, hi;
        bool useAfter;
    };
    // SetUse(true) takes effect only with a coefficient and an ordered mass range; a NaN bound
    // counts as unordered.
    const Case cases[] = {
        {{1.0}, 100.0, 200.0, true},
        {{1.0}, 300.0, 200.0, false},
        {{1.0}, std::nan(""), 200.0, false},
        {{}, 100.0, 200.0, false},
    };
    for (const Case& c : cases)
    {
        CHPCData r(c.coeff, 0, 0, c.lo, c.hi, false);
        r.SetUse(true);
        EXPECT_EQ(r.GetUse(), c.useAfter) << c.lo << " " << c.hi;
    }
}

TEST(HPCData, CheckReportsUnusableRecordsInUse)
{
    CHPCData d({1.0}, 0, 0, 100.0, 200.0, true);
    EXPECT_EQ(d.CheckHPCData(), 1u);
    // A record read from text may be in use although it cannot be used.
    std::istringstream is(
        " V1.0CHPCData Order 0 vCoeff V1.0VectorDouble 1 1 c2 0 c0 0 minMass 300 maxMass 200 "
        "bUse 1 endCHPCData");
    CHPCData read;
    read.ReadText(is);
    EXPECT_TRUE(read.GetUse());
    EXPECT_EQ(read.CheckHPCData(), 109u);
    // The default record has no coefficients either, yet it is not in use and therefore passes.
    EXPECT_EQ(CHPCData().CheckHPCData(), 1u);
}

TEST(HPCData, DefaultTextIsExactAndReadsBackEqual)
{
    const std::string text = Text(CHPCData());
    EXPECT_EQ(text, " V1.0CHPCData  Order 0 vCoeff V1.0VectorDouble 0  c2 0 c0 0 minMass 0 maxMass 0 bUse 0 "
                    "endCHPCData ");
    // Starting from non-default values shows that reading overwrites them.
    CHPCData back({1.0}, 5, 5, 5, 6, true);
    std::istringstream is(text);
    back.ReadText(is);
    EXPECT_EQ(back, CHPCData());
}

TEST(HPCData, TextRoundTripUsesSixteenDigitsAfterTheVector)
{
    const CHPCData d({0.1, 1.0 / 3.0}, 1.0 / 7.0, 2.5, 100.25, 1999.5, true);
    const std::string text = Text(d);
    // 1/7 cut to sixteen digits reads back as a slightly smaller double, so the fields are
    // compared singly instead of the whole record.
    EXPECT_NE(text.find(" c2 0.1428571428571428 "), std::string::npos) << text;
    CHPCData back;
    std::istringstream is(text);
    back.ReadText(is);
    EXPECT_EQ(back.GetCoefficients(), d.GetCoefficients());
    EXPECT_EQ(back.GetMaxMass(), 1999.5);
    EXPECT_TRUE(back.GetUse());
}

TEST(HPCData, TextFailuresRaise1101AndClearTheUseFlag)
{
    CHPCData d({1.0}, 0, 0, 1, 2, true);
    // A wrong version tag also resets a flag that was set before the call.
    EXPECT_EQ(ReadCode("V2.0CHPCData Order 0", d), 1101u);
    EXPECT_FALSE(d.GetUse());
    std::istringstream is("V2.0CHPCData Order");
    CHPCData e;
    try
    {
        e.ReadText(is);
    }
    catch (const CQORSerializeException&)
    {
    }
    std::string next;
    is >> next;
    EXPECT_EQ(next, "Order"); // only the first word was read

    CHPCData f;
    // The closing endCHPCData is absent. The flag ends up false although the text says bUse 1.
    EXPECT_EQ(
        ReadCode(" V1.0CHPCData Order 1 vCoeff V1.0VectorDouble 2 1 2 c2 0 c0 0 minMass 0 maxMass 9 bUse 1",
                 f),
        1101u);
    EXPECT_FALSE(f.GetUse());
}

TEST(HPCData, EqualityIsExact)
{
    const CHPCData a({1.0, 2.0}, 0.5, 0.25, 10, 20, true);
    CHPCData b = a;
    EXPECT_TRUE(a == b);
    // NaN never equals itself, so records with the same NaN field differ.
    const CHPCData nanA({1.0}, std::nan(""), 0, 10, 20, true);
    const CHPCData nanB({1.0}, std::nan(""), 0, 10, 20, true);
    EXPECT_TRUE(nanA != nanB);
    EXPECT_TRUE(a != CHPCData({1.0, 2.0, 0.0}, 0.5, 0.25, 10, 20, true));
    EXPECT_TRUE(a != CHPCData({1.0, 2.0}, 0.5, 0.25, 10, 20.5, true));
}

TEST(HPCData, BinaryFormLayout)
{
    const CHPCData d({1.5, -2.0}, 0.5, 0.25, 10.0, 20.0, true);
    std::vector<uint8_t> bytes;
    CByteBufferWriter writer(bytes);
    d.WriteBinary(writer);
    // Four doubles, the flag, the count and the value 40 in four bytes fill 40 bytes; two
    // coefficients of 8 bytes make 56. Numbers are little-endian, which puts the top byte of c0 at
    // index 7.
    ASSERT_EQ(bytes.size(), 56u);
    EXPECT_EQ(bytes[32], 1);
    EXPECT_EQ(bytes[33], 0);
    EXPECT_EQ(bytes[34], 2);
    EXPECT_EQ(bytes[35], 0);
    EXPECT_EQ(bytes[36], 40);
    EXPECT_EQ(bytes[37] | bytes[38] | bytes[39], 0);
    // c0 first: 0.25 is 0x3FD0000000000000.
    EXPECT_EQ(bytes[7], 0x3F);
    EXPECT_EQ(bytes[6], 0xD0);

    CByteBufferReader reader(bytes);
    CHPCData back;
    back.ReadBinary(reader);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(back, d);
}

TEST(HPCData, BinaryReadSetsOrderFromTheCount)
{
    // A record read from text may carry an Order that does not match its
    // coefficients; the binary form does not keep it.
    std::istringstream is(" V1.0CHPCData Order 7 vCoeff V1.0VectorDouble 2 1 2 c2 0 c0 0 minMass 1 maxMass 2 "
                          "bUse 1 endCHPCData");
    CHPCData d;
    d.ReadText(is);
    EXPECT_EQ(d.GetOrder(), 7u);
    std::vector<uint8_t> bytes;
    CByteBufferWriter writer(bytes);
    d.WriteBinary(writer);
    CByteBufferReader reader(bytes);
    CHPCData back;
    back.ReadBinary(reader);
    EXPECT_EQ(back.GetOrder(), 1u);
}

TEST(HPCData, ShortBinaryRaises1106AndKeepsTheTarget)
{
    const CHPCData d({1.5, -2.0, 3.0}, 0.5, 0.25, 10.0, 20.0, true);
    std::vector<uint8_t> bytes;
    CByteBufferWriter writer(bytes);
    d.WriteBinary(writer);
    // The full record has 40 + 3 * 8 = 64 bytes. The cuts leave nothing, a header one byte short,
    // a header without coefficients, and a last coefficient one byte short.
    for (size_t cut : {size_t(0), size_t(39), size_t(40), size_t(63)})
    {
        const std::vector<uint8_t> shortBytes(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        CByteBufferReader reader(shortBytes);
        // The target's numbers differ from those written, so a partly applied read would show in
        // the comparison.
        CHPCData target({9.0}, 9, 9, 9, 9, true);
        const CHPCData before = target;
        try
        {
            target.ReadBinary(reader);
            ADD_FAILURE() << cut;
        }
        catch (const CQORBaseException& e)
        {
            EXPECT_EQ(e.GetCode(), 1106u);
        }
        EXPECT_EQ(target, before);
    }
}

TEST(HPCData, TooManyCoefficientsForTheCountFieldAreRefused)
{
    // The count field has two bytes and holds at most 65535.
    const CHPCData big(std::vector<double>(70000, 1.0), 0, 0, 1, 2, true);
    std::vector<uint8_t> bytes;
    CByteBufferWriter writer(bytes);
    try
    {
        big.WriteBinary(writer);
        ADD_FAILURE();
    }
    catch (const CQORBaseException& e)
    {
        EXPECT_EQ(e.GetCode(), 1105u);
    }
    // The refusal leaves nothing in the buffer, not even a header.
    EXPECT_TRUE(bytes.empty());
}
