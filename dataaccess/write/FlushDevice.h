// The visitor base of the write side. Every write object has an Accept
// operation that calls the Visit overload for its own class on a flush
// device; each format supplies its own device, which overrides the overloads
// of its own objects (to collect or write them) and leaves the others empty.
//
// The overloads take the formats' concrete write classes, so that an object
// of one format handed to another format's device reaches an empty body
// instead of an override that expects a different class. The classes are
// only declared here; the formats define them.
#pragma once

namespace KORU::OMRA::TORVE
{
class CTorveWritePeakList;
class CTorveWriteProfileData;
class CTorveWriteSpectrumParameter;
} // namespace KORU::OMRA::TORVE

namespace KORU::OMRA::QEL
{
class CQelWriteSpectrumLineData;
class CQelWriteSpectrumRawData;
class CQelWriteSpectrumParameter;
class CQelWriteSegment;
class CQelWriteAcqDataMetaInfo;
} // namespace KORU::OMRA::QEL

namespace KORU::OMRA::WRITE
{

class FlushDevice
{
public:
    FlushDevice() = default;
    FlushDevice(const FlushDevice&) = default;
    FlushDevice& operator=(const FlushDevice&) = default;

    // A peak list, profile data and spectrum parameters of the TORVE format.
    virtual void Visit(TORVE::CTorveWritePeakList& /*peakList*/) {}
    virtual void Visit(TORVE::CTorveWriteProfileData& /*profile*/) {}
    virtual void Visit(TORVE::CTorveWriteSpectrumParameter& /*parameter*/) {}
    // Line data, profile data, spectrum parameters, a segment and meta
    // information of the QEL format.
    virtual void Visit(QEL::CQelWriteSpectrumLineData& /*lineData*/) {}
    virtual void Visit(QEL::CQelWriteSpectrumRawData& /*rawData*/) {}
    virtual void Visit(QEL::CQelWriteSpectrumParameter& /*parameter*/) {}
    virtual void Visit(QEL::CQelWriteSegment& /*segment*/) {}
    virtual void Visit(QEL::CQelWriteAcqDataMetaInfo& /*metaInfo*/) {}

    virtual ~FlushDevice() = default;
};

} // namespace KORU::OMRA::WRITE
