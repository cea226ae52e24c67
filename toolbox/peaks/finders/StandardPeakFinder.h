// The search core of the standard finder (finder type 1). It works on one
// spectrum (positions and intensities, its CDataFinder part) and finds
// peaks where the first derivative of the smoothed spectrum turns from
// positive to non-positive while the second derivative is clearly
// negative; it measures each (position, height, borders, width at half
// height, area, signal-to-noise ratio) and appends it to its peak list.
//
// Two stages, called apart or together:
// - Find prepares: reads the parameters, sets up the noise model (the
//   histogram noise level of the second derivative, or, with a calibration,
//   the noise function of the baseline-and-noise object), and computes the
//   first and second Savitzky-Golay derivatives with a width in points
//   that the parameter gives or that is estimated from the data;
// - SearchPeaks (StandardPeakFinderSearch.cpp) scans the prepared
//   derivatives inside the search range, tests every candidate, stores the
//   accepted ones and, in the deferred mode, merges or recentres them
//   afterwards (StandardPeakFinderDeferred.cpp).
// FindPeaks runs both and then empties the derivatives.
//
// A spectrum of fewer than two points, or one whose end positions are equal
// (or not finite), has no sampling density: the preparation is skipped, the
// derivatives stay empty and a search finds nothing. Nothing reports a
// status; failures show as fewer peaks or as areas that are NaN.
#pragma once

#include "toolbox/core/parameters/CalibrationSetting.h"
#include "toolbox/core/parameters/FinderParameter.h"
#include "toolbox/filters/BaseLineNoiseHandling.h"
#include "toolbox/peaks/finders/DataFinder.h"
#include "toolbox/peaks/finders/MSPeakList.h"
#include "toolbox/peaks/finders/area/Area.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

// A noise descriptor that does not hold six values, or weights that do not
// match the descriptors.
inline constexpr uint32_t kNoiseDescriptorRefused = 2500;

class CPeakFinder : public CDataFinder
{
public:
    CPeakFinder();
    // No derivatives, no calibration flag, a clone of the source's
    // transformator, and everything assignment copies.
    CPeakFinder(const CPeakFinder& other);
    // The spectrum, the points per unit, the peak entries with their sort
    // key, the derivative width, the area calculator, the baseline-and-noise
    // object and the noise level with its flag and floor; the derivatives
    // and the calibration stay the target's.
    CPeakFinder& operator=(const CPeakFinder& other);
    ~CPeakFinder() override;
    // operator= and then no peaks.
    void AssignWithoutPeaks(const CPeakFinder& other);

    // The spectrum and the peaks; noise model, width and calibration stay.
    void Clear() override;
    // Positions 0, 1, 2, ...; the points per unit stay.
    virtual void SetData(const std::vector<double>& intensities);
    // pointsPerUnit 0 lets Find compute it from the positions.
    virtual void SetData(const std::vector<double>& positions, const std::vector<double>& intensities,
                         double pointsPerUnit);

    void Find(const CStandardFinderParameter& parameter);
    void SearchPeaks(const CStandardFinderParameter& parameter);
    // Find, SearchPeaks, then the derivatives are emptied.
    void FindPeaks(const CStandardFinderParameter& parameter);

    // The noise at a position: the constant level, or the segment value of
    // the baseline-and-noise object at the position's data index.
    double NoiseAt(double position);
    // The intensity-weighted mean distance of the inflection points of the
    // peaks between start and end that pass the derivative, noise and
    // height tests; 0.0 when none passes.
    double EstimatePeakWidth(int32_t start, int32_t end, int32_t width, double threshSN);
    // The histogram noise level of the second derivative (filter type 8,
    // from order 2 to 3 with the width), never below the noise floor.
    void ComputeNoiseLevel(int32_t width);

    // The two noise floors of a six-value descriptor d: d5 / 2.5 * d3 / d1
    // and 5 d0; 2500 for another length, nothing written.
    static uint32_t NoiseFloorFromDescriptor(const std::vector<double>& descriptor, double* floorA,
                                             double* floorB);
    // The weighted combination of six-value descriptors into one; 2500 when
    // a descriptor does not hold six values or the weights are not one per
    // descriptor, result unchanged.
    static uint32_t CombineNoiseDescriptors(const std::vector<std::vector<double>>& descriptors,
                                            std::vector<double> weights, std::vector<double>& result);

