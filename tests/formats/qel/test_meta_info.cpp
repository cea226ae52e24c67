// The QEL analysis meta information: parameter definitions in and out of
// the definition table, the definition type list, acquisition date and
// time, reference calibrators with the calibration information of
// "calib.bin", and the descriptive fields.
#include "LayoutTestSupport.h"
#include "QelObjectTestSupport.h"

#include "dataaccess/DataAccessException.h"
#include "dataaccess/ParameterDefinitionEntryImpl.h"
#include "formats/qel/objects/AnalysisMetaInfo.h"
#include "formats/qel/objects/CalibrationBlockOps.h"

#include <gtest/gtest.h>

using namespace KORU::OMRA;
using namespace KORU::OMRA::QEL;
using namespace KORU::OMRA::QEL::TEST;
using KORU::DRL::GENERIC::CDateTimeTZI;

namespace
{

// Makes an entry of value type T. The key given here should equal the key under which the entry is
// put into the map, as in the calls below.
template <typename T> std::shared_ptr<IParameterDefinitionEntry> Definition(int key, const std::string& name)
{
    ParameterDefinitionData<T> data(key, name);
    data.SetUnit("mV");
    return std::make_shared<ParameterDefinitionEntryImpl<T>>(std::move(data));
}

// The offset serves as a mark: the tests read it back from a transformator to tell which
// calibration they were given.
std::shared_ptr<ICalibrationInformationCommon> Calibration(const SpectrumTypeKey& key, double offset)
{
    auto information = CreateCalibrationInformationCommon();
    information->SetSpectrumTypeKey(key);
    information->SetTransformator(MakeTestTransformator(offset, 1.0));
    return information;
}

class MetaInfo : public ::testing::Test
{
protected:
    // Runs before each test body, so the factory is registered before a test serializes or loads a
    // transformator. The fixture keeps a pointer to it for the length of the test.
    void SetUp() override { m_Factory = RegisterTestFactory(); }

    Koru::ZOP::CZOPPtr<CTestSerializationFactory> m_Factory;
    CAnalysisMetaInfoImpl m_Meta{100};
};

} // namespace

TEST_F(MetaInfo, DefinitionsAreStoredWithMappedTypesAndReadBack)
{
    // The vector gets a dimension of 3, which is not kept: its entry is stored with dimension code
    // 0 and reads back as not set. The dimension 2 of the single value is kept.
    ParameterDefinitionData<std::vector<int>> vector(7, "Peaks");
    vector.SetDimension(3);
    vector.SetGroup("Acquisition");
    ParameterDefinitionData<double> real(3, "Voltage");
    real.SetDimension(2);
    real.SetEnumerationText("1:low;2:high");
    ParameterDefinitionMap definitions{
        {7, std::make_shared<ParameterDefinitionEntryImpl<std::vector<int>>>(vector)},
        {3, std::make_shared<ParameterDefinitionEntryImpl<double>>(real)},
        {5, Definition<std::string>(5, "Sample")},
    };
    m_Meta.AddParameterDefinitions(definitions);

    const auto& entries = m_Meta.GetRecord().m_Definitions->m_Entries;
    ASSERT_EQ(entries.size(), 3u);
    // Ascending key order.
    EXPECT_EQ(entries[0].m_Id, 3);
    // A double is stored as value type 10 without the array flag. The int vector further down is
    // stored as type 5 with the flag set, so its type needs both fields.
    EXPECT_EQ(entries[0].m_ValueType, 10);
    EXPECT_EQ(entries[0].m_ArrayFlag, 0);
    EXPECT_EQ(entries[0].m_DimensionCode, 2);
    EXPECT_EQ(entries[0].m_Texts[VarTabDescEntryBlock::EnumerationText], "1:low;2:high");
    EXPECT_EQ(entries[2].m_Id, 7);
    EXPECT_EQ(entries[2].m_ValueType, 5);
    EXPECT_EQ(entries[2].m_ArrayFlag, 1);
    EXPECT_EQ(entries[2].m_DimensionCode, 0);

    // The entry 99 must disappear: once a definition table exists, the map is replaced and not
    // added to.
    ParameterDefinitionMap back{{99, nullptr}};
    m_Meta.GetParameterDefinitions(back);
    ASSERT_EQ(back.size(), 3u);
    const auto& peaks = *back.at(7);
    EXPECT_EQ(peaks.GetType(), ParameterValueTypeIntVector);
    EXPECT_EQ(peaks.GetName(), "Peaks");
    int dimension = 0;
    EXPECT_EQ(peaks.GetDimension(dimension), ParameterDefinitionNotSet);
    std::vector<int> defaults{1};
    // The call reports success although no default was set, and it empties the vector. The status
    // alone does not tell whether there is a default.
    EXPECT_EQ(peaks.GetDefaultValue(defaults), ParameterDefinitionOk);
    EXPECT_TRUE(defaults.empty());
    std::string group;
    EXPECT_EQ(peaks.GetGroup(group), ParameterDefinitionOk);
    EXPECT_EQ(group, "Acquisition");
    EXPECT_EQ(back.at(3)->GetDimension(dimension), ParameterDefinitionOk);
    EXPECT_EQ(dimension, 2);
    EXPECT_EQ(back.at(5)->GetType(), ParameterValueTypeString);

    // The map runs from name to key, and its old content is dropped.
    std::map<std::string, int> identifiers{{"old", 1}};
    m_Meta.GetParameterIdentifiers(identifiers);
    EXPECT_EQ(identifiers, (std::map<std::string, int>{{"Peaks", 7}, {"Voltage", 3}, {"Sample", 5}}));
}

