// The WISP-2 finder over a stand-in for the deisotoping engine: the
// parameter checks, the data checks, the engine made once per finder and
// never copied, what the engine is handed, and the map from the engine's
// codes to the finder's statuses.
#include "tests/support/TransformatorDoubles.h"
#include "tests/toolbox/peaks/finders/wisp/WispFinderTestSupport.h"
#include "toolbox/annotation/deisotoping/Deisotoping.h"
#include "toolbox/core/parameters/Wisp2Parameter.h"
#include "toolbox/core/parameters/WispParameter.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/wisp/Wisp2Imp.h"
#include "toolbox/peaks/finders/wisp/WispFinderRegistration.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace KORU::QOR;

namespace
{

// What the engine stand-in does and saw.
struct SEngineScript
{
    uint32_t code = 0;
    bool throws = false;
    std::vector<tagWispFinderResult> records;
    // Answer 9 when the parameters give width model 0, as the engine does
    // without an initial peak list.
    bool refuseWidthModelZero = false;

    int created = 0;
    int runs = 0;
    const double* masses = nullptr;
    const double* intensities = nullptr;
    uint32_t count = 0;
    bool holderEmpty = false;
    std::vector<double> intensitiesSeen;
};

SEngineScript& Script()
{
    static SEngineScript script;
    return script;
}

class CEngineDouble final : public DeisotopingEngine
{
public:
    uint32_t Run(const double* masses, double* intensities, uint32_t count,
                 std::shared_ptr<CBasePeakFinderResult>& peaks, const CWisp2Parameter& parameter,
                 CWispResult& result) override
    {
        SEngineScript& s = Script();
        ++s.runs;
        s.masses = masses;
        s.intensities = intensities;
        s.count = count;
        s.holderEmpty = peaks == nullptr;
        s.intensitiesSeen.assign(intensities, intensities + count);
        if (s.throws)
        {
            throw std::runtime_error("engine double failed");
        }
        // The engine works on the intensities in place.
        for (uint32_t i = 0; i < count; ++i)
        {
            intensities[i] = -1.0;
        }
        uint32_t model = 99;
        if (s.refuseWidthModelZero && parameter.GetOption17(model) && model == 0)
        {
            return 9;
        }
        result.SetWispPeaks(s.records);
        return s.code;
    }
};

std::shared_ptr<DeisotopingEngine> CreateEngineDouble()
{
    ++Script().created;
    return std::make_shared<CEngineDouble>();
}

TransformatorPtr Linear(int32_t mode)
{
    auto t = Koru::ZOP::NewZOPObject<KORU::TEST::CLinearTransformatorDouble>(100.0, 0.01);
    t->SetCalibrationMode(mode);
    return t;
}

CWisp2Parameter Parameter(int32_t mode)
{
    CWisp2Parameter p;
    p.SetCalibrationTransformator(Linear(mode));
    return p;
}

tagWispFinderResult Record(double mass, double intensity)
{
    tagWispFinderResult r;
    r.SetMass(mass);
    r.SetAbsIntensity(intensity);
    r.m_nCharge = 2;
    r.m_bHasCharge = true;
    return r;
}

class Wisp2Finder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterWispFinders();
        Script() = SEngineScript();
        SetDeisotopingCreator(&CreateEngineDouble);
    }
    void TearDown() override { SetDeisotopingCreator(nullptr); }

    CWISP2Imp& Imp(CFinder& finder) { return dynamic_cast<CWISP2Imp&>(*finder.CreateImplementation()); }

    uint32_t Prepare(CFinder& finder, const CParameter& parameter)
    {
        uint32_t status = 0;
        finder.SetParameter(parameter, &status);
        return status;
    }

    // The finder with its parameter set, after a search whose engine
    // handed out `records`.
    void Searched(CFinder& finder, std::vector<tagWispFinderResult> records)
    {
        ASSERT_EQ(Prepare(finder, Parameter(1)), 1u);
        Script().records = std::move(records);
        uint32_t status = 0;
        finder.Find(&m_X, &m_Y, &status);
        ASSERT_EQ(status, 1u);
    }

    std::vector<double> m_X = std::vector<double>(100, 1.0);
    std::vector<double> m_Y = std::vector<double>(100, 5.0);
};

} // namespace

