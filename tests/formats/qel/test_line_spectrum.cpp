// The QEL line spectrum: the three list layouts, list conversion, head
// completion and its given-marks, line type of reader-made objects and the
// failures of invalid types and missing calibrations.
#include "LayoutTestSupport.h"
#include "QelObjectTestSupport.h"

#include "dataaccess/DataAccessException.h"
#include "formats/qel/objects/LineSpectrum.h"

#include <gtest/gtest.h>

#include <bit>

using namespace KORU::OMRA;
using namespace KORU::OMRA::QEL;

namespace
{

// Runs the call and checks text and code of the refusal. A call that returns normally reaches
// ADD_FAILURE, so a missing exception fails the test too. An exception of an unrelated class is
// not caught here and is reported by the test framework.
template <typename F> void ExpectInvalidType(F&& f)
{
    try
    {
        f();
        ADD_FAILURE() << "no exception";
    }
    catch (const COMRABaseException& e)
    {
        EXPECT_EQ(e.GetText(), "invalid line spectrum type");
        EXPECT_EQ(e.GetCode(), 256u);
    }
}

} // namespace

TEST(LineSpectrum, EachLineTypeHoldsItsOwnLayout)
{
    // The number picks the layout: 16 for float/float, 256 for double/double, 4096 for
    // double/float. The constructor already creates the matching list block and leaves the
    // pointers to the others empty.
    CLineSpectrumImpl ff(16), dd(256), df(4096);
    EXPECT_TRUE(ff.GetRecord().m_pFloatFloat && !ff.GetRecord().m_pDoubleDouble &&
                !ff.GetRecord().m_pDoubleFloat);
    EXPECT_TRUE(dd.GetRecord().m_pDoubleDouble && !dd.GetRecord().m_pFloatFloat);
    EXPECT_TRUE(df.GetRecord().m_pDoubleFloat && !df.GetRecord().m_pDoubleDouble);
    EXPECT_EQ(df.GetLineType(), 4096u);
    EXPECT_EQ(LineBlockDD::kHeadSize, 44u);
    EXPECT_EQ(LineBlockDF::kHeadSize, 40u);

    // Positions of the double/float layout are doubles, intensities floats.
    df.SetPositions(std::vector<double>{0.1});
    df.SetIntensities(std::vector<double>{0.1});
    std::vector<double> out;
    // The position 0.1 comes back unchanged because it is stored as a double. The intensity passes
    // through a float, so the getter returns 0.1f widened to double, which is not equal to 0.1.
    df.GetPositions(out);
    EXPECT_EQ(out, std::vector<double>{0.1});
    df.GetIntensities(out);
    EXPECT_EQ(out, std::vector<double>{static_cast<double>(0.1f)});
}

TEST(LineSpectrum, ListsConvertToTheElementTypeOfTheLayout)
{
    CLineSpectrumImpl dd(256);
    dd.SetPositions(std::vector<float>{1.5f, 2.25f});
    // The 9.0 must be gone afterwards: the getter replaces the content of the target list and does
    // not append to it.
    std::vector<double> out{9.0};
    dd.GetPositions(out);
    EXPECT_EQ(out, (std::vector<double>{1.5, 2.25}));

    CLineSpectrumImpl ff(16);
    ff.SetPositions(std::vector<double>{0.1, 0.2});
    ff.GetPositions(out);
    EXPECT_EQ(out, (std::vector<double>{static_cast<double>(0.1f), static_cast<double>(0.2f)}));

    // Each setter replaces its own list only.
    ff.SetValuesC(std::vector<double>{3.0});
    // The second call differs from the first in element type and length. The result 4, 5 without
    // the earlier 3 shows that the setter replaces the list.
    ff.SetValuesC(std::vector<float>{4.0f, 5.0f});
    ff.GetValuesC(out);
    EXPECT_EQ(out, (std::vector<double>{4.0, 5.0}));
    // Values D were never set, so the getter empties the target, which still holds the two values
    // C.
    ff.GetValuesD(out);
    EXPECT_TRUE(out.empty());
    ff.GetPositions(out);
    EXPECT_EQ(out.size(), 2u);
}

