#include "formats/qel/factory/QELObjectFactory.h"

#include "dataaccess/DataAccessException.h"
#include "formats/qel/objects/AnalysisCondition.h"
#include "formats/qel/objects/AnalysisMetaInfo.h"
#include "formats/qel/objects/ExtensionData.h"
#include "formats/qel/objects/InstrumentInfo.h"
#include "formats/qel/objects/LineSpectrum.h"
#include "formats/qel/objects/ScanSpectrum.h"
#include "formats/qel/objects/SegmentCondition.h"
#include "formats/qel/objects/SpectrumCondition.h"
#include "formats/qel/reader/AnalysisReadImpl.h"
#include "formats/qel/writer/AnalysisWriter.h"
#include "formats/qel/writer/ExternalHandlers.h"

namespace KORU::OMRA::QEL
{

namespace
{

constexpr uint32_t kAppendNotSupportedCode = 259;
constexpr uint32_t kDefaultLineType = LineTypeDoubleDouble;

// Creates through make; a failure is logged and passed on by the exception
// policy, and the half-built object is already freed by new.
template <class Make> auto Created(Make make) -> decltype(make())
{
    try
    {
        return make();
    }
    catch (...)
    {
        HandleCurrentException();
    }
}

// Deleting through the interface runs the object's own deleting destructor;
// deleting null does nothing.
template <class T> void Destroy(T* object)
{
    delete object;
}

} // namespace

WRITE::IAnalysis* QELObjectFactory::CreateWriteAnalysis(const std::string& folder, const uint32_t* parameter)
{
    return Created(
        [&]() -> WRITE::IAnalysis*
        {
            m_WriterParameter = parameter != nullptr ? *parameter : 0;
            return new WRITE::CAnalysisWriteImpl(0, folder, "analysis");
        });
}

WRITE::IAnalysis* QELObjectFactory::AppendWriteAnalysis(const std::string&, const uint32_t*)
{
    return Created(
        []() -> WRITE::IAnalysis*
        {
            throw COMRAFactoryException(kAppendNotSupportedCode, __FILE__, __LINE__,
                                        "append not supported for QEL-FS");
        });
}

void QELObjectFactory::ReleaseExternalSizeHandler(WRITE::IExternalSizeHandler* handler)
{
    Destroy(handler);
}

void QELObjectFactory::ReleaseExternalWriteHandler(WRITE::IExternalWriteHandler* handler)
{
    Destroy(handler);
}

void QELObjectFactory::ReleaseExtension(WRITE::IExtension* extension)
{
    Destroy(extension);
}

void QELObjectFactory::ReleaseLineSpectrum(WRITE::ILineSpectrum* line)
{
    Destroy(line);
}

void QELObjectFactory::ReleaseScanSpectrum(WRITE::IScanSpectrum* scan)
{
    Destroy(scan);
}

void QELObjectFactory::ReleaseSpectrumCondition(WRITE::ISpectrumCondition* condition)
{
    Destroy(condition);
}

void QELObjectFactory::ReleaseSegmentCondition(WRITE::ISegmentCondition* segment)
{
    Destroy(segment);
}

void QELObjectFactory::ReleaseAnalysisMetaInfo(WRITE::IAnalysisMetaInfo* metaInfo)
{
    Destroy(metaInfo);
}

void QELObjectFactory::ReleaseAnalysisCondition(WRITE::IAnalysisCondition* condition)
{
    Destroy(condition);
}

void QELObjectFactory::ReleaseInstrumentInfo(WRITE::IInstrumentInfo* info)
{
    Destroy(info);
}

void QELObjectFactory::ReleaseReadAnalysis(READ::IAnalysis* reader)
{
    Destroy(reader);
}

void QELObjectFactory::ReleaseWriteAnalysis(WRITE::IAnalysis* writer)
{
    Destroy(writer);
}

READ::IAnalysis* QELObjectFactory::CreateReadAnalysis(const std::string& folder)
{
    return Created(
        [&]() -> READ::IAnalysis*
        {
            uint32_t metaNumber = 0;
            return new CAnalysisReadImpl(folder, metaNumber);
        });
}

WRITE::IInstrumentInfo* QELObjectFactory::CreateInstrumentInfo()
{
    return Created([]() -> WRITE::IInstrumentInfo* { return new CInstrumentInfoImpl(); });
}

WRITE::IAnalysisCondition* QELObjectFactory::CreateAnalysisCondition()
{
    return Created([]() -> WRITE::IAnalysisCondition* { return new CAnalysisConditionImpl(); });
}

WRITE::IAnalysisMetaInfo* QELObjectFactory::CreateAnalysisMetaInfo()
{
    return Created([this]() -> WRITE::IAnalysisMetaInfo*
                   { return new CAnalysisMetaInfoImpl(m_WriterParameter); });
}

WRITE::ISegmentCondition* QELObjectFactory::CreateSegmentCondition()
{
    return Created([]() -> WRITE::ISegmentCondition*
                   { return new CSegmentConditionImpl(VarTabTypeListPtr()); });
}

WRITE::ISpectrumCondition* QELObjectFactory::CreateSpectrumCondition()
{
    return Created([this]() -> WRITE::ISpectrumCondition*
                   { return new CSpectrumConditionImpl(VarTabTypeListPtr(), m_WriterParameter); });
}

WRITE::IScanSpectrum* QELObjectFactory::CreateScanSpectrum()
{
    return Created([]() -> WRITE::IScanSpectrum* { return new CScanSpectrumImpl(); });
}

WRITE::ILineSpectrum* QELObjectFactory::CreateLineSpectrum(uint32_t lineType)
{
    return Created([lineType]() -> WRITE::ILineSpectrum* { return new CLineSpectrumImpl(lineType); });
}

WRITE::ILineSpectrum* QELObjectFactory::CreateLineSpectrum()
{
    return CreateLineSpectrum(kDefaultLineType);
}

WRITE::IExtension* QELObjectFactory::CreateExtension()
{
    return Created([]() -> WRITE::IExtension* { return new CExtensionDataImpl(); });
}

WRITE::IExternalWriteHandler* QELObjectFactory::CreateExternalWriteHandler()
{
    return Created([]() -> WRITE::IExternalWriteHandler* { return new WRITE::CExternalWriteHandler(); });
}

WRITE::IExternalSizeHandler* QELObjectFactory::CreateExternalSizeHandler()
{
    return Created([]() -> WRITE::IExternalSizeHandler* { return new WRITE::CExternalSizeHandler(); });
}

} // namespace KORU::OMRA::QEL
