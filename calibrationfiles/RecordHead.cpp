/*
 * Puts the type id before the version on both the reading and the writing side, so a caller knows
 * the layout before the body.
 */
#include "calibrationfiles/RecordHead.h"

namespace CALIBRATIONFILES
{

CVersionNumber ReadRecordHead(IBinaryBase& stream, const CMagicNumber& tag)
{
    KORU::DRL::GENERIC::Read(stream, tag);
    CVersionNumber version;
    KORU::DRL::GENERIC::Read(stream, version);
    return version;
}

void WriteRecordHead(OBinaryBase& stream, const CMagicNumber& tag, const CVersionNumber& version)
{
    KORU::DRL::GENERIC::Write(stream, tag);
    KORU::DRL::GENERIC::Write(stream, version);
}

} // namespace CALIBRATIONFILES