TEST(LineSpectrum, InvalidLineTypesAreRefused)
{
    ExpectInvalidType([] { CLineSpectrumImpl spectrum(1); });
    ExpectInvalidType([] { CLineSpectrumImpl spectrum(0xFFFFFFFFu); });
    // Selecting an invalid type on a working object must throw before the present block is
    // dropped, so the float/float block is still there afterwards.
    CLineSpectrumImpl spectrum(16);
    ExpectInvalidType([&] { spectrum.SelectLineBlock(2); });
    EXPECT_TRUE(spectrum.GetRecord().m_pFloatFloat);
}

TEST(LineSpectrum, HeadCompletionComputesWhatWasNotGiven)
{
    CLineSpectrumImpl spectrum(256);
    // Three intensities against two positions: the setters accept lists of unequal length. The
    // expected head values are the sum 3 + 7 + 5 = 15 and the range 3 to 7.
    spectrum.SetIntensities(std::vector<double>{3.0, 7.0, 5.0});
    spectrum.SetPositions(std::vector<double>{900.0, 100.0});
    spectrum.UpdateSumIntensity();
    spectrum.UpdateIntensityRange();
    spectrum.UpdatePositionRange();
    const LineSpectrumBlock& r = spectrum.GetRecord();
    EXPECT_EQ(r.m_SumIntensity, 15.0f);
    EXPECT_EQ(r.m_LowIntensity, 3.0f);
    EXPECT_EQ(r.m_HighIntensity, 7.0f);
    // First and last position, not smallest and largest.
    EXPECT_EQ(r.m_FirstPosition, 900.0f);
    EXPECT_EQ(r.m_LastPosition, 100.0f);
    // This getter returns the bit pattern of the float in an unsigned integer, not a converted
    // number: 15.0f arrives as 0x41700000, not as 15.
    uint32_t bits = 0;
    spectrum.GetSumIntensity(bits);
    EXPECT_EQ(bits, std::bit_cast<uint32_t>(15.0f));
    // Also a float bit pattern, here that of the first intensity in the list.
    spectrum.GetFirstIntensity(bits);
    EXPECT_EQ(bits, std::bit_cast<uint32_t>(3.0f));

    // Without lines the update calls write 0 into the head fields and do not fail on the empty
    // lists.
    CLineSpectrumImpl empty(16);
    empty.UpdateSumIntensity();
    empty.UpdateIntensityRange();
    empty.UpdatePositionRange();
    EXPECT_EQ(empty.GetRecord().m_SumIntensity, 0.0f);
    EXPECT_EQ(empty.GetRecord().m_HighIntensity, 0.0f);
    EXPECT_EQ(empty.GetRecord().m_FirstPosition, 0.0f);
    // There is no first intensity to return, so the output keeps its old value. A caller has to
    // preset it to notice an empty spectrum.
    bits = 77;
    empty.GetFirstIntensity(bits);
    EXPECT_EQ(bits, 77u);
}

