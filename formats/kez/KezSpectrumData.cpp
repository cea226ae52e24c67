// KEZ profile and line blocks: decoding into intensities and masses with
// the transformators of the compatibility factory.
#include "formats/kez/KezReadSpectrum.h"

#include "dataaccess/CalibrationFactoryRegistry.h"
#include "dataaccess/DataAccessException.h"

#include <algorithm>

namespace KORU::OMRA::KEZ
{

using namespace KORU::DRL::GENERIC;

namespace
{

constexpr uint64_t kProfileFixedPart = 96;

[[noreturn]] void ThrowNoCalibrator()
{
    throw COMRACalibrationException(66, "KezReadSpectrumImpl", 0, "no valid calibrator");
}

} // namespace

CalibrationTransformatorPtr MakeCompatibilityTransformator(double first, double second)
{
    CalibrationTransformatorPtr transformator;
    InternalTransformatorRegistry::GetCompatibilityFactory()->CreateCompatibilityTransformator(transformator,
                                                                                               first, second);
    return transformator;
}

ProfileData DecodeProfileBlock(const CBinary& bytes)
{
    const CKezBlock block(bytes.Data(), bytes.GetCount(), "profile block");
    const int32_t total = block.I32(0);
    const uint32_t encoding = block.U32(4);
    const int32_t variable = block.I32(48);
    const int32_t argument = block.I32(72);
    const int32_t first = block.I32(80);
    const int32_t last = block.I32(84);
    if (total < 0 || static_cast<uint64_t>(total) > block.Size() || variable < 0 ||
        kProfileFixedPart + static_cast<uint64_t>(variable) > static_cast<uint64_t>(total))
    {
        ThrowIncomplete(block.Name());
    }
    const int64_t n = int64_t{last} - int64_t{first} + 1;
    if (n <= 0 || n > kMaxProfilePoints)
    {
        ThrowIncomplete(block.Name());
    }
    const uint64_t dataStart = kProfileFixedPart + static_cast<uint64_t>(variable);
    const uint64_t words = (static_cast<uint64_t>(total) - dataStart) / 4;
    const CKezBlock data = block.Sub(dataStart, words * 4);

    const CalibrationTransformatorPtr transformator = MakeCompatibilityTransformator(first, argument);
    if (!transformator)
    {
        ThrowNoCalibrator();
    }
    ProfileData profile;
    profile.m_First = first;
    // Every point ends with the mass of its own index.
    transformator->IndexRangeToMasses(0, static_cast<int32_t>(n - 1), profile.m_Masses);
    profile.m_Intensities.assign(static_cast<size_t>(n), 0.0);
    const int64_t end = int64_t{first} + n; // one behind the last point
    if (encoding == kZeroRunEncoding)
    {
        int64_t current = first;
        for (uint64_t i = 0; i < words; ++i)
        {
            const int32_t word = data.I32(i * 4);
            if (word >= 0)
            {
                if (current >= end)
                {
                    ThrowIncomplete(block.Name());
                }
                profile.m_Intensities[static_cast<size_t>(current - first)] = word;
                ++current;
            }
            else
            {
                // A jump to point k, kept inside first..last + 1.
                const int64_t k = -int64_t{word};
                current = std::min(std::max(k, int64_t{first}), end);
            }
        }
    }
    else
    {
        if (words < static_cast<uint64_t>(n))
        {
            ThrowIncomplete(block.Name());
        }
        for (int64_t i = 0; i < n; ++i)
        {
            profile.m_Intensities[static_cast<size_t>(i)] = data.I32(static_cast<uint64_t>(i) * 4);
        }
    }
    if (profile.m_Masses.size() != profile.m_Intensities.size())
    {
        ThrowNoCalibrator();
    }
    return profile;
}

void CKezReadSpectrumImpl::DecodeLineBlock(const CBinary& bytes)
{
    const CKezBlock block(bytes.Data(), bytes.GetCount(), "line block");
    const int32_t start = block.I32(8);
    const int32_t length = block.I32(32);
    const int32_t peaks = block.I32(56);
    const float argument = block.F32(68);
    if (start < 0 || length < 0 || peaks < 0)
    {
        ThrowIncomplete(block.Name());
    }
    DataItemList(block);
    const CKezBlock list =
        block.Sub(static_cast<uint64_t>(start) + static_cast<uint64_t>(length), static_cast<uint64_t>(peaks) * 8);
    m_Transformator = MakeCompatibilityTransformator(0.0, argument);
    m_PeakCount = static_cast<uint32_t>(peaks);
    if (!m_Transformator)
    {
        return;
    }
    std::vector<double> positions;
    positions.reserve(static_cast<size_t>(peaks));
    m_LineIntensities.reserve(static_cast<size_t>(peaks));
    for (int32_t i = 0; i < peaks; ++i)
    {
        positions.push_back(list.F32(static_cast<uint64_t>(i) * 8));
        m_LineIntensities.push_back(list.F32(static_cast<uint64_t>(i) * 8 + 4));
    }
    m_Transformator->RawToMasses(positions, m_LineMasses);
    if (m_LineMasses.size() != m_LineIntensities.size())
    {
        ThrowNoCalibrator();
    }
}

} // namespace KORU::OMRA::KEZ
