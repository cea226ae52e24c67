/*
 * Opens one analysis and answers questions about it from the objects that the constructor fetched
 * once. Most calls run inside Mapped, which turns a thrown exception into an adapter exception
 * with the operation's name and the path. The text getters share MetaText. The spectra adapter
 * receives shared pointers, so it can outlive this object.
 */
#include "automation/adapter/SIVAAccess.h"

#include "automation/adapter/SIVAException.h"
#include "foundation/DateTime.h"

#include <utility>

namespace KORU::HALBERDACCESS
{

// m_Path is set before the body runs because Mapped needs it to report a failure to open.
SIVAAccess::SIVAAccess(const std::string& path) : m_Path(path)
{
    Mapped("Constructor", m_Path,
           [&]
           {
               m_pAnalysis = PELO::OpenAnalysis(m_Path);
               if (!m_pAnalysis)
               {
                   // TranslateException lets this type through unchanged, so the caller sees this
                   // name and not "Constructor".
                   throw SIVAUnexpectedException(MessageUnexpected, "IAccess::IAccess");
               }
               m_pMetaInfo = m_pAnalysis->GetMetaInfo();
               m_pQuickInfo = m_pAnalysis->GetQuickInfo();
           });
}

// The getter's numeric result is dropped: a getter that signals failure only through it, without
// writing to text, yields the empty text.
std::string SIVAAccess::MetaText(const char* name, uint32_t (PELO::IAnalysisMetaInfo::*getter)(std::string&))
{
    return Mapped(name, m_Path,
                  [&]
                  {
                      std::string text;
                      if (m_pMetaInfo)
                      {
                          ((*m_pMetaInfo).*getter)(text);
                      }
                      return text;
                  });
}

std::string SIVAAccess::GetAnalysisName()
{
    return MetaText("GetAnalysisName", &PELO::IAnalysisMetaInfo::GetAnalysisName);
}

std::string SIVAAccess::GetOperatorName()
{
    return MetaText("GetOperatorName", &PELO::IAnalysisMetaInfo::GetOperatorName);
}

int64_t SIVAAccess::GetAnalysisDateTime()
{
    // The text's own failures are mapped under its getter's name.
    const std::string text = GetAnalysisDateTimeIsoString();
    return Mapped("GetAnalysisDateTime", m_Path, [&] { return WallClockSecondsSince1970(text); });
}

std::string SIVAAccess::GetAnalysisDateTimeIsoString()
{
    return MetaText("GetAnalysisDateTimeIsoString", &PELO::IAnalysisMetaInfo::GetAnalysisDateTimeIsoString);
}

std::string SIVAAccess::GetAnalysisDescription()
{
    std::string text;
    if (m_pMetaInfo)
    {
        m_pMetaInfo->GetDescription(text);
    }
    return text;
}

uint32_t SIVAAccess::GetInstrumentFamily()
{
    return Mapped("GetInstrumentFamily", m_Path,
                  [&]
                  {
                      // This start value is also the answer when the getter leaves code untouched.
                      uint32_t code = PELO::FamilyUnknown;
                      if (m_pMetaInfo)
                      {
                          m_pMetaInfo->GetInstrumentFamily(code);
                      }
                      return code;
                  });
}

std::string SIVAAccess::GetInstrumentDescription()
{
    return MetaText("GetInstrumentDescription", &PELO::IAnalysisMetaInfo::GetInstrumentDescription);
}

std::string SIVAAccess::GetSampleName()
{
    return MetaText("GetSampleName", &PELO::IAnalysisMetaInfo::GetSampleName);
}

std::string SIVAAccess::GetMethodName()
{
    return MetaText("GetMethodName", &PELO::IAnalysisMetaInfo::GetMethodName);
}

std::unique_ptr<ISpectra> SIVAAccess::GetSpectraInterface()
{
    // The SIVASpectra constructor reads the spectra list, so failures of that read are mapped
    // here.
    return Mapped("GetSpectraInterface", m_Path,
                  [&]() -> std::unique_ptr<ISpectra>
                  { return std::make_unique<SIVASpectra>(m_pAnalysis, m_pMetaInfo, m_Path); });
}

void SIVAAccess::ReleaseSpectraInterface(std::unique_ptr<ISpectra> spectra)
{
    spectra.reset();
}

std::shared_ptr<KORU::OMRA::READ::IQuickInfo> SIVAAccess::GetQuickInfo()
{
    return m_pQuickInfo;
}

bool SIVAAccess::IsAcquiring()
{
    return Mapped("KORU::HALBERDACCESS::SIVAAccess::IsAcquiring", m_Path,
                  [&] { return m_pAnalysis->IsAcquiring(); });
}

std::unique_ptr<IAnalysis> CreateAccess(const std::string& path)
{
    return std::make_unique<SIVAAccess>(path);
}

// For "2010-05-03T10:00:00+02:00" the record holds 08:00 UTC, 1272873600 seconds after the epoch.
// The offset of 120 minutes adds 7200, which gives 1272880800, the same as for
// "2010-05-03T10:00:00Z".
int64_t WallClockSecondsSince1970(const std::string& isoText)
{
    using KORU::DRL::GENERIC::CDateTime;
    using KORU::DRL::GENERIC::CDateTimeTZI;
    const CDateTimeTZI record = CDateTimeTZI::FromIsoString(isoText);
    const CDateTime epoch(1970, 1, 1, 0, 0, 0, 0);
    // The record holds UTC; adding the offset back gives the time as
    // written. An unparsed text leaves the record unset, which the span
    // refuses.
    return epoch.GetTimeSpanTo(record.GetDateTime()).GetTotalSeconds() + 60 * int64_t{record.GetOffset()};
}

} // namespace KORU::HALBERDACCESS