TEST(LineSpectrum, GivenValuesSurviveCompletionUntilReset)
{
    CLineSpectrumImpl spectrum(16);
    // Computed values would be 3 for the sum and 1 to 2 for the range, and there are no positions
    // at all. The given values differ from these, so an update that overwrote them would show.
    spectrum.SetIntensities(std::vector<float>{1.0f, 2.0f});
    spectrum.SetSumIntensity(42.0f);
    spectrum.SetIntensityRange(-5.0f, 5.0f);
    spectrum.SetPositionRange(10.0f, 20.0f);
    spectrum.UpdateSumIntensity();
    spectrum.UpdateIntensityRange();
    spectrum.UpdatePositionRange();
    EXPECT_EQ(spectrum.GetRecord().m_SumIntensity, 42.0f);
    EXPECT_EQ(spectrum.GetRecord().m_LowIntensity, -5.0f);
    EXPECT_EQ(spectrum.GetRecord().m_LastPosition, 20.0f);

    // After a reset the marks are gone: new lines get computed values.
    spectrum.Reset();
    // After the reset the sum is -1, which differs from the 0 an update computes for a spectrum
    // without lines.
    EXPECT_EQ(spectrum.GetRecord().m_SumIntensity, -1.0f);
    // The sum is now computed as 4 + 6 = 10. No positions were set after the reset, so the first
    // position becomes 0 and not the 10 given before.
    spectrum.SetIntensities(std::vector<float>{4.0f, 6.0f});
    spectrum.UpdateSumIntensity();
    spectrum.UpdateIntensityRange();
    spectrum.UpdatePositionRange();
    EXPECT_EQ(spectrum.GetRecord().m_SumIntensity, 10.0f);
    EXPECT_EQ(spectrum.GetRecord().m_LowIntensity, 4.0f);
    EXPECT_EQ(spectrum.GetRecord().m_FirstPosition, 0.0f);
}

TEST(LineSpectrum, ResetKeepsTheEmptiedListBlockAndTheLineType)
{
    CLineSpectrumImpl spectrum(4096);
    spectrum.SetPositions(std::vector<double>{1.0});
    spectrum.SetLineAttribute(3);
    SetParentNumber(spectrum, 1);
    SetOwnNumber(spectrum, 2);
    // The fields are set directly in the list block so that the reset has something to clear
    // besides the lists.
    auto& block = *spectrum.GetRecord().m_pDoubleFloat;
    block.m_LineCount = 1;
    block.m_BlockValue = 2.0f;
    block.m_Reserved[0] = 9;
    // The reset empties the list block but keeps it and the line type, so the setters can be used
    // again at once without selecting a layout.
    spectrum.Reset();
    const LineSpectrumBlock& r = spectrum.GetRecord();
    // The block head stays 0x1002 through the reset. The line attribute goes to 255 and not to 0,
    // while both numbers and the layout code go to 0.
    EXPECT_EQ(r.m_Head, BlockHead(0x1002));
    EXPECT_EQ(r.m_LineAttribute, 255u);
    EXPECT_EQ(r.m_ParentNumber, 0u);
    EXPECT_EQ(r.m_OwnNumber, 0u);
    EXPECT_EQ(r.m_LayoutCode, 0u);
    ASSERT_TRUE(r.m_pDoubleFloat);
    EXPECT_TRUE(r.m_pDoubleFloat->m_Positions.empty());
    EXPECT_EQ(r.m_pDoubleFloat->m_LineCount, 0u);
    EXPECT_EQ(r.m_pDoubleFloat->m_BlockValue, -1.0f);
    EXPECT_EQ(r.m_pDoubleFloat->m_Reserved[0], 0);
    EXPECT_EQ(spectrum.GetLineType(), 4096u);
}

TEST(LineSpectrum, ReaderMadeObjectWithoutListBlockHasNoLines)
{
    // Constructed from a transformator, even an empty one, the object has no list block yet, and
    // the line type reads 0xFFFFFFFF. The getters treat this as a spectrum without lines and empty
    // their output.
    CLineSpectrumImpl spectrum{CalibrationTransformatorPtr()};
    EXPECT_EQ(spectrum.GetLineType(), 0xFFFFFFFFu);
    std::vector<double> out{1.0};
    spectrum.GetIntensities(out);
    EXPECT_TRUE(out.empty());
    out = {1.0};
    spectrum.GetPositions(out);
    EXPECT_TRUE(out.empty());
    // Writing into it is still refused.
    ExpectInvalidType([&] { spectrum.SetIntensities(std::vector<double>{1.0}); });

    // Once the reader has loaded a block, the type follows it.
    spectrum.GetRecord().m_pDoubleDouble = std::make_shared<LineBlockDD>();
    spectrum.GetRecord().m_pDoubleDouble->m_Intensities = {2.0};
    // Assigning a block through the record does not tell the object about it. This call derives
    // the line type from the pointer that is set, and the getters then find the lines.
    spectrum.UpdateLineType();
    EXPECT_EQ(spectrum.GetLineType(), 256u);
    spectrum.GetIntensities(out);
    EXPECT_EQ(out, std::vector<double>{2.0});
}

