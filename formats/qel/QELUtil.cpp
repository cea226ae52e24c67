#include "formats/qel/QELUtil.h"

#include "dataaccess/DataAccessException.h"

#include <string>

namespace KORU::OMRA::QEL
{

namespace
{

constexpr uint32_t kReadingIncomplete = 100;
constexpr uint32_t kWritingIncomplete = 101;
constexpr uint32_t kUnexpectedBlock = 8;

} // namespace

void ThrowWritingIncomplete()
{
    throw COMRAContentException(kWritingIncomplete, __FILE__, __LINE__, "writing incomplete");
}

void ThrowReadingIncomplete()
{
    throw COMRAContentException(kReadingIncomplete, __FILE__, __LINE__, "reading incomplete");
}

void WriteComplete(CFileAccessLOWSTDIO& file, const void* data, uint64_t count)
{
    if (data == nullptr)
    {
        return;
    }
    uint64_t done = 0;
    if (!file.Write(data, count, done) || done != count)
    {
        ThrowWritingIncomplete();
    }
}

void WriteComplete(CRCBufferAccess& buffer, const void* data, uint64_t count)
{
    if (data == nullptr)
    {
        return;
    }
    if (!buffer.Write(data, count))
    {
        ThrowWritingIncomplete();
    }
}

void WriteBufferToFile(const CRCBufferAccess& buffer, CFileAccessLOWSTDIO& file)
{
    uint64_t done = 0;
    if (!file.Write(buffer.GetData(), buffer.GetSize(), done) || done != buffer.GetSize())
    {
        throw COMRAContentException(kWritingIncomplete, __FILE__, __LINE__, "writing incomplete");
    }
}

void ReadComplete(CRCBufferAccess& buffer, void* target, uint64_t count)
{
    if (!buffer.Read(target, count))
    {
        ThrowReadingIncomplete();
    }
}

void ReadComplete(CFileAccessLOWSTDIO& file, void* target, uint64_t count)
{
    uint64_t done = 0;
    if (!file.Read(target, count, done) || done != count)
    {
        ThrowReadingIncomplete();
    }
}

bool ReadIntoBuffer(CRCBufferAccess& buffer, CFileAccessLOWSTDIO& file, uint64_t count)
{
    buffer.Clear();
    buffer.Resize(count);
    uint64_t done = 0;
    return count == 0 || file.Read(buffer.GetData(), count, done);
}

uint16_t CheckBlockHead(const BlockHead& head, int32_t expectedType, uint64_t offset, int32_t expectedVersion)
{
    if (static_cast<int32_t>(head.m_Type) == expectedType &&
        static_cast<int32_t>(head.m_Version) == expectedVersion)
    {
        return head.m_Version;
    }
    const std::string text =
        "QEL: expected resource type: " + std::to_string(expectedType) +
        ", got: " + std::to_string(head.m_Type) + " current offset: " + std::to_string(offset) +
        "; expected version: " + std::to_string(expectedVersion) + ", got: " + std::to_string(head.m_Version);
    throw COMRAContentException(kUnexpectedBlock, __FILE__, __LINE__, text);
}

namespace DETAIL
{

namespace
{

uint16_t TypeOfHead(const uint8_t* head)
{
    CBlockReader in(head, BlockHead::kSize);
    return in.Head().m_Type;
}

} // namespace

bool ProbeHead(CFileAccessLOWSTDIO& file, uint16_t type, uint8_t* target, uint32_t size, uint64_t& after)
{
    const uint64_t start = file.Tell();
    const uint64_t length = file.GetLength();
    if (start > length || length - start < BlockHead::kSize)
    {
        return false;
    }
    uint8_t head[BlockHead::kSize] = {};
    ReadComplete(file, head, sizeof head);
    file.Seek(start);
    if (TypeOfHead(head) != type)
    {
        return false;
    }
    ReadComplete(file, target, size);
    after = file.Tell();
    return true;
}

bool ProbeHead(CRCBufferAccess& buffer, uint16_t type, uint8_t* target, uint32_t size, uint64_t& after)
{
    const uint64_t start = buffer.GetPosition();
    if (buffer.GetRemaining() < BlockHead::kSize)
    {
        return false;
    }
    uint8_t head[BlockHead::kSize] = {};
    ReadComplete(buffer, head, sizeof head);
    buffer.SetPosition(start);
    if (TypeOfHead(head) != type)
    {
        return false;
    }
    ReadComplete(buffer, target, size);
    after = buffer.GetPosition();
    return true;
}

} // namespace DETAIL

void ReadAnonymousDataItem(CRCBufferAccess& buffer, AnonymousDataRecord& record)
{
    const uint64_t start = buffer.GetPosition();
    uint8_t headBytes[AnonymousDataRecord::kHeadSize] = {};
    ReadComplete(buffer, headBytes, sizeof headBytes);
    CBlockReader in(headBytes, sizeof headBytes);
    record.DecodeHead(in);
    CheckBlockHead(record.m_Head, AnonymousDataRecord::kType, start);
    const uint32_t total = record.m_Head.m_Size;
    const uint32_t headSize = record.m_HeadSize;
    if (total < headSize || total > buffer.GetSize() - start)
    {
        ThrowReadingIncomplete();
    }
    const uint64_t payload = total - headSize;
    record.m_Payload.Clear();
    record.m_Payload.Resize(payload);
    buffer.SetPosition(start + headSize);
    if (payload != 0)
    {
        ReadComplete(buffer, record.m_Payload.Data(), payload);
    }
    buffer.SetPosition(start + total);
}

} // namespace KORU::OMRA::QEL
