// The KEZ reader end to end on fixture analyses: opening, meta information,
// spectra with profile and line data and masses, parameters and quick
// information.
#include "KezTestSupport.h"

#include "dataaccess/CalibrationFactoryRegistry.h"
#include "dataaccess/CreatorRegistry.h"
#include "dataaccess/DataAccessException.h"
#include "formats/kez/KezLibrary.h"
#include "formats/kez/KezReadAnalysis.h"
#include "formats/kez/KezReadQuickInfo.h"
#include "objectmodel/ZopException.h"
#include "wun/CalibrationServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>

using namespace KORU::OMRA;
using namespace KORU::OMRA::KEZ;
using namespace KORU::OMRA::KEZ::TEST;

namespace
{

// Registered while static objects are initialised, so that the environment is known before the
// first test runs. GoogleTest owns the object from here on; nothing else may delete it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CKezEnvironment);

// GoogleTest makes a new fixture object for every test, so each test starts with its own m_Dir and
// may reuse folder names such as "sample.d" that other tests write too.
class KezReaderTest : public ::testing::Test
{
protected:
    // Writes the fixture and opens it by its folder, not by the container file inside. A test that
    // opens several fixtures has to pass a different folder name for each, or the next write lands
    // on the path of an analysis that may still be open.
    std::shared_ptr<READ::IAcquiredData> Open(const CKezFixture& fixture, const std::string& folder = "sample.d")
    {
        const std::string file = fixture.Write(m_Dir, folder);
        return CKezReadAnalysis::Create(m_Dir.File(folder));
    }

    // Holds for analyses that answer 256. One with a single spectrum without data answers 1, which
    // is why RetentionTimeVersionsAndSpectrumNumbers calls GetSpectra itself. The check is an
    // EXPECT because an ASSERT cannot stand in a function that returns a value; the list is handed
    // back even when the status differs.
    READ::SpectrumList Spectra(READ::IAcquiredData& analysis)
    {
        READ::SpectrumList spectra;
        EXPECT_EQ(analysis.GetSpectra(spectra), 256u);
        return spectra;
    }

