/*
 * Keeps a spectrum's extensions as pairs of class GUID and serialised bytes, in two separate
 * lists: the items of the extension block and the quick-info list. Both adding methods share one
 * path that looks for a duplicate GUID, serialises the extension and appends the record. Reading
 * back searches the block's items and lets the target deserialise itself from the bytes found. The
 * quick-info list is handed out as a whole copy.
 */
#include "formats/qel/objects/ExtensionData.h"

#include "dataaccess/DataAccessException.h"

namespace KORU::OMRA::QEL
{

namespace
{

constexpr uint32_t kDuplicateCode = 2049;
constexpr size_t kInitialRoom = 3;

} // namespace

CExtensionDataImpl::CExtensionDataImpl()
{
    m_Record.m_Items.reserve(kInitialRoom);
    m_QuickInfoList.reserve(kInitialRoom);
}

void CExtensionDataImpl::Reset()
{
    // A fresh block also drops the parent type and the numbers set earlier, so they must be set
    // again after a reset.
    m_Record = ExtensionBlock();
    m_QuickInfoList.clear();
}

const ExtensionRecord* CExtensionDataImpl::FindExtension(const std::vector<ExtensionRecord>& list,
                                                         const KORU::DRL::GENERIC::CGuid& guid)
{
    for (const ExtensionRecord& record : list)
    {
        if (record.m_Guid == guid)
        {
            return &record;
        }
    }
    return nullptr;
}

ExtensionRecord CExtensionDataImpl::MakeExtensionRecord(const ISerializableData& extension)
{
    ExtensionRecord record;
    extension.GetClassGuid(record.m_Guid);
    extension.Serialize(record.m_Payload);
    record.CheckWritable();
    return record;
}

void CExtensionDataImpl::Add(std::vector<ExtensionRecord>& list, const ISerializableData& extension)
{
    KORU::DRL::GENERIC::CGuid guid;
    extension.GetClassGuid(guid);
    // The search covers the given list alone: the same GUID may stand once among the stored items
    // and once in the quick-info list.
    if (FindExtension(list, guid) != nullptr)
    {
        throw COMRAContentException(kDuplicateCode, __FILE__, __LINE__,
                                    "an extension with the guid " + guid.ToString() + " already exists");
    }
    // The record is built and checked before it is appended, so a refused extension leaves the
    // list as it was.
    list.push_back(MakeExtensionRecord(extension));
}

void CExtensionDataImpl::AddExtension(const ISerializableData& extension)
{
    Add(m_Record.m_Items, extension);
}

void CExtensionDataImpl::AddQuickInfoExtension(const ISerializableData& extension)
{
    Add(m_QuickInfoList, extension);
}

void CExtensionDataImpl::Accept(CVisitor& visitor)
{
    visitor.VisitExtension(*this);
}

bool CExtensionDataImpl::HasExtension(const KORU::DRL::GENERIC::CGuid& guid)
{
    return FindExtension(m_Record.m_Items, guid) != nullptr;
}

bool CExtensionDataImpl::GetExtension(const KORU::DRL::GENERIC::CGuid& guid, ISerializableData& target)
{
    const ExtensionRecord* record = FindExtension(m_Record.m_Items, guid);
    if (record == nullptr)
    {
        return false;
    }
    KORU::DRL::GENERIC::IHeapBinary stream(record->m_Payload);
    // Reading must begin at the first payload byte, wherever the stream stands after its
    // construction.
    stream.Seek(KORU::DRL::GENERIC::SeekOrigin::Begin, 0);
    target.Deserialize(stream);
    return true;
}

void CExtensionDataImpl::GetQuickInfoExtensions(std::vector<ExtensionRecord>& out) const
{
    out = m_QuickInfoList;
}

void CExtensionDataImpl::ReadBlock(CBlockReader& in)
{
    const std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_Record.Read(in);
}

} // namespace KORU::OMRA::QEL