TEST(LineSpectrum, MassesWithoutCalibrationAreRefused)
{
    CLineSpectrumImpl spectrum(256);
    spectrum.SetPositions(std::vector<double>{100.0});
    spectrum.SetValuesA(std::vector<double>{1.0});
    // Both getters have the same signature and the same refusal, so one loop over member pointers
    // covers them. Positions and values A are present, which leaves the missing calibration as the
    // reason for the failure.
    for (auto call : {&CLineSpectrumImpl::GetMasses, &CLineSpectrumImpl::GetAlternateAxisValues})
    {
        std::vector<double> out{1.0};
        try
        {
            (spectrum.*call)(out);
            ADD_FAILURE() << "no exception";
        }
        catch (const COMRACalibrationException& e)
        {
            EXPECT_EQ(e.GetText(), "no calibrator");
            EXPECT_EQ(e.GetCode(), 66u);
            EXPECT_EQ(e.GetAdditionalValue(), 5u);
        }
        // The output is emptied although the call throws, so old masses cannot be taken for new
        // ones.
        EXPECT_TRUE(out.empty());
    }
    // Unlike the two getters above, this one appends to the list, and on failure it leaves what
    // the list held.
    std::vector<double> onMass{7.0};
    EXPECT_THROW(spectrum.GetValuesAOnMassAxis(onMass), COMRACalibrationException);
    EXPECT_EQ(onMass, std::vector<double>{7.0});
}

TEST(LineSpectrum, MassesAndValuesAOnTheMassAxisThroughTheTransformator)
{
    // The writer object is made from a line type and has no calibration. Its lines therefore
    // travel as bytes into a second object that was constructed with a transformator.
    CLineSpectrumImpl writer(256);
    writer.SetPositions(std::vector<double>{10.0, 20.0, 30.0});
    writer.SetValuesA(std::vector<double>{1.0, 2.0, 3.0});
    const std::vector<uint8_t> bytes = TEST::Written(writer.GetRecord());

    CLineSpectrumImpl spectrum(TEST::MakeTestTransformator(1.0, 2.0));
    CBlockReader in(bytes);
    spectrum.ReadBlock(in);
    EXPECT_EQ(spectrum.GetLineType(), 256u);
    std::vector<double> masses;
    spectrum.GetMasses(masses);
    // With offset 1 and factor 2 a position of 10 gives the mass 1 + 2 * 10 = 21. The alternate
    // axis values expected below are twice the position, without the offset.
    EXPECT_EQ(masses, (std::vector<double>{21.0, 41.0, 61.0}));
    std::vector<double> alternate;
    spectrum.GetAlternateAxisValues(alternate);
    EXPECT_EQ(alternate, (std::vector<double>{20.0, 40.0, 60.0}));
    // Appended behind what the list held.
    std::vector<double> onMass{-1.0, -2.0};
    spectrum.GetValuesAOnMassAxis(onMass);
    // Each new entry is the mass times its value A: 21 * 1, 41 * 2 and 61 * 3.
    EXPECT_EQ(onMass, (std::vector<double>{-1.0, -2.0, 21.0, 82.0, 183.0}));
}

