// The head of every versioned record of the calibration file: the type id of
// the record's name and a version record. A reader accepts the versions it
// knows and raises CACException "Wrong file format" for any other, with the
// source file and line of that reader.
#pragma once

#include "calibrationfiles/CACException.h"
#include "foundation/BinaryStream.h"
#include "foundation/TaggedRecord.h"

#include <initializer_list>

namespace CALIBRATIONFILES
{

using KORU::DRL::GENERIC::CMagicNumber;
using KORU::DRL::GENERIC::CVersionNumber;
using KORU::DRL::GENERIC::IBinaryBase;
using KORU::DRL::GENERIC::OBinaryBase;

// Reads and checks the type id, then reads the version.
CVersionNumber ReadRecordHead(IBinaryBase& stream, const CMagicNumber& tag);
// Writes the type id and the version.
void WriteRecordHead(OBinaryBase& stream, const CMagicNumber& tag, const CVersionNumber& version);

inline bool IsOneOf(const CVersionNumber& version, std::initializer_list<CVersionNumber> accepted)
{
    for (const CVersionNumber& candidate : accepted)
    {
        if (version == candidate)
        {
            return true;
        }
    }
    return false;
}

// The smallest wire size of a record: its type id and its version.
inline constexpr uint64_t RecordHeadBytes = 8;

} // namespace CALIBRATIONFILES

// Raises CACException "Wrong file format" unless the version is one of the
// listed ones.
#define KORU_CAC_REQUIRE_VERSION(version, ...)                                                               \
    do                                                                                                       \
    {                                                                                                        \
        if (!::CALIBRATIONFILES::IsOneOf((version), {__VA_ARGS__}))                                          \
        {                                                                                                    \
            KORU_THROW_CAC(WrongFileFormatText);                                                             \
        }                                                                                                    \
    } while (false)
