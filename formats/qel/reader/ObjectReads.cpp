/*
 * Each read takes one object's mutex and passes the record inside that object to ReadRecordAt,
 * which fills it from the given offset. Five of the six share a template for this. The segment
 * read locks for itself, because it has a further step to do under the same lock.
 */
#include "formats/qel/reader/ObjectReads.h"

#include "formats/qel/reader/BlockFile.h"

#include <mutex>

namespace KORU::OMRA::QEL
{

namespace
{

// Works for object types offering GetMutex and GetRecord. Without a lookahead, ReadRecordAt gets a
// null pointer and next 0.
template <class Object>
void ReadObjectAt(const CFileAccessLOWSTDIO& file, uint64_t offset, Object& object,
                  CBlockLookahead* lookahead = nullptr, uint64_t next = 0)
{
    // Held until ReadRecordAt returns or throws, so other users of this mutex cannot see a
    // half-filled record during the read.
    std::lock_guard<std::recursive_mutex> lock(object.GetMutex());
    ReadRecordAt(file, offset, object.GetRecord(), lookahead, next);
}

} // namespace

void ReadInstrumentInfo(const CFileAccessLOWSTDIO& file, uint64_t offset, CInstrumentInfoImpl& info)
{
    ReadObjectAt(file, offset, info);
}

void ReadAnalysisMetaInfo(const CFileAccessLOWSTDIO& file, uint64_t offset, CAnalysisMetaInfoImpl& metaInfo)
{
    ReadObjectAt(file, offset, metaInfo);
}

void ReadAnalysisCondition(const CFileAccessLOWSTDIO& file, uint64_t offset,
                           CAnalysisConditionImpl& condition)
{
    ReadObjectAt(file, offset, condition);
}

void ReadSpectrumCondition(const CFileAccessLOWSTDIO& file, uint64_t offset,
                           CSpectrumConditionImpl& condition, CBlockLookahead* lookahead, uint64_t next)
{
    ReadObjectAt(file, offset, condition, lookahead, next);
}

void ReadSegmentCondition(const CFileAccessLOWSTDIO& file, uint64_t offset, CSegmentConditionImpl& segment)
{
    std::lock_guard<std::recursive_mutex> lock(segment.GetMutex());
    ReadRecordAt(file, offset, segment.GetRecord());
    // The key index is derived from the record, so it is rebuilt after the read and before the
    // lock is released; otherwise lookups could meet new tables with old keys.
    segment.RebuildKeyIndex();
}

void ReadSpectrumExtension(const CFileAccessLOWSTDIO& file, uint64_t offset, CExtensionDataImpl& extension)
{
    ReadObjectAt(file, offset, extension);
}

} // namespace KORU::OMRA::QEL
