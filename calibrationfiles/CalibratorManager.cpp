#include "calibrationfiles/CalibratorManager.h"

#include "calibrationfiles/RecordHead.h"

namespace GENERIC = KORU::DRL::GENERIC;
using GENERIC::CMagicNumber;
using GENERIC::CVersionNumber;
using GENERIC::IBinaryBase;

namespace
{

void CheckManagerVersion(IBinaryBase& stream, const CMagicNumber& tag, const char* file, int32_t line)
{
    const CVersionNumber version = CALIBRATIONFILES::ReadRecordHead(stream, tag);
    if (version > CVersionNumber(1, 1))
    {
        throw CACException(WrongFileFormatText, file, line);
    }
}

// Steps over one byte array; its bytes are checked against the bytes left
// before they are read.
void SkipByteArray(IBinaryBase& stream)
{
    std::vector<uint8_t> dropped;
    GENERIC::ReadArray(stream, dropped);
}

} // namespace

void CSingleCalibratorManager::Read(IBinaryBase& stream)
{
    static const CMagicNumber tag("CSingleCalibratorManager");
    CheckManagerVersion(stream, tag, __FILE__, __LINE__);
    SkipByteArray(stream);
}

void CMultiCalibratorManager::Read(IBinaryBase& stream)
{
    static const CMagicNumber tag("CMultiCalibratorManager");
    CheckManagerVersion(stream, tag, __FILE__, __LINE__);
    uint32_t count = 0;
    GENERIC::Read(stream, count);
    // Each array takes at least its tag and its count.
    GENERIC::CheckCountFits(stream, count, 8);
    for (uint32_t i = 0; i < count; ++i)
    {
        SkipByteArray(stream);
    }
}
