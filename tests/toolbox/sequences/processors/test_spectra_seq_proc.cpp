// The processor front: the processor it holds by kind, the parameters it
// accepts, its status, results before any run, and exceptions passing.
#include "tests/toolbox/sequences/data/SeqAccessFake.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/sequences/processors/SpectraSeqProc.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace KORU::QOR::TEST
{
namespace
{

TEST(SpectraSeqProcFront, EveryKindButTwoHoldsTheConstantBaseline)
{
    // The kind held inside shows through the parameter type it takes: the hierarchical one is
    // refused with 1940, the sliding one accepted. The refusal goes to the caller's status, while
    // the front keeps 3051 until a parameter is accepted.
    for (const uint32_t kind : {0u, 1u, 7u})
    {
        CSpectraSeqProc front(kind);
        EXPECT_EQ(front.GetStatus(), 3051u);
        uint32_t status = 0;
        front.SetParameter(CHierarchBaseLineParameter(), &status);
        EXPECT_EQ(status, 1940u) << kind;
        EXPECT_EQ(front.GetStatus(), 3051u);
        front.SetParameter(CSlidingBaseLineParameter(), &status);
        EXPECT_EQ(status, 1u) << kind;
        EXPECT_EQ(front.GetStatus(), 1u);
    }
}

TEST(SpectraSeqProcFront, KindTwoTakesOnlyTheHierarchicalParameterAndKeepsAnAcceptedStatus)
{
    uint32_t status = 0;
    // The constructor offers its parameter under the same rules as SetParameter, so a wrong type
    // still leaves a usable front at 3051 that can take the right one later.
    CSpectraSeqProc front(2, CSlidingBaseLineParameter(), &status);
    EXPECT_EQ(status, 1940u);
    EXPECT_EQ(front.GetStatus(), 3051u);
    front.SetParameter(CHierarchBaseLineParameter(), &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(front.GetStatus(), 1u);
    front.SetParameter(CSlidingBaseLineParameter(), &status);
    EXPECT_EQ(status, 1940u);
    EXPECT_EQ(front.GetStatus(), 1u);
}

TEST(SpectraSeqProcFront, AFreshFrontHandsOutAnEmptyResult)
{
    CSpectraSeqProc front(1);
    uint32_t status = 0;
    // Two statuses are at play: the call itself succeeds with 1, while the container it hands out
    // reports 3031 because nothing has been processed.
    const CSpectraSeqData& reference = front.GetResultData(&status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(reference.GetStatus(), 3031u);
    CSpectraSeqData copy;
    // Reset so that the 1 expected below has to come from the second overload.
    status = 0;
    front.GetResultData(copy, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(copy.GetStatus(), 3031u);
    EXPECT_EQ(front.GetStatus(), 3051u);
}

TEST(SpectraSeqProcFront, ProcessesWithTheDefaultParameterWhenNoneWasAccepted)
{
    // Three spectra of a single point, with intensities 4, 2 and 9 at times 1, 2 and 3. The result
    // has nodes at the first and last time, and node 0 is min(4, 2) = 2.
    CSpectraSeqData input({1.0, 2.0, 3.0}, {100.0}, {{4.0, 2.0, 9.0}}, nullptr, nullptr);
    CSpectraSeqProc front(1);
    uint32_t status = 0;
    front.Process(input, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(front.GetStatus(), 3051u) << "processing leaves the front's status alone";
    CSpectraSeqData result;
    front.GetResultData(result, &status);
    std::vector<double> axis;
    EXPECT_EQ(result.GetSeqAxis(axis), 1u);
    EXPECT_EQ(axis, (std::vector<double>{1.0, 3.0}));
    std::vector<double> node;
    EXPECT_EQ(result.ReadIntensities(0, node), 1u);
    EXPECT_EQ(node, (std::vector<double>{2.0})) << "the smaller of spectra 0 and 1";
}

TEST(SpectraSeqProcFront, AnExceptionInTheConstantBaselineSets3055AndReachesTheCaller)
{
    CFakeSeqAccess access =
        CFakeSeqAccess::Uniform(5, {1.0, 2.0}, 3, [](uint32_t i, size_t) { return static_cast<double>(i); });
    CSpectraSeqData input(&access, 1);
    ASSERT_EQ(input.GetStatus(), 1u);
    // Armed after the container is built, so that its construction still succeeds and the
    // exception comes out of the read during Process.
    access.m_Throwing.insert(3);
    CSpectraSeqProc front(1, CSlidingBaseLineParameter(), nullptr);
    uint32_t status = 0;
    EXPECT_THROW(front.Process(input, &status), std::runtime_error);
    EXPECT_EQ(front.GetStatus(), 3055u);
    // An accepted parameter lifts 3051 to 1, but it does not clear 3055, so the front keeps
    // showing that a run broke off.
    front.SetParameter(CSlidingBaseLineParameter(), &status);
    EXPECT_EQ(front.GetStatus(), 3055u) << "3055 stays";
}

} // namespace
} // namespace KORU::QOR::TEST