TEST_F(MetaInfo, DefinitionTableExistsAfterAnEmptyAddAndTheTypeListIsBuiltOnce)
{
    // Without a definition table the call returns without touching the map, so the entry put in
    // beforehand is still there.
    ParameterDefinitionMap none{{1, nullptr}};
    m_Meta.GetParameterDefinitions(none);
    EXPECT_EQ(none.size(), 1u);
    EXPECT_TRUE(m_Meta.GetDefinitionTypeList()->empty());

    // A second object is needed because the call above has already built the type list of the
    // first one.
    CAnalysisMetaInfoImpl meta(1);
    // Adding an empty map still creates the table. A table without entries is therefore different
    // from no table.
    meta.AddParameterDefinitions({});
    EXPECT_TRUE(meta.GetRecord().m_Definitions.has_value());
    meta.AddParameterDefinitions({{9, Definition<int>(9, "B")}, {2, Definition<double>(2, "A")}});
    const VarTabTypeListPtr list = meta.GetDefinitionTypeList();
    // The list is sorted by key, 2 before 9, whatever the order in the initializer.
    EXPECT_EQ(*list, (VarTabTypeList{{2, VarDataType::Real64}, {9, VarDataType::Int32}}));
    // The type list was built on the first request and does not follow later additions: the same
    // pointer comes back, still with two entries. Definitions have to be added before the list is
    // first asked for.
    meta.AddParameterDefinitions({{1, Definition<int>(1, "C")}});
    EXPECT_EQ(meta.GetDefinitionTypeList(), list);
    EXPECT_EQ(list->size(), 2u);
}

TEST_F(MetaInfo, DefinitionsThatCannotBeStoredOrReadAreRefused)
{
    // A key beyond the 16-bit identifier is refused and nothing is added.
    try
    {
        // Key 1 is valid and comes first in the map, yet it must not be stored either. The missing
        // table checked below shows that the refusal comes before any change.
        m_Meta.AddParameterDefinitions(
            {{1, Definition<int>(1, "A")}, {0xFFFF, Definition<int>(0xFFFF, "B")}});
        ADD_FAILURE() << "no exception";
    }
    catch (const COMRAContentException& e)
    {
        EXPECT_EQ(e.GetCode(), 5u);
    }
    EXPECT_FALSE(m_Meta.GetRecord().m_Definitions.has_value());

    // Two stored entries with one identifier.
    m_Meta.AddParameterDefinitions({{4, Definition<int>(4, "A")}});
    // The duplicate is put into the record directly, because a map cannot hold the same key twice.
    m_Meta.GetRecord().m_Definitions->m_Entries.push_back(m_Meta.GetRecord().m_Definitions->m_Entries[0]);
    ParameterDefinitionMap out;
    try
    {
        m_Meta.GetParameterDefinitions(out);
        ADD_FAILURE() << "no exception";
    }
    catch (const COMRAContentException& e)
    {
        EXPECT_EQ(e.GetText(), "invalid key for parameter definition entry");
        EXPECT_EQ(e.GetCode(), 25u);
    }

    // A stored entry without a name; one of an unknown type is only skipped.
    auto& entries = m_Meta.GetRecord().m_Definitions->m_Entries;
    // Drops the duplicate so that the next checks depend on one entry alone.
    entries.resize(1);
    entries[0].m_ValueType = 7;
    m_Meta.GetParameterDefinitions(out);
    EXPECT_TRUE(out.empty());
    // The known type is restored first. An entry of an unknown type is skipped, and the missing
    // name would then not be noticed.
    entries[0].m_ValueType = VarDataType::Int32;
    entries[0].m_Texts[VarTabDescEntryBlock::Name].clear();
    try
    {
        m_Meta.GetParameterDefinitions(out);
        ADD_FAILURE() << "no exception";
    }
    catch (const COMRAContentException& e)
    {
        EXPECT_EQ(e.GetText(), "invalid parameter definition entry");
        EXPECT_EQ(e.GetCode(), 18u);
    }
}