    // --- The search stage.
    // Tests the zero crossing of the first derivative between k - 1 and k:
    // 1 with the entry's borders, position, height and width written; 0 for
    // a height outside [intensityThreshold, maximumIntensity]; -1 when the
    // second derivative is not negative enough or the width not positive.
    int32_t EvaluateCandidate(const CDataFinder& first, const CDataFinder& second, int32_t k, int32_t* left,
                              int32_t* right, double snThreshold, int32_t width, double intensityThreshold,
                              double maximumIntensity, CMSPeakEntry* entry);
    // The width at half height between the two half-level crossings, each
    // side's level measured from its border's intensity; 0.0 for indexes
    // outside the data or fewer than two points.
    double HalfHeightWidth(int32_t top, int32_t left, int32_t right, double height) const;
    // The area between the borders by the area calculator with the
    // parameter's baseline mode (Option1, 0 when unset); NaN when it fails.
    double PeakArea(const CStandardFinderParameter& parameter, int32_t left, int32_t right);
    // The centroid above the level of `levelPercent` between a base and the
    // top i within a window of the width: 0 with the entry's borders,
    // position and height written, -1 when a side reaches the window's end
    // or the maximum intensity.
    int32_t EvaluateCandidateByCentroid(int32_t width, double levelPercent, int32_t top, double base,
                                        double maximumIntensity, CMSPeakEntry* entry);

    // --- The deferred passes over the candidates the search appended last:
    // `tops` holds the top index of each of the last tops.size() entries.
    // Joins neighbours of one unresolved peak and analyses each group once;
    // merged entries and their tops are removed.
    void MergePeakClusters(const CStandardFinderParameter& parameter, std::vector<int32_t>& tops, double p);
    // Moves each candidate to the maximum of a window around its top,
    // analyses it over the whole spectrum and keeps the peaks that do not
    // start inside the one kept before; the list shrinks to those.
    void RecentrePeaks(const CStandardFinderParameter& parameter, const std::vector<int32_t>& tops, double p);

    // --- State.
    CMSPeakList& GetPeakList() { return m_PeakList; }
    const CMSPeakList& GetPeakList() const { return m_PeakList; }
    const CDataFinder& GetFirstDerivative() const { return m_FirstDerivative; }
    const CDataFinder& GetSecondDerivative() const { return m_SecondDerivative; }
    double GetPointsPerUnit() const { return m_dPointsPerUnit; }
    int32_t GetSmoothWidth() const { return m_iSmoothWidth; }
    double GetNoiseLevel() const { return m_dNoiseLevel; }
    double GetNoiseFloor() const { return m_dNoiseFloor; }
    bool UsesNoiseLevel() const { return m_bUseNoiseLevel; }
    bool HasCalibration() const { return m_bHasCalibration; }
    const TransformatorPtr& GetCalibration() const { return m_Calibration; }

private:
    // What one peak analysis of the central service gives: its outputs, and
    // on success the centroid's position on the x axis and the peak's width
    // (the half-height crossings o3 and o4 in x units of the centroid's
    // interval).
    struct SPeakAnalysis
    {
        double centroid = 0.0;
        double height = 0.0;
        double o1 = 0.0;
        double o2 = 0.0;
        double o3 = 0.0;
        double o4 = 0.0;
        double position = 0.0;
        double width = 0.0;
    };
    // The search range and the signal-to-noise threshold of a parameter
    // (values not above 0 count as 1.0).
    struct SSearchSettings
    {
        double low = 0.0;
        double high = 0.0;
        double threshSN = 1.0;
    };
    static SSearchSettings ReadSearchSettings(const CStandardFinderParameter& parameter);
    // The analysis of the peak at *top between left and right on a fresh
    // central service (its first flag set). True when it returns 1 with a
    // centroid whose point and the next lie in the data.
    bool RunPeakAnalysis(int32_t left, int32_t right, int32_t* top, double levelPercent, double base, bool flagB,
                     double noise, const std::vector<uint32_t>* tops, bool flagC, bool flagD,
                     SPeakAnalysis& analysis) const;
    // x at fractional index c by linear interpolation; false when c's point
    // or the next lies outside the data.
    static bool PositionAtIndex(const std::vector<double>& x, double c, double& position);

    // Both derivatives with the width, then the noise level when the
    // constant level is in use.
    void SetUpDerivatives(int32_t width);
    // The iterative width estimate; its width in points.
    int32_t EstimateSmoothWidth(int32_t start, int32_t end, double threshSN);
    // Empties both derivative holders.
    void DropDerivatives();

    double m_dPointsPerUnit = 0.0;
    CMSPeakList m_PeakList;
    CDataFinder m_SecondDerivative;
    CDataFinder m_FirstDerivative;
    bool m_bHasCalibration = false;
    TransformatorPtr m_Calibration;
    int32_t m_iSmoothWidth = 1;
    CArea m_Area{0};
    CBaseLineNoiseHandling m_BaseLineNoise;
    double m_dNoiseLevel = 0.0;
    bool m_bUseNoiseLevel = true;
    double m_dNoiseFloor = 0.0;
    // The work copy of the second derivative that the noise filter runs on,
    // kept between the rounds of the width estimate.
    std::vector<double> m_vNoiseWork;
};

} // namespace KORU::QOR
