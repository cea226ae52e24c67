// The deconvolution calibration: recalibrates a calibrator from the
// charge-annotated peaks of one spectrum, without reference masses. Peaks of
// one molecule at several charge states must share one neutral mass; peaks
// of one charge a residue mass apart must be exactly that far apart. The
// peaks are grouped by neutral mass into charge-state patterns, the
// calibrator's shift constant (the ICR offset B) is fitted so that the
// neutral masses of each pattern agree, optionally its scale constant (the
// ICR constant C) from residue distances, then peaks annotated one or two
// isotopes off are corrected and every pattern gets its deconvoluted peaks.
// Peak masses follow every change of the calibrator.
//
// WISP record fields read and written here, by the names of the
// deconvolution: `charge` m_nCharge (it qualifies with m_bHasCharge),
// `patternIndex` m_nExtra6, `isotopeMz` m_vMassExtra2, `isotopeIntensities`
// m_vIntensityExtra3; of the pattern record `neutralMass` the fitted value,
// `ionMass` the fitted mass, `deviationPpm` the relative error, `deviation`
// the standard error (tagWispPatternRecord's aliases).
#pragma once

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/core/DoubleFunctor.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace KORU::QOR
{

class CWispResult;
struct tagWispFinderResult;

// Neutral mass (ascending, equal keys in insertion order) to the index of a
// WISP record.
using NeutralMassMap = std::multimap<double, uint32_t>;
using ResiduePairs = std::vector<std::pair<uint32_t, uint32_t>>;

namespace DECONVOLUTION
{
inline constexpr uint32_t kDone = 0;
inline constexpr uint32_t kNoShiftRange = 2;
inline constexpr uint32_t kNoScaleRange = 4;
inline constexpr uint32_t kTooFewResiduePairs = 6;
inline constexpr double kIsotopeSpacing = 1.00235;
} // namespace DECONVOLUTION

// The neutral mass of a record with a set mass and charge: |z| m - |z| p
// for positive ions, |z| m + |z| p for negative ones (p the carrier mass);
// false for a record that does not qualify.
bool NeutralMassOf(const tagWispFinderResult& record, double carrier, bool positive, double& mass);
// The singly charged ion of a neutral mass: M + p, or M - p for negative
// ions.
double IonMassOf(double neutralMass, double carrier, bool positive);

class CDeconvolution
{
public:
    CDeconvolution() = default;
    virtual ~CDeconvolution() = default;

    // Mode 0 groups and evaluates only, 1 fits the shift, 2 also iterates
    // scale and shift fits (other modes act as 1). w1 absolute and w2
    // relative (ppm) tolerances. 0 done, 2 no shift range, 4 no scale
    // range, 6 (mode 2) fewer than 4 residue pairs.
    uint32_t Calibrate(CWispResult& result, CCalibrator& calibrator, uint32_t mode, double carrier, bool positive,
                       double w1, double w2) const;
    uint32_t Deconvolve(CWispResult& result, CCalibrator& calibrator, uint32_t mode, double carrier, bool positive,
                        double w1, double w2) const
    {
        return Calibrate(result, calibrator, mode, carrier, positive, w1, w2);
    }

    void BuildNeutralMassMap(const CWispResult& result, NeutralMassMap& map, double carrier, bool positive) const;
    // Groups the map into patterns, fits as the mode says, splits and
    // evaluates the patterns. A scale-and-shift cycle whose shift fit comes
    // out worse is undone: calibrator and masses as before the cycle.
    uint32_t RunPass(CWispResult& result, const NeutralMassMap& map, CCalibrator& calibrator, uint32_t mode,
                     double carrier, bool positive, double w1, double w2, double& massSpread,
                     double& relativeSpread) const;

    // --- Pattern statistics (DeconvolutionPatterns.cpp).
    // Each pattern's neutral and ion mass, deviation, sums; F and G the
    // intensity-weighted root mean squares of the multi-member patterns'
    // deviations in mass units and in ppm.
    void EvaluatePatterns(CWispResult& result, const double& carrier, bool positive, double& massSpread,
                          double& relativeSpread) const;
    // A pattern holding one charge state twice is dissolved into single
    // patterns, appended at the end.
    void SplitMixedChargePatterns(CWispResult& result) const;

    // --- Fits (DeconvolutionFits.cpp).
    // 0, or 2 when the calibrator has no shift range (nothing changed).
    uint32_t FitShift(CWispResult& result, CCalibrator& calibrator, double& quality, double carrier,
                      bool positive) const;
    // The masses of the members of multi-member patterns (membersOnly), or
    // every peak of the result, moved from one calibration to the other.
    void ApplyCalibrationChange(CWispResult& result, const CCalibrator& from, const CCalibrator& to,
                                bool membersOnly) const;
    static void GetResidueMasses(std::vector<double>& masses);
    void CollectResidueDistances(const CWispResult& result, const NeutralMassMap& map,
                                 const std::vector<double>& residues, std::vector<double>& acceptedResidues,
                                 ResiduePairs& acceptedPairs, double w1, double w2) const;
    // 0; 4 without scale range, 6 with fewer than 4 residue pairs (nothing
    // changed in either case).
    uint32_t FitScale(CWispResult& result, const NeutralMassMap& map, CCalibrator& calibrator, double& fitValue,
                      double& meanDeviation, double carrier, bool positive, double w1, double w2) const;

    // --- Isotope offsets and deconvoluted peaks (DeconvolutionPatterns.cpp).
    void CorrectIsotopeOffsets(CWispResult& result, bool& changed) const;
    void MovePatternPeaks(CWispResult& result, bool& changed, uint32_t keep, uint32_t correct, double shift) const;
    void BuildDeconvolutedPeaks(CWispResult& result, double carrier, bool positive) const;
};

// The shift fit's objective: F of the patterns with the members' masses
// moved to the calibration with the trial shift. Works on copies made when
// the fit starts.
class CDeCALFunctor : public CDoubleFunctor
{
public:
    CDeCALFunctor(const CWispResult& result, const CCalibrator& calibrator, double carrier, bool positive);
    ~CDeCALFunctor() override;
    double Value(double x) override;
    // One value per input; the output must be at least as long.
    uint32_t Values(const std::vector<double>& x, std::vector<double>& out) override;

private:
    std::unique_ptr<CWispResult> m_pResult;
    CCalibrator m_Calibrator;
    double m_dCarrier;
    bool m_bPositive;
};

// The scale fit's objective: the weighted mean squared deviation of the
// accepted residue distances at the trial scale.
class CDistCALFunctor : public CDoubleFunctor
{
public:
    CDistCALFunctor(const CWispResult& result, const CCalibrator& calibrator, const std::vector<double>& residues,
                    const ResiduePairs& pairs, double carrier, bool positive);
    double Value(double x) override;
    uint32_t Values(const std::vector<double>& x, std::vector<double>& out) override;
    // The mean signed deviation of the last evaluation.
    double GetMeanDeviation() const { return m_dMeanDeviation; }

private:
    double m_dMeanDeviation = 0.0;
    const CWispResult& m_Result;
    const CCalibrator& m_Calibrator;
    const std::vector<double>& m_vResidues;
    const ResiduePairs& m_vPairs;
    double m_dCarrier;
    bool m_bPositive;
};

} // namespace KORU::QOR