    KORU::TEST::CScratchDir m_Dir{"kez-reader"};
};

// Turns a call that should throw into a number to compare: the code of the reader's exception, or
// 0 when nothing was thrown. Exceptions outside the COMRABaseException family, such as those of
// the object model, pass through to the test.
template <typename T> uint32_t CodeOf(T&& fn)
{
    try
    {
        fn();
    }
    catch (const COMRABaseException& e)
    {
        return e.GetCode();
    }
    return 0;
}

// The folder and the container file are both accepted as the path. The two failures differ in
// code: a path that does not exist gives 120, a folder that exists but holds no container gives 6.
TEST_F(KezReaderTest, OpensTheFolderOrItsContainerFileAndRefusesAMissingPath)
{
    const CKezFixture fixture = StandardKez();
    const std::string file = fixture.Write(m_Dir);
    EXPECT_NE(CKezReadAnalysis::Create(m_Dir.File("sample.d")), nullptr);
    EXPECT_NE(CKezReadAnalysis::Create(file), nullptr);
    // Caught by hand and not through CodeOf because the type and the text of the exception are
    // checked as well as its code.
    try
    {
        CKezReadAnalysis::Create(m_Dir.File("missing.d"));
        FAIL() << "no exception";
    }
    catch (const COMRAFileException& e)
    {
        EXPECT_EQ(e.GetCode(), 120u);
        EXPECT_EQ(e.GetText(), "opening KEZ analysis error");
    }
    // A folder without a container: the container's missing-file error.
    std::filesystem::create_directories(m_Dir.File("empty.d"));
    EXPECT_EQ(CodeOf([&] { CKezReadAnalysis::Create(m_Dir.File("empty.d")); }), 6u);
}

// Initialising the library a second time must succeed too, so callers need not know whether it has
// been done. The creator found under 256 is then used for a real open, which shows that it leads
// to this reader.
TEST_F(KezReaderTest, RegisteredUnderKind256)
{
    ASSERT_TRUE(InitialiseLibrary());
    EXPECT_TRUE(InitialiseLibrary());
    READ::AcquiredDataCreator creator = nullptr;
    EXPECT_TRUE(LookUpAcquiredDataCreator(READ::CreatorRegistry::Instance(), creator, 256));
    // Has to be an ASSERT: the pointer is called below, and a lookup that left it null would crash
    // the test program.
    ASSERT_NE(creator, nullptr);
    StandardKez().Write(m_Dir);
    EXPECT_NE(creator(m_Dir.File("sample.d")), nullptr);
}

// Reads the records of the standard fixture back one by one. Status 2 comes with a delivered
// value; the format map is the exception here and answers 1.
TEST_F(KezReaderTest, MetaInformationComesFromTheRecords)
{
    auto analysis = Open(StandardKez());
    std::shared_ptr<READ::IAcquiredDataMetaInfo> meta;
    ASSERT_EQ(analysis->GetMetaInfo(meta), 2u);
    std::string text;
    uint32_t number = 0;
    EXPECT_EQ(meta->GetAnalysisName(text), 2u);
    EXPECT_EQ(text, "sample.d");
    EXPECT_EQ(meta->GetOperatorName(text), 2u);
    EXPECT_EQ(text, "Operator One");
    EXPECT_EQ(meta->GetAcquisitionDateTime(text), 2u);
    // The first 19 characters are the date and the time down to the second. What may follow them
    // is left open by this test.
    EXPECT_EQ(text.substr(0, 19), "2024-03-05T10:20:30");
    EXPECT_EQ(meta->GetMethodName(text), 2u);
    EXPECT_EQ(text, "Method A");
    EXPECT_EQ(meta->GetSampleName(text), 2u);
    EXPECT_EQ(text, "Sample S");
    EXPECT_EQ(meta->GetFormatText2(text), 2u);
    EXPECT_EQ(text, "Wexacontrol");
    EXPECT_EQ(meta->GetFormatText3(text), 2u);
    EXPECT_EQ(text, "4.2");
    EXPECT_EQ(meta->GetInstrumentDescription(text), 2u);
    EXPECT_EQ(text, "Alpha_Beta");
    EXPECT_EQ(meta->GetFormatNumber2(number), 2u);
    EXPECT_EQ(number, 1u); // "ESI"
    EXPECT_EQ(meta->GetFormatNumber1(number), 2u);
    EXPECT_EQ(number, kId1);
    EXPECT_EQ(meta->GetTimeStampsPerSecond(number), 2u);
    EXPECT_EQ(number, 10000u);
    InstrumentFamilyRecord family;
    EXPECT_EQ(meta->GetInstrumentFamily(family), 2u);
    // Compares the low 16 bits alone; the upper half of m_First may hold anything as far as this
    // test goes.
    EXPECT_EQ(family.m_First & 0xFFFFu, 0x300u);
    float value = 0;
    // m_Second carries the bit pattern of a float, not a number to convert: 1.5f is stored as
    // 0x3FC00000. Copying the bytes reads it back, where a cast would turn the pattern into a huge
    // integer value.
    std::memcpy(&value, &family.m_Second, 4);
    EXPECT_EQ(value, 1.5f);
    CalibrationInformationMap map;
    EXPECT_EQ(meta->GetFormatMap(map), 1u);
    EXPECT_FALSE(analysis->IsAcquiring());
}

// Runs body(0) and body(1) on two threads at once.
void OnTwoThreads(const std::function<void(size_t)>& body)
{
    // Each thread gets its own copy of the function object, but whatever body captured by
    // reference is shared, so the two calls must write to different places. No exception may leave
    // body, since that would end the whole program.
    std::thread first(body, 0);
    std::thread second(body, 1);
    // Both threads are joined before returning. Callers can therefore read the results without a
    // lock, and the locals that body refers to outlive the threads.
    first.join();
    second.join();
}

// Gives an empty string when there is no meta information, which then fails the comparison with a
// folder name. It makes no GoogleTest checks of its own, so the threads can call it and count the
// outcome.
std::string NameOf(READ::IAcquiredData& analysis)
{
    std::shared_ptr<READ::IAcquiredDataMetaInfo> meta;
    analysis.GetMetaInfo(meta);
    std::string text;
    if (meta)
    {
        meta->GetAnalysisName(text);
    }
    return text;
}

// A symbolic link to the folder and a hard link to the container file open
// the one shared container; each analysis is named after the folder it was
// opened by, in whichever order they come.
TEST_F(KezReaderTest, EveryPathToOneFileGivesItsOwnAnalysisName)
{
    StandardKez().Write(m_Dir);
    std::filesystem::create_directory_symlink(m_Dir.File("sample.d"), m_Dir.File("link.d"));
    std::filesystem::create_directories(m_Dir.File("hard.d"));
    std::filesystem::create_hard_link(m_Dir.File("sample.d/analysis.kez"), m_Dir.File("hard.d/analysis.kez"));
    // A rotation of the three paths, so that each of them is once the one that opens the file
    // first and makes the container the other two share.
    const std::vector<std::vector<std::string>> orders = {
        {"sample.d", "link.d", "hard.d"}, {"link.d", "hard.d", "sample.d"}, {"hard.d", "sample.d", "link.d"}};
    for (const auto& order : orders)
    {
        // Keeps the earlier analyses alive while the later ones open. Without it the container
        // could be released between two opens and there would be nothing to share.
        std::vector<std::shared_ptr<READ::IAcquiredData>> open;
        for (const std::string& folder : order)
        {
            open.push_back(CKezReadAnalysis::Create(m_Dir.File(folder)));
            EXPECT_EQ(NameOf(*open.back()), folder) << order[0];
        }
        const auto* first = dynamic_cast<CKezReadAnalysis*>(open[0].get());
        for (const auto& analysis : open)
        {
            // Compares the containers by identity, then reads the names a second time: an analysis
            // opened later must not have changed the name of an earlier one.
            EXPECT_EQ(dynamic_cast<CKezReadAnalysis*>(analysis.get())->GetContainer(), first->GetContainer());
            // The index is worked out from the element's address, which holds only because the
            // loop variable is a reference into the vector. With a copy the subtraction would be
            // meaningless.
            EXPECT_EQ(NameOf(*analysis), order[static_cast<size_t>(&analysis - open.data())]);
        }
    }
}

// Two threads open the same file through two paths, over and over, so that
// either may have made the shared container: each always reads its own name.
TEST_F(KezReaderTest, TwoThreadsOpeningTwoPathsToOneFileReadTheirOwnNames)
{
    StandardKez().Write(m_Dir);
    std::filesystem::create_directory_symlink(m_Dir.File("sample.d"), m_Dir.File("link.d"));
    const std::string folders[] = {"sample.d", "link.d"};
    // One counter per thread, written by that thread alone and read after both have ended, so no
    // lock is needed.
    int wrong[2] = {0, 0};
    OnTwoThreads(
        [&](size_t t)
        {
            for (int round = 0; round < 40; ++round)
            {
                // The analysis is released at the end of each round. Depending on timing, the next
                // open finds a container that the other thread still holds or has to make a new
                // one, and the repetition gives both a chance to happen.
                const auto analysis = CKezReadAnalysis::Create(m_Dir.File(folders[t]));
                wrong[t] += NameOf(*analysis) == folders[t] ? 0 : 1;
            }
        });
    EXPECT_EQ(wrong[0], 0);
    EXPECT_EQ(wrong[1], 0);
}

// Two analyses of one file share its container: when a spectrum record is
// damaged, each opens without it, also when the other gathered the
// records of the shared container in the meantime.
TEST_F(KezReaderTest, TwoThreadsOpeningOneDamagedAnalysisAtOnceEachLeaveOutItsDamagedRecord)
{
    CFixtureWriter writer = StandardKez().Container();
    for (FixtureBlock& block : writer.sessions[0].blocks)
    {
        // The assignment runs for every block and sets the flag for the record (type 316) of
        // spectrum 3 alone; all others get false.
        block.wrongDigest = block.type == 316 && block.keys[2].value == 3;
    }
    Tamrin::TEST::WriteFileBytes(m_Dir, "damaged.d/analysis.kez", writer.Build());
    int wrong[2] = {0, 0};
    OnTwoThreads(
        [&](size_t t)
        {
            for (int round = 0; round < 60; ++round)
            {
                try
                {
                    const auto analysis = CKezReadAnalysis::Create(m_Dir.File("damaged.d"));
                    READ::SpectrumList spectra;
                    analysis->GetSpectra(spectra);
                    // Of the three spectra two must be left. A count of 3 would mean that the
                    // damaged record was accepted, a smaller one that intact records were lost
                    // with it.
                    wrong[t] += spectra.size() == 2 ? 0 : 1;
                }
                catch (const COMRABaseException&)
                {
                    // An open that fails counts as wrong as well. The catch also keeps the
                    // exception from leaving the thread, which would end the program.
                    ++wrong[t];
                }
            }
        });
    EXPECT_EQ(wrong[0], 0);
    EXPECT_EQ(wrong[1], 0);
}

// A method folder beside the container outranks the method name of the records, which is "Method
// A" in this fixture. With both a.m and B.MS present the answer is B.MS, so the upper-case
// extension counts too.
TEST_F(KezReaderTest, MethodFolderNamesTheMethod)
{
    const CKezFixture fixture = StandardKez();
    fixture.Write(m_Dir);
    std::filesystem::create_directories(m_Dir.File("sample.d/a.m"));
    std::filesystem::create_directories(m_Dir.File("sample.d/B.MS"));
    auto analysis = CKezReadAnalysis::Create(m_Dir.File("sample.d"));
    std::shared_ptr<READ::IAcquiredDataMetaInfo> meta;
    analysis->GetMetaInfo(meta);
    std::string text;
    meta->GetMethodName(text);
    EXPECT_EQ(text, "B.MS");
}

// An underscore and a blank both separate. Only the part behind the last separator goes:
// "Alpha_Beta_01" keeps its first underscore and becomes "Alpha_Beta", and a name without a
// separator stays whole.
TEST_F(KezReaderTest, InstrumentNamesCutAtTheirLastSeparator)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Alpha_Beta_01", "Alpha_Beta"}, {"Alpha Beta", "Alpha"}, {"Plain", "Plain"}};
    int n = 0;
    for (const auto& [name, description] : cases)
    {
        CKezFixture fixture = StandardKez();
        fixture.instrumentName = name;
        // The counter gives folders i0, i1 and i2, so no case writes over the container of the one
        // before.
        auto analysis = Open(fixture, "i" + std::to_string(n++));
        std::shared_ptr<READ::IAcquiredDataMetaInfo> meta;
        analysis->GetMetaInfo(meta);
        std::string text;
        meta->GetInstrumentDescription(text);
        EXPECT_EQ(text, description) << name;
    }
}

