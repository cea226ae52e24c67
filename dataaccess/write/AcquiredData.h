// The write interfaces of an analysis being written and of processed data.
//
// Writing one spectrum: create the spectrum parameters and the profile
// and/or line data through the writer, fill them, then call one of the
// spectrum-adding operations, which makes the objects Accept the writer's
// flush device in the order parameters, profile data, line data. Segments
// and meta information go the same way through AddSegment and WriteMetaInfo.
#pragma once

#include "dataaccess/write/FlushDevice.h"
#include "dataaccess/write/WriteObjects.h"
#include "foundation/Guid.h"

#include <cstdint>
#include <memory>

namespace KORU::OMRA::WRITE
{

using SpectrumParameterPtr = std::shared_ptr<IMSSpectrumParameter>;
using RawDataPtr = std::shared_ptr<IMSSpectrumRawData>;
using ReducedDataPtr = std::shared_ptr<IMSSpectrumReducedData>;

class IAcquiredData
{
public:
    // Every format of this system gives the nil GUID.
    virtual uint32_t GetAuxiliaryGuid(KORU::DRL::GENERIC::CGuid& guid) = 0;
    virtual uint32_t QueryAuxiliaryFlag(uint32_t argument) = 0;
    // 2 when the analysis has a GUID.
    virtual uint32_t GetAnalysisGuid(KORU::DRL::GENERIC::CGuid& guid) = 0;
    // A meta-information object to fill and hand to WriteMetaInfo.
    virtual uint32_t GetMetaInfo(std::shared_ptr<IAcquiredDataMetaInfo>& metaInfo) = 0;
    // An empty pointer does nothing.
    virtual uint32_t WriteMetaInfo(const std::shared_ptr<IAcquiredDataMetaInfo>& metaInfo) = 0;
    virtual uint32_t CreateSpectrumParameter(SpectrumParameterPtr& parameter) = 0;
    virtual uint32_t CreateRawData(RawDataPtr& data) = 0;
    // Empty when the format writes no line data.
    virtual uint32_t CreateReducedData(ReducedDataPtr& data) = 0;
    virtual uint32_t AddReducedSpectrumToSegment(KORU::DRL::GENERIC::CGuid& spectrum,
                                                 const KORU::DRL::GENERIC::CGuid& segment,
                                                 const SpectrumParameterPtr& parameter,
                                                 const ReducedDataPtr& reduced) = 0;
    virtual uint32_t AddRawSpectrumToSegment(KORU::DRL::GENERIC::CGuid& spectrum,
                                             const KORU::DRL::GENERIC::CGuid& segment,
                                             const SpectrumParameterPtr& parameter,
                                             const RawDataPtr& raw) = 0;
    virtual uint32_t AddRawAndReducedSpectrumToSegment(KORU::DRL::GENERIC::CGuid& spectrum,
                                                       const KORU::DRL::GENERIC::CGuid& segment,
                                                       const SpectrumParameterPtr& parameter,
                                                       const RawDataPtr& raw,
                                                       const ReducedDataPtr& reduced) = 0;
    virtual uint32_t AddReducedSpectrum(KORU::DRL::GENERIC::CGuid& spectrum,
                                        const SpectrumParameterPtr& parameter,
                                        const ReducedDataPtr& reduced) = 0;
    virtual uint32_t AddSpectrum(KORU::DRL::GENERIC::CGuid& spectrum, const SpectrumParameterPtr& parameter,
                                 const RawDataPtr& raw) = 0;
    virtual uint32_t AddRawAndReducedSpectrum(KORU::DRL::GENERIC::CGuid& spectrum,
                                              const SpectrumParameterPtr& parameter, const RawDataPtr& raw,
                                              const ReducedDataPtr& reduced) = 0;
    // Empty when the format writes no segments.
    virtual uint32_t CreateSegment(std::shared_ptr<ISegment>& segment) = 0;
    virtual uint32_t AddSegment(KORU::DRL::GENERIC::CGuid& segmentGuid,
                                const std::shared_ptr<ISegment>& segment) = 0;
    virtual ~IAcquiredData() = default;
};

// Processed data of the TORVE format; its operations are declared with that
// format.
class IProcessedData
{
public:
    virtual ~IProcessedData() = default;
};

} // namespace KORU::OMRA::WRITE
