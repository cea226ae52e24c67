// The finder handle over the factory table, with the fake finder of
// tests/support as a row.

#include "tests/support/FakeFinder.h"

#include "toolbox/core/parameters/SumPeakFinderParameter.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/FinderFactory.h"
#include "toolbox/peaks/finders/FinderRegistration.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace KORU::TEST::FINDERS
{
namespace
{

using namespace KORU::QOR;

constexpr uint32_t kFake = 200;
constexpr uint32_t kFailingCreation = 201;
// Ids the system names no finder for.
constexpr uint32_t kNoFinder = 3;
constexpr uint32_t kNoFinderEither = 8;
// A status value no operation writes.
constexpr uint32_t kUntouched = 77;

const std::vector<double> kSpectrum{0.0, 1.0, 5.0, 1.0, 0.0, 2.0, 9.0, 3.0, 0.0, 1.5, 3.0, 1.0, 0.0};

class FinderHandle : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterPeakFinders();
        RegisterFinderClass<CFakeFinderImp>(kFake);
        RegisterFinderCreator(kFailingCreation,
                              []() -> std::unique_ptr<CFinderBaseImp>
                              { throw std::runtime_error("no finder"); });
    }

    static std::vector<double> PeakMasses(CFinder& finder)
    {
        CPeakFinderResult result;
        uint32_t status = kUntouched;
        finder.GetResult(result, &status);
        EXPECT_EQ(status, 1u);
        std::vector<double> masses;
        for (const auto& peak : result.GetPeaks())
        {
            masses.push_back(peak.m_dMass);
        }
        return masses;
    }

    static void Search(CFinder& finder,
                       const CStandardFinderParameter& parameter = CStandardFinderParameter())
    {
        uint32_t status = kUntouched;
        finder.SetParameter(parameter, &status);
        ASSERT_EQ(status, 1u);
        std::vector<double> y = kSpectrum;
        finder.Find(nullptr, &y, &status);
        ASSERT_EQ(status, 1u);
    }
};

struct StatusCase
{
    const char* what;
    uint32_t type;
    std::function<bool(CFinder&, uint32_t*)> operation;
    uint32_t status;
    bool answer;
};

bool SetOwnParameter(CFinder& f, uint32_t* s)
{
    f.SetParameter(CStandardFinderParameter(), s);
    return true;
}

bool SetOtherParameter(CFinder& f, uint32_t* s)
{
    f.SetParameter(CSumPeakFinderParameter(), s);
    return true;
}

bool FindWithIntensities(CFinder& f, uint32_t* s)
{
    std::vector<double> y = kSpectrum;
    f.Find(nullptr, &y, s);
    return true;
}

bool FindWithoutIntensities(CFinder& f, uint32_t* s)
{
    f.Find(nullptr, nullptr, s);
    return true;
}

bool FindThatThrows(CFinder& f, uint32_t* s)
{
    CStandardFinderParameter failing;
    failing.SetFlag1(true);
    uint32_t set = 0;
    f.SetParameter(failing, &set);
    return FindWithIntensities(f, s);
}

bool ResultIntoPeakList(CFinder& f, uint32_t* s)
{
    CPeakFinderResult result;
    f.GetResult(result, s);
    return true;
}

bool ResultIntoSumResult(CFinder& f, uint32_t* s)
{
    CSumPeakFinderResult result;
    f.GetResult(result, s);
    return true;
}

bool StoreData(CFinder& f, uint32_t* s)
{
    f.SetData(nullptr, &kSpectrum, s);
    return true;
}

bool PeakNearMassSix(CFinder& f, uint32_t* s)
{
    uint32_t stored = 0;
    f.SetData(nullptr, &kSpectrum, &stored);
    CPeakFinderResult result;
    return f.FindPeakAtMass(6.4, result, s);
}

bool PeakNearMassWithoutData(CFinder& f, uint32_t* s)
{
    CPeakFinderResult result;
    return f.FindPeakAtMass(6.0, result, s);
}

bool PeakNearMassIntoSumResult(CFinder& f, uint32_t* s)
{
    uint32_t stored = 0;
    f.SetData(nullptr, &kSpectrum, &stored);
    CSumPeakFinderResult result;
    return f.FindPeakAtMass(6.0, result, s);
}

bool Refine(CFinder& f, uint32_t* s)
{
    f.RefinePeaks(&kSpectrum, &kSpectrum, s);
    return true;
}

TEST_F(FinderHandle, EveryOperationReportsTheSharedStatusesAndTheFindersOwnCodes)
{
    const StatusCase cases[] = {
        {"SetParameter of the finder's class", kFake, SetOwnParameter, 1, true},
        {"SetParameter of another class", kFake, SetOtherParameter, CFakeFinderImp::kWrongParameter, true},
        {"SetData", kFake, StoreData, 1, true},
        {"Find", kFake, FindWithIntensities, 1, true},
        {"Find without intensities", kFake, FindWithoutIntensities, CFakeFinderImp::kNoIntensities, true},
        {"Find that throws", kFake, FindThatThrows, kFinderException, true},
        {"GetResult into a peak list", kFake, ResultIntoPeakList, 1, true},
        {"GetResult into a sum result", kFake, ResultIntoSumResult, CFakeFinderImp::kWrongResult, true},
        {"FindPeakAtMass near a peak", kFake, PeakNearMassSix, 1, true},
        {"FindPeakAtMass without data", kFake, PeakNearMassWithoutData, kUntouched, false},
        {"FindPeakAtMass into a sum result", kFake, PeakNearMassIntoSumResult, CFakeFinderImp::kWrongResult,
         false},
        {"SetParameter, creation throws", kFailingCreation, SetOwnParameter, kFinderException, true},
        {"Find, creation throws", kFailingCreation, FindWithIntensities, kFinderException, true},
        {"FindPeakAtMass, creation throws", kFailingCreation, PeakNearMassWithoutData, kFinderException,
         false},
        {"SetParameter, no finder", kNoFinder, SetOwnParameter, kFinderNotAvailable, true},
        {"SetData, no finder", kNoFinder, StoreData, kFinderNotAvailable, true},
        {"Find, no finder", kNoFinder, FindWithIntensities, kFinderNotAvailable, true},
        {"GetResult, no finder", kNoFinderEither, ResultIntoPeakList, kFinderNotAvailable, true},
        {"FindPeakAtMass, no finder", kNoFinderEither, PeakNearMassWithoutData, kFinderNotAvailable, false},
        {"RefinePeaks, no finder", kNoFinderEither, Refine, kFinderNotAvailable, true},
    };
    for (const StatusCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CFinder finder(c.type);
        uint32_t status = kUntouched;
        EXPECT_EQ(c.operation(finder, &status), c.answer);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(finder.GetType(), c.type);
    }
}

