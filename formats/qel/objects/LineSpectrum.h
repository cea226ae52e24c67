// The QEL line (peak) spectrum: six per-line lists (positions on the raw
// axis, intensities, values A to D) in one of three storage layouts, the
// summary values of its block head, and the calibration transformator that
// turns positions into masses.
//
// Writers fill it through WRITE::ILineSpectrum, readers take values out
// through READ::ILineSpectrum; the QEL container layer moves the record
// between memory and "analysis.qel".
#pragma once

#include "dataaccess/CalibrationInformation.h"
#include "formats/qel/QELBlockHead.h"
#include "formats/qel/objects/BlockNumbers.h"
#include "formats/qel/objects/Visitor.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace KORU::OMRA::QEL
{

class CBlockSink;
class CBlockReader;

// Line types of the object (16, 256, 4096) and the layout codes of the block
// head that name the same choice (1, 2, 3).
enum LineSpectrumType : uint32_t
{
    LineTypeFloatFloat = 16,
    LineTypeDoubleDouble = 256,
    LineTypeDoubleFloat = 4096,
    // A reader-made object before a list block is loaded.
    LineTypeNone = 0xFFFFFFFFu
};

enum LineLayoutCode : uint32_t
{
    LineLayoutFloatFloat = 1,
    LineLayoutDoubleDouble = 2,
    LineLayoutDoubleFloat = 3,
    // Written without a list block.
    LineLayoutNone = 255
};

// The six lists of one line spectrum: positions as T, intensities and values
// A to D as U.
template <typename T, typename U> struct ExtendedLineBlock
{
    using Position = T;
    using Value = U;
    static constexpr uint32_t kHeadSize = sizeof(U) == 8 ? 44 : 40;
    static constexpr size_t kListCount = 6;

    // Count 0, offsets 0, reserved 0, block value -1.0, no lines.
    void Reset() { *this = ExtendedLineBlock(); }
    // The same, with the lists emptied in place: they keep their capacity
    // for lines read into them again.
    void Clear()
    {
        m_LineCount = 0;
        m_ListOffsets = {};
        m_Reserved = {};
        m_BlockValue = U(-1.0);
        m_Positions.clear();
        m_Intensities.clear();
        m_ValuesA.clear();
        m_ValuesB.clear();
        m_ValuesC.clear();
        m_ValuesD.clear();
        m_CountValid = 0;
    }

    // Filled when the block is written.
    uint32_t m_LineCount = 0;
    std::array<uint32_t, kListCount> m_ListOffsets{};
    // Kept as read from the file.
    std::array<uint8_t, 8> m_Reserved{};
    U m_BlockValue = U(-1.0);

    std::vector<T> m_Positions;
    std::vector<U> m_Intensities;
    std::vector<U> m_ValuesA;
    std::vector<U> m_ValuesB;
    std::vector<U> m_ValuesC;
    std::vector<U> m_ValuesD;
    // Set when the writer has counted the lines: every non-empty list has
    // the same size and one list is not empty.
    uint8_t m_CountValid = 0;
};

using LineBlockFF = ExtendedLineBlock<float, float>;
using LineBlockDD = ExtendedLineBlock<double, double>;
using LineBlockDF = ExtendedLineBlock<double, float>;

// The record: the 52-byte block head as stored, then the list block of the
// object's layout (at most one of the three is set).
struct LineSpectrumBlock
{
    static constexpr uint16_t kType = ResourceType::LineSpectrum;
    static constexpr uint32_t kHeadSize = 52;

    BlockHead m_Head{kType};
    // 0 in memory; the writer stores 52.
    uint32_t m_HeadSize = 0;
    // 1-based number of the spectrum condition.
    uint32_t m_ParentNumber = 0;
    // 1-based number among the analysis' line spectra.
    uint32_t m_OwnNumber = 0;
    // 0 in memory until written; 1, 2, 3 or 255.
    uint32_t m_LayoutCode = 0;
    uint32_t m_LineCount = 0;
    // 255 means none.
    uint32_t m_LineAttribute = 255;
    // -1.0 until given or computed.
    float m_FirstPosition = -1.0f;
    float m_LastPosition = -1.0f;
    float m_LowIntensity = -1.0f;
    float m_HighIntensity = -1.0f;
    float m_SumIntensity = -1.0f;

    std::shared_ptr<LineBlockFF> m_pFloatFloat;
    std::shared_ptr<LineBlockDD> m_pDoubleDouble;
    std::shared_ptr<LineBlockDF> m_pDoubleFloat;

    // The head fields back to their defaults; the list blocks stay.
    void ResetHead();
};

namespace WRITE
{

// List setters replace the whole list, converted to the block's element
// type (doubles rounded to the nearest float where the layout holds floats).
class ILineSpectrum
{
public:
    virtual void Reset() = 0;
    virtual void SetPositions(const std::vector<double>& values) = 0;
    virtual void SetPositions(const std::vector<float>& values) = 0;
    virtual void SetIntensityRange(float low, float high) = 0;
    virtual void SetIntensities(const std::vector<double>& values) = 0;
    virtual void SetIntensities(const std::vector<float>& values) = 0;
    virtual void SetValuesA(const std::vector<double>& values) = 0;
    virtual void SetValuesA(const std::vector<float>& values) = 0;
    virtual void SetValuesB(const std::vector<double>& values) = 0;
    virtual void SetValuesB(const std::vector<float>& values) = 0;
    virtual void SetValuesC(const std::vector<double>& values) = 0;
    virtual void SetValuesC(const std::vector<float>& values) = 0;
    virtual void SetValuesD(const std::vector<double>& values) = 0;
    virtual void SetValuesD(const std::vector<float>& values) = 0;
    virtual void SetLineAttribute(uint32_t attribute) = 0;
    virtual void SetSumIntensity(float sum) = 0;
    virtual void SetPositionRange(float first, float last) = 0;
    virtual void Accept(CVisitor& visitor) = 0;
    virtual ~ILineSpectrum() = default;
};

} // namespace WRITE

namespace READ
{

// List getters clear the output and fill it with the list as doubles.
class ILineSpectrum
{
public:
    virtual uint32_t GetLineType() = 0;
    virtual void GetIntensityRange(float& low, float& high) = 0;
    virtual void GetIntensities(std::vector<double>& out) = 0;
    virtual void GetValuesA(std::vector<double>& out) = 0;
    // Values A restated at each line's mass by the transformator, appended
    // to out.
    virtual void GetValuesAOnMassAxis(std::vector<double>& out) = 0;
    virtual void GetValuesB(std::vector<double>& out) = 0;
    virtual void GetValuesC(std::vector<double>& out) = 0;
    virtual void GetValuesD(std::vector<double>& out) = 0;
    virtual void GetPositions(std::vector<double>& out) = 0;
    virtual void GetMasses(std::vector<double>& out) = 0;
    virtual void GetAlternateAxisValues(std::vector<double>& out) = 0;
    virtual uint32_t GetLineAttribute(uint32_t& out) = 0;
    virtual void GetPositionRange(float& first, float& last) = 0;
    virtual ~ILineSpectrum() = default;
};

} // namespace READ

class CLineSpectrumImpl : public WRITE::ILineSpectrum, public READ::ILineSpectrum
{
public:
    // An object for writing with the list block of the line type (16, 256
    // or 4096); any other value throws COMRABaseException
    // "invalid line spectrum type" (code 256).
    explicit CLineSpectrumImpl(unsigned int lineType);
    // An object for the reader: line type 0xFFFFFFFF and no list block until
    // the reader loads one and calls UpdateLineType.
    explicit CLineSpectrumImpl(const CalibrationTransformatorPtr& transformator);
    CLineSpectrumImpl(const CLineSpectrumImpl&) = delete;
    CLineSpectrumImpl& operator=(const CLineSpectrumImpl&) = delete;
    ~CLineSpectrumImpl() override = default;

    // WRITE::ILineSpectrum
    void Reset() override;
    void SetPositions(const std::vector<double>& values) override;
    void SetPositions(const std::vector<float>& values) override;
    void SetIntensityRange(float low, float high) override;
    void SetIntensities(const std::vector<double>& values) override;
    void SetIntensities(const std::vector<float>& values) override;
    void SetValuesA(const std::vector<double>& values) override;
    void SetValuesA(const std::vector<float>& values) override;
    void SetValuesB(const std::vector<double>& values) override;
    void SetValuesB(const std::vector<float>& values) override;
    void SetValuesC(const std::vector<double>& values) override;
    void SetValuesC(const std::vector<float>& values) override;
    void SetValuesD(const std::vector<double>& values) override;
    void SetValuesD(const std::vector<float>& values) override;
    void SetLineAttribute(uint32_t attribute) override;
    void SetSumIntensity(float sum) override;
    void SetPositionRange(float first, float last) override;
    void Accept(CVisitor& visitor) override;

    // READ::ILineSpectrum
    uint32_t GetLineType() override;
    void GetIntensityRange(float& low, float& high) override;
    void GetIntensities(std::vector<double>& out) override;
    void GetValuesA(std::vector<double>& out) override;
    void GetValuesAOnMassAxis(std::vector<double>& out) override;
    void GetValuesB(std::vector<double>& out) override;
    void GetValuesC(std::vector<double>& out) override;
    void GetValuesD(std::vector<double>& out) override;
    void GetPositions(std::vector<double>& out) override;
    void GetMasses(std::vector<double>& out) override;
    void GetAlternateAxisValues(std::vector<double>& out) override;
    uint32_t GetLineAttribute(uint32_t& out) override;
    void GetPositionRange(float& first, float& last) override;

    // Head completion before writing; each runs only when the writer did not
    // give the value.
    void UpdateSumIntensity();
    void UpdateIntensityRange();
    void UpdatePositionRange();
    // The 32 bits of the head sum intensity.
    void GetSumIntensity(uint32_t& out);
    // The 32 bits of the first intensity as a float; out untouched when
    // there is no line.
    void GetFirstIntensity(uint32_t& out);
    // The line type from the present list block (4096, else 256, else 16);
    // unchanged without one.
    void UpdateLineType();
    // Keeps the list block of the line type (creating an empty one when
    // none is there) and releases the others; other types throw
    // "invalid line spectrum type".
    void SelectLineBlock(uint32_t lineType);

    // Writes the block: head, list-block head and the non-empty lists; the
    // layout code, counts and offsets are set on the way.
    void WriteBlock(const CBlockSink& sink);
    // Fills the record from the block at the reader's position (holding the
    // object's mutex) and takes the line type from the list block loaded.
    void ReadBlock(CBlockReader& in);

    LineSpectrumBlock& GetRecord() { return m_Record; }
    const LineSpectrumBlock& GetRecord() const { return m_Record; }
    const CalibrationTransformatorPtr& GetTransformator() const { return m_Transformator; }
    std::recursive_mutex& GetMutex() { return m_Mutex; }

    // Head offsets 12 and 16: spectrum number and line number.
    uint32_t& ParentNumberField() { return m_Record.m_ParentNumber; }
    uint32_t& OwnNumberField() { return m_Record.m_OwnNumber; }

    // The list indexes in list-block order.
    enum ListIndex : size_t
    {
        ListPositions = 0,
        ListIntensities,
        ListValuesA,
        ListValuesB,
        ListValuesC,
        ListValuesD
    };

private:
    template <typename V> void SetList(ListIndex list, const std::vector<V>& values);
    // False when the object has no list block of its type (then out is as
    // the caller left it).
    template <typename V> bool GetList(ListIndex list, std::vector<V>& out);
    void GetListAsFloats(ListIndex list, std::vector<float>& out);
    // Calls convert(positions, out) with the positions of the list block
    // (an empty list without one); without a transformator out is cleared
    // and "no calibrator" thrown.
    template <class Convert> void ConvertPositions(std::vector<double>& out, Convert&& convert);

    LineSpectrumBlock m_Record;
    uint32_t m_LineType;
    CalibrationTransformatorPtr m_Transformator;
    uint8_t m_SumGiven = 0;
    uint8_t m_IntensityRangeGiven = 0;
    uint8_t m_PositionRangeGiven = 0;
    std::recursive_mutex m_Mutex;
};

} // namespace KORU::OMRA::QEL
