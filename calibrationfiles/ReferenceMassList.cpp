/*
 * Decodes the lock-mass parameters and the mass list nested in them, using the version of each
 * record to decide which optional fields are present. The two records carry separate versions, so
 * each reader checks its own. Fields that a version lacks keep the value the caller's object
 * already had.
 */
#include "calibrationfiles/ReferenceMassList.h"

#include "calibrationfiles/RecordHead.h"

namespace GENERIC = KORU::DRL::GENERIC;
using GENERIC::CMagicNumber;
using GENERIC::CVersionNumber;
using GENERIC::IBinaryBase;

namespace
{

const CMagicNumber& MassListTag()
{
    static const CMagicNumber tag("CReferenceMassList");
    return tag;
}

const CMagicNumber& ParametersTag()
{
    static const CMagicNumber tag("CQVMethodMSLockMassRecalibrationParams");
    return tag;
}

// The smallest stored mass: a text (tag and length), the mass and the
// number.
constexpr uint64_t kMinMassBytes = 8 + 8 + 4;

} // namespace

void ReadReferenceMassList(IBinaryBase& stream, CReferenceMassList& list)
{
    const CVersionNumber version = CALIBRATIONFILES::ReadRecordHead(stream, MassListTag());
    KORU_CAC_REQUIRE_VERSION(version, {0, 1}, {1, 0});
    const bool withSecondText = version == CVersionNumber(1, 0);
    GENERIC::ReadCString(stream, list.m_Ionization);
    GENERIC::ReadCString(stream, list.m_Name);
    int32_t count = 0;
    GENERIC::Read(stream, count);
    // This must precede the unsigned cast below, which would turn -1 into 18446744073709551615.
    if (count < 0)
    {
        KORU_THROW_CAC(WrongFileFormatText);
    }
    // The second text adds at least 8 bytes for its tag and length, so a mass needs 28 bytes in
    // 1.0 and 20 in 0.1.
    const uint64_t upFront = GENERIC::CheckCountFits(stream, static_cast<uint64_t>(count),
                                                     withSecondText ? kMinMassBytes + 8 : kMinMassBytes);
    std::vector<CReferenceMassList::CReferenceMass> masses;
    masses.reserve(static_cast<size_t>(upFront));
    for (int32_t i = 0; i < count; ++i)
    {
        CReferenceMassList::CReferenceMass mass;
        GENERIC::ReadCString(stream, mass.m_FirstText);
        GENERIC::Read(stream, mass.m_Mass);
        GENERIC::Read(stream, mass.m_Number);
        if (withSecondText)
        {
            GENERIC::ReadCString(stream, mass.m_SecondText);
        }
        masses.push_back(std::move(mass));
    }
    // The masses are replaced only after all of them were read, whereas ionization and name are
    // overwritten earlier.
    list.m_Masses = std::move(masses);
}

void ReadRecalibrationParams(IBinaryBase& stream, CQVMethodMSLockMassRecalibrationParams& parameters)
{
    const CVersionNumber version = CALIBRATIONFILES::ReadRecordHead(stream, ParametersTag());
    KORU_CAC_REQUIRE_VERSION(version, {0, 1}, {0, 2}, {0, 3}, {1, 0});
    GENERIC::Read(stream, parameters.m_Parameter1);
    ReadReferenceMassList(stream, parameters.m_MethodReferenceMassList);
    // Set before the copy below, so that both lists carry the flag.
    parameters.m_MethodReferenceMassList.m_bSet = true;
    parameters.m_ReferenceMassList = parameters.m_MethodReferenceMassList;
    if (version == CVersionNumber(0, 2) || version == CVersionNumber(0, 3))
    {
        // The value is unused but must be consumed, or in 0.3 the next double would start one
        // field too early.
        bool dropped = false;
        GENERIC::Read(stream, dropped);
    }
    if (version == CVersionNumber(0, 3) || version == CVersionNumber(1, 0))
    {
        GENERIC::Read(stream, parameters.m_Parameter2);
        GENERIC::Read(stream, parameters.m_Parameter3);
    }
}
