/*
 * Keeps the mass-correction record consistent and stores it as text or as bytes. The use flag ties
 * the parts together: the constructor and SetUse can refuse to switch it on, and CheckHPCData
 * judges the other fields only while it is on. ReadBinary rebuilds the object through the
 * constructor and so derives the order again, while ReadText fills the fields one by one, the
 * order included.
 */
#include "toolbox/calibration/HPCData.h"

#include "toolbox/calibration/ByteBuffer.h"
#include "toolbox/calibration/ConstantsText.h"
#include "toolbox/calibration/VectorDoubleText.h"
#include "toolbox/core/CalibrationCodes.h"
#include "toolbox/core/QORException.h"

#include <limits>
#include <string>

namespace KORU::QOR
{

namespace
{
constexpr uint32_t kHeaderLength = 40;
}

// Three coefficients give order 2. The mass range is not examined here: a record with minMass
// above maxMass keeps its use flag, and CheckHPCData then reports it.
CHPCData::CHPCData(const std::vector<double>& coefficients, double c2, double c0, double minMass,
                   double maxMass, bool use)
    : m_nOrder(coefficients.empty() ? 0 : static_cast<uint32_t>(coefficients.size() - 1)),
      m_vCoeff(coefficients), m_dC2(c2), m_dC0(c0), m_dMinMass(minMass), m_dMaxMass(maxMass),
      m_bUse(coefficients.empty() ? false : use)
{
}

void CHPCData::GetAll(uint32_t& order, std::vector<double>& coefficients, double& c2, double& c0,
                      double& minMass, double& maxMass, bool& use) const
{
    order = m_nOrder;
    coefficients = m_vCoeff;
    c2 = m_dC2;
    c0 = m_dC0;
    minMass = m_dMinMass;
    maxMass = m_dMaxMass;
    use = m_bUse;
}

bool CHPCData::IsUsable() const
{
    // Equal limits still count as a range: 500 to 500 passes, 501 to 500 does not.
    return !m_vCoeff.empty() && m_dMinMass <= m_dMaxMass;
}

uint32_t CHPCData::CheckHPCData() const
{
    if (!m_bUse)
    {
        return 1;
    }
    return IsUsable() ? CalibrationStatus::kSuccess : CalibrationStatus::kInvalidConstants;
}

void CHPCData::SetUse(bool use)
{
    // A refused request raises nothing and sets no status, so a caller that needs to know asks
    // GetUse afterwards.
    m_bUse = use && IsUsable();
}

bool CHPCData::operator==(const CHPCData& other) const
{
    return m_nOrder == other.m_nOrder && m_vCoeff == other.m_vCoeff && m_dC2 == other.m_dC2 &&
           m_dC0 == other.m_dC0 && m_dMinMass == other.m_dMinMass && m_dMaxMass == other.m_dMaxMass &&
           m_bUse == other.m_bUse;
}

std::ostream& CHPCData::WriteText(std::ostream& os) const
{
    os.precision(ConstantsText::kScalarPrecision);
    os << " V1.0CHPCData "
       << " Order " << m_nOrder << " vCoeff " << m_vCoeff;
    // The vector form leaves the stream at 16 digits, so the scalars that
    // follow are written with 16.
    os << " c2 " << m_dC2 << " c0 " << m_dC0 << " minMass " << m_dMinMass << " maxMass " << m_dMaxMass
       << " bUse " << (m_bUse ? 1 : 0) << " endCHPCData ";
    return os;
}

std::istream& CHPCData::ReadText(std::istream& is)
{
    using ConstantsText::ReadField;
    using ConstantsText::ReadFlag;
    // The placeholder differs from the real end word, so the one comparison at the end catches a
    // wrong tag as well as text that breaks off.
    std::string endWord = "<none>";
    if (ConstantsText::ReadWord(is) == "V1.0CHPCData")
    {
        // Labels are read and dropped without being compared. The fields are recognised by
        // position alone, so the order here must stay that of WriteText.
        std::string label;
        is >> label;
        ReadField(is, m_nOrder);
        is >> label >> m_vCoeff;
        is >> label;
        ReadField(is, m_dC2);
        is >> label;
        ReadField(is, m_dC0);
        is >> label;
        ReadField(is, m_dMinMass);
        is >> label;
        ReadField(is, m_dMaxMass);
        is >> label;
        ReadFlag(is, m_bUse);
        is >> endWord;
    }
    if (endWord != "endCHPCData")
    {
        // Some fields may already hold new values at this point, so the mixed record is switched
        // off before the exception leaves.
        m_bUse = false;
        throw CQORSerializeException(1101);
    }
    return is;
}

void CHPCData::WriteBinary(CByteBufferWriter& writer) const
{
    // The count field has 16 bits: 65535 coefficients fit, 65536 raise, and this happens before
    // the first byte is written.
    if (m_vCoeff.size() > std::numeric_limits<uint16_t>::max())
    {
        throw CQORBaseException(1105);
    }
    writer.WriteDouble(m_dC0);
    writer.WriteDouble(m_dC2);
    writer.WriteDouble(m_dMinMass);
    writer.WriteDouble(m_dMaxMass);
    writer.WriteU8(m_bUse ? 1 : 0);
    writer.WriteU8(0);
    writer.WriteU16(static_cast<uint16_t>(m_vCoeff.size()));
    writer.WriteU32(kHeaderLength);
    for (double c : m_vCoeff)
    {
        writer.WriteDouble(c);
    }
}

void CHPCData::ReadBinary(CByteBufferReader& reader)
{
    // The header and then the coefficients are checked and read into locals, and the object is
    // assigned last. The second check comes before the vector is allocated, so a large count with
    // few bytes behind it costs no memory.
    reader.Require(kHeaderLength);
    const double c0 = reader.ReadDouble();
    const double c2 = reader.ReadDouble();
    const double minMass = reader.ReadDouble();
    const double maxMass = reader.ReadDouble();
    const bool use = reader.ReadU8() != 0;
    reader.ReadU8();
    const uint16_t count = reader.ReadU16();
    reader.ReadU32(); // header length, not consulted
    reader.RequireElements(count, sizeof(double));
    std::vector<double> coefficients(count);
    for (double& c : coefficients)
    {
        c = reader.ReadDouble();
    }
    *this = CHPCData(coefficients, c2, c0, minMass, maxMass, use);
}

} // namespace KORU::QOR
