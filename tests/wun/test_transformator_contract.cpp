// The relations every caller of a transformator relies on, for the TOF,
// TOF2 and linear transformators (from a facade and from the linear
// creators) and for the test doubles: the index offset, the integer and
// fractional conversions in both directions and as vectors, the width in
// points, the raw range that makes index i the i-th point from its start,
// equality, and the physical constants handed out as a copy and taken back.
#include "WunTestSupport.h"

#include "objectmodel/ZopValues.h"
#include "objectmodel/wun/ICalibrationConstants.h"
#include "tests/support/TransformatorDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace KORU::TEST::WUN;
using Koru::WUN::ICalibrationConstantsPhysical;
using Koru::WUN::ICalibrationTransformator;
using TransformatorPtr = ZOP::CZOPPtr<ICalibrationTransformator>;

namespace
{

struct Case
{
    const char* name;
    std::function<TransformatorPtr()> make;
    double low, high; // a mass range inside the calibration
    bool physical;    // has physical constants to hand out and take back
};

TransformatorPtr FromFacade(const CCalibrator& calibrator)
{
    RegisterClasses();
    return Direct(calibrator);
}

// mass = 100 + 0.25 index through the object model's linear creators.
TransformatorPtr FromLinearCreators()
{
    RegisterClasses();
    const ZOP::ZOPArguments values{ZOP::CZOPPtr<ZOP::IObject>(ZOP::MakeReal64(100.0)),
                                   ZOP::CZOPPtr<ZOP::IObject>(ZOP::MakeReal64(0.25))};
    const ZOP::ZOPArguments parts{
        ZOP::CreateZOPObjectWithArgs(Koru::WUN::FunctionalLinearCalibrationConstantsClassId,
                                     Koru::WUN::WunClassVersion, values),
        ZOP::CreateZOPObject(Koru::WUN::PhysicalLinearCalibrationConstantsClassId,
                             Koru::WUN::WunClassVersion)};
    return ZOP::CZOPDynPtr<ICalibrationTransformator>(ZOP::CreateZOPObjectWithArgs(
        Koru::WUN::LinearCalibrationTransformatorClassId, Koru::WUN::WunClassVersion, parts));
}

const Case kCases[] = {
    {"TOF", [] { return FromFacade(CCalibrator(TOFConstants())); }, 1.2, 40.0, true},
    {"TOF2", [] { return FromFacade(CCalibrator(TOF2Constants())); }, 1.2, 40.0, true},
    {"Linear", [] { return FromFacade(CCalibrator(LinearConstants())); }, 150.0, 900.0, true},
    {"LinearCreators", &FromLinearCreators, 150.0, 900.0, true},
    {"LinearDouble",
     [] { return TransformatorPtr(ZOP::NewZOPObject<KORU::TEST::CLinearTransformatorDouble>(100.0, 0.25)); },
     150.0, 900.0, false},
    {"TOFDouble",
     []
     {
         return TransformatorPtr(
             ZOP::NewZOPObject<KORU::TEST::CTOFTransformatorDouble>(1000.0, 0.5, 50.0, 1000.0));
     },
     1.2, 40.0, true},
    {"SquareDouble",
     [] { return TransformatorPtr(ZOP::NewZOPObject<KORU::TEST::CSquareTransformatorDouble>(1.0, 0.01)); },
     4.0, 100.0, false},
};

TransformatorPtr Make(const Case& c)
{
    TransformatorPtr t = c.make();
    EXPECT_TRUE(t) << c.name;
    return t;
}

} // namespace

TEST(TransformatorContract, ConversionsAgreeOneByOneAndAsVectors)
{
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const TransformatorPtr t = Make(c);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->GetIndexOffset(), 0.0);
        const std::vector<double> masses{c.low, (c.low + c.high) / 2.0, c.high};
        std::vector<double> dindices;
        t->MassesToDIndices(masses, dindices);
        ASSERT_EQ(dindices.size(), masses.size());
        std::vector<double> back;
        t->DIndicesToMasses(dindices, back);
        std::vector<uint32_t> whole;
        for (size_t i = 0; i < masses.size(); ++i)
        {
            EXPECT_DOUBLE_EQ(dindices[i], t->MassToDIndex(masses[i]));
            EXPECT_NEAR(back[i], masses[i], 1e-9 * masses[i]);
            EXPECT_EQ(t->MassToIndex(masses[i]), static_cast<int32_t>(std::lround(dindices[i])));
            whole.push_back(static_cast<uint32_t>(t->MassToIndex(masses[i])));
        }
        std::vector<double> wholeMasses;
        t->IndicesToMasses(whole, wholeMasses);
        ASSERT_EQ(wholeMasses.size(), whole.size());
        for (size_t i = 0; i < whole.size(); ++i)
        {
            EXPECT_DOUBLE_EQ(wholeMasses[i], t->IndexToMass(static_cast<int32_t>(whole[i])));
        }
        // A small mass width in points: the change of the fractional index.
        const double m = masses[1];
        const double w = 1e-4 * m;
        EXPECT_NEAR(t->MassWidthToIndexWidth(m, w), t->MassToDIndex(m + w / 2) - t->MassToDIndex(m - w / 2),
                    1e-3 * t->MassWidthToIndexWidth(m, w));
    }
}

