// The object factory through which the QEL adapters create and destroy the
// analysis reader, the analysis writer, every QEL data object and the
// external write and size handlers. IQELObjectFactory is the seam at which
// another implementation of the QEL objects (the factory library of the
// external kind) is put in place, so the order of its operations is part of
// that library's contract: the release operations come first, in reverse
// order of the creation operations, and deleting an object through its
// interface pointer runs its own deleting destructor.
//
// Objects are handed out as raw pointers to their QEL write interface (to
// the reader's or writer's own interface for those two); the caller gives
// each back to the release operation of the same factory, typically as the
// deleter of a shared pointer (MakeFactoryObject).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace KORU::OMRA::QEL
{

namespace READ
{
class IAnalysis;
} // namespace READ

namespace WRITE
{
class IAnalysis;
class IExternalSizeHandler;
class IExternalWriteHandler;
class IExtension;
class ILineSpectrum;
class IScanSpectrum;
class ISpectrumCondition;
class ISegmentCondition;
class IAnalysisMetaInfo;
class IAnalysisCondition;
class IInstrumentInfo;
} // namespace WRITE

class IQELObjectFactory
{
public:
    virtual ~IQELObjectFactory() = default;
    // parameter: the writer parameter that later meta-information and
    // spectrum-condition objects receive (none given: 0).
    virtual WRITE::IAnalysis* CreateWriteAnalysis(const std::string& folder, const uint32_t* parameter) = 0;
    virtual WRITE::IAnalysis* AppendWriteAnalysis(const std::string& folder, const uint32_t* parameter) = 0;
    // Each release destroys the object; a null pointer is ignored.
    virtual void ReleaseExternalSizeHandler(WRITE::IExternalSizeHandler* handler) = 0;
    virtual void ReleaseExternalWriteHandler(WRITE::IExternalWriteHandler* handler) = 0;
    virtual void ReleaseExtension(WRITE::IExtension* extension) = 0;
    virtual void ReleaseLineSpectrum(WRITE::ILineSpectrum* line) = 0;
    virtual void ReleaseScanSpectrum(WRITE::IScanSpectrum* scan) = 0;
    virtual void ReleaseSpectrumCondition(WRITE::ISpectrumCondition* condition) = 0;
    virtual void ReleaseSegmentCondition(WRITE::ISegmentCondition* segment) = 0;
    virtual void ReleaseAnalysisMetaInfo(WRITE::IAnalysisMetaInfo* metaInfo) = 0;
    virtual void ReleaseAnalysisCondition(WRITE::IAnalysisCondition* condition) = 0;
    virtual void ReleaseInstrumentInfo(WRITE::IInstrumentInfo* info) = 0;
    virtual void ReleaseReadAnalysis(READ::IAnalysis* reader) = 0;
    virtual void ReleaseWriteAnalysis(WRITE::IAnalysis* writer) = 0;
    // Opens the analysis in the folder.
    virtual READ::IAnalysis* CreateReadAnalysis(const std::string& folder) = 0;
    virtual WRITE::IInstrumentInfo* CreateInstrumentInfo() = 0;
    virtual WRITE::IAnalysisCondition* CreateAnalysisCondition() = 0;
    virtual WRITE::IAnalysisMetaInfo* CreateAnalysisMetaInfo() = 0;
    virtual WRITE::ISegmentCondition* CreateSegmentCondition() = 0;
    virtual WRITE::ISpectrumCondition* CreateSpectrumCondition() = 0;
    virtual WRITE::IScanSpectrum* CreateScanSpectrum() = 0;
    // lineType: 16, 256 or 4096.
    virtual WRITE::ILineSpectrum* CreateLineSpectrum(uint32_t lineType) = 0;
    // The line type 256.
    virtual WRITE::ILineSpectrum* CreateLineSpectrum() = 0;
    virtual WRITE::IExtension* CreateExtension() = 0;
    virtual WRITE::IExternalWriteHandler* CreateExternalWriteHandler() = 0;
    virtual WRITE::IExternalSizeHandler* CreateExternalSizeHandler() = 0;
};

// The built-in factory of the QEL analysis kind. Creations that fail pass
// their exception through the data-access exception policy (logged at level
// 256 and passed on); nothing half-built is left behind.
class QELObjectFactory : public IQELObjectFactory
{
public:
    QELObjectFactory() = default;
    QELObjectFactory(const QELObjectFactory&) = delete;
    QELObjectFactory& operator=(const QELObjectFactory&) = delete;
    ~QELObjectFactory() override = default;

    // Keeps the parameter as the writer parameter and creates a writer of
    // folder/"analysis.qel".
    WRITE::IAnalysis* CreateWriteAnalysis(const std::string& folder, const uint32_t* parameter) override;
    // COMRAFactoryException "append not supported for QEL-FS" (code 259).
    WRITE::IAnalysis* AppendWriteAnalysis(const std::string& folder, const uint32_t* parameter) override;
    void ReleaseExternalSizeHandler(WRITE::IExternalSizeHandler* handler) override;
    void ReleaseExternalWriteHandler(WRITE::IExternalWriteHandler* handler) override;
    void ReleaseExtension(WRITE::IExtension* extension) override;
    void ReleaseLineSpectrum(WRITE::ILineSpectrum* line) override;
    void ReleaseScanSpectrum(WRITE::IScanSpectrum* scan) override;
    void ReleaseSpectrumCondition(WRITE::ISpectrumCondition* condition) override;
    void ReleaseSegmentCondition(WRITE::ISegmentCondition* segment) override;
    void ReleaseAnalysisMetaInfo(WRITE::IAnalysisMetaInfo* metaInfo) override;
    void ReleaseAnalysisCondition(WRITE::IAnalysisCondition* condition) override;
    void ReleaseInstrumentInfo(WRITE::IInstrumentInfo* info) override;
    void ReleaseReadAnalysis(READ::IAnalysis* reader) override;
    void ReleaseWriteAnalysis(WRITE::IAnalysis* writer) override;
    READ::IAnalysis* CreateReadAnalysis(const std::string& folder) override;
    WRITE::IInstrumentInfo* CreateInstrumentInfo() override;
    WRITE::IAnalysisCondition* CreateAnalysisCondition() override;
    // Given the writer parameter as it is now.
    WRITE::IAnalysisMetaInfo* CreateAnalysisMetaInfo() override;
    // Without parameter definitions.
    WRITE::ISegmentCondition* CreateSegmentCondition() override;
    // Without parameter definitions, given the writer parameter as it is now.
    WRITE::ISpectrumCondition* CreateSpectrumCondition() override;
    WRITE::IScanSpectrum* CreateScanSpectrum() override;
    // Another line type throws the line object's "invalid line spectrum
    // type" (code 256).
    WRITE::ILineSpectrum* CreateLineSpectrum(uint32_t lineType) override;
    WRITE::ILineSpectrum* CreateLineSpectrum() override;
    WRITE::IExtension* CreateExtension() override;
    WRITE::IExternalWriteHandler* CreateExternalWriteHandler() override;
    WRITE::IExternalSizeHandler* CreateExternalSizeHandler() override;

    uint32_t GetWriterParameter() const { return m_WriterParameter; }

private:
    uint32_t m_WriterParameter = 0;
};

// A shared pointer that owns an object of the factory: its deleter gives the
// object back to release on the same factory, which it keeps alive.
template <class T>
std::shared_ptr<T> MakeFactoryObject(const std::shared_ptr<IQELObjectFactory>& factory, T* object,
                                     void (IQELObjectFactory::*release)(T*))
{
    return std::shared_ptr<T>(object, [factory, release](T* p) { ((*factory).*release)(p); });
}

} // namespace KORU::OMRA::QEL
