/*
 * Checks the factory that creates and releases analyses, their parts and the external handlers,
 * and the selection of a factory by kind. Create methods return raw pointers that go back through
 * the matching release method; MakeFactoryObject ties such a pair to a shared pointer that also
 * holds the factory. Creating a writer leaves its parameter in the factory, and spectrum
 * conditions and meta information created afterwards take it as their time stamp base, so the
 * order of calls matters. Refusals are compared by code and text, and partly by the number of
 * errors logged.
 */
#include "ReaderAnalysisFixture.h"
#include "ReaderTestEnvironment.h"

#include "dataaccess/DataAccessException.h"
#include "formats/qel/factory/QELObjectFactory.h"
#include "formats/qel/factory/QelObjectFactorySelection.h"
#include "formats/qel/objects/AnalysisCondition.h"
#include "formats/qel/objects/AnalysisMetaInfo.h"
#include "formats/qel/objects/ExtensionData.h"
#include "formats/qel/objects/InstrumentInfo.h"
#include "formats/qel/objects/LineSpectrum.h"
#include "formats/qel/objects/ScanSpectrum.h"
#include "formats/qel/objects/SegmentCondition.h"
#include "formats/qel/objects/SpectrumCondition.h"
#include "formats/qel/reader/AnalysisRead.h"
#include "formats/qel/writer/AnalysisWriter.h"
#include "formats/qel/writer/ExternalHandlers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace KORU::OMRA::QEL;
using namespace KORU::OMRA::QEL::TEST;
using KORU::OMRA::COMRABaseException;
using KORU::OMRA::COMRAFactoryException;
using KORU::OMRA::COMRAFileException;
using KORU::OMRA::COMRALogHandler;

namespace
{

// Initialising this variable registers the environment before main runs the tests. GoogleTest
// takes ownership of the object, so nothing here deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CReaderEnvironment);

// Turns the outcome of a call into a pair that can be compared at once. A call that returns
// normally gives code 0 and an empty text, which matches none of the failures expected below.
std::pair<uint32_t, std::string> Failure(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const COMRABaseException& e)
    {
        return {e.GetCode(), e.what()};
    }
    return {0, ""};
}

// GoogleTest builds a new fixture for each test, so each starts with a factory whose writer
// parameter no other test has touched.
class ObjectFactoryTest : public ScratchFolderTest
{
protected:
    QELObjectFactory m_Factory;
};

TEST_F(ObjectFactoryTest, WriterParameterGoesToLaterConditionsAndMetaInformationAsItIsThen)
{
    const uint32_t three = 3;
    WRITE::IAnalysis* writer = m_Factory.CreateWriteAnalysis(Path("a"), &three);
    ASSERT_NE(writer, nullptr);
    EXPECT_TRUE(std::filesystem::exists(Path("a/analysis.qel")));
    // Both objects are created while the parameter is 3 and must keep it, although the second
    // writer sets the factory to 5 before they are looked at.
    WRITE::ISpectrumCondition* before = m_Factory.CreateSpectrumCondition();
    WRITE::IAnalysisMetaInfo* metaBefore = m_Factory.CreateAnalysisMetaInfo();
    const uint32_t five = 5;
    WRITE::IAnalysis* second = m_Factory.CreateWriteAnalysis(Path("b"), &five);
    WRITE::ISpectrumCondition* after = m_Factory.CreateSpectrumCondition();
    EXPECT_EQ(dynamic_cast<CSpectrumConditionImpl*>(before)->GetTimeStampBase(), 3u);
    EXPECT_EQ(dynamic_cast<CSpectrumConditionImpl*>(after)->GetTimeStampBase(), 5u);
    uint32_t base = 0;
    EXPECT_EQ(dynamic_cast<CAnalysisMetaInfoImpl*>(metaBefore)->GetTimeStampBase(base), 3u);
    // Without a parameter the writer parameter is 0.
    WRITE::IAnalysis* third = m_Factory.CreateWriteAnalysis(Path("c"), nullptr);
    EXPECT_EQ(m_Factory.GetWriterParameter(), 0u);
    m_Factory.ReleaseSpectrumCondition(before);
    m_Factory.ReleaseSpectrumCondition(after);
    m_Factory.ReleaseAnalysisMetaInfo(metaBefore);
    m_Factory.ReleaseWriteAnalysis(third);
    m_Factory.ReleaseWriteAnalysis(second);
    m_Factory.ReleaseWriteAnalysis(writer);
}