TEST(TransformatorContract, MassesToRawAgreesWithTheSingleConversionAndIndexWidthInvertsMassWidth)
{
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const TransformatorPtr t = Make(c);
        ASSERT_TRUE(t);
        const std::vector<double> masses{c.high, c.low, (c.low + c.high) / 2.0};
        std::vector<double> raw{7.0}; // a stale entry the conversion must replace
        t->MassesToRaw(masses, raw);
        ASSERT_EQ(raw.size(), masses.size());
        std::vector<double> back;
        t->RawToMasses(raw, back);
        for (size_t i = 0; i < masses.size(); ++i)
        {
            EXPECT_DOUBLE_EQ(raw[i], t->MassToRaw(masses[i]));
            EXPECT_NEAR(back[i], masses[i], 1e-9 * masses[i]);
        }
        std::vector<double> none{1.0};
        t->MassesToRaw({}, none);
        EXPECT_TRUE(none.empty());

        // Points to mass width and back at the same mass; the width does not
        // follow the index offset.
        for (const double m : masses)
        {
            for (const double points : {0.5, 3.0, 12.0})
            {
                const double width = t->IndexWidthToMassWidth(m, points);
                EXPECT_GT(width, 0.0);
                EXPECT_NEAR(t->MassWidthToIndexWidth(m, width), points, 1e-6 * points) << m << " " << points;
            }
        }
        const double before = t->IndexWidthToMassWidth(masses[2], 4.0);
        t->SetIndexOffset(3.0);
        EXPECT_NEAR(t->IndexWidthToMassWidth(masses[2], 4.0), before, 1e-12 * before);
    }
}

TEST(TransformatorContract, OffsetShiftsIndicesAndRawRangeStartsIndexZeroAtTheRange)
{
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const TransformatorPtr t = Make(c);
        ASSERT_TRUE(t);
        const double before = t->IndexToMass(25);
        t->SetIndexOffset(5.0);
        EXPECT_EQ(t->GetIndexOffset(), 5.0);
        EXPECT_NEAR(t->IndexToMass(20), before, 1e-9 * before);
        t->SetIndexOffset(0.0);

        // The raw grid point at or below the range's first raw value becomes
        // index 0, and index i the i-th point from there.
        const TransformatorPtr reference = Make(c);
        const double first = t->MassToRaw(c.low);
        t->SetRawRange(first, t->MassToRaw(c.high));
        EXPECT_EQ(t->GetIndexOffset(), 0.0);
        const double start = reference->MassToDIndex(c.low);
        const int32_t k = static_cast<int32_t>(std::floor(start + 1e-9));
        for (int32_t i : {0, 1, 7})
        {
            const double expected = reference->DIndexToMass(static_cast<double>(k + i));
            EXPECT_NEAR(t->DIndexToMass(static_cast<double>(i)), expected, 1e-9 * expected) << i;
        }
        EXPECT_LE(t->DIndexToMass(0.0), c.low * (1.0 + 1e-12));
        EXPECT_GT(t->DIndexToMass(1.0), c.low);
    }
}

TEST(TransformatorContract, PhysicalConstantsAreACopyUntilSetBack)
{
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const TransformatorPtr t = Make(c);
        ASSERT_TRUE(t);
        const TransformatorPtr reference = Make(c);
        ZOP::CZOPPtr<ICalibrationConstantsPhysical> physical;
        t->GetPhysicalConstants(physical);
        if (!c.physical)
        {
            EXPECT_FALSE(physical);
            continue;
        }
        ASSERT_TRUE(physical);
        t->SetPhysicalConstants(physical);
        EXPECT_TRUE(t->IsEqual(reference));
        EXPECT_NEAR(t->IndexToMass(30), reference->IndexToMass(30), 1e-12 * reference->IndexToMass(30));
        EXPECT_ANY_THROW(t->SetPhysicalConstants(ZOP::CZOPPtr<ICalibrationConstantsPhysical>()));
    }
}

TEST(TransformatorContract, EqualCalibrationsCompareEqualUntilTheOffsetDiffers)
{
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const TransformatorPtr t = Make(c);
        const TransformatorPtr other = Make(c);
        ASSERT_TRUE(t && other);
        EXPECT_TRUE(t->IsEqual(other));
        EXPECT_TRUE(t->IsEqual(TransformatorPtr(ZOP::CZOPDynPtr<ICalibrationTransformator>(t->Clone()))));
        other->SetIndexOffset(1.0);
        EXPECT_FALSE(t->IsEqual(other));
        EXPECT_FALSE(t->IsEqual(TransformatorPtr()));
    }
}

TEST(TransformatorContract, AChangedTimeStepReachesTheTransformatorOnlyThroughSetPhysicalConstants)
{
    // Every row whose data window is a time-of-flight one.
    for (const char* name : {"TOF", "TOF2", "TOFDouble"})
    {
        SCOPED_TRACE(name);
        const Case& c = *std::find_if(std::begin(kCases), std::end(kCases),
                                      [&](const Case& row) { return std::string(row.name) == name; });
        const TransformatorPtr t = Make(c);
        ASSERT_TRUE(t);
        const double before = t->IndexToMass(40);
        ZOP::CZOPPtr<ICalibrationConstantsPhysical> physical;
        t->GetPhysicalConstants(physical);
        auto tof = ZOP::CZOPDynPtr<Koru::WUN::ICalibrationConstantsPhysicalTOF>(physical);
        ASSERT_TRUE(tof);
        const double step = tof->GetTimeBase();
        tof->SetTimeBase(2.0 * step);
        EXPECT_EQ(t->IndexToMass(40), before); // the handed-out copy alone changes nothing
        t->SetPhysicalConstants(physical);
        // Index 40 now lies where index 80 lay.
        const TransformatorPtr reference = Make(c);
        EXPECT_NEAR(t->IndexToMass(40), reference->IndexToMass(80), 1e-9 * reference->IndexToMass(80));
    }
}
