/*
 * Reads the tagged payloads of an analysis folder's extension file and hands out those of one kind
 * as shared items. One file object with a single read position serves the calls on a reader: a
 * first listing rewinds it, and a follow-up listing goes on from where the previous one stopped.
 * Both run the same loop, which reads framed records, compares their kind and appends the matches.
 */
#include "formats/qel/adapters/AnalysisExtension.h"

#include "dataaccess/DataAccessException.h"
#include "dataaccess/StringHelpers.h"

namespace KORU::OMRA::QEL
{

namespace
{

constexpr const char* kExtensionFileName = "extension.qel";
constexpr size_t kReservedItems = 200;

} // namespace

KORU::DRL::GENERIC::OHeapBinary& CAnonymousDataImpl::GetData(KORU::DRL::GENERIC::OHeapBinary& out) const
{
    out.Clear();
    if (!m_Record.m_Payload.IsEmpty())
    {
        out.Write(m_Record.m_Payload.Data(), m_Record.m_Payload.GetCount());
    }
    return out;
}

void CAnonymousDataImpl::Deserialize(ISerializableData& target) const
{
    if (m_Record.m_Payload.IsEmpty())
    {
        return;
    }
    KORU::DRL::GENERIC::IHeapBinary in(m_Record.m_Payload);
    target.Deserialize(in);
}

CAnalysisReadExtensionImpl::CAnalysisReadExtensionImpl(const std::string& folder)
    : m_File(folder, kExtensionFileName)
{
}

bool CAnalysisReadExtensionImpl::IsBeingWritten()
{
    try
    {
        return m_File.IsBeingWritten();
    }
    catch (...)
    {
        HandleCurrentException();
    }
}

std::string CAnalysisReadExtensionImpl::GetFileGuid()
{
    try
    {
        return m_File.GetGuid().ToString();
    }
    catch (...)
    {
        HandleCurrentException();
    }
}

bool CAnalysisReadExtensionImpl::GetAnonymousData(AnonymousDataList& items, const std::string& kindGuid)
{
    try
    {
        m_File.SeekToFirstRecord();
        items.clear();
        items.reserve(kReservedItems);
        ReadItems(items, kindGuid);
        return !items.empty();
    }
    catch (...)
    {
        HandleCurrentException();
    }
}

bool CAnalysisReadExtensionImpl::GetMoreAnonymousData(AnonymousDataList& items)
{
    try
    {
        // The reader does not remember the kind of the last listing. It is taken from the first
        // item of the caller's list, so that item has to stay in place between calls.
        if (items.empty() || !items.front().second)
        {
            return false;
        }
        ReadItems(items, items.front().second->GetGuid().ToString());
        // True here does not mean that something was added; only the list's length before and
        // after tells.
        return true;
    }
    catch (...)
    {
        HandleCurrentException();
    }
}

// Reads item records until the end record or the first record that cannot
// be taken (incomplete, corrupt, of another type); that record stays at the
// position for the next call.
void CAnalysisReadExtensionImpl::ReadItems(AnonymousDataList& items, std::string kindGuid)
{
    StringUtil::ToUpper(kindGuid);
    while (!m_File.IsAtEndRecord())
    {
        auto item = std::make_shared<CAnonymousDataImpl>();
        if (m_File.ReadFramed(item->GetRecord()) != CAcquisitionReadableFile::FramedComplete)
        {
            break;
        }
        std::string kind = item->GetGuid().ToString();
        StringUtil::ToUpper(kind);
        // Records of another kind are consumed too, so changing the kind takes a new
        // GetAnonymousData, which rewinds.
        if (kind == kindGuid)
        {
            // std::move is only a cast here: the pointer is taken when the pair is built, after
            // GetItemNumber has run.
            items.emplace_back(item->GetItemNumber(), std::move(item));
        }
    }
}

std::shared_ptr<READ::IAnalysisExtension> CreateAnalysisExtensionReader(const std::string& folder)
{
    try
    {
        return std::make_shared<CAnalysisReadExtensionImpl>(folder);
    }
    catch (...)
    {
        HandleCurrentException();
    }
}

} // namespace KORU::OMRA::QEL