// Two independent lookups in the method data: the ion source needs exactly one value inside the
// enumeration, and the instrument description prefers an instrument record over the cut instrument
// name.
TEST_F(KezReaderTest, IonSourceAndInstrumentRecordLookups)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<uint32_t, uint32_t>> values;
        Bytes extra;
        uint32_t ionSource;
        const char* description;
        // Either the status 2, and then description is compared, or the code of the exception that
        // asking for the description must raise.
        uint32_t descriptionCode;
    };
    // One usable value gives its own number, as {1, 1} gives 1. No value, two values or the
    // unlisted 9 all give 0, the same as the entry called NONE. An instrument record of version 2
    // is not passed over in favour of the name: it makes the request fail with 304.
    const Case cases[] = {
        {"ESI", {{1, 1}}, {}, 1, "Alpha_Beta", 2},
        {"NONE", {{1, 0}}, {}, 0, "Alpha_Beta", 2},
        {"two values", {{1, 1}, {1, 2}}, {}, 0, "Alpha_Beta", 2},
        {"no value", {}, {}, 0, "Alpha_Beta", 2},
        {"value outside the enumeration", {{1, 9}}, {}, 0, "Alpha_Beta", 2},
        {"instrument record", {{1, 2}}, InstrumentItem(1, "From the record"), 2, "From the record", 2},
        {"instrument record of version 2", {{1, 2}}, InstrumentItem(2, "x"), 2, "", 304},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        CKezFixture fixture = StandardKez();
        fixture.methodValues = c.values;
        fixture.extraMethodItems = c.extra;
        auto analysis = Open(fixture, "s" + std::to_string(n++));
        std::shared_ptr<READ::IAcquiredDataMetaInfo> meta;
        analysis->GetMetaInfo(meta);
        // Starts at a number that no case expects, so that a call which leaves it untouched is
        // noticed.
        uint32_t code = 99;
        meta->GetFormatNumber2(code);
        EXPECT_EQ(code, c.ionSource) << c.what;
        std::string text;
        if (c.descriptionCode == 2)
        {
            EXPECT_EQ(meta->GetInstrumentDescription(text), 2u) << c.what;
            EXPECT_EQ(text, c.description) << c.what;
        }
        else
        {
            EXPECT_EQ(CodeOf([&] { meta->GetInstrumentDescription(text); }), c.descriptionCode) << c.what;
        }
    }
}

// Names and definitions are two separate maps over the same keys. A variable can appear in the
// first and be missing from the second, as "Comment" with key 3 does.
TEST_F(KezReaderTest, ParameterDefinitionsFollowTheVariableTable)
{
    auto analysis = Open(StandardKez());
    std::shared_ptr<READ::IAcquiredDataMetaInfo> meta;
    analysis->GetMetaInfo(meta);
    READ::ParameterKeyMap names;
    EXPECT_EQ(meta->GetParameterKeys(names), 2u);
    EXPECT_EQ(names.at("iSourceType"), 1);
    EXPECT_EQ(names.at("Capillary voltage"), 2); // the second text names it
    EXPECT_EQ(names.at("Comment"), 3);
    READ::ParameterDefinitionMap definitions;
    EXPECT_EQ(meta->GetParameterDefinitions(definitions), 2u);
    EXPECT_EQ(definitions.size(), 3u); // the text entry has none
    // The size alone would also be right if a different entry had been dropped; this pins down
    // which one is absent.
    EXPECT_EQ(definitions.count(3), 0u);
}

// Checks the masses along two routes that must agree: those the raw data view delivers, and those
// the spectrum's transformator computes from the raw axis.
TEST_F(KezReaderTest, ProfileMassesComeFromTheCompatibilityFactory)
{
    auto analysis = Open(StandardKez());
    const READ::SpectrumList spectra = Spectra(*analysis);
    ASSERT_EQ(spectra.size(), 3u);
    std::shared_ptr<READ::IMSSpectrumRawData> raw;
    ASSERT_EQ(spectra[0]->GetRawData(raw), 2u);
    std::vector<double> masses, intensities, axis;
    raw->GetMZ(masses);
    raw->GetIntensity(intensities);
    raw->GetRawAxis(axis);
    ASSERT_EQ(masses.size(), 4u);
    EXPECT_EQ(masses[0], 1000.0);
    // The point at raw 1001. Both masses checked here agree with raw * raw / 1000: 1000 gives 1000
    // and 1001 gives 1002.001, so masses are not simply the raw axis.
    EXPECT_EQ(masses[1], 1002.001);
    // Points of intensity 0 are delivered like the others. Masses, intensities and axis thus have
    // four entries each and belong together by index.
    EXPECT_EQ(intensities, (std::vector<double>{5, 0, 7, 0}));
    EXPECT_EQ(axis, (std::vector<double>{1000, 1001, 1002, 1003}));

    std::shared_ptr<READ::IMSSpectrumParameter> parameter;
    spectra[0]->GetSpectrumParameter(parameter);
    CalibrationTransformatorPtr transformator;
    ASSERT_EQ(parameter->GetCalibrationTransformator(transformator), 2u);
    std::vector<double> fromAxis;
    transformator->RawToMasses(axis, fromAxis);
    ASSERT_EQ(fromAxis.size(), masses.size());
    for (size_t i = 0; i < masses.size(); ++i)
    {
        // The tolerance is relative: at a mass of 1000 it allows a difference of one millionth.
        // Equality would ask too much of two separate floating-point computations.
        EXPECT_NEAR(fromAxis[i], masses[i], 1e-9 * masses[i]);
    }

    std::shared_ptr<READ::IMSSpectrumRawData> plain;
    ASSERT_EQ(spectra[1]->GetRawData(plain), 2u);
    plain->GetIntensity(intensities);
    EXPECT_EQ(intensities, (std::vector<double>{1, 2, 3}));
    std::shared_ptr<READ::IMSSpectrumRawData> none;
    // A spectrum that never had a profile answers status 0 and leaves the pointer null. It does
    // not throw; that is kept for data that exists but cannot be used.
    EXPECT_EQ(spectra[2]->GetRawData(none), 0u);
    EXPECT_EQ(none, nullptr);
}