TEST(LineSpectrum, BlockWithoutLinesReadsAsAnObjectWithoutLines)
{
    CLineSpectrumImpl writer(16);
    writer.SetLineAttribute(7);
    // Written without a list block: layout code 255.
    writer.GetRecord().m_pFloatFloat.reset();
    const std::vector<uint8_t> bytes = TEST::Written(writer.GetRecord());
    // The block then consists of 52 bytes, with the layout code at byte 20. The size is asserted
    // first because the next line reads at a fixed place.
    ASSERT_EQ(bytes.size(), 52u);
    EXPECT_EQ(TEST::ValueAt<uint32_t>(bytes, 20), 255u);

    CLineSpectrumImpl back{CalibrationTransformatorPtr()};
    CBlockReader in(bytes);
    back.ReadBlock(in);
    // Reading such a block gives no list block and no line type, but the head is still taken over:
    // the attribute 7 written above comes back.
    EXPECT_EQ(back.GetLineType(), 0xFFFFFFFFu);
    uint32_t attribute = 0;
    EXPECT_EQ(back.GetLineAttribute(attribute), 7u);
    std::vector<double> out{1.0};
    back.GetIntensities(out);
    EXPECT_TRUE(out.empty());
}

namespace
{

// The bytes of a line block of the line type with the lists given; lists
// left empty are written without their offset.
std::vector<uint8_t> LineBlockBytes(uint32_t lineType, const std::vector<double>& positions,
                                    const std::vector<double>& intensities,
                                    const std::vector<double>& valuesA, const std::vector<double>& valuesC)
{
    CLineSpectrumImpl writer(lineType);
    writer.SetPositions(positions);
    writer.SetIntensities(intensities);
    writer.SetValuesA(valuesA);
    writer.SetValuesC(valuesC);
    return TEST::Written(writer.GetRecord());
}

void ReadInto(CLineSpectrumImpl& spectrum, const std::vector<uint8_t>& bytes)
{
    CBlockReader in(bytes);
    spectrum.ReadBlock(in);
}

// The address serves only to tell whether two records share a list block. It relies on at most one
// of the three pointers being set, and it is null if none is.
const void* ListBlockAddress(const LineSpectrumBlock& record)
{
    if (record.m_pFloatFloat)
    {
        return record.m_pFloatFloat.get();
    }
    if (record.m_pDoubleDouble)
    {
        return record.m_pDoubleDouble.get();
    }
    return record.m_pDoubleFloat.get();
}

// The six lists as the getters give them, in list-block order.
std::vector<std::vector<double>> ListsOf(CLineSpectrumImpl& spectrum)
{
    // Each list starts with -99, so a getter that leaves its output untouched shows up in the
    // comparison.
    std::vector<std::vector<double>> lists(6, std::vector<double>{-99.0});
    spectrum.GetPositions(lists[0]);
    spectrum.GetIntensities(lists[1]);
    spectrum.GetValuesA(lists[2]);
    spectrum.GetValuesB(lists[3]);
    spectrum.GetValuesC(lists[4]);
    spectrum.GetValuesD(lists[5]);
    return lists;
}

constexpr uint32_t kLineTypes[] = {LineTypeFloatFloat, LineTypeDoubleDouble, LineTypeDoubleFloat};

} // namespace

