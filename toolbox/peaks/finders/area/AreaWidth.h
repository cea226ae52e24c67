// The width calculator: for a list of peaks a finder has already located
// (top index, fractional position, mass and absolute intensity per peak) it
// finds each peak's left and right border, its area between the borders and
// its full width at half maximum, in mass units through the calibration
// transformator, or in data points when the transformator is the identity
// (linear, offset 0, slope 1). A small value class that owns one
// implementation chosen by a version number: 0 (and every value above 2)
// CAreaWidthV1Imp, 1 CAreaWidthV2Imp, 2 CAreaWidthV2_StartEnd_Level5_Imp
// (AreaWidthImp.h).
//
// Compute presets *status to 1 and returns at once when neither areas nor
// widths are asked for. Statuses: 1 (also when nothing is to be done, and
// when the area calculator refused a peak, whose area then stays as it
// was); 903 when the peaks could not be put into ascending mass order; 904
// when there is no transformator (the peaks are unchanged). Exceptions are
// not caught: a transformator whose functional constants have no linear,
// quadratic or cubic form raises std::runtime_error.
#pragma once

#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/ICalibrationTransformator.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CBasePeakFinderResult;
class CCalibrator;

using AreaWidthTransformatorPtr = Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator>;

class CAreaWidthImp
{
public:
    CAreaWidthImp() = default;
    virtual ~CAreaWidthImp() = default;

    // The records of `result` (a CPeakFinderResult; any other class, or
    // null, changes nothing) receive borders, areas and widths. y holds the
    // intensities on the data-index axis; segmentStarts and windowWidths are
    // the sliding-sum derivative's segments (start indexes, the first 0, and
    // one half-window in points per segment). The status pointer is never
    // null.
    virtual void Compute(AreaWidthTransformatorPtr transformator, const std::vector<double>& y,
                         CBasePeakFinderResult* result, uint32_t* status,
                         const std::vector<uint32_t>& segmentStarts,
                         const std::vector<uint32_t>& windowWidths, uint32_t baselineMode,
                         uint32_t areaVersion, bool computeArea, bool computeWidth) = 0;

protected:
    CAreaWidthImp(const CAreaWidthImp&) = default;
    CAreaWidthImp& operator=(const CAreaWidthImp&) = default;
};

class CAreaWidth
{
public:
    CAreaWidth() : CAreaWidth(0) {}
    explicit CAreaWidth(uint32_t version) : m_Version(version) {}
    // The version and the status; the copy makes its own implementation on
    // first use.
    CAreaWidth(const CAreaWidth& other) : m_Version(other.m_Version), m_Status(other.m_Status) {}
    // The version (not the status); the implementation is replaced at once.
    CAreaWidth& operator=(const CAreaWidth& other);
    virtual ~CAreaWidth();

    uint32_t GetVersion() const { return m_Version; }
    uint32_t GetStatus() const { return m_Status; }
    // The implementation, made when missing.
    CAreaWidthImp* Create();

    // The calibrator is converted to a transformator first (a facade without
    // calibration gives none: 904).
    void Compute(const CCalibrator& calibration, const std::vector<double>& y, CBasePeakFinderResult* result,
                 uint32_t* status, const std::vector<uint32_t>& segmentStarts,
                 const std::vector<uint32_t>& windowWidths, bool computeArea, bool computeWidth,
                 uint32_t baselineMode, uint32_t areaVersion);
    void Compute(AreaWidthTransformatorPtr transformator, const std::vector<double>& y,
                 CBasePeakFinderResult* result, uint32_t* status, const std::vector<uint32_t>& segmentStarts,
                 const std::vector<uint32_t>& windowWidths, bool computeArea, bool computeWidth,
                 uint32_t baselineMode, uint32_t areaVersion);

private:
    uint32_t m_Version;
    std::unique_ptr<CAreaWidthImp> m_pImp;
    uint32_t m_Status = 1;
};

} // namespace KORU::QOR