// Covers the line view and the parameter view of spectrum 1, then the ranges and integer form of
// spectrum 3's lines.
TEST_F(KezReaderTest, LinePeaksParametersAndCodes)
{
    auto analysis = Open(StandardKez());
    const READ::SpectrumList spectra = Spectra(*analysis);
    std::shared_ptr<READ::IMSSpectrumReducedData> line;
    ASSERT_EQ(spectra[0]->GetReducedData(line), 2u);
    std::vector<double> masses, intensities;
    line->GetMZ(masses);
    line->GetIntensity(intensities);
    ASSERT_EQ(masses.size(), 2u);
    EXPECT_EQ(masses[0], 1000.0);
    EXPECT_EQ(intensities, (std::vector<double>{50, 20}));

    std::shared_ptr<READ::IMSSpectrumParameter> parameter;
    spectra[0]->GetSpectrumParameter(parameter);
    DoubleValues doubles;
    IntValues integers;
    EXPECT_EQ(parameter->GetDoubleValues(doubles), 2u);
    // The spectrum's parameters are split by type: the value under key 2 shows up among the
    // doubles only, the one under key 4 among the integers only.
    EXPECT_EQ(doubles, (DoubleValues{{2, 1.0}}));
    EXPECT_EQ(parameter->GetIntValues(integers), 2u);
    EXPECT_EQ(integers, (IntValues{{4, 7}}));
    uint32_t code = 0;
    EXPECT_EQ(parameter->GetPolarity(code), 2u);
    EXPECT_EQ(code, 1u);
    EXPECT_EQ(parameter->GetScanModeCode(code), 2u);
    EXPECT_EQ(code, 2u);
    double seconds = 0;
    EXPECT_EQ(parameter->GetRetentionTime(seconds), 2u);
    // The stored time counts steps of 64 microseconds. Shifting left by 6 multiplies by 64, so
    // 1000000 becomes 64000000 microseconds, which is 64 seconds.
    EXPECT_DOUBLE_EQ(seconds, static_cast<double>(uint64_t{1000000} << 6) * 1e-6);

    std::shared_ptr<READ::IMSSpectrumReducedData> third;
    ASSERT_EQ(spectra[2]->GetReducedData(third), 2u);
    double low = 0, high = 0;
    // The range is that of the intensities: 1 and 9 are the smallest and largest of 3, 9, 1, 9.
    // The peaks themselves stay in stored order and equal intensities are not merged.
    third->GetRange(low, high);
    EXPECT_EQ(low, 1.0);
    EXPECT_EQ(high, 9.0);
    std::vector<int32_t> asInt;
    third->GetIntensityInt32(asInt);
    EXPECT_EQ(asInt, (std::vector<int32_t>{3, 9, 1, 9}));
}

// The spectrum truncates polarity and rounds the scan mode; the quick
// information rounds both. A list-B value that is not a number, infinite or
// beyond every integer type is the unknown code 255 in both.
TEST_F(KezReaderTest, PolarityAndScanModeCodesOfSpectraAndQuickInformation)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case
    {
        // The third entry is the polarity and the fourth the scan mode; a shorter list simply
        // lacks them.
        std::vector<float> listB;
        // The spectrum reports a status beside each code: 2 with a known code, 0 together with
        // 255. The columns of the quick information have no status, so there 255 alone says
        // unknown.
        uint32_t polarityStatus, polarity, scanStatus, scanMode;
        int32_t quickPolarity, quickScanMode;
    };
    // First row: polarity 1.9 is cut to 1 for the spectrum but rounds to 2 in the quick
    // information, which is no known polarity and gives 255; scan mode 2.5 becomes 3 in both. In
    // the fifth row -0.6 still gives 0, as adding 0.5 and cutting toward zero does; rounding to
    // the nearest integer would give -1. In the last row 4294967296 would wrap to the valid code 0
    // in 32 bits, yet must give 255.
    const Case cases[] = {
        {{0, 0, 1.9f, 2.5f}, 2, 1, 2, 3, 255, 3},
        {{0, 0, 0.6f}, 2, 0, 0, 255, 1, 255},
        {{0, 0, 2.0f, 3.5f}, 0, 255, 0, 255, 255, 255},
        {{0, 0}, 0, 255, 0, 255, 255, 255},
        {{0, 0, -0.4f, -0.6f}, 2, 0, 2, 0, 0, 0},
        {{0, 0, kNaN, kNaN}, 0, 255, 0, 255, 255, 255},
        {{0, 0, kInf, -kInf}, 0, 255, 0, 255, 255, 255},
        {{0, 0, -kInf, kInf}, 0, 255, 0, 255, 255, 255},
        {{0, 0, 1e19f, -1e19f}, 0, 255, 0, 255, 255, 255},
        {{0, 0, 3e9f, 4294967296.0f}, 0, 255, 0, 255, 255, 255},
    };
    CKezFixture fixture = StandardKez();
    fixture.spectra.resize(1);
    // Copied before the list is cleared; a reference into the vector would dangle from the next
    // line on.
    KezSpectrum base = fixture.spectra[0];
    fixture.spectra.clear();
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        KezSpectrum s = base;
        // Numbers start at 1 and follow the table, so spectrum i of the opened analysis belongs to
        // case i in the loop at the end.
        s.number = static_cast<uint32_t>(i + 1);
        s.listB = cases[i].listB;
        fixture.spectra.push_back(s);
    }
    auto analysis = Open(fixture);
    const READ::SpectrumList spectra = Spectra(*analysis);
    ASSERT_EQ(spectra.size(), std::size(cases));
    std::shared_ptr<READ::IQuickInfo> quick;
    ASSERT_EQ(analysis->GetQuickInfo(quick), 2u);
    std::vector<int32_t> polarities, scanModes;
    quick->GetIonPolarities(polarities);
    quick->GetScanModes(scanModes);
    // The sizes must hold before the loop, which uses one index for the cases, the spectra and
    // both columns.
    ASSERT_EQ(polarities.size(), std::size(cases));
    ASSERT_EQ(scanModes.size(), std::size(cases));
    for (size_t i = 0; i < spectra.size(); ++i)
    {
        std::shared_ptr<READ::IMSSpectrumParameter> parameter;
        spectra[i]->GetSpectrumParameter(parameter);
        uint32_t code = 0;
        EXPECT_EQ(parameter->GetPolarity(code), cases[i].polarityStatus) << i;
        EXPECT_EQ(code, cases[i].polarity) << i;
        EXPECT_EQ(parameter->GetScanModeCode(code), cases[i].scanStatus) << i;
        EXPECT_EQ(code, cases[i].scanMode) << i;
        EXPECT_EQ(polarities[i], cases[i].quickPolarity) << i;
        EXPECT_EQ(scanModes[i], cases[i].quickScanMode) << i;
    }
}

// Line intensities are floats of the file: their integer form truncates
// toward zero and saturates, a value that is not a number gives 0; the
// float form keeps them as stored.
TEST_F(KezReaderTest, LineIntensitiesSaturateInTheirIntegerForm)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // 2147483520 is the largest float below 2 to the power of 31, where neighbouring floats lie
    // 128 apart. It still fits an int32_t and must come out exactly, while 3e9 is beyond the limit
    // and saturates.
    const std::vector<float> stored = {kNaN, kInf, -kInf, 3e9f, -3e9f, 7.9f, -7.9f, 2147483520.0f};
    const std::vector<int32_t> expected = {0, kMax, kMin, kMax, kMin, 7, -7, 2147483520};
    CKezFixture fixture = StandardKez();
    KezSpectrum& line = fixture.spectra[2];
    line.peaks.clear();
    for (size_t i = 0; i < stored.size(); ++i)
    {
        line.peaks.emplace_back(1000.0f + static_cast<float>(i), stored[i]);
    }
    auto analysis = Open(fixture);
    const READ::SpectrumList spectra = Spectra(*analysis);
    std::shared_ptr<READ::IMSSpectrumReducedData> data;
    ASSERT_EQ(spectra[2]->GetReducedData(data), 2u);
    std::vector<int32_t> integers;
    EXPECT_EQ(data->GetIntensityInt32(integers), 2u);
    EXPECT_EQ(integers, expected);
    std::vector<float> floats;
    EXPECT_EQ(data->GetIntensityReal32(floats), 2u);
    ASSERT_EQ(floats.size(), stored.size());
    EXPECT_TRUE(std::isnan(floats[0]));
    // Compared from the second value on, because the first is not a number: it never equals
    // itself, and comparing the whole vectors would fail even for correct data. It is checked on
    // its own above.
    EXPECT_EQ(std::vector<float>(floats.begin() + 1, floats.end()),
              std::vector<float>(stored.begin() + 1, stored.end()));
}

