// The four implementations of the area calculator (Area.h).
#pragma once

#include "toolbox/core/Distributions.h"
#include "toolbox/peaks/finders/area/Area.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// The baseline levels of a baseline mode at start and end of y: 0 and 0 for
// mode 0 and every unknown mode, y[start] and y[end] for mode 1, the
// minimum-variance means of up to 10 intensities outward from start and end
// for mode 2 (mode 1 when either fails). start and end lie inside y.
void BaselineLevels(const CDistributions& distributions, const std::vector<double>& y, uint32_t start,
                    uint32_t end, uint32_t mode, double& level1, double& level2);

// The baseline term subtracted from an integral over [p(start), p(end)]:
// the width of the range times the straight baseline's level at the middle
// of p(baseStart) and p(baseEnd), which is the mean of the two levels (the
// first level when the baseline indexes coincide).
double BaselineTerm(double pStart, double pEnd, bool sameBaseIndex, double level1, double level2);

// The tabulated curve on x, or on the index axis through m_IndexAxis.
class CAreaV1Imp : public CAreaImp
{
public:
    void Area(double* area, const std::vector<double>& x, const std::vector<double>& y, int32_t start,
              int32_t end, uint32_t baselineMode, uint32_t* status) override;
    void AreaWithBaseline(double* area, const std::vector<double>& x, const std::vector<double>& y,
                          int32_t start, int32_t end, int32_t baseStart, int32_t baseEnd, double baseLevel1,
                          double baseLevel2, uint32_t* status) override;
    void IndexArea(double* area, const std::vector<double>& y, int32_t start, int32_t end,
                   uint32_t baselineMode, uint32_t* status) override;
    void IndexAreaWithBaseline(double* area, const std::vector<double>& y, int32_t start, int32_t end,
                               int32_t baseStart, int32_t baseEnd, double baseLevel1, double baseLevel2,
                               uint32_t* status) override;

private:
    // m_IndexAxis holding 0, 1, ..., exactly as many values as y; only the
    // part that changed length is written.
    const std::vector<double>& IndexAxisFor(const std::vector<double>& y);

    CDistributions m_Distributions;
    std::vector<double> m_IndexAxis;
};

// The unit-spacing trapezoid on the index axis; the x-axis operations are
// not offered.
class CAreaV2Imp : public CAreaImp
{
public:
    void Area(double* area, const std::vector<double>& x, const std::vector<double>& y, int32_t start,
              int32_t end, uint32_t baselineMode, uint32_t* status) override;
    void AreaWithBaseline(double* area, const std::vector<double>& x, const std::vector<double>& y,
                          int32_t start, int32_t end, int32_t baseStart, int32_t baseEnd, double baseLevel1,
                          double baseLevel2, uint32_t* status) override;
    void IndexArea(double* area, const std::vector<double>& y, int32_t start, int32_t end,
                   uint32_t baselineMode, uint32_t* status) override;
    void IndexAreaWithBaseline(double* area, const std::vector<double>& y, int32_t start, int32_t end,
                               int32_t baseStart, int32_t baseEnd, double baseLevel1, double baseLevel2,
                               uint32_t* status) override;

private:
    CDistributions m_Distributions;
};

// Versions 3 and 4 offer only Area, over the whole of x and y (start, end
// and the baseline mode are not used).
class CWholeCurveAreaImp : public CAreaImp
{
public:
    void AreaWithBaseline(double* area, const std::vector<double>& x, const std::vector<double>& y,
                          int32_t start, int32_t end, int32_t baseStart, int32_t baseEnd, double baseLevel1,
                          double baseLevel2, uint32_t* status) override;
    void IndexArea(double* area, const std::vector<double>& y, int32_t start, int32_t end,
                   uint32_t baselineMode, uint32_t* status) override;
    void IndexAreaWithBaseline(double* area, const std::vector<double>& y, int32_t start, int32_t end,
                               int32_t baseStart, int32_t baseEnd, double baseLevel1, double baseLevel2,
                               uint32_t* status) override;

protected:
    // True when the curve is settled without integration: x and y of
    // different lengths (803, area untouched), no point (area 0) or one
    // point (area y[0]).
    static bool IsShortCurve(double* area, const std::vector<double>& x, const std::vector<double>& y,
                             uint32_t* status);
};

// The positive part of the natural cubic spline, sampled at ten points per
// interval and summed as left rectangles (the last sample with the last
// step).
class CAreaV3Imp : public CWholeCurveAreaImp
{
public:
    void Area(double* area, const std::vector<double>& x, const std::vector<double>& y, int32_t start,
              int32_t end, uint32_t baselineMode, uint32_t* status) override;

private:
    std::vector<double> m_SecondDerivatives;
    std::vector<double> m_SampleX;
    std::vector<double> m_SampleY;
};

// Half the neighbour distance for inner points, the whole distance to the
// one neighbour for the two end points.
class CAreaV4Imp : public CWholeCurveAreaImp
{
public:
    void Area(double* area, const std::vector<double>& x, const std::vector<double>& y, int32_t start,
              int32_t end, uint32_t baselineMode, uint32_t* status) override;
};

} // namespace KORU::QOR