TEST(LineSpectrum, ReadingAgainReplacesEveryListAndSparesAListBlockHeldElsewhere)
{
    // The numbers can be held exactly as floats. The same expected lists therefore fit the three
    // layouts without rounding.
    const std::vector<double> longPositions{100.5, 200.25, 300.0, 400.75, 500.5, 600.125};
    const std::vector<double> longIntensities{1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
    const std::vector<double> longValuesA{0.5, 0.25, 0.125, 1.5, 2.5, 3.5};
    const std::vector<double> shortPositions{10.0, 20.0};
    const std::vector<double> shortValuesC{7.0, 8.0};
    const std::vector<std::vector<double>> longLists{longPositions, longIntensities, longValuesA, {}, {}, {}};
    // The short block fills values C and leaves out intensities and values A, which the long one
    // has. Anything left over from the first read would appear in one of the lists expected to be
    // empty.
    const std::vector<std::vector<double>> shortLists{shortPositions, {}, {}, {}, shortValuesC, {}};
    for (const uint32_t lineType : kLineTypes)
    {
        SCOPED_TRACE(lineType);
        const std::vector<uint8_t> longBlock =
            LineBlockBytes(lineType, longPositions, longIntensities, longValuesA, {});
        const std::vector<uint8_t> shortBlock =
            LineBlockBytes(lineType, shortPositions, {}, {}, shortValuesC);

        CLineSpectrumImpl spectrum(TEST::MakeTestTransformator(1.0, 2.0));
        ReadInto(spectrum, longBlock);
        ASSERT_EQ(ListsOf(spectrum), longLists);
        // Kept as a plain address and not as a shared pointer, since a second owner would make the
        // next read allocate a new block.
        const void* first = ListBlockAddress(spectrum.GetRecord());

        // Shorter after longer, nothing else holding the list block: the
        // same block, with nothing of the longer lists left in it.
        ReadInto(spectrum, shortBlock);
        EXPECT_EQ(ListBlockAddress(spectrum.GetRecord()), first);
        EXPECT_EQ(spectrum.GetRecord().m_LineCount, 2u);
        EXPECT_EQ(ListsOf(spectrum), shortLists);
        std::vector<double> masses;
        spectrum.GetMasses(masses);
        // The masses are computed from the new positions as well: 10 gives 21 and 20 gives 41,
        // with no third entry from the longer list.
        EXPECT_EQ(masses, (std::vector<double>{21.0, 41.0}));

        // A copy of the record handed out holds the list block: the next
        // read fills a new one and the copy keeps the lines it had.
        CLineSpectrumImpl holder{CalibrationTransformatorPtr()};
        // Copying the record copies the pointer to the list block and not the lines, so both
        // objects now refer to one block. The holder has to update its line type itself because
        // its record was filled from outside.
        holder.GetRecord() = spectrum.GetRecord();
        holder.UpdateLineType();
        ReadInto(spectrum, longBlock);
        // Filling the shared block in place would change the lines of the holder. The different
        // addresses and the unchanged short lists rule that out.
        EXPECT_NE(ListBlockAddress(spectrum.GetRecord()), ListBlockAddress(holder.GetRecord()));
        EXPECT_EQ(ListsOf(spectrum), longLists);
        EXPECT_EQ(ListsOf(holder), shortLists);
        EXPECT_EQ(holder.GetRecord().m_LineCount, 2u);
    }
}

TEST(LineSpectrum, EveryLayoutGivesTheSameMassesAndValuesAOnTheMassAxis)
{
    for (const uint32_t lineType : kLineTypes)
    {
        SCOPED_TRACE(lineType);
        CLineSpectrumImpl spectrum(TEST::MakeTestTransformator(1.0, 2.0));
        ReadInto(spectrum, LineBlockBytes(lineType, {10.0, 20.0, 30.0}, {}, {1.0, 2.0, 3.0}, {}));
        // The mass getter has to drop this 5.0, whereas the call for values A further down has to
        // keep its -1.0 and append behind it.
        std::vector<double> masses{5.0};
        spectrum.GetMasses(masses);
        EXPECT_EQ(masses, (std::vector<double>{21.0, 41.0, 61.0}));
        std::vector<double> alternate;
        spectrum.GetAlternateAxisValues(alternate);
        EXPECT_EQ(alternate, (std::vector<double>{20.0, 40.0, 60.0}));
        std::vector<double> onMass{-1.0};
        spectrum.GetValuesAOnMassAxis(onMass);
        EXPECT_EQ(onMass, (std::vector<double>{-1.0, 21.0, 82.0, 183.0}));
    }
}