TEST_F(KezReaderTest, OlderRecordsTakePrecursorsFromTheLineBlock)
{
    CKezFixture fixture = StandardKez();
    // Only the record version differs from the standard fixture. It makes the reader take the
    // precursor from the line block and the retention time from the 32-bit field.
    fixture.recordVersion = 0xBFA00002;
    auto analysis = Open(fixture);
    const READ::SpectrumList spectra = Spectra(*analysis);
    std::shared_ptr<READ::IMSSpectrumParameter> parameter;
    spectra[0]->GetSpectrumParameter(parameter);
    std::vector<double> precursors;
    EXPECT_EQ(parameter->GetPrecursorMasses(precursors), 2u);
    EXPECT_EQ(precursors, (std::vector<double>{500.5}));
    double seconds = 1;
    EXPECT_EQ(parameter->GetRetentionTime(seconds), 0u); // time32 is 0
}

// What a record yields depends on its version: the first has no spectrum number, so 0 is reported
// although the fixture sets 7, and the last of the three switches from the 32-bit to the 64-bit
// time.
TEST_F(KezReaderTest, RetentionTimeVersionsAndSpectrumNumbers)
{
    struct Case
    {
        uint32_t version;
        double expectedTime;
        uint32_t expectedNumber;
    };
    // Both time fields count in 64 microseconds: 100 steps are 0.0064 seconds and 5 steps are
    // 0.00032 seconds.
    const Case cases[] = {
        {0xBFA00001, 100 * 6.4e-05, 0},
        {0xBFA00003, 100 * 6.4e-05, 7},
        {0xBFA00004, static_cast<double>(uint64_t{5} << 6) * 1e-06, 7},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        CKezFixture fixture = StandardKez();
        fixture.recordVersion = c.version;
        fixture.spectra.resize(1);
        fixture.spectra[0].number = 7;
        // The two time fields are given different values on purpose of the check: reading the
        // wrong one for a version gives a result 20 times off.
        fixture.spectra[0].time32 = 100;
        fixture.spectra[0].time64 = 5;
        fixture.spectra[0].words.clear();
        fixture.spectra[0].hasLine = false;
        auto analysis = Open(fixture, "v" + std::to_string(n++));
        auto reader = std::dynamic_pointer_cast<CKezReadAnalysis>(analysis);
        ASSERT_EQ(reader->GetSpectrumTable()->size(), 1u);
        const OMRAQuickInfo& record = reader->GetSpectrumTable()->front();
        EXPECT_DOUBLE_EQ(record.m_Values.m_RetentionTime, c.expectedTime) << std::hex << c.version;
        EXPECT_EQ(record.m_Values.m_SpectrumNumber, c.expectedNumber) << std::hex << c.version;
        READ::SpectrumList spectra;
        // Called directly because the helper Spectra expects 256. With one spectrum both the
        // status and the second part of the acquisition kind are 1; with the standard fixture's
        // three spectra they are 256 and 2.
        EXPECT_EQ(analysis->GetSpectra(spectra), 1u);
        EXPECT_EQ(analysis->GetAcquisitionKind().m_Second, 1u);
    }
}

TEST_F(KezReaderTest, QuickInformationColumnsAndMsMsRecords)
{
    const CKezFixture fixture = StandardKez();
    fixture.Write(m_Dir);
    // Items numbered 3 and 2: each goes to the first spectrum of its number.
    WriteMsMsExtension(m_Dir.File("sample.d"), {3, 2});
    // Opened without the helper Open, since the extension has to be written after the fixture and
    // before the analysis is opened.
    auto analysis = CKezReadAnalysis::Create(m_Dir.File("sample.d"));
    std::shared_ptr<READ::IQuickInfo> quick;
    ASSERT_EQ(analysis->GetQuickInfo(quick), 2u);
    EXPECT_EQ(quick->GetNumberOfEntries(), 3u);
    std::vector<int32_t> polarities, levels;
    EXPECT_EQ(quick->HasIonPolarities(), 2u);
    quick->GetIonPolarities(polarities);
    EXPECT_EQ(polarities, (std::vector<int32_t>{1, 0, 255}));
    quick->GetMSLevels(levels);
    EXPECT_EQ(levels, (std::vector<int32_t>{1, 2, 1}));
    EXPECT_EQ(quick->HasMsMsRecords(), 2u);
    const auto* kez = dynamic_cast<CKezReadQuickInfo*>(quick.get());
    ASSERT_NE(kez, nullptr);
    // One entry per spectrum, holding the position of its item in the extension or 0xFFFFFFFF for
    // none. Item 0 is numbered 3 and item 1 is numbered 2, so spectrum 2 gets 1, spectrum 3 gets 0
    // and spectrum 1 has no item.
    EXPECT_EQ(kez->GetMsMsIndexes(), (std::vector<uint32_t>{0xFFFFFFFFu, 1, 0}));
    int32_t code = 0;
    MsMsCodePair first, second;
    // The last argument is the entry's position counted from 0, so 1 asks for spectrum 2.
    EXPECT_EQ(quick->GetMsMsHeader(code, first, second, 1), 2u);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(first, (MsMsCodePair{3, 4}));
    // An entry without an item is a normal answer with status 0, whereas position 3, one past the
    // last of three entries, raises an exception with code 32.
    EXPECT_EQ(quick->GetMsMsHeader(code, first, second, 0), 0u);
    EXPECT_EQ(CodeOf([&] { quick->GetMsMsHeader(code, first, second, 3); }), 32u);
}

// An analysis of count spectra, each with a plain profile of three points
// starting at value.
CKezFixture KezOfSpectra(uint32_t count, int32_t value)
{
    // Starts from the standard fixture so that the records an analysis needs to open are there,
    // and replaces the spectra alone. The start value marks the file: a test can tell from a
    // profile which of two files it was read from.
    CKezFixture fixture = StandardKez();
    fixture.spectra.clear();
    for (uint32_t number = 1; number <= count; ++number)
    {
        KezSpectrum spectrum;
        spectrum.number = number;
        spectrum.time64 = number * 1000u;
        spectrum.zeroRun = false;
        spectrum.first = 0;
        // The range includes both ends: 0 to 2 makes three points, matching the three words set
        // below.
        spectrum.last = 2;
        spectrum.words = {value, value + 1, value + 2};
        fixture.spectra.push_back(spectrum);
    }
    return fixture;
}

// An empty result means that the spectrum reports no profile. Exceptions are not caught, so a
// profile that cannot be read does not pass for a missing one.
std::vector<double> ProfileOf(READ::IMSSpectrum& spectrum)
{
    std::shared_ptr<READ::IMSSpectrumRawData> raw;
    std::vector<double> intensities;
    if (spectrum.GetRawData(raw) == 2u && raw)
    {
        raw->GetIntensity(intensities);
    }
    return intensities;
}