TEST_F(Wisp2Finder, ParametersOfAnotherClassOrWithoutUsableCalibrationAreRefused)
{
    CFinder finder(9);
    EXPECT_EQ(Prepare(finder, CWispParameter()), 404u);
    EXPECT_EQ(Prepare(finder, CStandardFinderParameter()), 404u);
    EXPECT_EQ(Prepare(finder, CWisp2Parameter()), 407u);
    EXPECT_EQ(Prepare(finder, Parameter(5)), 407u);
    EXPECT_EQ(Prepare(finder, Parameter(1)), 1u);
    // The copy is completed.
    uint32_t spectrumClass = 0;
    EXPECT_TRUE(Imp(finder).GetParameter().GetSpectrumClass(spectrumClass));
}

TEST_F(Wisp2Finder, DataOfUnequalLengthsOrMissingGive414AndNoEngine)
{
    CFinder finder(9);
    ASSERT_EQ(Prepare(finder, Parameter(1)), 1u);
    std::vector<double> shorter(99, 1.0);
    uint32_t status = 0;
    finder.Find(&m_X, &shorter, &status);
    EXPECT_EQ(status, 414u);
    finder.Find(nullptr, &m_Y, &status);
    EXPECT_EQ(status, 414u);
    finder.Find(&m_X, nullptr, &status);
    EXPECT_EQ(status, 414u);
    EXPECT_EQ(Script().created, 0);
}

