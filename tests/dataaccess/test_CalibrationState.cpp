/*
 * Checks the state object that pairs a shared calibration information object with a GUID. Text and
 * transformator calls on the state reach the wrapped object, which the state co-owns, while the
 * identifier is the one handed to the constructor. Building a state from an empty pointer ends in
 * an exception.
 */
#include "dataaccess/CalibrationState.h"

#include "FakeTransformator.h"
#include "dataaccess/DataAccessException.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using namespace KORU::OMRA;
using KORU::DRL::GENERIC::CGuid;

TEST(CalibrationState, StateKeepsItsInformationAliveAndForwardsToIt)
{
    // A weak pointer observes the object without owning it, so its expiry shows that the last
    // shared owner is gone.
    std::weak_ptr<ICalibrationInformationBase> watch;
    std::shared_ptr<READ::ICalibrationStateMetaInfo> state;
    {
        std::shared_ptr<ICalibrationInformationBase> readerCopy = CreateCalibrationInformationCommon();
        readerCopy->SetText1("from the reader");
        watch = readerCopy;
        state = std::make_shared<READ::CalibrationStateMetaInfo>(readerCopy, CGuid::Generate());
    }
    ASSERT_FALSE(watch.expired()) << "the reader released its reference; the state keeps the object";
    EXPECT_EQ(state->GetText1(), "from the reader");
    state->SetText1("through the state");
    EXPECT_EQ(watch.lock()->GetText1(), "through the state");
    EXPECT_FALSE(state->HasTransformator());
    state->SetTransformator(TEST::MakeFakeTransformator(1));
    EXPECT_TRUE(watch.lock()->HasTransformator());

    // The state is the sole owner by now, so the information must die with it; a stray reference
    // would keep the object alive.
    state.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(CalibrationState, IdentifierIsTheGivenOneAndListedStatesDiffer)
{
    const CGuid given("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
    const auto information = CreateCalibrationInformationCommon();
    READ::CalibrationStateMetaInfo state(information, given);
    EXPECT_EQ(state.GetIdentifier(), given);
    EXPECT_EQ(state.GetIdentifier().ToString(), "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");

    std::vector<std::shared_ptr<READ::ICalibrationStateMetaInfo>> listed;
    for (int i = 0; i < 2; ++i)
    {
        // Both states share one information object, so only the generated GUIDs can tell them
        // apart.
        listed.push_back(std::make_shared<READ::CalibrationStateMetaInfo>(information, CGuid::Generate()));
    }
    EXPECT_FALSE(listed[0]->GetIdentifier() == listed[1]->GetIdentifier());
}

TEST(CalibrationState, StateWithoutInformationIsRefused)
{
    try
    {
        READ::CalibrationStateMetaInfo state(READ::EmptyInformation(), CGuid::Generate());
        FAIL() << "no exception";
    }
    catch (const COMRACalibrationException& e)
    {
        EXPECT_EQ(e.GetCode(), 1u);
    }
}

TEST(CalibrationState, EmptyInformationIsOneEmptyPointer)
{
    EXPECT_FALSE(READ::EmptyInformation());
    // Equal addresses show that each call returns a reference to the same lasting object.
    EXPECT_EQ(&READ::EmptyInformation(), &READ::EmptyInformation());
}

} // namespace