// The reader may share a container between analyses of one file, so a new open must notice that
// the path now leads to other content, even while the old container is still in use.
TEST_F(KezReaderTest, AFileReplacedWhileAnAnalysisHoldsItIsReadAnewByTheNextOpen)
{
    // Replaced by a rename (another file at the path) and rewritten in place
    // (the same file, another size and modification time).
    for (const bool renamed : {true, false})
    {
        SCOPED_TRACE(renamed ? "renamed over" : "rewritten in place");
        const std::string folder = renamed ? "renamed.d" : "rewritten.d";
        const std::string file = KezOfSpectra(300, 10).Write(m_Dir, folder);
        // Has to stay alive across the replacement; otherwise the second open would find no
        // earlier container that it could wrongly take over.
        const auto held = CKezReadAnalysis::Create(m_Dir.File(folder));
        const READ::SpectrumList before = Spectra(*held);
        ASSERT_EQ(before.size(), 300u);

        const CKezFixture replacement = KezOfSpectra(3, 70);
        if (renamed)
        {
            const std::string other = replacement.Write(m_Dir, "other.d");
            // Renaming puts another file at the path and leaves the old one intact for whoever has
            // it open, as POSIX systems do.
            std::filesystem::rename(other, file);
        }
        else
        {
            replacement.Write(m_Dir, folder);
        }
        const auto again = CKezReadAnalysis::Create(m_Dir.File(folder));
        const READ::SpectrumList after = Spectra(*again);
        ASSERT_EQ(after.size(), 3u) << "the new open reads the file that the path names now";
        EXPECT_EQ(ProfileOf(*after[2]), (std::vector<double>{70, 71, 72}));
        // The old content can be expected only after the rename. Rewriting in place changes the
        // very file that the first analysis holds.
        if (renamed)
        {
            // The analysis opened first keeps the file it opened.
            EXPECT_EQ(Spectra(*held).size(), 300u);
            // The spectrum is asked for here for the first time, after the replacement, so its
            // data has to come from the old file and not from something already in memory.
            EXPECT_EQ(ProfileOf(*before[299]), (std::vector<double>{10, 11, 12}));
        }
    }
}

// Parameter and line views are interfaces of the same object, and asking for a view twice does not
// make a second one.
TEST_F(KezReaderTest, ViewsShareOneDataObject)
{
    auto analysis = Open(StandardKez());
    const READ::SpectrumList spectra = Spectra(*analysis);
    std::shared_ptr<READ::IMSSpectrumParameter> parameter;
    spectra[0]->GetSpectrumParameter(parameter);
    std::shared_ptr<READ::IMSSpectrumReducedData> a, b;
    spectra[0]->GetReducedData(a);
    spectra[0]->GetReducedData(b);
    // The cast to void* gives the address of the complete object. Pointers to different interfaces
    // of one object can differ, so comparing them directly would not show that it is shared.
    EXPECT_EQ(dynamic_cast<void*>(a.get()), dynamic_cast<void*>(b.get()));
    EXPECT_EQ(dynamic_cast<void*>(a.get()), dynamic_cast<void*>(parameter.get()));
    std::vector<double> masses;
    a->GetMZ(masses);
    EXPECT_EQ(masses.size(), 2u); // decoded once, not appended twice
}

TEST_F(KezReaderTest, CalibrationStatesAndIndexes)
{
    auto analysis = Open(StandardKez());
    // Starts with two entries to show that the call empties the list; an empty one to begin with
    // would prove nothing.
    READ::CalibrationStateList states(2);
    EXPECT_EQ(analysis->GetCalibrationStates(states), 2u);
    EXPECT_TRUE(states.empty());
    READ::SpectrumList list(1);
    // There are no calibration states, so the default GUID names none, and the answer is
    // 0xFFFFFFFF, not an exception.
    EXPECT_EQ(analysis->GetSpectraOfCalibrationState(list, KORU::DRL::GENERIC::CGuid()), 0xFFFFFFFFu);
    READ::RetentionTimeIndex index;
    EXPECT_EQ(analysis->GetRetentionTimeIndex(index), 2u);
    EXPECT_EQ(index.size(), 3u);
    // Three spectra give 2 here; the analysis with one spectrum in
    // RetentionTimeVersionsAndSpectrumNumbers gives 1.
    EXPECT_EQ(analysis->GetAcquisitionKind().m_Second, 2u);
}

// A missing calibration is raised late: the spectrum, its parameters and its precursors stay
// readable, and only a view that needs masses fails, with code 66.
TEST_F(KezReaderTest, BlocksWithoutCalibrationKeepTheirValuesButGiveNoMasses)
{
    CKezFixture fixture = StandardKez();
    fixture.recordVersion = 0xBFA00002; // precursors from the line block
    // An argument of 0 is what the library's factory refuses. Spectrum 1 gets it in both its
    // blocks, spectrum 3 in its line block, whose peaks are then removed.
    fixture.spectra[0].lineArgument = 0.0f;
    fixture.spectra[0].profileArgument = 0;
    fixture.spectra[2].lineArgument = 0.0f;
    fixture.spectra[2].peaks.clear();
    auto analysis = Open(fixture);
    const READ::SpectrumList spectra = Spectra(*analysis);
    std::shared_ptr<READ::IMSSpectrumParameter> parameter;
    spectra[0]->GetSpectrumParameter(parameter);
    CalibrationTransformatorPtr transformator;
    EXPECT_EQ(parameter->GetCalibrationTransformator(transformator), 0u);
    DoubleValues doubles;
    EXPECT_EQ(parameter->GetDoubleValues(doubles), 2u);
    std::vector<double> precursors;
    EXPECT_EQ(parameter->GetPrecursorMasses(precursors), 2u);
    EXPECT_EQ(precursors, (std::vector<double>{500.5}));
    std::shared_ptr<READ::IMSSpectrumReducedData> line;
    EXPECT_EQ(CodeOf([&] { spectra[0]->GetReducedData(line); }), 66u);
    std::shared_ptr<READ::IMSSpectrumRawData> raw;
    EXPECT_EQ(CodeOf([&] { spectra[0]->GetRawData(raw); }), 66u);
    // Without peaks nothing needs a mass: the line view is handed out.
    EXPECT_EQ(spectra[2]->GetReducedData(line), 2u);
}

TEST_F(KezReaderTest, DamagedBlocksAreNotDecoded)
{
    const CKezFixture fixture = StandardKez();
    CFixtureWriter writer = fixture.Container();
    // Built first, because the block positions used below to find the byte are those in these
    // bytes.
    Bytes bytes = writer.Build();
    // One byte of the stored data of the sample record (block 6) changed:
    // its digest no longer holds.
    const FixtureBlock& sample = writer.sessions[0].blocks[5];
    // Guards the fixed index: if the fixture's block order changes, the test stops here and does
    // not damage some other block.
    ASSERT_EQ(sample.type, 293u);
    bytes[sample.position + 48 + 10] ^= 0x01;
    Tamrin::TEST::WriteFileBytes(m_Dir, "damaged.d/analysis.kez", bytes);
    // The open itself must succeed. The damage shows when the sample name is asked for, not
    // before.
    auto analysis = CKezReadAnalysis::Create(m_Dir.File("damaged.d"));
    std::shared_ptr<READ::IAcquiredDataMetaInfo> meta;
    analysis->GetMetaInfo(meta);
    std::string text;
    try
    {
        meta->GetSampleName(text);
        FAIL() << "no exception";
    }
    catch (const COMRADrlException& e)
    {
        EXPECT_EQ(e.GetCode(), 6u);
        // Code 6 is also what a folder without a container gives, so the text is needed to tell a
        // failed digest from a missing file.
        EXPECT_NE(e.GetText().find("checksum mismatch"), std::string::npos) << e.GetText();
    }
    // The other records stay readable.
    EXPECT_EQ(meta->GetOperatorName(text), 2u);
}