TEST_F(FinderHandle, NullStatusPointersAreAllowed)
{
    CFinder finder(kFake);
    finder.SetParameter(CStandardFinderParameter(), nullptr);
    std::vector<double> y = kSpectrum;
    finder.Find(nullptr, &y, nullptr);
    EXPECT_EQ(PeakMasses(finder), (std::vector<double>{2.0, 6.0, 10.0}));
    CFinder none(kNoFinder);
    CPeakFinderResult result;
    EXPECT_FALSE(none.FindPeakAtMass(6.0, result, nullptr));
}

TEST_F(FinderHandle, ACopyBeforeTheFirstOperationHasNoImplementationUntilItsOwnFirstUse)
{
    CFinder source(kFake);
    CFinder copy(source);
    EXPECT_FALSE(copy.HasImplementation());
    Search(copy);
    EXPECT_TRUE(copy.HasImplementation());
    EXPECT_FALSE(source.HasImplementation());
    EXPECT_EQ(PeakMasses(copy), (std::vector<double>{2.0, 6.0, 10.0}));
}

TEST_F(FinderHandle, ACopyAfterFindDeliversTheSamePeaksAndOwnsThemApart)
{
    CFinder source(kFake);
    CStandardFinderParameter parameter;
    parameter.SetOption5(2.5);
    Search(source, parameter);

    CFinder copy(source);
    CFinder assigned(kNoFinder);
    assigned = source;
    EXPECT_EQ(assigned.GetType(), kFake);
    EXPECT_EQ(PeakMasses(copy), (std::vector<double>{2.0, 6.0, 10.0}));
    EXPECT_EQ(PeakMasses(assigned), PeakMasses(copy));

    // The copies hold their own finder: a new search of the source leaves
    // them, and the parameter went with the copy.
    std::vector<double> flat(5, 1.0);
    uint32_t status = kUntouched;
    source.Find(nullptr, &flat, &status);
    EXPECT_TRUE(PeakMasses(source).empty());
    EXPECT_EQ(PeakMasses(copy).size(), 3u);
    std::vector<double> y = kSpectrum;
    copy.Find(nullptr, &y, &status);
    EXPECT_EQ(PeakMasses(copy), (std::vector<double>{2.0, 6.0, 10.0}));
}

TEST_F(FinderHandle, AnExceptionInsideASearchLeavesTheHandleUsable)
{
    CFinder finder(kFake);
    CStandardFinderParameter failing;
    failing.SetFlag1(true);
    uint32_t status = kUntouched;
    finder.SetParameter(failing, &status);
    std::vector<double> y = kSpectrum;
    finder.Find(nullptr, &y, &status);
    EXPECT_EQ(status, kFinderException);

    Search(finder);
    EXPECT_EQ(PeakMasses(finder), (std::vector<double>{2.0, 6.0, 10.0}));
}

TEST_F(FinderHandle, TheConstantNoiseLevelOfTheParameterBoundsTheSearch)
{
    // SetOption5 makes a constant function (kind 1), which exists once the
    // function objects are registered (RegisterPeakFinders does it).
    CStandardFinderParameter parameter;
    parameter.SetOption5(4.0);
    CFunction noise;
    ASSERT_TRUE(parameter.GetOption5Function(noise));
    EXPECT_EQ(noise.GetValue(1234.5, 0), 4.0);

    CFinder finder(kFake);
    Search(finder, parameter);
    EXPECT_EQ(PeakMasses(finder), (std::vector<double>{2.0, 6.0}));
}

TEST_F(FinderHandle, HandlesOnSeveralThreadsSearchIndependently)
{
    RegisterPeakFinders();
    std::vector<std::vector<double>> found(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < found.size(); ++t)
    {
        threads.emplace_back(
            [&found, t]
            {
                CFinder finder(kFake);
                uint32_t status = 0;
                finder.SetParameter(CStandardFinderParameter(), &status);
                for (int run = 0; run < 50; ++run)
                {
                    std::vector<double> y = kSpectrum;
                    finder.Find(nullptr, &y, &status);
                }
                CPeakFinderResult result;
                finder.GetResult(result, &status);
                for (const auto& peak : result.GetPeaks())
                {
                    found[t].push_back(peak.m_dMass);
                }
            });
    }
    for (auto& thread : threads)
    {
        thread.join();
    }
    for (const auto& masses : found)
    {
        EXPECT_EQ(masses, (std::vector<double>{2.0, 6.0, 10.0}));
    }
}

} // namespace
} // namespace KORU::TEST::FINDERS
