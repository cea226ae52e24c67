// The recalibration engine: recalibrates a calibration from the peaks of
// one spectrum. A caller creates an engine, sets its tolerances, installs a
// calibrator (facade or transformator) and reference lists, and runs it over
// the spectrum's peak masses with a method number (0 to 9); the run assigns
// peaks to references, fits and scores candidate recalibrations, keeps the
// best and hands back the recalibrated masses and calibration.
//
// Reference lists: 0 the internal references, 1 the statistical references
// (built from the peaks themselves unless the caller installs them), 3 the
// external references, assigned to the final peaks after every run and never
// fitted. Deviations are relative, in ppm: (reference - peak) / reference x
// 1e6; a peak lies within a tolerance when the absolute deviation is
// strictly below it.
//
// Results (m_nResult, also every run's return value): 0 no recalibration, 1
// recalibrated, 2 recalibrated by an internal or iterative candidate.
// Status (m_nStatus): 0 at every start; 4 the calibrator handed in does not
// convert; 2 method number above 9; 5 no candidate acceptable; the passes
// write their own codes (1 a shift too large, 3 too few matches, 6 a failed
// fit). A calibrator in a calibration mode other than TOF (1), linear (4)
// or TOF2 (12) makes the runs that fit throw std::runtime_error
// "unsupported calibration mode for recalibration".
//
// An engine belongs to one thread; it keeps its state between runs.
#pragma once

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/recalibration/CalibrationTools.h"
#include "toolbox/calibration/recalibration/ReCalibRecords.h"

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace KORU::QOR
{

class CPeakFinderResult;

using ReCalibReferences = std::vector<tagReCalibReference>;

class CReCalibration
{
public:
    CReCalibration();
    CReCalibration(const CReCalibration&) = delete;
    CReCalibration& operator=(const CReCalibration&) = delete;
    virtual ~CReCalibration();

    // --- Settings.
    void SetTolerance(double value) { m_dTolerance = value; }
    double GetTolerance() const { return m_dTolerance; }
    void SetTargetTolerance(double value) { m_dTargetTolerance = value; }
    void SetToleranceFactor(double value) { m_dToleranceFactor = value; }
    void SetIterationParameters(uint32_t count, double narrow, double wide);
    // A 0 is stored as 1.
    void SetMinMatches(uint32_t narrow, uint32_t wide);
    void SetIterationMode(uint32_t value) { m_nIterationMode = value; }
    uint32_t GetIterationMode() const { return m_nIterationMode; }
    void SetFitOption(uint32_t value) { m_nFitOption = value; }
    void SetSpanLimits(double low, double high);
    // 737.502668 to 4336.098236 for window mode 3, else to 3987.847052.
    void SetMassWindow(uint32_t windowMode);
    void SetAssignMode(uint32_t value) { m_nAssignMode = value; }
    void SetLowerMassLimit(double value);
    // Only list 0 is taken; other lists are ignored.
    void SetFixedCoefficient(int32_t list, double value);
    void SetFixCoefficientOnly(int32_t list, bool flag);

    // --- Calibrator.
    // A facade that is not calibrated, or that fails one conversion, makes
    // the engine refuse every later run (status 4); nothing clears that.
    void SetCalibrator(const CCalibrator& calibrator);
    void SetCalibratorFromTransformator(CalibrationTransformatorPtr transformator);
    // Kind 0: linear, mass = index; any other kind: TOF with unit constants.
    void SetDefaultCalibrator(int32_t kind);
    void GetCalibrator(CCalibrator& out) const;
    void GetTransformator(CalibrationTransformatorPtr& out) const;
    uint32_t GetStatus() const { return m_nStatus; }
    // 22 for calibration modes 1, 4 and 12; throws for any other.
    static uint32_t GetDefaultFitOption(const CCalibrator& calibrator);
    // 3 for modes 1 and 4, 5 for mode 12; throws for any other.
    static uint32_t CheckDominantMode(const CCalibrator& calibrator);

    // --- Reference lists and peaks.
    // Masses of magnitude 1e-6 or less are dropped; false for a list other
    // than 0, 1 or 3 (nothing changes).
    bool SetReferenceMasses(uint32_t list, const std::vector<double>& masses);
    // The records with their assignment cleared (state 0, no peak).
    void SetReferenceRecords(uint32_t list, const ReCalibReferences& records);
    void SetPeakMasses(const std::vector<double>& masses);
    // The RMS ppm error of the active list's confirmed assignments, for the
    // peak masses as handed in and for the current ones, over the fraction
    // of smallest current errors; returns m_nResult.
    uint32_t GetRmsError(uint32_t& count, double& rmsMeasured, double& rmsCurrent, double fraction);
    // The text log of the last run.
    std::string GetLog() const { return m_osLog.str(); }

    // --- Runs.
    uint32_t Recalibrate(uint32_t method, std::vector<double>& peakMasses);
    uint32_t RecalibrateWithCalibrator(uint32_t method, std::vector<double>& peakMasses, CCalibrator& calibrator);
    uint32_t RecalibrateTransformator(uint32_t method, std::vector<double>& peakMasses,
                                      CalibrationTransformatorPtr& transformator);
    uint32_t RecalibratePeaks(uint32_t method, std::vector<tagReCalibPeak>& peaks);
    uint32_t RecalibratePeaks(uint32_t method, std::vector<tagReCalibPeak>& peaks, CCalibrator& calibrator);
    uint32_t RecalibratePeaks(uint32_t method, std::vector<tagReCalibPeak>& peaks,
                              CalibrationTransformatorPtr& transformator);
    // The peaks with mass and absolute intensity, recalibrated against the
    // references as list 0; the others keep their mass.
    uint32_t RecalibratePeakList(int32_t method, const ReCalibReferences& references, CPeakFinderResult& peakList);
    uint32_t RecalibratePeakList(int32_t method, ReCalibReferences& references, CPeakFinderResult& peakList,
                                 CCalibrator& calibrator);

    // --- Passes (ReCalibrationAssign.cpp, ReCalibrationScore.cpp,
    // ReCalibrationIterate.cpp).
    // Kind 1 nearest peak, 2 re-check of the stored peak, 3 dominant (first
    // peak in the given order); the assigned peak masses and reference
    // masses in record order; returns the number assigned.
    int32_t AssignReferences(int32_t kind, double tolerance, ReCalibReferences& references,
                             const std::vector<double>& peakMasses, std::vector<double>& assignedPeaks,
                             std::vector<double>& assignedReferences);
    int32_t AssignReferencesInOrder(int32_t kind, double tolerance, ReCalibReferences& references,
                                    const std::vector<double>& peakMasses, std::vector<double>& assignedPeaks,
                                    std::vector<double>& assignedReferences);
    // At most three references (low, high, middle) far enough apart.
    uint32_t SelectDominantReferences(const ReCalibReferences& references, ReCalibReferences& out);
    // 1 when the candidate's masses are credible, else 0 (status 1 or 5).
    uint32_t CheckRecalibration(double shiftLimit, double tolerance, const std::vector<double>& before,
                                const std::vector<double>& after);
    // The positions, ascending, of the values kept once the largest
    // magnitudes are dropped down to the fraction.
    static uint32_t TrimLargestErrors(const std::vector<double>& values, std::vector<uint32_t>& kept,
                                      double fraction);
    double ScoreAssignments(const ReCalibReferences& internal, const ReCalibReferences& statistical,
                            double fraction);
    double ScoreCandidate(double tolerance, const std::vector<double>& masses);
    void BuildStatisticalReferences(uint32_t method, int32_t correction, double tolerance,
                                    const std::vector<double>& peakMasses, const CCalibrator& calibrator,
                                    const ReCalibReferences& input, ReCalibReferences& output, bool startGiven,
                                    double startDeviation);
    uint32_t IterateRecalibration(int32_t kind, double startTolerance, int32_t minMatches, int32_t iterationMode,
                                  uint32_t cycles, double smallestTolerance, int32_t fitOption,
                                  CCalibrator& calibrator, ReCalibReferences& references,
                                  std::vector<double>& peakMasses);

    // --- Read-out of the last run (ReCalibrationReadout.cpp); nothing of
    // the engine changes. List numbers: 0 the internal, 1 the statistical,
    // 3 the external references, 2 the list the accepted recalibration used
    // (none while no recalibration was accepted); any other number chooses
    // nothing.
    // A copy of the chosen list; false, out untouched, when none is chosen.
    bool GetReferenceList(uint32_t list, ReCalibReferences& out) const;
    // One row per record of the chosen list whose peak position lies inside
    // the run's peak masses (its state is not consulted): the peak mass as
    // handed in, its current mass, the reference mass, the record's position
    // in its list and reference - current mass; and the mean of the absolute
    // differences (0.0 without rows). Empty for a list not chosen.
    void GetAssignmentTable(uint32_t list, std::vector<double>& massesBefore, std::vector<double>& massesNow,
                            std::vector<double>& referenceMasses, std::vector<uint32_t>& positions,
                            std::vector<double>& differences, double& meanAbsDifference) const;
    // The same table after a fresh assignment of a copy of the list to the
    // current peak masses at the tolerance (ppm): nearest peak for lists 0
    // and 3, the re-check of the stored peak for list 1.
    void ReassignAndGetAssignmentTable(uint32_t list, double tolerance, std::vector<double>& massesBefore,
                                       std::vector<double>& massesNow, std::vector<double>& referenceMasses,
                                       std::vector<uint32_t>& positions, std::vector<double>& differences,
                                       double& meanAbsDifference);
    // Method, fit option, confirmed references, 0, confirmed references,
    // RMS ppm error of the current masses, 10.0, the same RMS error, RMS ppm
    // error of the masses as handed in (GetRmsError over every confirmed
    // reference); returns the run result.
    uint32_t GetErrorSummary(uint32_t& method, uint32_t& fitOption, uint32_t& count, uint32_t& zero,
                             uint32_t& countAgain, double& rmsCurrent, double& ten, double& rmsCurrentAgain,
                             double& rmsMeasured);

protected:
    // The list selected by a list number, or null.
    std::vector<double>* MassesOf(uint32_t list);
    ReCalibReferences* RecordsOf(uint32_t list);
    const ReCalibReferences* RecordsOf(uint32_t list) const;
    // The read-out's choice: list 2 stands for the active list.
    const ReCalibReferences* ChosenList(uint32_t list, uint32_t* resolved = nullptr) const;
    void FillAssignmentTable(const ReCalibReferences& references, std::vector<double>& massesBefore,
                             std::vector<double>& massesNow, std::vector<double>& referenceMasses,
                             std::vector<uint32_t>& positions, std::vector<double>& differences,
                             double& meanAbsDifference) const;
    bool BeginRun();
    // Installs the calibration, runs when the engine is valid and hands the
    // calibration back after the run.
    uint32_t RunInstalled(const std::function<void()>& install, const std::function<uint32_t()>& run,
                          const std::function<void()>& handBack);
    uint32_t RunFitOption();
    void LogNoCalibrator();
    void LogResult();
    uint32_t ExpectedMassPath(uint32_t method, std::vector<double>& peakMasses);
    uint32_t SingleIteration(uint32_t method, std::vector<double>& peakMasses);
    uint32_t CandidateSearch(std::vector<double>& peakMasses);
    // Hands the run's peak masses back, assigns the external references to
    // them, logs the result and returns it.
    uint32_t FinishRun(std::vector<double>& peakMasses);
    void AssignNearest(double tolerance, ReCalibReferences& references, const std::vector<double>& peakMasses,
                       std::vector<double>& assignedPeaks, std::vector<double>& assignedReferences, int32_t& count);

    std::vector<double> m_vIntRefMasses;
    std::vector<double> m_vStatRefMasses;
    std::vector<double> m_vExtRefMasses;
    std::vector<double> m_vOrigPeakMasses;
    std::vector<double> m_vPeakMasses;
    ReCalibReferences m_vIntRefs;
    ReCalibReferences m_vDomRefs;
    ReCalibReferences m_vStatRefs;
    ReCalibReferences m_vExtRefs;
    bool m_bStatRefsGiven = false;
    uint32_t m_nActiveRefList = 2;
    std::vector<tagReCalibPeak> m_vPeaks;
    double m_dFixedCoefficient = 0.0;
    bool m_bFixCoefficient = false;
    bool m_bFixCoefficientOnly = false;
    double m_dMassWindowLow = 737.502668;
    double m_dMassWindowHigh = 3987.847052;
    uint32_t m_nIterationMode = 0;
    uint32_t m_nAssignMode = 2;
    CCalibrator m_Calibrator;
    CCalibrator m_OrigCalibrator;
    uint32_t m_nMethod = 0;
    double m_dTolerance = 320.0;
    double m_dToleranceFactor = 0.5;
    uint32_t m_nMaxIterations = 5;
    double m_dMinToleranceNarrow = 30.0;
    double m_dMinToleranceWide = 50.0;
    uint32_t m_nMinMatchesNarrow = 1;
    uint32_t m_nMinMatchesWide = 10;
    double m_dSpanLimitLow = 500.0;
    double m_dSpanLimitHigh = 1000.0;
    uint32_t m_nFitOption = 0;
    uint32_t m_nResult = 0;
    uint32_t m_nStatus = 0;
    bool m_bCalibratorValid = true;
    std::ostringstream m_osLog;
    double m_dLowerMassLimit = 0.0;
    bool m_bLowerMassLimitSet = false;
    double m_dTargetTolerance = 30.0;
    bool m_bLinearToleranceStep = false;
};

} // namespace KORU::QOR