TEST_F(MetaInfo, AcquisitionDateTimeFromTextAndBack)
{
    // A space between date and time is accepted, and a text without a zone is stored with offset
    // 0.
    EXPECT_TRUE(m_Meta.SetAcquisitionDateTime("2009-03-01 12:30:15"));
    // A reference into the object, so the checks further down see the effect of the later calls.
    const AnalysisMetaInfoBlock& r = m_Meta.GetRecord();
    EXPECT_EQ(r.m_Year, 2009);
    EXPECT_EQ(r.m_Month, 3);
    EXPECT_EQ(r.m_Day, 1);
    EXPECT_EQ(r.m_Hour, 12);
    EXPECT_EQ(r.m_Minute, 30);
    EXPECT_EQ(r.m_Second, 15);
    EXPECT_EQ(r.m_Millisecond, 0);
    EXPECT_EQ(r.m_UtcOffset, 0);

    // An unparsable text reports failure and changes nothing.
    EXPECT_FALSE(m_Meta.SetAcquisitionDateTime("yesterday noon"));
    // Fields from the earlier call must survive, which rules out a parser that clears the record
    // before it has understood the text.
    EXPECT_EQ(r.m_Year, 2009);
    EXPECT_EQ(r.m_Second, 15);

    EXPECT_TRUE(m_Meta.SetAcquisitionDateTime("2010-07-08T09:10:11.250+02:00"));
    CDateTimeTZI back;
    m_Meta.GetAcquisitionDateTime(back);
    EXPECT_EQ(back.GetIsoString(true), "2010-07-08T09:10:11.250+02:00");
    // The offset is held in minutes: +02:00 becomes 120. The text that comes back shows the same
    // local time and zone as the one given.
    EXPECT_EQ(r.m_UtcOffset, 120);
    EXPECT_EQ(r.m_Millisecond, 250);
    EXPECT_EQ(r.m_Second, 11);

    CAnalysisMetaInfoImpl unset(1);
    // The variable still holds the valid date from above. Reading from an object without a date
    // has to make it invalid and not leave the old one standing.
    unset.GetAcquisitionDateTime(back);
    EXPECT_FALSE(back.IsValid());

    unset.SetAcquisitionDateTimeNow();
    unset.GetAcquisitionDateTime(back);
    EXPECT_TRUE(back.IsValid());
}

TEST_F(MetaInfo, NumbersAndTextsAreServedAsGiven)
{
    // The fixture uses a time base of 100, so the stored 5 becomes 5 * 100 = 500. The value is
    // given through the output and as the result.
    m_Meta.SetTimeValue(5);
    int64_t scaled = 0;
    EXPECT_EQ(m_Meta.GetScaledTimeValue(scaled), 500);
    EXPECT_EQ(scaled, 500);
    uint32_t base = 0;
    EXPECT_EQ(m_Meta.GetTimeStampBase(base), 100u);

    InstrumentFamilyRecord family;
    // The first number packs two 16-bit halves. The lower one, 0x11, also appears as the
    // instrument type in the record, and the upper one is 2.
    family.m_First = 0x00020011;
    family.m_Second = 77;
    family.m_Third = 0x1234;
    m_Meta.SetInstrumentFamily(family);
    EXPECT_EQ(m_Meta.GetRecord().m_Description->m_InstrumentType, 0x11);
    InstrumentFamilyRecord back;
    m_Meta.GetInstrumentFamily(back);
    EXPECT_EQ(back.m_First, 0x00020011u);
    EXPECT_EQ(back.m_Second, 77u);
    // Only the low byte of the fourth field is stored.
    EXPECT_EQ(back.m_Third, 0x34u);

    m_Meta.SetOperator("op");
    m_Meta.SetSampleName("sample");
    m_Meta.SetFileText("/data/analysis.qel");
    m_Meta.SetIonSourceType(3);
    const auto& texts = m_Meta.GetRecord().m_Description->m_Texts;
    EXPECT_EQ(texts[AnalysisDescriptionBlock::Operator], "op");
    EXPECT_EQ(texts[AnalysisDescriptionBlock::SampleName], "sample");
    EXPECT_EQ(texts[AnalysisDescriptionBlock::FileText], "/data/analysis.qel");
    std::string text;
    m_Meta.GetSampleName(text);
    EXPECT_EQ(text, "sample");
    uint32_t ion = 0;
    EXPECT_EQ(m_Meta.GetIonSourceType(ion), 3u);

    // The longest name accepted has 65534 characters; one more is refused. The second call has no
    // check of its own because an exception there would fail the test.
    EXPECT_THROW(m_Meta.SetAnalysisName(std::string(65535, 'n')), COMRAContentException);
    m_Meta.SetAnalysisName(std::string(65534, 'n'));
}

