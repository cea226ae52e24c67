#include "formats/qel/adapters/QelWriteAcqData.h"

#include "dataaccess/CreatorRegistry.h"
#include "dataaccess/DataAccessException.h"
#include "formats/qel/CallGuard.h"
#include "formats/qel/factory/QelObjectFactorySelection.h"
#include "formats/qel/writer/WriteCompanions.h"

#include <utility>

namespace KORU::OMRA::QEL
{

using KORU::DRL::GENERIC::CGuid;
namespace DA = KORU::OMRA::WRITE;

namespace
{

constexpr uint32_t kDone = 2;
constexpr uint32_t kNothing = 0;
// Line spectra written here hold double positions and double values.
constexpr uint32_t kLineType = 256;

std::shared_ptr<DA::IAcquiredData> CreateForRegistry(const std::string& path, uint32_t argument1,
                                                     uint32_t argument2)
{
    return CQelWriteAcqData::Create(path, CQelWriteAcqData::kQelKind, argument1, argument2);
}

} // namespace

std::shared_ptr<DA::IAcquiredData> CQelWriteAcqData::Create(const std::string& path, uint32_t kind,
                                                            uint32_t /*argument1*/, uint32_t /*argument2*/)
{
    return Guarded(
        [&]() -> std::shared_ptr<DA::IAcquiredData>
        {
            const std::shared_ptr<IQELObjectFactory> factory = CreateQelObjectFactory(kind);
            WRITE::IAnalysis* made = factory ? factory->CreateWriteAnalysis(path, &kTimeStampBase) : nullptr;
            if (made == nullptr)
            {
                throw COMRAFactoryException(51, "QELWriteAnalysis", 69, "CQelWriteAcqData::Create");
            }
            auto writer = MakeFactoryObject(factory, made, &IQELObjectFactory::ReleaseWriteAnalysis);
            return std::make_shared<CQelWriteAcqData>(std::move(writer), factory, kind, path);
        });
}

CQelWriteAcqData::CQelWriteAcqData(std::shared_ptr<WRITE::IAnalysis> writer,
                                   std::shared_ptr<IQELObjectFactory> factory, uint32_t kind,
                                   std::string path)
    : m_FlushDevice(
          writer, [factory] { return MakeSegmentCondition(factory); }, kind),
      m_pFactory(std::move(factory)), m_pWriter(std::move(writer)), m_Path(std::move(path))
{
}

std::shared_ptr<WRITE::ISegmentCondition>
CQelWriteAcqData::MakeSegmentCondition(const std::shared_ptr<IQELObjectFactory>& factory)
{
    if (!factory)
    {
        return nullptr;
    }
    return MakeFactoryObject(factory, factory->CreateSegmentCondition(),
                             &IQELObjectFactory::ReleaseSegmentCondition);
}

uint32_t CQelWriteAcqData::GetAuxiliaryGuid(CGuid& guid)
{
    return Guarded(
        [&]
        {
            guid = m_pWriter->GetAuxiliaryGuid();
            return guid.IsNil() ? kNothing : kDone;
        });
}

uint32_t CQelWriteAcqData::QueryAuxiliaryFlag(uint32_t /*argument*/)
{
    return Guarded([&] { return m_pWriter->QueryAuxiliaryFlag() ? kDone : 1u; });
}

uint32_t CQelWriteAcqData::GetAnalysisGuid(CGuid& guid)
{
    return Guarded(
        [&]
        {
            guid = m_pWriter->GetAnalysisGuid();
            return guid.IsNil() ? kNothing : kDone;
        });
}

uint32_t CQelWriteAcqData::GetMetaInfo(std::shared_ptr<DA::IAcquiredDataMetaInfo>& metaInfo)
{
    return Guarded(
        [&]
        {
            metaInfo = std::make_shared<CQelWriteAcqDataMetaInfo>(
                MakeFactoryObject(m_pFactory, m_pFactory->CreateAnalysisMetaInfo(),
                                  &IQELObjectFactory::ReleaseAnalysisMetaInfo));
            return kDone;
        });
}

uint32_t CQelWriteAcqData::WriteMetaInfo(const std::shared_ptr<DA::IAcquiredDataMetaInfo>& metaInfo)
{
    return Guarded(
        [&]
        {
            if (!metaInfo)
            {
                return kNothing;
            }
            metaInfo->Accept(m_FlushDevice);
            return kDone;
        });
}

uint32_t CQelWriteAcqData::CreateSpectrumParameter(DA::SpectrumParameterPtr& parameter)
{
    return Guarded(
        [&]
        {
            parameter = std::make_shared<CQelWriteSpectrumParameter>(
                MakeFactoryObject(m_pFactory, m_pFactory->CreateSpectrumCondition(),
                                  &IQELObjectFactory::ReleaseSpectrumCondition),
                kTimeStampBase);
            return kDone;
        });
}

uint32_t CQelWriteAcqData::CreateRawData(DA::RawDataPtr& data)
{
    return Guarded(
        [&]
        {
            data = std::make_shared<CQelWriteSpectrumRawData>(MakeFactoryObject(
                m_pFactory, m_pFactory->CreateScanSpectrum(), &IQELObjectFactory::ReleaseScanSpectrum));
            return kDone;
        });
}

uint32_t CQelWriteAcqData::CreateReducedData(DA::ReducedDataPtr& data)
{
    return Guarded(
        [&]
        {
            data = std::make_shared<CQelWriteSpectrumLineData>(
                MakeFactoryObject(m_pFactory, m_pFactory->CreateLineSpectrum(kLineType),
                                  &IQELObjectFactory::ReleaseLineSpectrum));
            return kDone;
        });
}

uint32_t CQelWriteAcqData::CreateSegment(std::shared_ptr<DA::ISegment>& segment)
{
    return Guarded(
        [&]
        {
            segment = std::make_shared<CQelWriteSegment>(MakeSegmentCondition(m_pFactory));
            return kDone;
        });
}

uint32_t CQelWriteAcqData::AddSegment(CGuid& segmentGuid, const std::shared_ptr<DA::ISegment>& segment)
{
    return Guarded(
        [&]
        {
            if (!segment)
            {
                return kNothing;
            }
            segment->Accept(m_FlushDevice);
            // The QEL writer names no segment: a fresh GUID stands for the
            // number it gave, so that spectra can be added to this segment later.
            CGuid guid = m_FlushDevice.GetCurrentSegmentGuid();
            if (guid.IsNil())
            {
                guid = CGuid::Generate();
            }
            m_Segments.emplace(guid, m_FlushDevice.GetCurrentSegmentNumber());
            segmentGuid = guid;
            return kDone;
        });
}

uint32_t CQelWriteAcqData::AddToSegment(CGuid& spectrum, const CGuid* segment,
                                        const DA::SpectrumParameterPtr& parameter, const DA::RawDataPtr& raw,
                                        const DA::ReducedDataPtr& reduced, Kind kind)
{
    uint32_t number = QELFlushDevice::kNoNumber;
    if (segment != nullptr)
    {
        // The nil GUID names the current segment, once there is one.
        if (segment->IsNil() && m_FlushDevice.GetCurrentSegmentNumber() != QELFlushDevice::kNoNumber)
        {
            number = m_FlushDevice.GetCurrentSegmentNumber();
        }
        else
        {
            const auto found = m_Segments.find(*segment);
            if (found == m_Segments.end())
            {
                throw COMRAContentException(145, "QELWriteAnalysis", 450,
                                            "writing to QEL analysis: invalid segment guid");
            }
            number = found->second;
        }
    }
    const bool needsRaw = kind != Kind::Reduced;
    const bool needsReduced = kind != Kind::Raw;
    if (!parameter || (needsRaw && !raw) || (needsReduced && !reduced))
    {
        return kNothing;
    }
    parameter->Accept(m_FlushDevice);
    if (needsRaw)
    {
        raw->Accept(m_FlushDevice);
    }
    if (needsReduced)
    {
        reduced->Accept(m_FlushDevice);
    }
    CGuid written = spectrum;
    uint32_t result = QELFlushDevice::kNoNumber;
    if (segment == nullptr)
    {
        switch (kind)
        {
        case Kind::Raw:
            result = m_FlushDevice.WriteRawSpectrumInCurrentSegment(written);
            break;
        case Kind::Reduced:
            result = m_FlushDevice.WriteReducedSpectrumInCurrentSegment(written);
            break;
        case Kind::Both:
            result = m_FlushDevice.WriteSpectrumInCurrentSegment(written);
            break;
        }
    }
    else
    {
        switch (kind)
        {
        case Kind::Raw:
            result = m_FlushDevice.WriteRawSpectrum(written, number);
            break;
        case Kind::Reduced:
            result = m_FlushDevice.WriteReducedSpectrum(written, number);
            break;
        case Kind::Both:
            result = m_FlushDevice.WriteSpectrum(written, number);
            break;
        }
    }
    if (result == QELFlushDevice::kNoNumber)
    {
        return kNothing;
    }
    spectrum = written;
    return kDone;
}

uint32_t CQelWriteAcqData::AddReducedSpectrumToSegment(CGuid& spectrum, const CGuid& segment,
                                                       const DA::SpectrumParameterPtr& parameter,
                                                       const DA::ReducedDataPtr& reduced)
{
    return Guarded([&]
                   { return AddToSegment(spectrum, &segment, parameter, nullptr, reduced, Kind::Reduced); });
}

uint32_t CQelWriteAcqData::AddRawSpectrumToSegment(CGuid& spectrum, const CGuid& segment,
                                                   const DA::SpectrumParameterPtr& parameter,
                                                   const DA::RawDataPtr& raw)
{
    return Guarded([&] { return AddToSegment(spectrum, &segment, parameter, raw, nullptr, Kind::Raw); });
}

uint32_t CQelWriteAcqData::AddRawAndReducedSpectrumToSegment(CGuid& spectrum, const CGuid& segment,
                                                             const DA::SpectrumParameterPtr& parameter,
                                                             const DA::RawDataPtr& raw,
                                                             const DA::ReducedDataPtr& reduced)
{
    return Guarded([&] { return AddToSegment(spectrum, &segment, parameter, raw, reduced, Kind::Both); });
}

uint32_t CQelWriteAcqData::AddReducedSpectrum(CGuid& spectrum, const DA::SpectrumParameterPtr& parameter,
                                              const DA::ReducedDataPtr& reduced)
{
    return Guarded(
        [&]
        {
            spectrum = CGuid();
            return AddToSegment(spectrum, nullptr, parameter, nullptr, reduced, Kind::Reduced);
        });
}

uint32_t CQelWriteAcqData::AddSpectrum(CGuid& spectrum, const DA::SpectrumParameterPtr& parameter,
                                       const DA::RawDataPtr& raw)
{
    return Guarded([&] { return AddToSegment(spectrum, nullptr, parameter, raw, nullptr, Kind::Raw); });
}

uint32_t CQelWriteAcqData::AddRawAndReducedSpectrum(CGuid& spectrum,
                                                    const DA::SpectrumParameterPtr& parameter,
                                                    const DA::RawDataPtr& raw,
                                                    const DA::ReducedDataPtr& reduced)
{
    return Guarded(
        [&]
        {
            spectrum = CGuid();
            return AddToSegment(spectrum, nullptr, parameter, raw, reduced, Kind::Both);
        });
}

void CQelWriteAcqData::Finish()
{
    Guarded([&] { m_pWriter->Finish(); });
}

bool RegisterQelWriter()
{
    auto& table = KORU::OMRA::WRITE::CreatorRegistry::Instance().AcquiredDataTable();
    if (table.LookUp(CQelWriteAcqData::kQelKind) == &CreateForRegistry)
    {
        return true;
    }
    return table.Register(&CreateForRegistry, CQelWriteAcqData::kQelKind);
}

} // namespace KORU::OMRA::QEL
