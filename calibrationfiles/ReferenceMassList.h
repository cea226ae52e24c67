// The reference masses of a lock-mass recalibration and the recalibration
// parameters of an acquisition method, as the calibration file keeps them.
//
// Record forms:
//   "CReferenceMassList"  0.1, 1.0: ionization and name (texts), the mass
//       count (int32), then per mass: first text, mass (double), number
//       (uint32) and, in 1.0, second text. The set flag is not stored.
//   "CQVMethodMSLockMassRecalibrationParams"  0.1, 0.2, 0.3, 1.0:
//       m_Parameter1 (double), the method's reference mass list, a bool read
//       and dropped (0.2, 0.3), m_Parameter2 (double) and m_Parameter3
//       (uint32) (0.3, 1.0).
// Other versions raise CACException "Wrong file format", and so does a
// negative mass count; a count larger than the bytes left can hold fails
// with the stream's out-of-data error before anything is allocated.
//
// The meaning of m_Parameter1 .. 3, m_FirstText, m_Number and m_SecondText
// belongs to the acquisition software; only types, order, defaults and
// versions are fixed here.
#pragma once

#include "foundation/BinaryStream.h"

#include <cstdint>
#include <string>
#include <vector>

class CReferenceMassList
{
public:
    struct CReferenceMass
    {
        std::string m_FirstText;
        double m_Mass = 0.0;
        uint32_t m_Number = 0;
        std::string m_SecondText;

        bool operator==(const CReferenceMass&) const = default;
    };

    bool operator==(const CReferenceMassList&) const = default;

    std::string m_Ionization = "ESI";
    std::string m_Name = "<not set>";
    std::vector<CReferenceMass> m_Masses;
    bool m_bSet = false;
};

class CQVMethodMSLockMassRecalibrationParams
{
public:
    CQVMethodMSLockMassRecalibrationParams() = default;
    CQVMethodMSLockMassRecalibrationParams(const CQVMethodMSLockMassRecalibrationParams&) = default;
    CQVMethodMSLockMassRecalibrationParams&
    operator=(const CQVMethodMSLockMassRecalibrationParams&) = default;
    virtual ~CQVMethodMSLockMassRecalibrationParams() = default;

    CReferenceMassList m_ReferenceMassList;
    CReferenceMassList m_MethodReferenceMassList;
    double m_Parameter1 = 0.1;
    double m_Parameter2 = 100.0;
    uint32_t m_Parameter3 = 0;
};

void ReadReferenceMassList(KORU::DRL::GENERIC::IBinaryBase& stream, CReferenceMassList& list);
// Reads the method's mass list into m_MethodReferenceMassList, marks it set
// and makes m_ReferenceMassList a copy of it.
void ReadRecalibrationParams(KORU::DRL::GENERIC::IBinaryBase& stream,
                             CQVMethodMSLockMassRecalibrationParams& parameters);