TEST_F(Wisp2Finder, EmptySpectrumGivesSuccessWithoutEngineAndKeepsTheResult)
{
    CFinder finder(9);
    Searched(finder, {Record(500.0, 10.0)});
    uint32_t status = 0;
    CFinder fresh(9);
    ASSERT_EQ(Prepare(fresh, Parameter(1)), 1u);
    std::vector<double> empty;
    fresh.Find(&empty, &empty, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_FALSE(Imp(fresh).GetEngine());

    Script().records.clear();
    finder.Find(&empty, &empty, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(Imp(finder).GetWispResult().GetWispPeaks().size(), 1u);
    EXPECT_EQ(Script().runs, 1);
}

TEST_F(Wisp2Finder, EngineCodesMapToFinderStatuses)
{
    struct SCase
    {
        uint32_t code;
        uint32_t status;
    };
    std::vector<SCase> cases = {
        {0, 1}, {1, 499}, {14, 499}, {460, 499}, {std::numeric_limits<uint32_t>::max(), 499}};
    for (uint32_t code = 2; code <= 13; ++code)
    {
        cases.push_back({code, 460 + code});
    }
    CFinder finder(9);
    ASSERT_EQ(Prepare(finder, Parameter(1)), 1u);
    for (const SCase& c : cases)
    {
        Script().code = c.code;
        uint32_t status = 0;
        finder.Find(&m_X, &m_Y, &status);
        EXPECT_EQ(status, c.status) << c.code;
        EXPECT_EQ(Wisp2StatusOfEngineCode(c.code), c.status) << c.code;
    }
    // One engine served every search.
    EXPECT_EQ(Script().created, 1);
    EXPECT_EQ(Script().runs, static_cast<int>(cases.size()));
}

TEST_F(Wisp2Finder, WidthModelZeroReaches469)
{
    Script().refuseWidthModelZero = true;
    for (const bool withDefinition : {false, true})
    {
        CWisp2Parameter given = Parameter(1);
        given.SetOption17(0);
        if (withDefinition)
        {
            given.SetWidthDefinition(WidthDefinition<double>(1, 0.1));
        }
        CFinder finder(9);
        ASSERT_EQ(Prepare(finder, given), 1u);
        uint32_t status = 0;
        finder.Find(&m_X, &m_Y, &status);
        EXPECT_EQ(status, 469u) << withDefinition;
    }
}

TEST_F(Wisp2Finder, EngineGetsTheMassesACopyOfTheIntensitiesAndNoInitialPeaks)
{
    CFinder finder(9);
    ASSERT_EQ(Prepare(finder, Parameter(1)), 1u);
    for (size_t i = 0; i < m_Y.size(); ++i)
    {
        m_Y[i] = static_cast<double>(i);
    }
    const std::vector<double> given = m_Y;
    uint32_t status = 0;
    finder.Find(&m_X, &m_Y, &status);
    ASSERT_EQ(status, 1u);
    EXPECT_EQ(Script().masses, m_X.data());
    EXPECT_EQ(Script().count, 100u);
    EXPECT_TRUE(Script().holderEmpty);
    EXPECT_EQ(Script().intensitiesSeen, given);
    EXPECT_NE(Script().intensities, m_Y.data());
    // What the engine did to its intensities stays with it.
    EXPECT_EQ(m_Y, given);
}

TEST_F(Wisp2Finder, NoStoredDataAndNoSearchNearAMass)
{
    CFinder finder(9);
    ASSERT_EQ(Prepare(finder, Parameter(1)), 1u);
    uint32_t status = 0;
    finder.SetData(&m_X, &m_Y, &status);
    EXPECT_EQ(status, 4u);
    CWispResult result;
    EXPECT_FALSE(finder.FindPeakAtMass(100.5, result, &status));
    EXPECT_EQ(status, 4u);
    EXPECT_EQ(Script().runs, 0);
}

TEST_F(Wisp2Finder, ResultGoesToPeakListsAndWispResultsOnly)
{
    CFinder finder(9);
    Searched(finder, {Record(500.0, 10.0), Record(700.0, 30.0)});
    uint32_t status = 0;

    CPeakFinderResult list;
    finder.GetResult(list, &status);
    EXPECT_EQ(status, 1u);
    ASSERT_EQ(list.GetPeaks().size(), 2u);
    EXPECT_EQ(list.GetPeaks()[1].m_dMass, 700.0);
    EXPECT_EQ(list.GetPeaks()[1].m_dAbsIntensity, 30.0);

    CWispResult wisp;
    finder.GetResult(wisp, &status);
    EXPECT_EQ(status, 1u);
    ASSERT_EQ(wisp.GetWispPeaks().size(), 2u);
    EXPECT_EQ(wisp.GetWispPeaks()[0].m_nCharge, 2);

    CSumPeakFinderResult sum = WispFinderTest::OnePeakSum();
    finder.GetResult(sum, &status);
    EXPECT_EQ(status, 405u);
    EXPECT_EQ(sum.GetPeakCount(), 1u);
}

TEST_F(Wisp2Finder, AFailedSearchHandsOutNoRecordsAndARefusedOneKeepsTheResult)
{
    // The stand-in writes its records also when it fails, as an engine
    // that breaks off after it began its result would leave some; when it
    // throws it leaves the result of the search before.
    struct SCase
    {
        const char* what;
        uint32_t code;
        bool throws;
        uint32_t status;
    };
    const SCase cases[] = {
        {"no calibration", 3, false, 463},
        {"an empty mass range", 6, false, 466},
        {"the engine throws", 0, true, 101},
    };
    std::vector<double> shorter(99, 1.0);
    std::vector<double> empty;
    for (const SCase& c : cases)
    {
        CFinder finder(9);
        Searched(finder, {Record(500.0, 10.0), Record(700.0, 30.0)});
        Script().code = c.code;
        Script().throws = c.throws;
        uint32_t status = 0;
        finder.Find(&m_X, &m_Y, &status);
        EXPECT_EQ(status, c.status) << c.what;
        // Refused or empty searches after it leave that as it is.
        finder.Find(&m_X, &shorter, &status);
        EXPECT_EQ(status, 414u) << c.what;
        finder.Find(&empty, &empty, &status);
        EXPECT_EQ(status, 1u) << c.what;

        CPeakFinderResult list;
        list.AppendPeak(tagPeakFinderResult());
        finder.GetResult(list, &status);
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(list.GetNumPeaks(), 0u) << c.what;
        CWispResult wisp;
        wisp.AppendWispPeak(Record(100.0, 1.0));
        finder.GetResult(wisp, &status);
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(wisp.GetNumPeaks(), 0u) << c.what;
        CSumPeakFinderResult sum = WispFinderTest::OnePeakSum();
        finder.GetResult(sum, &status);
        EXPECT_EQ(status, 405u) << c.what;
        EXPECT_EQ(sum.GetPeakCount(), 1u) << c.what;
        // So does a copy of the finder.
        CFinder copy(finder);
        copy.GetResult(list, &status);
        EXPECT_EQ(status, c.status) << c.what;

        // The next good search hands out its records again.
        Script().code = 0;
        Script().throws = false;
        Script().records = {Record(600.0, 5.0)};
        finder.Find(&m_X, &m_Y, &status);
        ASSERT_EQ(status, 1u) << c.what;
        finder.GetResult(list, &status);
        EXPECT_EQ(status, 1u) << c.what;
        EXPECT_EQ(list.GetNumPeaks(), 1u) << c.what;
    }

    // Searches refused before the engine runs leave the result of the
    // search before them, and GetResult hands it out as before.
    CFinder finder(9);
    Searched(finder, {Record(500.0, 10.0), Record(700.0, 30.0)});
    const int runs = Script().runs;
    uint32_t status = 0;
    finder.Find(nullptr, &m_Y, &status);
    EXPECT_EQ(status, 414u);
    finder.Find(&empty, &empty, &status);
    EXPECT_EQ(status, 1u);
    CWispResult wisp;
    finder.GetResult(wisp, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(wisp.GetNumPeaks(), 2u);
    EXPECT_EQ(Script().runs, runs);
}

TEST_F(Wisp2Finder, CopyHoldsTheResultAndMakesItsOwnEngine)
{
    CFinder finder(9);
    Searched(finder, {Record(500.0, 10.0)});
    uint32_t status = 0;
    ASSERT_TRUE(Imp(finder).GetEngine());

    CFinder copy(finder);
    EXPECT_FALSE(Imp(copy).GetEngine());
    EXPECT_EQ(Imp(copy).GetWispResult().GetWispPeaks().size(), 1u);
    // A copy of the parameters with a periodic table of its own.
    uint32_t spectrumClass = 0;
    EXPECT_TRUE(Imp(copy).GetParameter().GetSpectrumClass(spectrumClass));
    copy.Find(&m_X, &m_Y, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(Script().created, 2);
    EXPECT_NE(Imp(copy).GetEngine(), Imp(finder).GetEngine());
}

TEST_F(Wisp2Finder, EngineExceptionGives101)
{
    CFinder finder(9);
    ASSERT_EQ(Prepare(finder, Parameter(1)), 1u);
    Script().throws = true;
    uint32_t status = 0;
    finder.Find(&m_X, &m_Y, &status);
    EXPECT_EQ(status, 101u);
}

TEST_F(Wisp2Finder, WithoutAStandInTheRealEngineRunsAndItsFailureIsNoEmptySuccess)
{
    // Without a stand-in the finder makes the real engine. This program
    // registers no calibration classes, filters or finders, so the engine
    // stops at its first step that needs them (the conversion of the
    // calibration): the search must not look like one that found nothing.
    SetDeisotopingCreator(nullptr);
    CFinder finder(9);
    ASSERT_EQ(Prepare(finder, Parameter(1)), 1u);
    uint32_t status = 0;
    finder.Find(&m_X, &m_Y, &status);
    EXPECT_NE(status, 1u);
    EXPECT_EQ(Script().created, 0);
    ASSERT_TRUE(Imp(finder).GetEngine());
    EXPECT_EQ(dynamic_cast<CEngineDouble*>(Imp(finder).GetEngine().get()), nullptr);
}