TEST_F(ObjectFactoryTest, AppendIsRefusedWhateverItsArgumentsAndCreatesNothing)
{
    // Not 0, so that the check of the writer parameter below would notice if a refused call had
    // stored it.
    const uint32_t parameter = 9;
    // A usable path, an empty one and a relative one get the same answer, so the refusal does not
    // depend on the folder.
    for (const std::string& folder : {Path("x"), std::string(), std::string("relative")})
    {
        EXPECT_EQ(Failure([&] { m_Factory.AppendWriteAnalysis(folder, &parameter); }),
                  std::make_pair(259u, std::string("append not supported for QEL-FS")));
    }
    EXPECT_FALSE(std::filesystem::exists(Path("x")));
    EXPECT_EQ(m_Factory.GetWriterParameter(), 0u);
    // One logged error for each of the three refused calls.
    EXPECT_EQ(m_Log->CountAtLevel(COMRALogHandler::LevelError), 3u);
}

TEST_F(ObjectFactoryTest, LineSpectraOfTheThreeTypesAndNoOther)
{
    // Without an argument the type is 256.
    WRITE::ILineSpectrum* standard = m_Factory.CreateLineSpectrum();
    EXPECT_EQ(dynamic_cast<CLineSpectrumImpl*>(standard)->GetLineType(), 256u);
    m_Factory.ReleaseLineSpectrum(standard);
    for (const uint32_t type : {16u, 256u, 4096u})
    {
        WRITE::ILineSpectrum* line = m_Factory.CreateLineSpectrum(type);
        EXPECT_EQ(dynamic_cast<CLineSpectrumImpl*>(line)->GetLineType(), type);
        m_Factory.ReleaseLineSpectrum(line);
    }
    // 17 is 16 with one more bit set, so a check that only looked for the bit of a valid type
    // would let it through.
    EXPECT_EQ(Failure([&] { m_Factory.CreateLineSpectrum(17u); }),
              std::make_pair(256u, std::string("invalid line spectrum type")));
}

// Each creation gives a new object of the kind's own QEL class, which its
// release destroys (the sanitizers see a release that leaks or frees
// twice).
template <class Impl, class Made>
void ExpectNewObjectsOf(Made* (QELObjectFactory::*create)(), void (QELObjectFactory::*release)(Made*),
                        QELObjectFactory& factory, const char* kind)
{
    Made* first = (factory.*create)();
    // The second object is made while the first still exists. Had the first been released before,
    // the allocator could hand out its address again and the comparison of the pointers would
    // prove nothing.
    Made* second = (factory.*create)();
    EXPECT_NE(dynamic_cast<Impl*>(first), nullptr) << kind;
    EXPECT_NE(dynamic_cast<Impl*>(second), nullptr) << kind;
    EXPECT_NE(first, second) << kind;
    (factory.*release)(first);
    (factory.*release)(second);
}

// Line spectra, readers and writers are created in other tests and appear here only among the null
// releases.
TEST_F(ObjectFactoryTest, EveryObjectKindIsMadeAndReleasedAndNullReleasesDoNothing)
{
    using F = QELObjectFactory;
    ExpectNewObjectsOf<CInstrumentInfoImpl>(&F::CreateInstrumentInfo, &F::ReleaseInstrumentInfo, m_Factory,
                                            "instrument information");
    ExpectNewObjectsOf<CAnalysisConditionImpl>(&F::CreateAnalysisCondition, &F::ReleaseAnalysisCondition,
                                               m_Factory, "analysis condition");
    ExpectNewObjectsOf<CAnalysisMetaInfoImpl>(&F::CreateAnalysisMetaInfo, &F::ReleaseAnalysisMetaInfo,
                                              m_Factory, "meta information");
    ExpectNewObjectsOf<CSegmentConditionImpl>(&F::CreateSegmentCondition, &F::ReleaseSegmentCondition,
                                              m_Factory, "segment condition");
    ExpectNewObjectsOf<CSpectrumConditionImpl>(&F::CreateSpectrumCondition, &F::ReleaseSpectrumCondition,
                                               m_Factory, "spectrum condition");
    ExpectNewObjectsOf<CScanSpectrumImpl>(&F::CreateScanSpectrum, &F::ReleaseScanSpectrum, m_Factory,
                                          "scan spectrum");
    ExpectNewObjectsOf<CExtensionDataImpl>(&F::CreateExtension, &F::ReleaseExtension, m_Factory, "extension");
    ExpectNewObjectsOf<WRITE::CExternalWriteHandler>(
        &F::CreateExternalWriteHandler, &F::ReleaseExternalWriteHandler, m_Factory, "external write handler");
    ExpectNewObjectsOf<WRITE::CExternalSizeHandler>(
        &F::CreateExternalSizeHandler, &F::ReleaseExternalSizeHandler, m_Factory, "external size handler");

    // These calls pass by returning: a release that used the null pointer would bring the test
    // program down.
    m_Factory.ReleaseExternalSizeHandler(nullptr);
    m_Factory.ReleaseExternalWriteHandler(nullptr);
    m_Factory.ReleaseExtension(nullptr);
    m_Factory.ReleaseLineSpectrum(nullptr);
    m_Factory.ReleaseScanSpectrum(nullptr);
    m_Factory.ReleaseSpectrumCondition(nullptr);
    m_Factory.ReleaseSegmentCondition(nullptr);
    m_Factory.ReleaseAnalysisMetaInfo(nullptr);
    m_Factory.ReleaseAnalysisCondition(nullptr);
    m_Factory.ReleaseInstrumentInfo(nullptr);
    m_Factory.ReleaseReadAnalysis(nullptr);
    m_Factory.ReleaseWriteAnalysis(nullptr);
}

