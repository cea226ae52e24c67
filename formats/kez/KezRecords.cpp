#include "formats/kez/KezRecords.h"

#include "foundation/DrlException.h"
#include "foundation/TaggedRecord.h"

namespace KORU::OMRA::KEZ
{

using namespace KORU::DRL::GENERIC;

namespace
{

template <typename T> void Get(IBinaryBase& stream, T& value)
{
    Read(stream, value);
}

template <typename T, size_t N> void Get(IBinaryBase& stream, T (&values)[N])
{
    for (T& value : values)
    {
        Read(stream, value);
    }
}

// Tag of the class name, then the version, which must be the expected one.
void ReadHead(IBinaryBase& stream, const char* className, CVersionNumber expected)
{
    Read(stream, CMagicNumber(className));
    Read(stream, expected);
}

// Tag, then a version that must be one of two; otherwise code 25 with the
// record's own text.
CVersionNumber ReadHeadOneOf(IBinaryBase& stream, const char* className, CVersionNumber first,
                             CVersionNumber second, const char* failure, const SourceLocation& where)
{
    Read(stream, CMagicNumber(className));
    CVersionNumber version;
    Read(stream, version);
    if (!(version == first) && !(version == second))
    {
        throw CDrlSuppException(25, where, failure);
    }
    return version;
}

} // namespace

IBinaryBase& operator>>(IBinaryBase& stream, CAnalysisDataEntry& e)
{
    Read(stream, CMagicNumber("CAnalysisDataEntry"));
    CVersionNumber version;
    Read(stream, version);
    const uint32_t v = version.AsLong();
    constexpr uint32_t k10 = 0x10000, k11 = 0x10001, k20 = 0x20000, k21 = 0x20001;
    e.m_AcquisitionState = 10;
    if (v < k10)
    {
        return stream;
    }
    Get(stream, e.m_Id1);
    Get(stream, e.m_Id2);
    Get(stream, e.m_Text3);
    Get(stream, e.m_MethodRef1);
    Get(stream, e.m_MethodRef2);
    Get(stream, e.m_InstrumentRef1);
    Get(stream, e.m_InstrumentRef2);
    Get(stream, e.m_SampleRef1);
    Get(stream, e.m_SampleRef2);
    Get(stream, e.m_Fields10To13);
    Get(stream, e.m_UserRef1);
    Get(stream, e.m_UserRef2);
    Get(stream, e.m_Field16);
    Get(stream, e.m_Field17);
    if (v >= k20)
    {
        Get(stream, e.m_Field18);
    }
    if (v >= k11)
    {
        Get(stream, e.m_DateTime);
    }
    else
    {
        CDateTime plain;
        Get(stream, plain);
        e.m_DateTime = CDateTimeTZI(plain);
    }
    Get(stream, e.m_Text20);
    Get(stream, e.m_Flag21);
    Get(stream, e.m_Text22);
    Get(stream, e.m_Field23);
    Get(stream, e.m_Flags24To27);
    Get(stream, e.m_Field28);
    Get(stream, e.m_Field29);
    Get(stream, e.m_RegistrationRef1);
    Get(stream, e.m_RegistrationRef2);
    if (v >= k20)
    {
        Get(stream, e.m_Field32);
        Get(stream, e.m_Field33);
    }
    if (v >= k21)
    {
        Get(stream, e.m_AcquisitionState);
    }
    return stream;
}

IBinaryBase& operator>>(IBinaryBase& stream, CUserEntry& e)
{
    ReadHead(stream, "CUserEntry", CVersionNumber(1, 0));
    Get(stream, e.m_Id1);
    Get(stream, e.m_Id2);
    Get(stream, e.m_Field3);
    Get(stream, e.m_Name);
    Get(stream, e.m_Text5);
    Get(stream, e.m_Text6);
    Get(stream, e.m_Field7);
    Get(stream, e.m_Field8);
    return stream;
}

IBinaryBase& operator>>(IBinaryBase& stream, CMethodDataEntry& e)
{
    const CVersionNumber version =
        ReadHeadOneOf(stream, "CMethodDataEntry", CVersionNumber(3, 0), CVersionNumber(3, 1),
                      "Found illegal magic number while reading MethodDataEntryFound",
                      SourceLocation{"CMethodDataEntry", "DMgrDataStructMethod", 151});
    Get(stream, e.m_Fields1To3);
    Get(stream, e.m_Text4);
    Get(stream, e.m_Name);
    Get(stream, e.m_DateTime);
    Get(stream, e.m_Fields7To10);
    Get(stream, e.m_Text11);
    Get(stream, e.m_Field12);
    Get(stream, e.m_Flags13To15);
    if (version == CVersionNumber(3, 1))
    {
        Get(stream, e.m_Flag16);
    }
    Get(stream, e.m_Flag17);
    Get(stream, e.m_Fields18To23);
    return stream;
}

IBinaryBase& operator>>(IBinaryBase& stream, CInstrumentDataEntry& e)
{
    ReadHead(stream, "CInstrumentDataEntry", CVersionNumber(2, 2));
    Get(stream, e.m_Fields1To3);
    Get(stream, e.m_Text4);
    Get(stream, e.m_Name);
    Get(stream, e.m_DateTime);
    Get(stream, e.m_Field7);
    Get(stream, e.m_Field8);
    Get(stream, e.m_Field9);
    Get(stream, e.m_Text10);
    Get(stream, e.m_Flags11To14);
    Get(stream, e.m_Fields15To20);
    return stream;
}

IBinaryBase& operator>>(IBinaryBase& stream, CComponentDataEntry& e)
{
    ReadHead(stream, "CComponentDataEntry", CVersionNumber(3, 0));
    Get(stream, e.m_Fields1To4);
    Get(stream, e.m_Text5);
    Get(stream, e.m_Fields6To9);
    Get(stream, e.m_Texts10To13);
    return stream;
}

IBinaryBase& operator>>(IBinaryBase& stream, CSampleDataEntry& e)
{
    const CVersionNumber version =
        ReadHeadOneOf(stream, "CSampleDataEntry", CVersionNumber(2, 0), CVersionNumber(2, 1),
                      "Found illegal magic number while reading SampleDataEntry",
                      SourceLocation{"CSampleDataEntry", "DMgrDataStructSamples", 103});
    const bool full = version == CVersionNumber(2, 1);
    Get(stream, e.m_Id1);
    Get(stream, e.m_Id2);
    Get(stream, e.m_Name);
    if (full)
    {
        Get(stream, e.m_DateTime);
        Get(stream, e.m_Text5);
    }
    Get(stream, e.m_Field6);
    Get(stream, e.m_Field7);
    if (full)
    {
        Get(stream, e.m_Fields8To11);
    }
    Get(stream, e.m_Field12);
    Get(stream, e.m_Field13);
    return stream;
}

IBinaryBase& operator>>(IBinaryBase& stream, CRegistrationEntry& e)
{
    ReadHead(stream, "CRegistrationEntry", CVersionNumber(1, 0));
    Get(stream, e.m_Id1);
    Get(stream, e.m_Id2);
    Get(stream, e.m_Software);
    Get(stream, e.m_Version);
    Get(stream, e.m_Text5);
    Get(stream, e.m_Text6);
    return stream;
}

} // namespace KORU::OMRA::KEZ