// Unlike the sample record, a damaged spectrum record raises nothing: its spectrum is left out
// when the analysis opens, and the status of the list stays 256.
TEST_F(KezReaderTest, DamagedSpectrumRecordCostsOnlyItsSpectrum)
{
    const CKezFixture fixture = StandardKez();
    CFixtureWriter writer = fixture.Container();
    Bytes bytes = writer.Build();
    const auto& blocks = writer.sessions[0].blocks;
    const auto record = std::find_if(blocks.begin(), blocks.end(), [](const FixtureBlock& b) {
        return b.type == 316 && b.keys[2].value == 2;
    });
    ASSERT_NE(record, blocks.end());
    // Flipping a bit always changes the byte, whatever its value, while writing a fixed value
    // could leave it as it was.
    bytes[record->position + 48 + 5] ^= 0x01;
    Tamrin::TEST::WriteFileBytes(m_Dir, "damaged.d/analysis.kez", bytes);
    auto analysis = CKezReadAnalysis::Create(m_Dir.File("damaged.d"));
    READ::SpectrumList spectra;
    EXPECT_EQ(analysis->GetSpectra(spectra), 256u);
    ASSERT_EQ(spectra.size(), 2u);
    // The spectra left keep their own blocks: spectrum 3 is now the second.
    std::shared_ptr<READ::IMSSpectrumReducedData> line;
    ASSERT_EQ(spectra[1]->GetReducedData(line), 2u);
    std::vector<double> intensities;
    line->GetIntensity(intensities);
    EXPECT_EQ(intensities, (std::vector<double>{3, 9, 1, 9}));
}

// Three ways an open fails, told apart by their codes: no variable table gives 144, no analysis
// record gives 100, and a file that is no container at all gives 133.
TEST_F(KezReaderTest, AnalysisWithoutVariableTableOrAnalysisRecordFailsToOpen)
{
    CKezFixture noTable = StandardKez();
    noTable.withVarTab = false;
    noTable.Write(m_Dir, "novartab.d");
    EXPECT_EQ(CodeOf([&] { CKezReadAnalysis::Create(m_Dir.File("novartab.d")); }), 144u);

    CFixtureWriter writer = StandardKez().Container();
    // The analysis record is the first block of the fixture's session; the test relies on that
    // order.
    writer.sessions[0].blocks.erase(writer.sessions[0].blocks.begin());
    Tamrin::TEST::WriteFileBytes(m_Dir, "noanalysis.d/analysis.kez", writer.Build());
    // A container without the analysis record is a damaged analysis file
    // ("reading incomplete"), as one cut before that record is.
    EXPECT_EQ(CodeOf([&] { CKezReadAnalysis::Create(m_Dir.File("noanalysis.d")); }), 100u);

    Tamrin::TEST::WriteFileBytes(m_Dir, "notkez.d/analysis.kez", Bytes(40, 'x'));
    EXPECT_EQ(CodeOf([&] { CKezReadAnalysis::Create(m_Dir.File("notkez.d")); }), 133u);
}

TEST_F(KezReaderTest, MsMsItemsInOrderAttachToTheirSpectra)
{
    StandardKez().Write(m_Dir);
    WriteMsMsExtension(m_Dir.File("sample.d"), {2, 3});
    auto analysis = CKezReadAnalysis::Create(m_Dir.File("sample.d"));
    std::shared_ptr<READ::IQuickInfo> quick;
    analysis->GetQuickInfo(quick);
    const auto* kez = dynamic_cast<CKezReadQuickInfo*>(quick.get());
    ASSERT_NE(kez, nullptr);
    // The counterpart of the items in reversed order: here the item numbered 2 comes first, so
    // spectrum 2 gets 0 and spectrum 3 gets 1.
    EXPECT_EQ(kez->GetMsMsIndexes(), (std::vector<uint32_t>{0xFFFFFFFFu, 0, 1}));
}

} // namespace

// A compatibility factory of the test in place of the library's: it makes
// the library factory's transformator of (first, 1e9) whatever the second
// number, or throws an object-model exception.
class CTestCompatibilityFactory final : public Koru::ZOP::CObjectBase,
                                        public Koru::WUN::ICalibrationTransformatorFactory
{
public:
    // The flag chooses between the two behaviours and is fixed for the life of the factory.
    explicit CTestCompatibilityFactory(bool throws = false) : m_Throws(throws) {}
    Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> Clone() const override
    {
        // The copy takes over the flag, so a clone of a throwing factory throws as well.
        return Koru::ZOP::NewZOPObject<CTestCompatibilityFactory>(m_Throws);
    }
    void GetText(std::string& text) const override { text = "test compatibility factory"; }
    void CreateCompatibilityTransformator(CalibrationTransformatorPtr& transformator, double first,
                                          double) override
    {
        if (m_Throws)
        {
            Koru::ZOP::ThrowZOPException(
                {"test", __FILE__, __LINE__, "CreateCompatibilityTransformator", "the factory failed", ""});
        }
        // The second number is replaced by 1e9 and never looked at, so a 0 there, which the
        // library's factory would refuse, still yields a transformator.
        Koru::WUN::CCalibrationTransformatorFactory().CreateCompatibilityTransformator(transformator, first,
                                                                                       1e9);
    }
    void CreateTransformator(CalibrationTransformatorPtr&,
                             const Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctional>&,
                             const Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsPhysical>&) override
    {
    }

private:
    bool m_Throws;
};

// Runs the reader with a factory that the test itself registers.
class KezCompatibilityFactoryTest : public KezReaderTest
{
protected:
    // The registered factory is shared by the whole test program, so the library's own is put back
    // after every test. GoogleTest calls this even after a failed ASSERT, which a line at the end
    // of the test body would not survive.
    void TearDown() override { RegisterInternalTransformatorFactories(); }

    // Replaces the registered compatibility factory, with one that throws if asked. It is called
    // before the analysis that should meet it is opened.
    static void Use(bool throws)
    {
        InternalTransformatorRegistry::RegisterCompatibilityFactory(
            TransformatorFactoryPtr(Koru::ZOP::NewZOPObject<CTestCompatibilityFactory>(throws)));
    }
};

