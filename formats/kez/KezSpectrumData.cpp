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

// Length in bytes of the part in front of the variable-length part; the data words begin at this
// value plus the variable length. The header fields read in CheckProfileBlock end at offset 88 and
// so lie inside it.
constexpr uint64_t kProfileFixedPart = 96;

[[noreturn]] void ThrowNoCalibrator()
{
    throw COMRACalibrationException(66, "KezReadSpectrumImpl", 0, "no valid calibrator");
}

} // namespace

// The factory delivers through its out parameter, so the pointer starts empty and both block
// decoders test it before use: CheckProfileBlock throws on an empty one, DecodeLineBlock returns
// without masses.
CalibrationTransformatorPtr MakeCompatibilityTransformator(double first, double second)
{
    CalibrationTransformatorPtr transformator;
    InternalTransformatorRegistry::GetCompatibilityFactory()->CreateCompatibilityTransformator(transformator,
                                                                                               first, second);
    return transformator;
}

// Checks the header's lengths and index range and returns the layout that the two functions below
// work from. DecodeProfileIntensities must get the same bytes as this call, because it takes the
// data start and word count from the layout unchecked.
ProfileLayout CheckProfileBlock(const CBinary& bytes)
{
    const CKezBlock block(bytes.Data(), bytes.GetCount(), "profile block");
    const int32_t total = block.I32(0);
    const uint32_t encoding = block.U32(4);
    const int32_t variable = block.I32(48);
    const int32_t argument = block.I32(72);
    const int32_t first = block.I32(80);
    const int32_t last = block.I32(84);
    // The signs are tested before the casts, since a negative int32_t would become a huge
    // uint64_t. The sum is formed in 64 bits, so a large variable part cannot wrap it.
    if (total < 0 || static_cast<uint64_t>(total) > block.Size() || variable < 0 ||
        kProfileFixedPart + static_cast<uint64_t>(variable) > static_cast<uint64_t>(total))
    {
        ThrowIncomplete(block.Name());
    }
    // Widened before subtracting, because the span of two int32_t values can exceed 32 bits. Both
    // ends count: 100 to 109 gives 10 points.
    const int64_t n = int64_t{last} - int64_t{first} + 1;
    if (n <= 0 || n > kMaxProfilePoints)
    {
        ThrowIncomplete(block.Name());
    }
    ProfileLayout layout;
    layout.m_First = first;
    layout.m_Points = n;
    layout.m_bZeroRun = encoding == kZeroRunEncoding;
    layout.m_DataStart = kProfileFixedPart + static_cast<uint64_t>(variable);
    // Whole words only: with total 120 and variable 10 the data starts at 106, and the 14 bytes
    // left give 3 words; the last 2 bytes are not read.
    layout.m_Words = (static_cast<uint64_t>(total) - layout.m_DataStart) / 4;
    layout.m_Transformator = MakeCompatibilityTransformator(first, argument);
    if (!layout.m_Transformator)
    {
        ThrowNoCalibrator();
    }
    const CKezBlock data = block.Sub(layout.m_DataStart, layout.m_Words * 4);
    if (layout.m_bZeroRun)
    {
        // The words are walked once here, so that a damaged run fails the
        // block when it is loaded, not a later request for its values.
        const int64_t end = int64_t{first} + n; // one behind the last point
        int64_t current = first;
        for (uint64_t i = 0; i < layout.m_Words; ++i)
        {
            const int32_t word = data.I32(i * 4);
            if (word >= 0)
            {
                // A jump may leave current at end, and the words may stop there; only a value that
                // would be stored behind the last point fails.
                if (current >= end)
                {
                    ThrowIncomplete(block.Name());
                }
                ++current;
            }
            else
            {
                // A jump to point k, kept inside first..last + 1.
                current = std::min(std::max(-int64_t{word}, int64_t{first}), end);
            }
        }
    }
    else if (layout.m_Words < static_cast<uint64_t>(n))
    {
        // Without zero runs each point needs its own word. Surplus words are accepted and stay
        // unread.
        ThrowIncomplete(block.Name());
    }
    return layout;
}

// Fills one intensity per point, element 0 being point m_First. The zero-run branch has to step
// through the words exactly as CheckProfileBlock does.
void DecodeProfileIntensities(const CBinary& bytes, const ProfileLayout& layout, std::vector<double>& intensities)
{
    const CKezBlock block(bytes.Data(), bytes.GetCount(), "profile block");
    const CKezBlock data = block.Sub(layout.m_DataStart, layout.m_Words * 4);
    const int64_t first = layout.m_First;
    const int64_t end = first + layout.m_Points;
    if (!layout.m_bZeroRun)
    {
        intensities.resize(static_cast<size_t>(layout.m_Points));
        for (int64_t i = 0; i < layout.m_Points; ++i)
        {
            intensities[static_cast<size_t>(i)] = data.I32(static_cast<uint64_t>(i) * 4);
        }
        return;
    }
    // Points that no run covers are 0.
    intensities.assign(static_cast<size_t>(layout.m_Points), 0.0);
    // For points 100 to 109 the words 5, 7, -105, 9 set 100 to 5 and 101 to 7, jump to 105 and set
    // it to 9; the other seven points keep 0.
    int64_t current = first;
    for (uint64_t i = 0; i < layout.m_Words; ++i)
    {
        const int32_t word = data.I32(i * 4);
        if (word >= 0)
        {
            if (current >= end)
            {
                ThrowIncomplete(block.Name());
            }
            intensities[static_cast<size_t>(current - first)] = word;
            ++current;
        }
        else
        {
            // The clamp keeps current - first from going negative, so a jump to a point before
            // first lands on first. The word is widened before negation, as the lowest int32_t has
            // no positive counterpart.
            current = std::min(std::max(-int64_t{word}, first), end);
        }
    }
}

// Indexes count from the start of the block, since first already went into the transformator:
// points 100 to 109 are asked for as 0 to 9.
void ProfileMasses(const ProfileLayout& layout, std::vector<double>& masses)
{
    // Every point ends with the mass of its own index.
    layout.m_Transformator->IndexRangeToMasses(0, static_cast<int32_t>(layout.m_Points - 1), masses);
    if (masses.size() != static_cast<size_t>(layout.m_Points))
    {
        ThrowNoCalibrator();
    }
}

// Takes the peak list, pairs of 32-bit floats (position, then intensity), and turns the positions
// into masses. Intensities are appended to the member, so it must be empty on entry for the size
// comparison at the end to hold.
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
    // The list follows the area given by start and length. Both are widened before the addition,
    // and peaks before the multiplication by 8, so neither overflows 32 bits.
    const CKezBlock list =
        block.Sub(static_cast<uint64_t>(start) + static_cast<uint64_t>(length), static_cast<uint64_t>(peaks) * 8);
    m_Transformator = MakeCompatibilityTransformator(0.0, argument);
    m_PeakCount = static_cast<uint32_t>(peaks);
    // The peak count is already set here, so without a transformator the object reports its peaks
    // while this function adds no masses or intensities.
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
