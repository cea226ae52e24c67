// Test doubles for the QEL data objects: a linear calibration transformator
// (mass = offset + slope x raw) that remembers what it was asked, an
// optional reference key it carries, and a serialisation factory that
// writes such transformators as a few bytes and makes them back.
#pragma once

#include "dataaccess/CalibrationFactoryRegistry.h"
#include "dataaccess/CalibrationInformation.h"
#include "objectmodel/ZopException.h"
#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/IAdditionalParameter.h"
#include "objectmodel/wun/ICalibrationTransformator.h"
#include "objectmodel/wun/ICalibrationTransformatorFactorySerialization.h"

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace KORU::OMRA::QEL::TEST
{

// Gives tests a calibration whose results can be worked out by hand. A transformator exposes its
// fields, so a test can set a key or padding directly and read back the indices it was last asked
// for. The factory writes offset and slope from the transformator but takes the reference key from
// the call; reading puts that key into m_Key, which GetAdditionalParameter wraps in a new
// reference info. RegisterTestFactory has to run before code that expects to find this factory in
// the registry.
class CTestReferenceInfo final : public Koru::ZOP::CObjectBase,
                                 public Koru::WUN::IAdditionalParameterReferenceInfo
{
public:
    explicit CTestReferenceInfo(std::array<uint8_t, 4> parts) : m_Parts(parts) {}
    Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> Clone() const override
    {
        return Koru::ZOP::NewZOPObject<CTestReferenceInfo>(m_Parts);
    }
    void GetText(std::string& text) const override { text = "reference info"; }
    // Parts count from 1, so part 4 reads m_Parts[3]. Part 0 wraps round to the largest uint32_t
    // and part 5 gives index 4; at() throws std::out_of_range for both.
    uint8_t GetKeyPart(uint32_t part) const override { return m_Parts.at(part - 1); }

private:
    std::array<uint8_t, 4> m_Parts;
};

class CTestTransformator final : public Koru::ZOP::CObjectBase, public Koru::WUN::ICalibrationTransformator
{
public:
    CTestTransformator(double offset, double slope) : m_Offset(offset), m_Slope(slope) {}

    Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> Clone() const override
    {
        auto copy = Koru::ZOP::NewZOPObject<CTestTransformator>(m_Offset, m_Slope);
        // The constructor takes only offset and slope, so the key is carried over by hand. Padding
        // and remembered indices start afresh in the copy.
        copy->m_Key = m_Key;
        return copy;
    }
    void GetText(std::string& text) const override { text = "test transformator"; }
    double GetIndexOffset() const override { return 0.0; }
    void
    GetFunctionalConstants(Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctional>&) const override
    {
    }
    void
    SetFunctionalConstants(const Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsFunctional>&) override
    {
    }
    void GetPhysicalConstants(Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationConstantsPhysical>&) const override {}
    void GetAdditionalParameter(Koru::ZOP::CZOPPtr<Koru::WUN::IAdditionalParameter>& parameter) const override
    {
        // Cleared first so that a transformator without a key leaves the caller an empty pointer
        // and not an earlier result.
        parameter.reset();
        if (m_Key)
        {
            parameter = Koru::ZOP::NewZOPObject<CTestReferenceInfo>(*m_Key);
        }
    }
    int32_t GetCalibrationTypeCode() const override { return -1; }
    int32_t GetCalibrationMode() const override { return 4; }
    void SetIndexOffset(double) override {}

    void RawToMasses(const std::vector<double>& raw, std::vector<double>& masses) const override
    {
        // The input and output must be different vectors, because this clear would otherwise empty
        // raw before it is read. With offset 100 and slope 0.5, raw 10 becomes 105.
        masses.clear();
        for (double r : raw)
        {
            masses.push_back(m_Offset + m_Slope * r);
        }
    }
    void IndicesToMasses(const std::vector<uint32_t>& indices, std::vector<double>& masses) const override
    {
        // Replaces the previous request, so only the latest call can be checked afterwards.
        m_LastIndices = indices;
        masses.clear();
        for (uint32_t i : indices)
        {
            masses.push_back(m_Offset + m_Slope * i);
        }
    }
    // The second raw-axis conversion: twice the raw value.
    void RawToDIndices(const std::vector<double>& raw, std::vector<double>& out) const override
    {
        out.clear();
        for (double r : raw)
        {
            out.push_back(2.0 * r);
        }
    }
    // A plain product that ignores offset and slope: mass 500 and width 0.01 give 5. A test can
    // therefore tell that both arguments arrived.
    double RawWidthToMassWidth(double mass, double width) const override { return mass * width; }

    double m_Offset;
    double m_Slope;
    // Empty means no reference key; a key of four zeros still counts as present.
    std::optional<std::array<uint8_t, 4>> m_Key;
    // Bytes appended to the serialised form (such a form is not read back).
    size_t m_Padding = 0;
    // Mutable because IndicesToMasses is const but has to record its argument.
    mutable std::vector<uint32_t> m_LastIndices;
};

inline CalibrationTransformatorPtr MakeTestTransformator(double offset, double slope)
{
    return Koru::ZOP::NewZOPObject<CTestTransformator>(offset, slope);
}

// Serialised form: 'T', offset and slope (8 bytes each), a key flag and the
// four key parts. A transformator with offset -1 is written as the three
// bytes 'S', 'H', 'T' (a form of 4 bytes or fewer).
class CTestSerializationFactory final : public Koru::ZOP::CObjectBase,
                                        public Koru::WUN::ICalibrationTransformatorFactorySerialization
{
public:
    Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> Clone() const override
    {
        return Koru::ZOP::NewZOPObject<CTestSerializationFactory>();
    }
    void GetText(std::string& text) const override { text = "test serialisation factory"; }

    void Serialize(const CalibrationTransformatorPtr& transformator, std::vector<uint8_t>& bytes) override
    {
        // No key is passed on, so the key flag is 0 even if the transformator has m_Key set.
        Write(transformator, bytes, std::nullopt);
    }
    void SerializeWithReferenceKey(const CalibrationTransformatorPtr& transformator,
                                   std::vector<uint8_t>& bytes, uint8_t part1, uint8_t part2, uint8_t part3,
                                   uint8_t part4) override
    {
        Write(transformator, bytes, std::array<uint8_t, 4>{part1, part2, part3, part4});
    }
    void Deserialize(Koru::ZOP::CZOPPtr<Koru::ZOP::IObject>& object,
                     const std::vector<uint8_t>& bytes) override
    {
        // Counted before the checks, so attempts that throw are included.
        ++m_Deserialized;
        // The size is tested first, so an empty vector is never indexed. The 26 bytes are 1 + 8 +
        // 8 + 1 + 4 + 4; padded forms and the three-byte form fail here.
        if (bytes.size() != 26 || bytes[0] != 'T')
        {
            throw std::runtime_error("test factory: not a serialised test transformator");
        }
        // Offset fills bytes 1 to 8 and slope bytes 9 to 16, which puts the key flag at 17.
        auto made = Koru::ZOP::NewZOPObject<CTestTransformator>(Real(bytes, 1), Real(bytes, 9));
        if (bytes[17] != 0)
        {
            made->m_Key = std::array<uint8_t, 4>{bytes[18], bytes[19], bytes[20], bytes[21]};
        }
        // Assigned last, so object keeps its old value when the input is rejected.
        object = made;
    }

    int m_Deserialized = 0;

private:
    static void Write(const CalibrationTransformatorPtr& transformator, std::vector<uint8_t>& bytes,
                      std::optional<std::array<uint8_t, 4>> key)
    {
        // The cast gives null for any other transformator class as well as for a null pointer, and
        // the throw comes before bytes is touched.
        const auto* test = dynamic_cast<const CTestTransformator*>(transformator.get());
        if (test == nullptr)
        {
            throw std::runtime_error("test factory: not a test transformator");
        }
        bytes.clear();
        // An exact comparison works because -1.0 has an exact binary form. Slope, key and padding
        // are all dropped in this case.
        if (test->m_Offset == -1.0)
        {
            bytes = {'S', 'H', 'T'};
            return;
        }
        bytes.push_back('T');
        Put(bytes, test->m_Offset);
        Put(bytes, test->m_Slope);
        bytes.push_back(key ? 1 : 0);
        // Without a key four zeros are written, so the length stays the same and only the flag
        // tells the two cases apart.
        const std::array<uint8_t, 4> parts = key.value_or(std::array<uint8_t, 4>{});
        bytes.insert(bytes.end(), parts.begin(), parts.end());
        bytes.insert(bytes.end(), 4, 0);
        // Any padding above 0 makes the form longer than the 26 bytes that Deserialize accepts.
        bytes.insert(bytes.end(), test->m_Padding, 0);
    }
    static void Put(std::vector<uint8_t>& bytes, double value)
    {
        const auto bits = std::bit_cast<uint64_t>(value);
        for (size_t i = 0; i < 8; ++i)
        {
            // Lowest byte first, whatever the machine's byte order: 1.0 is 0x3FF0000000000000 and
            // is written as six zero bytes, then F0 and 3F.
            bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        }
    }
    static double Real(const std::vector<uint8_t>& bytes, size_t at)
    {
        uint64_t bits = 0;
        for (size_t i = 0; i < 8; ++i)
        {
            // The cast must come before the shift, since a uint8_t would be promoted to int and
            // could not be shifted by 32 or more. There is no range check here; Deserialize has
            // already fixed the size.
            bits |= static_cast<uint64_t>(bytes[at + i]) << (8 * i);
        }
        return std::bit_cast<double>(bits);
    }
};

// Registers a new test factory as the process's serialisation factory.
inline Koru::ZOP::CZOPPtr<CTestSerializationFactory> RegisterTestFactory()
{
    // Each call makes a new factory, so m_Deserialized starts at 0, and the returned pointer lets
    // the test read it.
    auto factory = Koru::ZOP::NewZOPObject<CTestSerializationFactory>();
    InternalTransformatorRegistry::RegisterSerializationFactory(factory);
    return factory;
}

} // namespace KORU::OMRA::QEL::TEST
