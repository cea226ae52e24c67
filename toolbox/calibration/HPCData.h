// The HPC mass-correction record that every calibrator carries: a
// polynomial in the mass with its mass range, two further constants and a
// use flag. The calibrator builds the correction function from it.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

namespace KORU::QOR
{

class CByteBufferReader;
class CByteBufferWriter;
class CCalibratorImp;

class CHPCData
{
public:
    CHPCData() = default;
    // Order := number of coefficients - 1; an empty vector gives Order 0 and
    // switches the use flag off.
    CHPCData(const std::vector<double>& coefficients, double c2, double c0, double minMass, double maxMass,
             bool use);
    CHPCData(const CHPCData&) = default;
    CHPCData& operator=(const CHPCData&) = default;

    void GetAll(uint32_t& order, std::vector<double>& coefficients, double& c2, double& c0, double& minMass,
                double& maxMass, bool& use) const;

    // 1 when not in use; 109 for a record in use without coefficients or
    // whose mass range is empty or undefined (a NaN limit); else 1.
    uint32_t CheckHPCData() const;
    // Sets the use flag; a record that cannot be used stays switched off.
    void SetUse(bool use);

    bool GetUse() const { return m_bUse; }
    uint32_t GetOrder() const { return m_nOrder; }
    const std::vector<double>& GetCoefficients() const { return m_vCoeff; }
    double GetC2() const { return m_dC2; }
    double GetC0() const { return m_dC0; }
    double GetMinMass() const { return m_dMinMass; }
    double GetMaxMass() const { return m_dMaxMass; }

    // Exact comparison of every field; a NaN never equals.
    bool operator==(const CHPCData& other) const;
    bool operator!=(const CHPCData& other) const { return !(*this == other); }

    // " V1.0CHPCData  Order <n> vCoeff <vector> c2 <v> c0 <v> minMass <v>
    // maxMass <v> bUse <0|1> endCHPCData ".
    std::ostream& WriteText(std::ostream& os) const;
    // Raises CQORSerializeException 1101 (with the use flag cleared) when
    // the tag or the end word is missing.
    std::istream& ReadText(std::istream& is);

    // 40-byte header (c0, c2, lower and upper limit, use flag, 0, count, 40)
    // and the coefficients. CQORBaseException 1105 when the record does not
    // fit the form or the writer refuses.
    void WriteBinary(CByteBufferWriter& writer) const;
    // CQORBaseException 1106 when the bytes end early; the record is then
    // unchanged. Order becomes the number of coefficients - 1.
    void ReadBinary(CByteBufferReader& reader);

private:
    bool IsUsable() const;

    // The calibrator builds its correction function from the coefficients
    // and keeps the stored vector in the form it built it from.
    friend class CCalibratorImp;

    uint32_t m_nOrder = 0;
    std::vector<double> m_vCoeff;
    double m_dC2 = 0.0;
    double m_dC0 = 0.0;
    double m_dMinMass = 0.0;
    double m_dMaxMass = 0.0;
    bool m_bUse = false;
};

} // namespace KORU::QOR
