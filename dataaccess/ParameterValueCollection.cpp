/*
 * Stores and reloads lists of keyed values as typed records, and serves fixed initial values from
 * bounds-checked tables. A record starts with a tag chosen by the value type and a version, and
 * the pairs follow as an array. Reading takes the same steps in the same order, so both sides must
 * change together. The table look-ups share one helper that throws for an index out of range.
 */
#include "dataaccess/ParameterValueCollection.h"

#include "dataaccess/DataAccessException.h"

namespace KORU::OMRA
{

namespace G = KORU::DRL::GENERIC;

namespace
{

// Has no definition, so a value type without its own specialisation below fails to compile.
template <typename T> struct CollectionIdentity;

template <> struct CollectionIdentity<int>
{
    static constexpr const char* Guid = "2A1B7298-02B6-4384-BC47-912342E9A59E";
    static constexpr const char* Tag = "ParameterValueCollectionExInt32";
};

template <> struct CollectionIdentity<double>
{
    static constexpr const char* Guid = "F5CA6623-AB07-4F35-9C53-0461C9140534";
    static constexpr const char* Tag = "ParameterValueCollectionExReal64";
};

template <> struct CollectionIdentity<std::vector<double>>
{
    static constexpr const char* Guid = "EC8600F5-471D-4233-A9D7-38EE94935E86";
    static constexpr const char* Tag = "ParameterValueCollectionExVecReal64";
};

template <typename T> const G::CMagicNumber& CollectionMagic()
{
    // Built once per value type at first use, then shared by writing and reading.
    static const G::CMagicNumber tag(CollectionIdentity<T>::Tag);
    return tag;
}

constexpr G::CVersionNumber kCollectionVersion(1, 0);

void UseUntaggedPairs(G::BinaryBase& stream)
{
    // Clears one flag before setting the other, so that the two are not set together; the
    // remaining flags stay as they were.
    stream.SetStorageFlags((stream.GetStorageFlags() & ~G::StorageFlags::TupleTag) |
                           G::StorageFlags::NoTupleTag);
}

[[noreturn]] void ThrowInvalidInitIndex(int32_t index, int32_t count)
{
    throw COMRAInvalidIndexException(32, "ParameterDescriptors", 24,
                                     "invalid index for initialization value: " + std::to_string(index) +
                                         " , maximum number of entries : " + std::to_string(count));
}

template <typename V, std::size_t N> const V& InitValueAt(const V (&table)[N], int32_t index)
{
    // Valid indexes run from 0 to N - 1: in the table of eight integers, 7 gives -1, while 8 and
    // -1 throw. The sign is tested before the cast, which would turn a negative index into a huge
    // number.
    if (index < 0 || static_cast<std::size_t>(index) >= N)
    {
        ThrowInvalidInitIndex(index, static_cast<int32_t>(N));
    }
    return table[index];
}

} // namespace

template <typename T> void ParameterValueCollectionEx<T>::GetClassGuid(G::CGuid& guid) const
{
    guid = G::CGuid(std::string(CollectionIdentity<T>::Guid));
}

template <typename T> void ParameterValueCollectionEx<T>::Serialize(G::OBinaryBase& stream) const
{
    G::Write(stream, CollectionMagic<T>());
    G::Write(stream, kCollectionVersion);
    // Set up before the flags change, and after tag and version, which are written under the
    // caller's flags.
    G::CStorageFlagsSaver flags(stream);
    UseUntaggedPairs(stream);
    G::WriteArray(stream, static_cast<const std::vector<Pair>&>(*this));
}

template <typename T> void ParameterValueCollectionEx<T>::Deserialize(G::IBinaryBase& stream)
{
    G::Read(stream, CollectionMagic<T>());
    G::CVersionNumber version;
    G::Read(stream, version);
    // A newer version, such as 1.1, passes this test and is read in the 1.0 layout.
    if (version < kCollectionVersion)
    {
        return;
    }
    G::CStorageFlagsSaver flags(stream);
    UseUntaggedPairs(stream);
    G::ReadArray(stream, static_cast<std::vector<Pair>&>(*this));
}

template <typename T> bool ParameterValueCollectionEx<T>::FindValue(T& value, int32_t key) const
{
    for (const Pair& pair : *this)
    {
        if (pair.first == key)
        {
            value = pair.second;
            return true;
        }
    }
    return false;
}

template class ParameterValueCollectionEx<int>;
template class ParameterValueCollectionEx<double>;
template class ParameterValueCollectionEx<std::vector<double>>;

const int32_t& ParameterDescriptors::GetIntInitValue(int32_t index)
{
    // Static because the caller receives a reference into the table.
    static const int32_t table[IntCount] = {0, 0, 0, 0, 255, 255, 255, -1};
    return InitValueAt(table, index);
}

const float& ParameterDescriptors::GetFloatInitValue(int32_t index)
{
    static const float table[FloatCount] = {-1.0f, -1.0f, -1.0f, -1.0f};
    return InitValueAt(table, index);
}

const std::pair<float, float>& ParameterDescriptors::GetFloatPairInitValue(int32_t index)
{
    static const std::pair<float, float> table[FloatPairCount] = {{-1.0f, -1.0f}};
    return InitValueAt(table, index);
}

const std::vector<double>& ParameterDescriptors::GetDoubleListInitValue(int32_t index)
{
    static const std::vector<double> table[DoubleListCount] = {{}};
    return InitValueAt(table, index);
}

void WriteCArray(G::OBinaryBase& stream, const std::vector<std::string>& texts)
{
    // Unlike the pair collections, this leaves the storage flags as the caller set them.
    G::WriteArray(stream, texts);
}

void ReadCArray(G::IBinaryBase& stream, std::vector<std::string>& texts)
{
    G::ReadArray(stream, texts);
}

} // namespace KORU::OMRA