// The factory, not the reader, decides which numbers give no calibration:
// a calibration value of 0, which the library's factory refuses, is handed
// to the registered factory.
TEST_F(KezCompatibilityFactoryTest, TheFactoryDecidesWhichNumbersGiveNoTransformator)
{
    CKezFixture fixture = StandardKez();
    fixture.spectra[0].profileArgument = 0;
    fixture.spectra[0].lineArgument = 0.0f;
    {
        auto analysis = Open(fixture, "refused.d");
        const READ::SpectrumList spectra = Spectra(*analysis);
        std::shared_ptr<READ::IMSSpectrumRawData> raw;
        EXPECT_EQ(CodeOf([&] { spectra[0]->GetRawData(raw); }), 66u);
    }
    Use(false);
    // Written to a folder of its own, so that nothing kept from the first analysis can serve this
    // one.
    auto analysis = Open(fixture, "accepted.d");
    const READ::SpectrumList spectra = Spectra(*analysis);
    std::shared_ptr<READ::IMSSpectrumRawData> raw;
    ASSERT_EQ(spectra[0]->GetRawData(raw), 2u);
    std::vector<double> masses;
    raw->GetMZ(masses);
    EXPECT_EQ(masses.size(), 4u);
    std::shared_ptr<READ::IMSSpectrumParameter> parameter;
    spectra[0]->GetSpectrumParameter(parameter);
    CalibrationTransformatorPtr transformator;
    // The parameter view hands out a transformator too, where the library's factory would leave it
    // with status 0.
    EXPECT_EQ(parameter->GetCalibrationTransformator(transformator), 2u);
}

TEST_F(KezCompatibilityFactoryTest, TheFactorysExceptionsReachTheCaller)
{
    Use(true);
    auto analysis = Open(StandardKez());
    const READ::SpectrumList spectra = Spectra(*analysis);
    std::shared_ptr<READ::IMSSpectrumRawData> raw;
    std::shared_ptr<READ::IMSSpectrumReducedData> line;
    // One call for the profile path and one for the line path, on different spectra, so that the
    // first failure cannot influence the second.
    for (const auto& call : std::vector<std::function<void()>>{[&] { spectra[1]->GetRawData(raw); },
                                                               [&] { spectra[2]->GetReducedData(line); }})
    {
        try
        {
            call();
            // Records the failure and goes on, so the second call is still tried; FAIL would leave
            // the test here.
            ADD_FAILURE() << "no exception";
        }
        catch (const Koru::ZOP::CZOPPtr<Koru::ZOP::IException>& e)
        {
            // The object-model exception arrives in its own type with its text unchanged. The
            // reader does not turn it into one of its own exceptions with a code.
            EXPECT_EQ(Koru::ZOP::GetExceptionText(e), "the factory failed");
        }
    }
}

namespace
{

// The list makes each spectrum when first asked for, and what it makes
// needs nothing of the analysis object that listed it.
TEST_F(KezReaderTest, ListedSpectraAreMadeOnRequestAndOutliveTheAnalysis)
{
    // Declared outside the block so that the list is all that remains once the analysis is gone.
    READ::SpectrumList spectra;
    {
        const auto analysis = Open(StandardKez());
        ASSERT_TRUE(analysis);
        spectra = Spectra(*analysis);
    }
    ASSERT_FALSE(spectra.empty());
    for (size_t i = 0; i < spectra.size(); ++i)
    {
        // Asked before the first access to the element below, which is what makes the spectrum.
        EXPECT_TRUE(spectra.IsMadeOnRequest(i));
        std::shared_ptr<READ::IMSSpectrumParameter> parameter;
        spectra[i]->GetSpectrumParameter(parameter);
        ASSERT_TRUE(parameter) << i;
        // Starts negative, so a call that writes nothing fails the check that follows.
        double seconds = -1.0;
        parameter->GetRetentionTime(seconds);
        EXPECT_GE(seconds, 0.0) << i;
    }
}

} // namespace

// Tells two cases apart that could look alike: a spectrum that never had a profile answers with no
// data, one whose profile block was wiped out must raise an error.
TEST_F(KezReaderTest, ASpectrumThatLostItsDataBehindAZeroedTailIsDamagedNotEmpty)
{
    // 300 spectra; every seventh has no profile block.
    CKezFixture fixture = KezOfSpectra(300, 10);
    for (KezSpectrum& spectrum : fixture.spectra)
    {
        // Spectra 7, 14 and so on up to 294. Neither 225 nor 226 is among them, so both spectra at
        // the edge of the damage have a profile to keep or to lose.
        if (spectrum.number % 7 == 0)
        {
            spectrum.words.clear();
        }
    }
    CFixtureWriter writer = fixture.Container();
    const Bytes pristine = writer.Build();
    // Finds where a block starts in the built bytes, by type, spectrum number and kind. Build must
    // have run before. The fallback is written 0u because both return statements have to give the
    // same type.
    const auto positionOf = [&](uint32_t type, int64_t number, int64_t kind)
    {
        for (const FixtureBlock& block : writer.sessions[0].blocks)
        {
            if (block.type == type && block.keys[2].value == number && block.keys[3].value == kind)
            {
                return block.position;
            }
        }
        ADD_FAILURE() << "no block " << type << " of spectrum " << number;
        return 0u;
    };
    struct Case
    {
        const char* name;
        uint32_t from;
        // How many spectra must still be listed: 226 when the last record survives, 225 when it is
        // hit.
        size_t spectra;
        // True when the last spectrum listed has lost its profile block, false when it is whole.
        bool lastLost;
    };
    // The last quarter of the blocks zeroed from inside the profile block of
    // spectrum 226 (its record survives, its data does not), and from inside
    // its record.
    const Case cases[] = {
        {"profile of 226 on", positionOf(315, 226, 2010) + 24, 226, true},
        {"record of 226 on", positionOf(316, 226, 2000) + 24, 225, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case damages a fresh copy; otherwise the second would also carry the zeros of the
        // first.
        Bytes bytes = pristine;
        std::fill(bytes.begin() + c.from, bytes.end(), uint8_t{0});
        const std::string folder = std::string("zeroed-") + (c.lastLost ? "data.d" : "record.d");
        Tamrin::TEST::WriteFileBytes(m_Dir, folder + "/analysis.kez", bytes);
        const auto analysis = CKezReadAnalysis::Create(m_Dir.File(folder));
        const READ::SpectrumList spectra = Spectra(*analysis);
        ASSERT_EQ(spectra.size(), c.spectra);
        // Spectra before the damage keep their data, or their lack of it.
        std::shared_ptr<READ::IMSSpectrumRawData> raw;
        // Index 6 is spectrum 7, which was written without a profile. It must keep answering
        // status 0 although the end of the file is damaged.
        EXPECT_EQ(spectra[6]->GetRawData(raw), 0u);
        EXPECT_EQ(raw, nullptr);
        // Index 222 is spectrum 223, close before the damage and not a multiple of 7.
        EXPECT_EQ(ProfileOf(*spectra[222]), (std::vector<double>{10, 11, 12}));
        if (c.lastLost)
        {
            try
            {
                // The record says that there is a profile, so its absence has to surface as an
                // exception with code 6 and not as the status 0 that spectrum 7 gives.
                spectra.back()->GetRawData(raw);
                FAIL() << "the lost profile was served as " << (raw ? "data" : "no data");
            }
            catch (const COMRADrlException& e)
            {
                EXPECT_EQ(e.GetCode(), 6u);
            }
        }
        else
        {
            // The last spectrum listed is now 225. Its blocks lie before the zeroed part, so its
            // profile is complete.
            EXPECT_EQ(ProfileOf(*spectra.back()), (std::vector<double>{10, 11, 12}));
        }
    }
}
