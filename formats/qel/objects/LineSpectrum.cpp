/*
 * Holds one line spectrum as a block head plus at most one of three list blocks, and hides from
 * callers whether the elements are float or double. The line type selects the list block; SetList
 * and GetList dispatch on it, then on the list index, and convert element by element. Masses and
 * alternate axis values are not stored: the transformator derives them from the positions on
 * request. Summary values in the head are either given through setters, which raise a flag, or
 * computed by the Update methods before writing. ReadBlock locks the object's mutex itself; the
 * other methods here take no lock.
 */
#include "formats/qel/objects/LineSpectrum.h"

#include "dataaccess/DataAccessException.h"
#include "formats/qel/SpectrumBlocks.h"
#include "formats/qel/objects/TransformatorCalls.h"

#include <algorithm>
#include <bit>
#include <span>
#include <utility>

namespace KORU::OMRA::QEL
{

namespace
{

// An exception code, not the line type that shares the number 256.
constexpr uint32_t kInvalidTypeCode = 256;

[[noreturn]] void ThrowInvalidLineType()
{
    throw COMRABaseException(kInvalidTypeCode, __FILE__, __LINE__, "invalid line spectrum type");
}

// f has to accept vectors of both element types, because in layout 4096 the positions are doubles
// and the other five lists floats; the callers therefore pass generic lambdas.
template <class TBlock, class F> void VisitList(TBlock& block, CLineSpectrumImpl::ListIndex list, F&& f)
{
    switch (list)
    {
    case CLineSpectrumImpl::ListPositions:
        return f(block.m_Positions);
    case CLineSpectrumImpl::ListIntensities:
        return f(block.m_Intensities);
    case CLineSpectrumImpl::ListValuesA:
        return f(block.m_ValuesA);
    case CLineSpectrumImpl::ListValuesB:
        return f(block.m_ValuesB);
    case CLineSpectrumImpl::ListValuesC:
        return f(block.m_ValuesC);
    case CLineSpectrumImpl::ListValuesD:
        return f(block.m_ValuesD);
    }
}

// Calls f with the list block of the line type; false when the object has
// none. A line type other than the three throws, except that a reader-made
// object without a list block (type 0xFFFFFFFF) counts as one without lines
// when the caller only reads.
template <class F> bool VisitBlock(uint32_t lineType, LineSpectrumBlock& record, bool reading, F&& f)
{
    switch (lineType)
    {
    case LineTypeFloatFloat:
        // The comma expression discards whatever f returns; true only says that f ran on a block.
        return record.m_pFloatFloat ? (f(*record.m_pFloatFloat), true) : false;
    case LineTypeDoubleDouble:
        return record.m_pDoubleDouble ? (f(*record.m_pDoubleDouble), true) : false;
    case LineTypeDoubleFloat:
        return record.m_pDoubleFloat ? (f(*record.m_pDoubleFloat), true) : false;
    case LineTypeNone:
        if (reading)
        {
            return false;
        }
        // A setter on an object without a layout has nowhere to put its values, so it ends in the
        // same exception as an unknown type.
        [[fallthrough]];
    default:
        ThrowInvalidLineType();
    }
}

// Replaces out completely. The resize must come first, since transform writes through existing
// elements. Narrowing to float rounds: the double 16777217.0 is stored as 16777216.0f.
template <typename Out, typename In> void ConvertList(const std::vector<In>& in, std::vector<Out>& out)
{
    out.resize(in.size());
    std::transform(in.begin(), in.end(), out.begin(), [](In v) { return static_cast<Out>(v); });
}

} // namespace

void LineSpectrumBlock::ResetHead()
{
    // The list pointers are parked in a fresh record that then replaces this one, so a head field
    // added later with a default initializer is reset without a change here. No list is copied.
    LineSpectrumBlock defaults;
    defaults.m_pFloatFloat = std::move(m_pFloatFloat);
    defaults.m_pDoubleDouble = std::move(m_pDoubleDouble);
    defaults.m_pDoubleFloat = std::move(m_pDoubleFloat);
    *this = std::move(defaults);
}

// An unknown line type throws out of the constructor, so no object with such a type comes into
// being.
CLineSpectrumImpl::CLineSpectrumImpl(unsigned int lineType) : m_LineType(lineType)
{
    SelectLineBlock(lineType);
}

CLineSpectrumImpl::CLineSpectrumImpl(const CalibrationTransformatorPtr& transformator)
    : m_LineType(LineTypeNone), m_Transformator(transformator)
{
}

// Leaves m_LineType as it is: after switching the layout of an existing object, UpdateLineType has
// to follow, or list access still looks for the old block. A block already present keeps its
// lines.
void CLineSpectrumImpl::SelectLineBlock(uint32_t lineType)
{
    switch (lineType)
    {
    case LineTypeFloatFloat:
        if (!m_Record.m_pFloatFloat)
        {
            // Created before the other blocks are released, so a failed allocation leaves the
            // record as it was.
            m_Record.m_pFloatFloat = std::make_shared<LineBlockFF>();
        }
        m_Record.m_pDoubleDouble.reset();
        m_Record.m_pDoubleFloat.reset();
        break;
    case LineTypeDoubleDouble:
        if (!m_Record.m_pDoubleDouble)
        {
            m_Record.m_pDoubleDouble = std::make_shared<LineBlockDD>();
        }
        m_Record.m_pFloatFloat.reset();
        m_Record.m_pDoubleFloat.reset();
        break;
    case LineTypeDoubleFloat:
        if (!m_Record.m_pDoubleFloat)
        {
            m_Record.m_pDoubleFloat = std::make_shared<LineBlockDF>();
        }
        m_Record.m_pFloatFloat.reset();
        m_Record.m_pDoubleDouble.reset();
        break;
    default:
        ThrowInvalidLineType();
    }
}

// List access depends on this step after loading: VisitBlock goes by m_LineType alone and does not
// notice a block that the type does not name.
void CLineSpectrumImpl::UpdateLineType()
{
    if (m_Record.m_pDoubleFloat)
    {
        m_LineType = LineTypeDoubleFloat;
    }
    else if (m_Record.m_pDoubleDouble)
    {
        m_LineType = LineTypeDoubleDouble;
    }
    else if (m_Record.m_pFloatFloat)
    {
        m_LineType = LineTypeFloatFloat;
    }
}

// Passes reading as false, so a reader-made object without a layout throws instead of dropping the
// values. List lengths are not compared here, which lets the lists be set in any order.
template <typename V> void CLineSpectrumImpl::SetList(ListIndex list, const std::vector<V>& values)
{
    VisitBlock(m_LineType, m_Record, false,
               [&](auto& block)
               { VisitList(block, list, [&](auto& target) { ConvertList(values, target); }); });
}

template <typename V> bool CLineSpectrumImpl::GetList(ListIndex list, std::vector<V>& out)
{
    const bool present = VisitBlock(
        m_LineType, m_Record, true,
        [&](auto& block) { VisitList(block, list, [&](auto& source) { ConvertList(source, out); }); });
    if (!present && m_LineType == LineTypeNone)
    {
        // A reader-made object whose block had no lines.
        out.clear();
    }
    return present;
}

void CLineSpectrumImpl::GetListAsFloats(ListIndex list, std::vector<float>& out)
{
    // GetList can return without touching out, so clearing here is what makes a missing block look
    // like an empty list to the head completion.
    out.clear();
    GetList(list, out);
}

// The layout and its list block survive, so the object can be filled again in the same line type.
// The spectrum and line numbers go back to 0 with the head, and without the transformator a later
// GetMasses throws "no calibrator".
void CLineSpectrumImpl::Reset()
{
    m_Record.ResetHead();
    if (m_Record.m_pFloatFloat)
    {
        m_Record.m_pFloatFloat->Reset();
    }
    if (m_Record.m_pDoubleDouble)
    {
        m_Record.m_pDoubleDouble->Reset();
    }
    if (m_Record.m_pDoubleFloat)
    {
        m_Record.m_pDoubleFloat->Reset();
    }
    m_Transformator.reset();
    // Values given before the reset are no longer given: the head completion
    // computes them anew for the next lines.
    m_SumGiven = 0;
    m_IntensityRangeGiven = 0;
    m_PositionRangeGiven = 0;
}

void CLineSpectrumImpl::SetPositions(const std::vector<double>& values)
{
    SetList(ListPositions, values);
}
void CLineSpectrumImpl::SetPositions(const std::vector<float>& values)
{
    SetList(ListPositions, values);
}
void CLineSpectrumImpl::SetIntensities(const std::vector<double>& values)
{
    SetList(ListIntensities, values);
}
void CLineSpectrumImpl::SetIntensities(const std::vector<float>& values)
{
    SetList(ListIntensities, values);
}
void CLineSpectrumImpl::SetValuesA(const std::vector<double>& values)
{
    SetList(ListValuesA, values);
}
void CLineSpectrumImpl::SetValuesA(const std::vector<float>& values)
{
    SetList(ListValuesA, values);
}
void CLineSpectrumImpl::SetValuesB(const std::vector<double>& values)
{
    SetList(ListValuesB, values);
}
void CLineSpectrumImpl::SetValuesB(const std::vector<float>& values)
{
    SetList(ListValuesB, values);
}
void CLineSpectrumImpl::SetValuesC(const std::vector<double>& values)
{
    SetList(ListValuesC, values);
}
void CLineSpectrumImpl::SetValuesC(const std::vector<float>& values)
{
    SetList(ListValuesC, values);
}
void CLineSpectrumImpl::SetValuesD(const std::vector<double>& values)
{
    SetList(ListValuesD, values);
}
void CLineSpectrumImpl::SetValuesD(const std::vector<float>& values)
{
    SetList(ListValuesD, values);
}

void CLineSpectrumImpl::SetIntensityRange(float low, float high)
{
    // The flag, not the -1.0 default, marks the range as given, so even a given -1.0 is kept by
    // UpdateIntensityRange.
    m_Record.m_LowIntensity = low;
    m_Record.m_HighIntensity = high;
    m_IntensityRangeGiven = 1;
}

void CLineSpectrumImpl::SetLineAttribute(uint32_t attribute)
{
    m_Record.m_LineAttribute = attribute;
}

void CLineSpectrumImpl::SetSumIntensity(float sum)
{
    m_Record.m_SumIntensity = sum;
    m_SumGiven = 1;
}

void CLineSpectrumImpl::SetPositionRange(float first, float last)
{
    m_Record.m_FirstPosition = first;
    m_Record.m_LastPosition = last;
    m_PositionRangeGiven = 1;
}

void CLineSpectrumImpl::Accept(CVisitor& visitor)
{
    visitor.VisitLineSpectrum(*this);
}

uint32_t CLineSpectrumImpl::GetLineType()
{
    return m_LineType;
}

void CLineSpectrumImpl::GetIntensityRange(float& low, float& high)
{
    low = m_Record.m_LowIntensity;
    high = m_Record.m_HighIntensity;
}

void CLineSpectrumImpl::GetIntensities(std::vector<double>& out)
{
    GetList(ListIntensities, out);
}
void CLineSpectrumImpl::GetValuesA(std::vector<double>& out)
{
    GetList(ListValuesA, out);
}
void CLineSpectrumImpl::GetValuesB(std::vector<double>& out)
{
    GetList(ListValuesB, out);
}
void CLineSpectrumImpl::GetValuesC(std::vector<double>& out)
{
    GetList(ListValuesC, out);
}
void CLineSpectrumImpl::GetValuesD(std::vector<double>& out)
{
    GetList(ListValuesD, out);
}
void CLineSpectrumImpl::GetPositions(std::vector<double>& out)
{
    GetList(ListPositions, out);
}

template <class Convert> void CLineSpectrumImpl::ConvertPositions(std::vector<double>& out, Convert&& convert)
{
    // Tested before the list block is looked up, so a missing calibration throws even for a
    // spectrum without lines.
    if (!m_Transformator)
    {
        // Without a calibration there are no masses; an empty list would
        // read as a spectrum without lines.
        out.clear();
        throw COMRACalibrationException(66, __FILE__, __LINE__, "no calibrator", 5);
    }
    // The positions go to the transformator from the list block itself.
    const bool present = VisitBlock(m_LineType, m_Record, true,
                                    [&](auto& block) { convert(std::as_const(block.m_Positions), out); });
    if (!present)
    {
        // The conversion also runs for a missing block, so out is filled the same way as for an
        // empty position list.
        convert(std::vector<double>(), out);
    }
}

void CLineSpectrumImpl::GetMasses(std::vector<double>& out)
{
    ConvertPositions(out, [this](const auto& positions, std::vector<double>& masses)
                     { ConvertRawToMasses(m_Transformator, positions, masses); });
}

void CLineSpectrumImpl::GetAlternateAxisValues(std::vector<double>& out)
{
    ConvertPositions(out, [this](const auto& positions, std::vector<double>& values)
                     { ConvertRawToAlternate(m_Transformator, positions, values); });
}

void CLineSpectrumImpl::GetValuesAOnMassAxis(std::vector<double>& out)
{
    // The masses stay in a buffer of the calling thread from call to call.
    thread_local std::vector<double> masses;
    // Throws without a transformator, before anything is appended to out.
    GetMasses(masses);
    const auto restate = [&](const auto& values)
    {
        // Values and masses pair by index. With three masses and an empty list A nothing is
        // appended, and out keeps what it held.
        if (values.size() != masses.size())
        {
            return;
        }
        out.reserve(out.size() + values.size());
        for (size_t i = 0; i < values.size(); ++i)
        {
            out.push_back(ConvertValueAtMass(m_Transformator, masses[i], static_cast<double>(values[i])));
        }
    };
    if (!VisitBlock(m_LineType, m_Record, true,
                    [&](auto& block) { restate(std::as_const(block.m_ValuesA)); }))
    {
        restate(std::vector<double>());
    }
}

uint32_t CLineSpectrumImpl::GetLineAttribute(uint32_t& out)
{
    out = m_Record.m_LineAttribute;
    return out;
}

void CLineSpectrumImpl::GetPositionRange(float& first, float& last)
{
    first = m_Record.m_FirstPosition;
    last = m_Record.m_LastPosition;
}

// A computed sum does not raise the flag, so the next call computes it again from the current
// intensities. Without lines the sum becomes 0.0 in place of the -1.0 default.
void CLineSpectrumImpl::UpdateSumIntensity()
{
    if (m_SumGiven != 0)
    {
        return;
    }
    std::vector<float> intensities;
    GetListAsFloats(ListIntensities, intensities);
    float sum = 0.0f;
    for (float v : intensities)
    {
        // Added up in float and in list order, both of which shape the stored value: a running sum
        // of 16777216 plus 1 stays 16777216.
        sum += v;
    }
    m_Record.m_SumIntensity = sum;
}

void CLineSpectrumImpl::UpdateIntensityRange()
{
    if (m_IntensityRangeGiven != 0)
    {
        return;
    }
    std::vector<float> intensities;
    GetListAsFloats(ListIntensities, intensities);
    // For an empty list minmax_element returns the end iterator, which must not be dereferenced.
    if (intensities.empty())
    {
        m_Record.m_LowIntensity = 0.0f;
        m_Record.m_HighIntensity = 0.0f;
        return;
    }
    const auto [low, high] = std::minmax_element(intensities.begin(), intensities.end());
    m_Record.m_LowIntensity = *low;
    m_Record.m_HighIntensity = *high;
}

void CLineSpectrumImpl::UpdatePositionRange()
{
    if (m_PositionRangeGiven != 0)
    {
        return;
    }
    std::vector<float> positions;
    GetListAsFloats(ListPositions, positions);
    // First and last follow list order, not size: positions 500, 300, 400 give 500 and 400.
    m_Record.m_FirstPosition = positions.empty() ? 0.0f : positions.front();
    m_Record.m_LastPosition = positions.empty() ? 0.0f : positions.back();
}

void CLineSpectrumImpl::GetSumIntensity(uint32_t& out)
{
    // Copies the bit pattern without converting the number: 1.0f comes out as 0x3F800000, and the
    // default -1.0f as 0xBF800000.
    out = std::bit_cast<uint32_t>(m_Record.m_SumIntensity);
}

void CLineSpectrumImpl::GetFirstIntensity(uint32_t& out)
{
    std::vector<float> intensities;
    GetListAsFloats(ListIntensities, intensities);
    if (!intensities.empty())
    {
        out = std::bit_cast<uint32_t>(intensities.front());
    }
}

// Calls none of the Update methods, so the caller runs them first when the head is to carry
// computed values.
void CLineSpectrumImpl::WriteBlock(const CBlockSink& sink)
{
    WriteLineSpectrumBlock(sink, m_Record);
}

void CLineSpectrumImpl::ReadBlock(CBlockReader& in)
{
    // The mutex is recursive, so a thread already holding it through GetMutex can call this.
    const std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    ReadLineSpectrumBlock(in, m_Record);
    UpdateLineType();
}

} // namespace KORU::OMRA::QEL
