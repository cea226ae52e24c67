// One peak of a chromatogram (an intensity trace over retention time): its
// position and height, start and end, baseline values at the borders,
// widths at the border levels and the tangent points, each value with its
// own flag, and a two-character baseline type. Written to and read from an
// XML element and written as a tab-separated text row. Beside it, one point
// of a chromatogram trace with its point code.
#pragma once

#include "foundation/XmlDocument.h"

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace KORU::QOR
{

struct CPFDoubleField;

class CPFResult
{
public:
    CPFResult() = default;
    CPFResult(const CPFResult&) = default;
    CPFResult& operator=(const CPFResult&) = default;

    // For each value: its setter (the flag set), its plain getter (whatever
    // the flag says), its guarded getter (copies out only a set value and
    // returns the flag) and its flag.
    void SetIndex(uint32_t value)
    {
        m_nIndex = value;
        m_bHasIndex = true;
    }
    uint32_t GetIndex() const { return m_nIndex; }
    bool GetIndex(uint32_t& out) const { return Load(m_nIndex, m_bHasIndex, out); }
    bool HasIndex() const { return m_bHasIndex; }
    void SetRetTime(double value)
    {
        m_dRetTime = value;
        m_bHasRetTime = true;
    }
    double GetRetTime() const { return m_dRetTime; }
    bool GetRetTime(double& out) const { return Load(m_dRetTime, m_bHasRetTime, out); }
    bool HasRetTime() const { return m_bHasRetTime; }
    void SetIntensity(double value)
    {
        m_dIntensity = value;
        m_bHasIntensity = true;
    }
    double GetIntensity() const { return m_dIntensity; }
    bool GetIntensity(double& out) const { return Load(m_dIntensity, m_bHasIntensity, out); }
    bool HasIntensity() const { return m_bHasIntensity; }
    void SetSNRatio(double value)
    {
        m_dSNRatio = value;
        m_bHasSNRatio = true;
    }
    double GetSNRatio() const { return m_dSNRatio; }
    bool GetSNRatio(double& out) const { return Load(m_dSNRatio, m_bHasSNRatio, out); }
    bool HasSNRatio() const { return m_bHasSNRatio; }
    void SetWidth(double value)
    {
        m_dWidth = value;
        m_bHasWidth = true;
    }
    double GetWidth() const { return m_dWidth; }
    bool GetWidth(double& out) const { return Load(m_dWidth, m_bHasWidth, out); }
    bool HasWidth() const { return m_bHasWidth; }
    void SetArea(double value)
    {
        m_dArea = value;
        m_bHasArea = true;
    }
    double GetArea() const { return m_dArea; }
    bool GetArea(double& out) const { return Load(m_dArea, m_bHasArea, out); }
    bool HasArea() const { return m_bHasArea; }
    void SetBaseline(double value)
    {
        m_dBaseline = value;
        m_bHasBaseline = true;
    }
    double GetBaseline() const { return m_dBaseline; }
    bool GetBaseline(double& out) const { return Load(m_dBaseline, m_bHasBaseline, out); }
    bool HasBaseline() const { return m_bHasBaseline; }
    void SetSkewness(double value)
    {
        m_dSkewness = value;
        m_bHasSkewness = true;
    }
    double GetSkewness() const { return m_dSkewness; }
    bool GetSkewness(double& out) const { return Load(m_dSkewness, m_bHasSkewness, out); }
    bool HasSkewness() const { return m_bHasSkewness; }
    void SetRetTimeStart(double value)
    {
        m_dRetTimeStart = value;
        m_bHasRetTimeStart = true;
    }
    double GetRetTimeStart() const { return m_dRetTimeStart; }
    bool GetRetTimeStart(double& out) const { return Load(m_dRetTimeStart, m_bHasRetTimeStart, out); }
    bool HasRetTimeStart() const { return m_bHasRetTimeStart; }
    void SetRetTimeEnd(double value)
    {
        m_dRetTimeEnd = value;
        m_bHasRetTimeEnd = true;
    }
    double GetRetTimeEnd() const { return m_dRetTimeEnd; }
    bool GetRetTimeEnd(double& out) const { return Load(m_dRetTimeEnd, m_bHasRetTimeEnd, out); }
    bool HasRetTimeEnd() const { return m_bHasRetTimeEnd; }
    void SetIntStart(double value)
    {
        m_dIntStart = value;
        m_bHasIntStart = true;
    }
    double GetIntStart() const { return m_dIntStart; }
    bool GetIntStart(double& out) const { return Load(m_dIntStart, m_bHasIntStart, out); }
    bool HasIntStart() const { return m_bHasIntStart; }
    void SetIntEnd(double value)
    {
        m_dIntEnd = value;
        m_bHasIntEnd = true;
    }
    double GetIntEnd() const { return m_dIntEnd; }
    bool GetIntEnd(double& out) const { return Load(m_dIntEnd, m_bHasIntEnd, out); }
    bool HasIntEnd() const { return m_bHasIntEnd; }
    void SetBaseIntStart(double value)
    {
        m_dBaseIntStart = value;
        m_bHasBaseIntStart = true;
    }
    double GetBaseIntStart() const { return m_dBaseIntStart; }
    bool GetBaseIntStart(double& out) const { return Load(m_dBaseIntStart, m_bHasBaseIntStart, out); }
    bool HasBaseIntStart() const { return m_bHasBaseIntStart; }
    void SetBaseIntEnd(double value)
    {
        m_dBaseIntEnd = value;
        m_bHasBaseIntEnd = true;
    }
    double GetBaseIntEnd() const { return m_dBaseIntEnd; }
    bool GetBaseIntEnd(double& out) const { return Load(m_dBaseIntEnd, m_bHasBaseIntEnd, out); }
    bool HasBaseIntEnd() const { return m_bHasBaseIntEnd; }
    void SetWidthStart(double value)
    {
        m_dWidthStart = value;
        m_bHasWidthStart = true;
    }
    double GetWidthStart() const { return m_dWidthStart; }
    bool GetWidthStart(double& out) const { return Load(m_dWidthStart, m_bHasWidthStart, out); }
    bool HasWidthStart() const { return m_bHasWidthStart; }
    void SetWidthEnd(double value)
    {
        m_dWidthEnd = value;
        m_bHasWidthEnd = true;
    }
    double GetWidthEnd() const { return m_dWidthEnd; }
    bool GetWidthEnd(double& out) const { return Load(m_dWidthEnd, m_bHasWidthEnd, out); }
    bool HasWidthEnd() const { return m_bHasWidthEnd; }
    void SetWidthSignalStart(double value)
    {
        m_dWidthSignalStart = value;
        m_bHasWidthSignalStart = true;
    }
    double GetWidthSignalStart() const { return m_dWidthSignalStart; }
    bool GetWidthSignalStart(double& out) const { return Load(m_dWidthSignalStart, m_bHasWidthSignalStart, out); }
    bool HasWidthSignalStart() const { return m_bHasWidthSignalStart; }
    void SetWidthSignalEnd(double value)
    {
        m_dWidthSignalEnd = value;
        m_bHasWidthSignalEnd = true;
    }
    double GetWidthSignalEnd() const { return m_dWidthSignalEnd; }
    bool GetWidthSignalEnd(double& out) const { return Load(m_dWidthSignalEnd, m_bHasWidthSignalEnd, out); }
    bool HasWidthSignalEnd() const { return m_bHasWidthSignalEnd; }
    void SetTangentRetTimeStart(double value)
    {
        m_dTangentRetTimeStart = value;
        m_bHasTangentRetTimeStart = true;
    }
    double GetTangentRetTimeStart() const { return m_dTangentRetTimeStart; }
    bool GetTangentRetTimeStart(double& out) const
    {
        return Load(m_dTangentRetTimeStart, m_bHasTangentRetTimeStart, out);
    }
    bool HasTangentRetTimeStart() const { return m_bHasTangentRetTimeStart; }
    void SetTangentIntStart(double value)
    {
        m_dTangentIntStart = value;
        m_bHasTangentIntStart = true;
    }
    double GetTangentIntStart() const { return m_dTangentIntStart; }
    bool GetTangentIntStart(double& out) const { return Load(m_dTangentIntStart, m_bHasTangentIntStart, out); }
    bool HasTangentIntStart() const { return m_bHasTangentIntStart; }
    void SetTangentRetTimeEnd(double value)
    {
        m_dTangentRetTimeEnd = value;
        m_bHasTangentRetTimeEnd = true;
    }
    double GetTangentRetTimeEnd() const { return m_dTangentRetTimeEnd; }
    bool GetTangentRetTimeEnd(double& out) const { return Load(m_dTangentRetTimeEnd, m_bHasTangentRetTimeEnd, out); }
    bool HasTangentRetTimeEnd() const { return m_bHasTangentRetTimeEnd; }
    void SetTangentIntEnd(double value)
    {
        m_dTangentIntEnd = value;
        m_bHasTangentIntEnd = true;
    }
    double GetTangentIntEnd() const { return m_dTangentIntEnd; }
    bool GetTangentIntEnd(double& out) const { return Load(m_dTangentIntEnd, m_bHasTangentIntEnd, out); }
    bool HasTangentIntEnd() const { return m_bHasTangentIntEnd; }

    // The second character when which is not 0, else the first.
    void SetBaselineTypeChar(char c, int32_t which);
    // Both characters, unless the pointer is null.
    void GetBaselineType(char* out) const;
    char GetBaselineTypeChar1() const { return m_cBaselineType[0]; }
    char GetBaselineTypeChar2() const { return m_cBaselineType[1]; }
    char GetBaselineTypeChar1(char& out) const { return out = m_cBaselineType[0]; }
    char GetBaselineTypeChar2(char& out) const { return out = m_cBaselineType[1]; }
    // Every flag cleared; the values and the characters stay.
    void ClearFlags();

    // a before b when both have the value and a's is greater (descending)
    // or smaller (ascending).
    static bool ByRetTimeDescending(const CPFResult& a, const CPFResult& b);
    static bool ByRetTimeAscending(const CPFResult& a, const CPFResult& b);
    static bool ByIntensityDescending(const CPFResult& a, const CPFResult& b);
    static bool ByIntensityAscending(const CPFResult& a, const CPFResult& b);
    static bool BySNRatioDescending(const CPFResult& a, const CPFResult& b);
    static bool BySNRatioAscending(const CPFResult& a, const CPFResult& b);
    static bool ByAreaDescending(const CPFResult& a, const CPFResult& b);
    static bool ByAreaAscending(const CPFResult& a, const CPFResult& b);

    // A "CPFResult" element at the document's position with one child per
    // set value (the index "%u", the doubles "%.25g") and "BASELINE_TYPE"
    // always; the document is back at the element's level afterwards.
    void WriteXml(KORU::DRL::GENERIC::CXmlDocument& document) const;
    // Every value 0 and every flag clear first (the characters stay); then,
    // only when the status is given and 1 and the document's element is a
    // "CPFResult", each child found in the writer's order sets its value.
    // The status is not changed.
    void ReadXml(KORU::DRL::GENERIC::CXmlDocument& document, const uint32_t* status);

    static void WriteTableHeader(std::ostream& os);
    // Every value whatever its flag, each followed by a tab, then the two
    // characters and the line end.
    void WriteTableRow(std::ostream& os) const;

private:
    static const CPFDoubleField* DoubleFields(size_t& count);

    template <class T> static bool Load(const T& value, bool flag, T& out)
    {
        if (flag)
        {
            out = value;
        }
        return flag;
    }

    uint32_t m_nIndex = 0;
    double m_dRetTime = 0.0;
    double m_dIntensity = 0.0;
    double m_dSNRatio = 0.0;
    double m_dWidth = 0.0;
    double m_dArea = 0.0;
    double m_dBaseline = 0.0;
    double m_dSkewness = 0.0;
    double m_dRetTimeStart = 0.0;
    double m_dRetTimeEnd = 0.0;
    double m_dIntStart = 0.0;
    double m_dIntEnd = 0.0;
    double m_dBaseIntStart = 0.0;
    double m_dBaseIntEnd = 0.0;
    double m_dWidthStart = 0.0;
    double m_dWidthEnd = 0.0;
    double m_dWidthSignalStart = 0.0;
    double m_dWidthSignalEnd = 0.0;
    double m_dTangentRetTimeStart = 0.0;
    double m_dTangentIntStart = 0.0;
    double m_dTangentRetTimeEnd = 0.0;
    double m_dTangentIntEnd = 0.0;
    char m_cBaselineType[2] = {'x', 'x'};
    bool m_bHasIndex = false;
    bool m_bHasRetTime = false;
    bool m_bHasIntensity = false;
    bool m_bHasSNRatio = false;
    bool m_bHasWidth = false;
    bool m_bHasArea = false;
    bool m_bHasBaseline = false;
    bool m_bHasSkewness = false;
    bool m_bHasRetTimeStart = false;
    bool m_bHasRetTimeEnd = false;
    bool m_bHasIntStart = false;
    bool m_bHasIntEnd = false;
    bool m_bHasBaseIntStart = false;
    bool m_bHasBaseIntEnd = false;
    bool m_bHasWidthStart = false;
    bool m_bHasWidthEnd = false;
    bool m_bHasWidthSignalStart = false;
    bool m_bHasWidthSignalEnd = false;
    bool m_bHasTangentRetTimeStart = false;
    bool m_bHasTangentIntStart = false;
    bool m_bHasTangentRetTimeEnd = false;
    bool m_bHasTangentIntEnd = false;
};

// One point of a chromatogram trace.
class CPFPoint
{
public:
    CPFPoint() = default;
    explicit CPFPoint(uint32_t index) : m_nIndex(index) {}

    double GetRetTime() const { return m_dRetTime; }
    void SetRetTime(double value) { m_dRetTime = value; }
    double GetIntensity() const { return m_dIntensity; }
    void SetIntensity(double value) { m_dIntensity = value; }
    double GetBaseline() const { return m_dBaseline; }
    void SetBaseline(double value) { m_dBaseline = value; }
    uint32_t GetIndex() const { return m_nIndex; }
    void SetIndex(uint32_t value) { m_nIndex = value; }
    uint32_t GetCode() const { return m_nCode; }
    void SetCode(uint32_t value) { m_nCode = value; }

    // Intensity plus baseline.
    double GetTotalIntensity() const { return m_dIntensity + m_dBaseline; }
    static bool ByIndex(const CPFPoint& a, const CPFPoint& b) { return a.m_nIndex < b.m_nIndex; }
    // Code 0, 3, 4, 5, 6 or 7.
    bool IsCodeInFirstSet() const;
    // Code 2, 3, 4, 6, 7 or 8.
    bool IsCodeInSecondSet() const;
    bool IsCodeOne() const { return m_nCode == 1; }

    static void WriteTableHeader(std::ostream& os);
    void WriteTableRow(std::ostream& os) const;

private:
    double m_dRetTime = 0.0;
    double m_dIntensity = 0.0;
    double m_dBaseline = 0.0;
    uint32_t m_nIndex = 0;
    uint32_t m_nCode = 1;
};

} // namespace KORU::QOR
