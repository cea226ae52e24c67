// The work records that the WISP stages share: the workspace of one search
// (made anew for every search), the theoretical pattern of one charge state,
// the peak point of the detection lists and the fit record of one pattern.
// All are values copied member by member; the workspace owns its two
// intensity work arrays and borrows the noise vector of the ab-initio stage.
#pragma once

#include "toolbox/core/parameters/CalibrationSetting.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace KORU::QOR
{

class CPerioTab;

// One theoretical isotope pattern of the current candidate, for one charge
// state. A default pattern has every number 0 and both vectors empty.
struct tagWispInputPattern
{
    uint32_t charge = 0;
    // Index of the pattern's first peak in the workspace's m_WorkPeakList.
    uint32_t m_nPeakIndex = 0;
    // Index of the most intense theoretical peak.
    uint32_t m_nRefPeak = 0;
    std::vector<double> intensities;
    // Ascending.
    std::vector<double> massesTheory;
    // Data index range of the pattern fit.
    uint32_t m_nSegmentStart = 0;
    uint32_t m_nSegmentEnd = 0;
    double m_dChargeScore = 0.0;
    double m_dMatchScore = 0.0;
    double m_dMassScore = 0.0;
    double m_dIntensityScore = 0.0;
    // Formula mass over the charge minus the first theoretical mass.
    double m_dMassCorrection = 0.0;
};

// One peak found by detection.
struct tagWispPeakPoint
{
    // Data index as a real number.
    double position = 0.0;
    double mass = 0.0;
    // Full width at half maximum.
    double width = 0.0;
    double intensity = 0.0;
    double signalToNoise = 0.0;
    // Cleared for a point that may no longer be chosen.
    uint8_t usable = 0;
};

// The fit of one theoretical pattern: thirty values, the segment and the
// model curve. Positions and widths are in data-index units. A default
// record has every number 0 and an empty curve.
struct tagWispFitRecord
{
    double m_dPosition = 0.0;
    double m_dPositionError = 0.0;
    double m_dPositionCopy = 0.0;
    double m_dPositionErrorCopy = 0.0;
    // Mass of the separately fitted first peak minus the group's.
    double m_dMassShift = 0.0;
    double m_dMassFirst = 0.0;
    double m_dMassGroup = 0.0;
    // Height of the first pattern peak.
    double m_dHeight = 0.0;
    // Written by no fit; kept so that the record has its thirty values.
    double m_dHeightError = 0.0;
    double m_dSigma = 0.0;
    double m_dSigmaError = 0.0;
    double m_dSigmaCopy = 0.0;
    double m_dSigmaErrorCopy = 0.0;
    double m_dParam2 = 0.0;
    // Per data point of the segment.
    double m_dChiSquare = 0.0;
    double m_dEmgPosition = 0.0;
    double m_dEmgPositionError = 0.0;
    double m_dEmgHeight = 0.0;
    // Written by no fit; kept so that the record has its thirty values.
    double m_dEmgHeightError = 0.0;
    double m_dEmgSigma = 0.0;
    double m_dEmgSigmaError = 0.0;
    // 0 when no EMG fit was made.
    double m_dEmgTau = 0.0;
    double m_dEmgTauError = 0.0;
    double m_dEmgParam3 = 0.0;
    double m_dEmgChiSquare = 0.0;
    double m_dArea = 0.0;
    double m_dAreaCopy = 0.0;
    // Mass over FWHM; the FWHM in mass units.
    double m_dResolution = 0.0;
    double m_dFwhm = 0.0;
    double m_dNoise = 0.0;
    uint32_t m_nStartIndex = 0;
    uint32_t m_nSegmentSize = 0;
    // The first m_nSegmentSize values belong to the points of the segment.
    std::vector<double> m_Curve;
};

// The work record of one search. The constructor sets the periodic table,
// the transformator, the isotope spacing 1.0023 and clears the switches of
// the pattern fit; the stages set every other number before they read it.
// Assignment copies every field: the target gets its own copies of the two
// work arrays, and the noise vector stays borrowed from where the source
// borrowed it.
class CWispWorkspace
{
public:
    CWispWorkspace(std::shared_ptr<const CPerioTab> periodicTable, TransformatorPtr transformator)
        : m_PeriodicTable(std::move(periodicTable)), m_Transformator(std::move(transformator))
    {
    }
    CWispWorkspace(const CWispWorkspace&) = default;
    CWispWorkspace& operator=(const CWispWorkspace&) = default;
    ~CWispWorkspace() = default;

    // The finder side's name for the assignment.
    void CopyFrom(const CWispWorkspace& other) { *this = other; }

    // Theoretical patterns of the current candidate, one per charge state.
    std::vector<tagWispInputPattern> patterns;
    uint32_t m_nPatternIndex = 0;
    std::shared_ptr<const CPerioTab> m_PeriodicTable;
    // Index and mass conversions of the spectrum; a range-restricted one
    // while the baseline reruns on a part of the spectrum.
    TransformatorPtr m_Transformator;
    // Index of the current peak in m_WorkPeakList.
    int32_t m_nPeakIndex = 0;
    // Noise per point, borrowed from the ab-initio stage.
    const std::vector<double>* m_pNoise = nullptr;
    // The intensity work arrays, empty until detection fills them: the first
    // loses every annotated pattern, the second stays as the data were.
    std::vector<double> m_vBuffer1;
    std::vector<double> m_vBuffer2;
    uint32_t m_nPoints = 0;
    // Data index of the current candidate.
    uint32_t m_nClickIndex = 0;
    uint32_t m_nFitModel = 0;
    uint32_t m_nPatternCheckMode = 0;
    std::vector<tagWispPeakPoint> m_PeakList;
    std::vector<tagWispPeakPoint> m_PeakListCopy;
    std::vector<tagWispPeakPoint> m_WorkPeakList;
    double m_dNoiseLevel = 0.0;
    double m_dThreshSN = 0.0;
    double m_dClickPeakValue = 0.0;
    uint8_t m_bFitMode = 0;
    uint8_t m_bRefineByCorrelation = 0;
    uint8_t m_bFixedStartWidth = 0;
    double m_dFixedStartWidth = 0.0;
    uint8_t m_bLimitWidth = 0;
    uint8_t m_bLimitWidthTight = 0;
    double m_dWidthLimitFactor = 0.0;
    // Isotope spacing in mass units.
    double m_dIsotopeSpacing = 1.0023;
};

} // namespace KORU::QOR
