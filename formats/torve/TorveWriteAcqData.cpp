/*
 * Turns each pair of spectrum parameters and profile data into one written spectrum by letting
 * both objects visit a single flush device and then flushing it. The Create calls hand out empty
 * objects, the caller fills them, and AddSpectrum passes them to the device. AddSpectrum and
 * WriteMetaInfo share the device and take the same mutex, so the steps of one spectrum do not mix
 * with those of another thread. The operations that answer 1 neither lock nor reach the device.
 */
#include "formats/torve/TorveWriteAcqData.h"

#include "dataaccess/CallGuard.h"
#include "dataaccess/PathStatus.h"
#include "formats/torve/TorveFiles.h"
#include "formats/torve/TorveWriteObjects.h"

namespace KORU::OMRA::TORVE
{

using KORU::DRL::GENERIC::CGuid;

namespace
{

// The answers of the interface calls: 2 for a call carried out, 1 for something the format does
// not hold, 0 when there is nothing to hand out.
constexpr uint32_t kDone = 2;
constexpr uint32_t kNotSupported = 1;
constexpr uint32_t kNone = 0;

} // namespace

// The normalized path goes only to the device; the writer keeps no copy of it.
CTorveWriteAcquisitionData::CTorveWriteAcquisitionData(const std::string& path)
    : m_Device(KORU::OMRA::StdFileHelper::NormalizePath(path))
{
}

uint32_t CTorveWriteAcquisitionData::GetAuxiliaryGuid(CGuid& guid)
{
    // Overwritten although the answer is 1, so that a caller who ignores the answer does not go on
    // with an old GUID.
    guid = CGuid();
    return kNotSupported;
}

uint32_t CTorveWriteAcquisitionData::QueryAuxiliaryFlag(uint32_t)
{
    return kNotSupported;
}

uint32_t CTorveWriteAcquisitionData::GetAnalysisGuid(CGuid& guid)
{
    guid = CGuid();
    return kNotSupported;
}

uint32_t CTorveWriteAcquisitionData::GetMetaInfo(std::shared_ptr<WRITE::IAcquiredDataMetaInfo>& metaInfo)
{
    // lock() gives an empty pointer for a writer that no shared pointer owns, where
    // shared_from_this would throw. The pointer handed out shares ownership, so it keeps the whole
    // writer and its device alive.
    metaInfo = weak_from_this().lock();
    return metaInfo ? kDone : kNone;
}

uint32_t CTorveWriteAcquisitionData::WriteMetaInfo(const std::shared_ptr<WRITE::IAcquiredDataMetaInfo>& metaInfo)
{
    return Guarded(
        [&]
        {
            // An empty pointer is no error here: nothing is visited and the answer is still 2.
            if (metaInfo)
            {
                // The mutex is not recursive, so an Accept called under it must not call
                // WriteMetaInfo or AddSpectrum of the same writer.
                std::lock_guard lock(m_Mutex);
                metaInfo->Accept(m_Device);
            }
            return kDone;
        });
}

uint32_t CTorveWriteAcquisitionData::CreateSpectrumParameter(WRITE::SpectrumParameterPtr& parameter)
{
    // Each call makes a new object that has no link to the writer; it counts only once it is
    // passed to AddSpectrum.
    parameter = std::make_shared<CTorveWriteSpectrumParameter>();
    return kDone;
}

uint32_t CTorveWriteAcquisitionData::CreateRawData(WRITE::RawDataPtr& data)
{
    data = std::make_shared<CTorveWriteProfileData>();
    return kDone;
}

uint32_t CTorveWriteAcquisitionData::CreateReducedData(WRITE::ReducedDataPtr& data)
{
    data.reset();
    return kNotSupported;
}

uint32_t CTorveWriteAcquisitionData::AddReducedSpectrumToSegment(CGuid&, const CGuid&,
                                                                 const WRITE::SpectrumParameterPtr&,
                                                                 const WRITE::ReducedDataPtr&)
{
    // The caller's spectrum GUID stays as it was, unlike in GetAnalysisGuid, which sets it to nil.
    return kNotSupported;
}

uint32_t CTorveWriteAcquisitionData::AddRawSpectrumToSegment(CGuid&, const CGuid&, const WRITE::SpectrumParameterPtr&,
                                                             const WRITE::RawDataPtr&)
{
    return kNotSupported;
}

uint32_t CTorveWriteAcquisitionData::AddRawAndReducedSpectrumToSegment(CGuid&, const CGuid&,
                                                                       const WRITE::SpectrumParameterPtr&,
                                                                       const WRITE::RawDataPtr&,
                                                                       const WRITE::ReducedDataPtr&)
{
    return kNotSupported;
}

uint32_t CTorveWriteAcquisitionData::AddReducedSpectrum(CGuid&, const WRITE::SpectrumParameterPtr&,
                                                        const WRITE::ReducedDataPtr&)
{
    return kNotSupported;
}

uint32_t CTorveWriteAcquisitionData::AddSpectrum(CGuid& spectrum, const WRITE::SpectrumParameterPtr& parameter,
                                                 const WRITE::RawDataPtr& raw)
{
    return Guarded(
        [&]
        {
            // Checked before the lock and the first Accept, so an incomplete pair leaves the
            // device untouched.
            if (!parameter || !raw)
            {
                throw COMRAContentException(kErrorMissingSpectrumPart, __FILE__, __LINE__,
                                            "CTorveWriteAcquisitionData::AddSpectrum");
            }
            // Held over both visits and the flush: the device gathers the two parts in separate
            // calls, and a second thread between them could pair its parameters with this profile.
            std::lock_guard lock(m_Mutex);
            parameter->Accept(m_Device);
            raw->Accept(m_Device);
            m_Device.FlushSpectrum();
            // Reached only after the flush has returned; when a step throws, the caller's GUID
            // keeps its value. The GUID is neither stored here nor given to the device, so it
            // cannot be used to find the folder later.
            spectrum = CGuid::Generate();
            return kDone;
        });
}

uint32_t CTorveWriteAcquisitionData::AddRawAndReducedSpectrum(CGuid&, const WRITE::SpectrumParameterPtr&,
                                                              const WRITE::RawDataPtr&, const WRITE::ReducedDataPtr&)
{
    // The pair is refused as a whole: the profile is not written without its lines. A caller who
    // wants the profile alone has to use AddSpectrum.
    return kNotSupported;
}

uint32_t CTorveWriteAcquisitionData::CreateSegment(std::shared_ptr<WRITE::ISegment>& segment)
{
    segment.reset();
    return kNotSupported;
}

uint32_t CTorveWriteAcquisitionData::AddSegment(CGuid&, const std::shared_ptr<WRITE::ISegment>&)
{
    return kNotSupported;
}

uint32_t
CTorveWriteAcquisitionData::SetParameterDefinitionCollection(const WRITE::ParameterDefinitionCollectionAllTypes&)
{
    return kNotSupported;
}

uint32_t CTorveWriteAcquisitionData::SetAnalysisName(const std::string&)
{
    return kNotSupported;
}

uint32_t CTorveWriteAcquisitionData::SetOperatorName(const std::string&)
{
    return kNotSupported;
}

uint32_t CTorveWriteAcquisitionData::SetAcquisitionDateTime(const std::string&)
{
    return kNotSupported;
}

uint32_t CTorveWriteAcquisitionData::SetAcquisitionDateTimeToNow()
{
    return kNotSupported;
}

uint32_t CTorveWriteAcquisitionData::SetInstrumentFamily(const InstrumentFamilyRecord&)
{
    return kNotSupported;
}

uint32_t CTorveWriteAcquisitionData::SetInstrumentDescription(const std::string&)
{
    return kNotSupported;
}

uint32_t CTorveWriteAcquisitionData::SetFormatText1(const std::string&)
{
    return kNotSupported;
}

uint32_t CTorveWriteAcquisitionData::SetFormatNumber1(const uint32_t&)
{
    return kNotSupported;
}

uint32_t CTorveWriteAcquisitionData::SetFormatText2(const std::string&)
{
    return kNotSupported;
}

uint32_t CTorveWriteAcquisitionData::SetFormatText3(const std::string&)
{
    return kNotSupported;
}

uint32_t CTorveWriteAcquisitionData::SetMethodName(const std::string&)
{
    return kNotSupported;
}

uint32_t CTorveWriteAcquisitionData::SetSampleName(const std::string&)
{
    return kNotSupported;
}

uint32_t CTorveWriteAcquisitionData::SetAnalysisDescription(const std::string&)
{
    return kNotSupported;
}

uint32_t CTorveWriteAcquisitionData::SetFormatNumber2(uint32_t)
{
    return kNotSupported;
}

uint32_t CTorveWriteAcquisitionData::AddReferenceCalibrator(const std::shared_ptr<ICalibrationInformationBase>&)
{
    return kNotSupported;
}

// WriteMetaInfo with the pointer from GetMetaInfo ends here, with the mutex held, and answers 2
// with nothing changed.
void CTorveWriteAcquisitionData::Accept(WRITE::FlushDevice&) {}

} // namespace KORU::OMRA::TORVE
