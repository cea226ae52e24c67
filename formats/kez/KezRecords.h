// The data-manager records of a KEZ analysis: small tagged records, each
// the content of one container block, decoded from the typed binary stream
// (class-name tag, version, fields in order).
#pragma once

#include "foundation/BinaryStream.h"
#include "foundation/DateTime.h"

#include <cstdint>
#include <string>

namespace KORU::OMRA::KEZ
{

inline constexpr uint32_t kUnsetId = 0xFFFFFFFF;

// The analysis: its references to method, instrument, sample, user and
// registration records, its date and time and its acquisition state.
// Every version is read; the fields present depend on it.
struct CAnalysisDataEntry
{
    uint32_t m_Id1 = kUnsetId;
    uint32_t m_Id2 = kUnsetId;
    std::string m_Text3;
    uint32_t m_MethodRef1 = kUnsetId;
    uint32_t m_MethodRef2 = kUnsetId;
    uint32_t m_InstrumentRef1 = kUnsetId;
    uint32_t m_InstrumentRef2 = kUnsetId;
    uint32_t m_SampleRef1 = kUnsetId;
    uint32_t m_SampleRef2 = kUnsetId;
    uint32_t m_Fields10To13[4] = {kUnsetId, kUnsetId, kUnsetId, kUnsetId};
    uint32_t m_UserRef1 = kUnsetId;
    uint32_t m_UserRef2 = kUnsetId;
    uint32_t m_Field16 = kUnsetId;
    uint32_t m_Field17 = kUnsetId;
    uint32_t m_Field18 = kUnsetId;
    KORU::DRL::GENERIC::CDateTimeTZI m_DateTime;
    std::string m_Text20;
    bool m_Flag21 = false;
    std::string m_Text22;
    uint32_t m_Field23 = kUnsetId;
    bool m_Flags24To27[4] = {false, false, false, false};
    uint32_t m_Field28 = kUnsetId;
    uint32_t m_Field29 = kUnsetId;
    uint32_t m_RegistrationRef1 = kUnsetId;
    uint32_t m_RegistrationRef2 = kUnsetId;
    uint32_t m_Field32 = kUnsetId;
    uint32_t m_Field33 = kUnsetId;
    // 2 while the acquisition runs; 10 for records older than 2.1.
    uint32_t m_AcquisitionState = 0;
};

struct CUserEntry
{
    uint32_t m_Id1 = kUnsetId;
    uint32_t m_Id2 = kUnsetId;
    uint32_t m_Field3 = kUnsetId;
    std::string m_Name;
    std::string m_Text5;
    std::string m_Text6;
    uint32_t m_Field7 = kUnsetId;
    uint32_t m_Field8 = kUnsetId;
};

struct CMethodDataEntry
{
    uint32_t m_Fields1To3[3] = {kUnsetId, kUnsetId, kUnsetId};
    std::string m_Text4;
    std::string m_Name;
    KORU::DRL::GENERIC::CDateTime m_DateTime;
    uint32_t m_Fields7To10[4] = {kUnsetId, kUnsetId, kUnsetId, kUnsetId};
    std::string m_Text11;
    uint32_t m_Field12 = kUnsetId;
    bool m_Flags13To15[3] = {false, false, false};
    // Stored only from version 3.1.
    bool m_Flag16 = false;
    bool m_Flag17 = false;
    uint32_t m_Fields18To23[6] = {kUnsetId, kUnsetId, kUnsetId, kUnsetId, kUnsetId, kUnsetId};
};

struct CInstrumentDataEntry
{
    uint32_t m_Fields1To3[3] = {kUnsetId, kUnsetId, kUnsetId};
    std::string m_Text4;
    std::string m_Name;
    KORU::DRL::GENERIC::CDateTime m_DateTime;
    uint32_t m_Field7 = kUnsetId;
    uint32_t m_Field8 = kUnsetId;
    uint8_t m_Field9 = 0xFF;
    std::string m_Text10;
    bool m_Flags11To14[4] = {false, false, false, false};
    uint32_t m_Fields15To20[6] = {kUnsetId, kUnsetId, kUnsetId, kUnsetId, kUnsetId, kUnsetId};
};

struct CComponentDataEntry
{
    uint32_t m_Fields1To4[4] = {kUnsetId, kUnsetId, kUnsetId, kUnsetId};
    std::string m_Text5;
    uint32_t m_Fields6To9[4] = {kUnsetId, kUnsetId, kUnsetId, kUnsetId};
    // Field 12 (the third) holds the instrument family value as a number.
    std::string m_Texts10To13[4];
};

struct CSampleDataEntry
{
    uint32_t m_Id1 = kUnsetId;
    uint32_t m_Id2 = kUnsetId;
    std::string m_Name;
    // Fields 4, 5 and 8 to 11 are stored only from version 2.1.
    KORU::DRL::GENERIC::CDateTime m_DateTime;
    std::string m_Text5;
    uint32_t m_Field6 = kUnsetId;
    uint32_t m_Field7 = kUnsetId;
    uint32_t m_Fields8To11[4] = {kUnsetId, kUnsetId, kUnsetId, kUnsetId};
    uint32_t m_Field12 = kUnsetId;
    uint32_t m_Field13 = kUnsetId;
};

struct CRegistrationEntry
{
    uint32_t m_Id1 = kUnsetId;
    uint32_t m_Id2 = kUnsetId;
    std::string m_Software;
    std::string m_Version;
    std::string m_Text5;
    std::string m_Text6;
};

// The decoders: tag of the class name, version (single-version classes
// require theirs, code 32; method and sample records accept two and fail
// otherwise with code 25), then the fields. Short data fails in the stream.
KORU::DRL::GENERIC::IBinaryBase& operator>>(KORU::DRL::GENERIC::IBinaryBase& stream, CAnalysisDataEntry& entry);
KORU::DRL::GENERIC::IBinaryBase& operator>>(KORU::DRL::GENERIC::IBinaryBase& stream, CUserEntry& entry);
KORU::DRL::GENERIC::IBinaryBase& operator>>(KORU::DRL::GENERIC::IBinaryBase& stream, CMethodDataEntry& entry);
KORU::DRL::GENERIC::IBinaryBase& operator>>(KORU::DRL::GENERIC::IBinaryBase& stream, CInstrumentDataEntry& entry);
KORU::DRL::GENERIC::IBinaryBase& operator>>(KORU::DRL::GENERIC::IBinaryBase& stream, CComponentDataEntry& entry);
KORU::DRL::GENERIC::IBinaryBase& operator>>(KORU::DRL::GENERIC::IBinaryBase& stream, CSampleDataEntry& entry);
KORU::DRL::GENERIC::IBinaryBase& operator>>(KORU::DRL::GENERIC::IBinaryBase& stream, CRegistrationEntry& entry);

} // namespace KORU::OMRA::KEZ
