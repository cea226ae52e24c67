// The area calculator: the integral of one peak's intensities between two
// data positions, minus a straight baseline. A small value class that owns
// one implementation chosen by a version number:
//
//   0 (and 2, and every value above 4)  CAreaV1Imp: the tabulated curve on
//        the caller's x axis or on the data index (parabola for three
//        points, the four-point cubic method of Gill and Miller for more);
//   1  CAreaV2Imp: the unit-spacing trapezoid on the data index only;
//   3  CAreaV3Imp: the positive part of the natural cubic spline through
//        the whole of x and y, sampled ten times per interval;
//   4  CAreaV4Imp: the whole of x and y with each inner point weighted by
//        half the distance of its neighbours, each end point by the whole
//        distance to its one neighbour.
//
// Baseline modes of Area and IndexArea: 0 none; 1 the intensities at start
// and end; 2 the minimum-variance means of up to 10 intensities from start
// towards lower and from end towards higher indexes (mode 1 when either
// cannot be formed); any other value none. The baseline is the straight line
// through the two levels; the subtracted term is the width of the range
// times its level at the middle (the mean of the two levels, or the first
// level when both baseline indexes coincide).
//
// Every computing operation presets *status to 1, makes the implementation
// when it is missing and runs it; no exception is caught. An operation a
// version does not offer sets 900 and leaves the area untouched. On any
// status other than 1 and 802 the area is untouched; on 802 it holds the
// baseline term subtracted from 0.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CAreaImp
{
public:
    CAreaImp() = default;
    CAreaImp(const CAreaImp&) = delete;
    CAreaImp& operator=(const CAreaImp&) = delete;
    virtual ~CAreaImp() = default;

    // The status pointers that CArea passes are never null.
    virtual void Area(double* area, const std::vector<double>& x, const std::vector<double>& y, int32_t start,
                      int32_t end, uint32_t baselineMode, uint32_t* status) = 0;
    virtual void AreaWithBaseline(double* area, const std::vector<double>& x, const std::vector<double>& y,
                                  int32_t start, int32_t end, int32_t baseStart, int32_t baseEnd,
                                  double baseLevel1, double baseLevel2, uint32_t* status) = 0;
    virtual void IndexArea(double* area, const std::vector<double>& y, int32_t start, int32_t end,
                           uint32_t baselineMode, uint32_t* status) = 0;
    virtual void IndexAreaWithBaseline(double* area, const std::vector<double>& y, int32_t start, int32_t end,
                                       int32_t baseStart, int32_t baseEnd, double baseLevel1,
                                       double baseLevel2, uint32_t* status) = 0;
};

class CArea
{
public:
    CArea() : CArea(0) {}
    explicit CArea(uint32_t version) : m_Version(version) {}
    // The version and the status; the copy makes its own implementation on
    // first use.
    CArea(const CArea& other) : m_Version(other.m_Version), m_Status(other.m_Status) {}
    // The version (not the status); the implementation is replaced at once.
    CArea& operator=(const CArea& other);
    virtual ~CArea();

    uint32_t GetVersion() const { return m_Version; }
    uint32_t GetStatus() const { return m_Status; }
    // The implementation, made when missing.
    CAreaImp* Create();

    // start and end above the signed 32-bit range count as negative.
    void Area(double* area, const std::vector<double>& x, const std::vector<double>& y, uint32_t start,
              uint32_t end, uint32_t baselineMode, uint32_t* status);
    // baseStart and baseEnd are rounded to indexes: + 0.5, truncated toward
    // zero (saturated to the signed 32-bit range).
    void AreaWithBaseline(double* area, const std::vector<double>& x, const std::vector<double>& y,
                          uint32_t start, uint32_t end, double baseStart, double baseEnd, double baseLevel1,
                          double baseLevel2, uint32_t* status);
    void IndexArea(double* area, const std::vector<double>& y, uint32_t start, uint32_t end,
                   uint32_t baselineMode, uint32_t* status);
    void IndexAreaWithBaseline(double* area, const std::vector<double>& y, uint32_t start, uint32_t end,
                               double baseStart, double baseEnd, double baseLevel1, double baseLevel2,
                               uint32_t* status);

private:
    // Presets the status (a local one for a null pointer) and runs `call`
    // on the implementation with an area target that is never null.
    template <class Call> void Run(double* area, uint32_t* status, Call call);

    uint32_t m_Version;
    std::unique_ptr<CAreaImp> m_pImp;
    uint32_t m_Status = 1;
};

} // namespace KORU::QOR