TEST_F(ObjectFactoryTest, ReaderOfAFolderWithoutAnalysisFailsWithTheReadCheckAfterLoggingIt)
{
    // The scratch folder itself exists but holds no analysis, so creating the reader already
    // fails, not its first use. The single log entry shows that the failure is not logged again on
    // its way to the caller.
    const auto failure = Failure([&] { m_Factory.CreateReadAnalysis(m_Dir); });
    EXPECT_EQ(failure, std::make_pair(120u, std::string("CheckForReading failed")));
    EXPECT_EQ(m_Log->CountAtLevel(COMRALogHandler::LevelError), 1u);
}

// A factory that counts what comes back to it, to see the deleters of
// MakeFactoryObject at work.
class CCountingFactory : public QELObjectFactory
{
public:
    // The deleter is given the interface's method, but a call through a pointer to a virtual
    // method still reaches this override.
    void ReleaseReadAnalysis(READ::IAnalysis* reader) override
    {
        // Counted here, while the base class does the actual release, so the reader is still
        // destroyed as usual.
        ++m_Released;
        QELObjectFactory::ReleaseReadAnalysis(reader);
    }
    int m_Released = 0;
};

TEST_F(ObjectFactoryTest, ReaderHeldThroughTheFactoryGoesBackToItAndKeepsItAlive)
{
    CAnalysisFixture().WriteAll(m_Dir);
    auto factory = std::make_shared<CCountingFactory>();
    // Does not keep the factory alive, so it may only be used while the reader still holds the
    // factory.
    CCountingFactory* counting = factory.get();
    std::shared_ptr<READ::IAnalysis> reader = MakeFactoryObject<READ::IAnalysis>(
        factory, factory->CreateReadAnalysis(m_Dir), &IQELObjectFactory::ReleaseReadAnalysis);
    // Observes the factory's lifetime without extending it.
    std::weak_ptr<CCountingFactory> watch = factory;
    // From here on only the reader's deleter holds the factory, so it must not have expired yet,
    // and the reader must still answer.
    factory.reset();
    EXPECT_FALSE(watch.expired());
    uint32_t count = 0;
    EXPECT_EQ(reader->GetSpectrumCount(count), 3u);
    EXPECT_EQ(counting->m_Released, 0);
    // Dropping the last reference runs the deleter and then lets go of the factory. The counter is
    // gone with it, so the test checks the expiry instead of reading the count again.
    reader.reset();
    EXPECT_TRUE(watch.expired());
}

// The library of the external kind does not exist here; the built-in kind
// never asks for it, so its first request is the one that fails to load it.
TEST(ObjectFactorySelectionTest, BuiltInKindExternalKindWithoutLibraryAndUnknownKinds)
{
    const auto builtIn = CreateQelObjectFactory(16);
    EXPECT_NE(dynamic_cast<QELObjectFactory*>(builtIn.get()), nullptr);
    // The order of these two calls matters. The same request fails with the same code but a
    // different text the second time, because the first attempt leaves its mark beyond the call.
    // An earlier request for this kind in the same process would change what the first call
    // reports.
    EXPECT_EQ(Failure([] { CreateQelObjectFactory(4096); }),
              std::make_pair(48u, std::string("CreateQelObjectFactory, DLL not loaded")));
    EXPECT_EQ(Failure([] { CreateQelObjectFactory(4096); }),
              std::make_pair(48u, std::string("CreateQelObjectFactory, InitAssemblyResolveFunction")));
    // Kinds are matched exactly: 4095 lies just below the external kind and 256 between the two
    // known ones, yet all of these get code 55 and not the load failure's 48.
    for (const uint32_t kind : {0u, 1u, 256u, 4095u, 0xFFFFFFFFu})
    {
        EXPECT_EQ(Failure([kind] { CreateQelObjectFactory(kind); }),
                  std::make_pair(55u, std::string("CreateQelObjectFactory")))
            << kind;
    }
}

} // namespace