TEST_F(MetaInfo, ReferenceCalibratorKeysAreUsedOnce)
{
    const SpectrumTypeKey key(0, 1, 254, 2);
    // The offsets 10 and 20 tell the two calibrations with the same key apart. At the end the
    // stored one must still have offset 10, so the refused call did not replace it.
    m_Meta.AddReferenceCalibrator(Calibration(key, 10.0));
    try
    {
        m_Meta.AddReferenceCalibrator(Calibration(key, 20.0));
        ADD_FAILURE() << "no exception";
    }
    catch (const COMRAContentException& e)
    {
        EXPECT_EQ(e.GetText(), "reference calibrator key already used");
        EXPECT_EQ(e.GetCode(), 25u);
    }
    // Information without a transformator has nothing to store and is refused, although its key is
    // new.
    auto noTransformator = CreateCalibrationInformationCommon();
    noTransformator->SetSpectrumTypeKey(SpectrumTypeKey(1, 1, 1, 1));
    EXPECT_THROW(m_Meta.AddReferenceCalibrator(noTransformator), COMRAContentException);
    // A key field beyond its byte is refused before anything changes.
    EXPECT_THROW(m_Meta.AddReferenceCalibrator(Calibration(SpectrumTypeKey(0, 1, 254, 300), 1.0)),
                 COMRAContentException);

    EXPECT_TRUE(m_Meta.HasReferenceCalibrators());
    // One block is left after three refusals, so none of them added anything.
    EXPECT_EQ(m_Meta.GetRecord().m_Calibrations.size(), 1u);
    CalibrationInformationMap states;
    m_Meta.GetCalibrationStates(states);
    ASSERT_EQ(states.size(), 1u);
    const auto transformator = states.at(key)->GetTransformator();
    ASSERT_TRUE(transformator);
    // The cast to a reference throws if the object is of another class, which fails the test
    // without a separate check.
    EXPECT_EQ(dynamic_cast<const CTestTransformator&>(*transformator).m_Offset, 10.0);
}

TEST_F(MetaInfo, CalibrationStatesUseTheLoadedInformationOrAFreshOne)
{
    const SpectrumTypeKey stored(1, 2, 3, 4), other(0, 0, 0, 1);
    // This object only produces the bytes of the calibration information; the fixture object then
    // loads them. The writer gives the stored key the offset 5, and the block added below for the
    // same key has 6.
    CAnalysisMetaInfoImpl writer(1);
    auto information = Calibration(stored, 5.0);
    information->SetText1("from calib.bin");
    writer.AddReferenceCalibrator(information);
    KORU::DRL::GENERIC::OHeapBinary calibBin;
    writer.WriteCalibrationInformation(calibBin);

    KORU::DRL::GENERIC::IHeapBinary input(calibBin);
    m_Meta.LoadCalibrationInformation(input);
    ASSERT_EQ(m_Meta.GetCalibrationInformation().size(), 1u);
    // The reader's blocks: one for the stored key, one for another key.
    CalibrationBlock block;
    SerializeTransformatorWithKey(block, MakeTestTransformator(6.0, 1.0), stored);
    // The block is copied into the record, so the same variable can be filled again for the next
    // key.
    m_Meta.GetRecord().m_Calibrations.push_back(block);
    SerializeTransformatorWithKey(block, MakeTestTransformator(7.0, 1.0), other);
    m_Meta.GetRecord().m_Calibrations.push_back(block);
    // A block without reference information is passed over.
    SerializeTransformator(block, MakeTestTransformator(8.0, 1.0));
    m_Meta.GetRecord().m_Calibrations.push_back(block);

    CalibrationInformationMap states;
    m_Meta.GetCalibrationStates(states);
    // Three blocks give two states. The last one was written without a key and must not turn up
    // under the key that the variable held before.
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states.at(stored)->GetText1(), "from calib.bin");
    // Text and transformator come from different sources. The text is that of the loaded
    // information, while the offset 6 shows that the transformator of the block wins over the
    // stored one with 5.
    EXPECT_EQ(dynamic_cast<const CTestTransformator&>(*states.at(stored)->GetTransformator()).m_Offset, 6.0);
    // No loaded information has this key, so a fresh one is made: its text is empty and its
    // transformator, with offset 7, comes from the block.
    EXPECT_EQ(states.at(other)->GetText1(), "");
    EXPECT_EQ(dynamic_cast<const CTestTransformator&>(*states.at(other)->GetTransformator()).m_Offset, 7.0);
}

