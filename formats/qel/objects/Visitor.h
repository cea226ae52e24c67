// The base of the visitors through which the QEL writer walks the data
// objects of an analysis: every data object's Accept calls the visit of its
// own kind with itself. The base visits do nothing.
#pragma once

namespace KORU::OMRA::QEL
{

namespace WRITE
{
class IExtension;
class ILineSpectrum;
class IScanSpectrum;
class ISpectrumCondition;
class ISegmentCondition;
class IAnalysisMetaInfo;
class IAnalysisCondition;
class IInstrumentInfo;
} // namespace WRITE

class CVisitor
{
public:
    CVisitor() = default;
    CVisitor(const CVisitor&) = default;
    CVisitor& operator=(const CVisitor&) = default;

    virtual void VisitExtension(WRITE::IExtension&) {}
    virtual void VisitLineSpectrum(WRITE::ILineSpectrum&) {}
    virtual void VisitScanSpectrum(WRITE::IScanSpectrum&) {}
    virtual void VisitSpectrumCondition(WRITE::ISpectrumCondition&) {}
    virtual void VisitSegmentCondition(WRITE::ISegmentCondition&) {}
    virtual void VisitMetaInfo(WRITE::IAnalysisMetaInfo&) {}
    virtual void VisitAnalysisCondition(WRITE::IAnalysisCondition&) {}
    virtual void VisitInstrumentInfo(WRITE::IInstrumentInfo&) {}
    virtual ~CVisitor() = default;
};

} // namespace KORU::OMRA::QEL
