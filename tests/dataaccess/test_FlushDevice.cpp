// The flush device: a write object's Accept reaches the Visit overload of
// its own class; a device that does not override it does nothing.
#include "dataaccess/write/AcquiredData.h"

#include <gtest/gtest.h>

// Stand-ins for one write object of each format, as the formats define them.
namespace KORU::OMRA::QEL
{
class CQelWriteSegment final : public WRITE::ISegment
{
public:
    uint32_t AddStringListValues(const StringListValues&) override { return 0; }
    uint32_t AddDoubleListValues(const DoubleListValues&) override { return 0; }
    uint32_t AddIntListValues(const IntListValues&) override { return 0; }
    uint32_t AddStringValues(const StringValues&) override { return 0; }
    uint32_t AddDoubleValues(const DoubleValues&) override { return 0; }
    uint32_t AddIntValues(const IntValues&) override { return 0; }
    void Accept(WRITE::FlushDevice& device) override { device.Visit(*this); }
};
} // namespace KORU::OMRA::QEL

namespace KORU::OMRA::TORVE
{
class CTorveWritePeakList final : public WRITE::IMSPeakList
{
public:
    void Accept(WRITE::FlushDevice& device) override { device.Visit(*this); }
};
} // namespace KORU::OMRA::TORVE

namespace
{

using namespace KORU::OMRA;

class CSegmentCollector final : public WRITE::FlushDevice
{
public:
    void Visit(QEL::CQelWriteSegment& segment) override { m_pSegment = &segment; }
    using WRITE::FlushDevice::Visit;
    QEL::CQelWriteSegment* m_pSegment = nullptr;
};

TEST(FlushDevice, AcceptReachesTheOverloadOfTheObjectsOwnClass)
{
    QEL::CQelWriteSegment segment;
    TORVE::CTorveWritePeakList peakList;
    CSegmentCollector device;
    WRITE::ISegment& asSegment = segment;
    WRITE::IMSPeakList& asPeakList = peakList;

    asPeakList.Accept(device);
    EXPECT_EQ(device.m_pSegment, nullptr);
    asSegment.Accept(device);
    EXPECT_EQ(device.m_pSegment, &segment);
}

} // namespace