// The last 16 bytes of the description head: the description word at 48,
// the ion-source type at 50, the instrument-family record at 52 (u16, u16,
// u32) and the low byte of its fourth field at 60.
TEST_F(MetaInfo, BlockRoundTripPlacesTheDescriptionFields)
{
    // The bytes of each number differ from one another, so a field at the wrong place or in the
    // wrong byte order gives a different value.
    m_Meta.SetDescriptionWord(0x0A0B);
    m_Meta.SetIonSourceType(6);
    InstrumentFamilyRecord family;
    family.m_First = 0x00030021;
    family.m_Second = 0x01020304;
    family.m_Third = 9;
    m_Meta.SetInstrumentFamily(family);
    m_Meta.SetOperator("operator");
    m_Meta.SetAcquisitionDateTime("2011-12-13T14:15:16");
    m_Meta.AddParameterDefinitions({{2, Definition<double>(2, "A")}});
    m_Meta.AddReferenceCalibrator(Calibration(SpectrumTypeKey(0, 1, 2, 3), 4.0));
    const std::vector<uint8_t> bytes = Written(m_Meta.GetRecord());
    const size_t description = 60;
    // Asserted first, since the places checked below are counted from this start. If the
    // description began elsewhere, the other comparisons would mean nothing.
    ASSERT_EQ(ValueAt<uint16_t>(bytes, description + 4), 0x3003);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, description + 48), 0x0A0B);
    EXPECT_EQ(bytes[description + 50], 6);
    // The packed first number 0x00030021 is written as two 16-bit fields, the lower half 0x21
    // before the upper half 3.
    EXPECT_EQ(ValueAt<uint16_t>(bytes, description + 52), 0x21);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, description + 54), 3);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, description + 56), 0x01020304u);
    EXPECT_EQ(bytes[description + 60], 9);

    // Reads the bytes into a new object, so what the getters return can only come from the block.
    CAnalysisMetaInfoImpl back(100);
    CBlockReader in(bytes);
    back.ReadBlock(in);
    std::string text;
    back.GetOperator(text);
    EXPECT_EQ(text, "operator");
    InstrumentFamilyRecord familyBack;
    back.GetInstrumentFamily(familyBack);
    EXPECT_EQ(familyBack.m_First, family.m_First);
    EXPECT_EQ(familyBack.m_Second, family.m_Second);
    uint16_t word = 0;
    EXPECT_EQ(back.GetDescriptionWord(word), 0x0A0B);
    CDateTimeTZI when;
    back.GetAcquisitionDateTime(when);
    // The text was set without a zone, so it comes back with offset +00:00. Here the argument is
    // false and no milliseconds appear.
    EXPECT_EQ(when.GetIsoString(false), "2011-12-13T14:15:16+00:00");
    // The type list is built from the definitions that were read, with no call to add any.
    EXPECT_EQ(back.GetDefinitionTypeList()->size(), 1u);
    EXPECT_TRUE(back.HasReferenceCalibrators());
    CalibrationInformationMap states;
    back.GetCalibrationStates(states);
    EXPECT_EQ(states.size(), 1u);
    // The state is found under the full key, so the four key fields have survived the way through
    // the block.
    EXPECT_EQ(states.count(SpectrumTypeKey(0, 1, 2, 3)), 1u);
}
