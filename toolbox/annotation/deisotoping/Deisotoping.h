// The deisotoping engine behind the WISP-2 finder (finder type 9): one
// object per finder, created on its first search through the creator below
// and kept for the finder's life, run once per search.
//
// One run: the calibrator of the parameter block, the building-block
// isotope patterns (computed once and cached), the width model and the
// working parameters, the peak search of the width model (when the caller
// hands in no peak list), then the main pass (the pattern fit for width
// model 4), the thresholds, the mass range, the conversion into WISP
// records and the deconvolution fit that refines the calibration.
//
// The stages reach the calibrator facade through its existing operations:
// its status through GetCalibrationError and ClearCalibrationError, the
// fractional index of a mass through MassToDIndex, the point indices of
// masses through the vector MassToIndex, the mass width of an index span
// and back through DIndexWidthToMassWidth and MassWidthToDIndexWidth, the
// index range through SetIndexBounds.
//
// Run is virtual so that a test can stand in for the engine through
// SetDeisotopingCreator.
#pragma once

#include "toolbox/annotation/deisotoping/BuildingBlockPatterns.h"
#include "toolbox/annotation/deisotoping/ChargeDetermination.h"
#include "toolbox/annotation/deisotoping/InternalParameters.h"
#include "toolbox/annotation/deisotoping/InternalResults.h"
#include "toolbox/annotation/deisotoping/PatternCorrection.h"
#include "toolbox/annotation/deisotoping/PatternScoring.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CBasePeakFinderResult;
class CCalibrator;
class CPerioTab;
class CWisp2Parameter;
class CWispResult;

// What MainPass answers while it is not built: Run passes it on, and the
// WISP-2 finder reports it as an unknown engine code (499), never as a
// search that found nothing.
inline constexpr uint32_t kDeisotopingNotBuilt = 1;

// Run's return codes (the main pass adds its own: 5, 6, 11, 12, 13).
namespace DEISOTOPING
{
inline constexpr uint32_t kDone = 0;
inline constexpr uint32_t kNoBuildingBlockPatterns = 2;
inline constexpr uint32_t kNoCalibration = 3;
inline constexpr uint32_t kPeakSearchFailed = 4;
inline constexpr uint32_t kNoWidthModel = 9;
// The main pass found no peaks: Run reports success without results.
inline constexpr int32_t kMainPassNoPeaks = 10;
// The size of the charge grid and its scores, made once per engine.
inline constexpr size_t kChargeGridSize = 800;
// The main pass refuses a largest charge whose charge grid (3 x charge + 1
// values) would exceed kMaxChargeGridSize, before it changes anything.
inline constexpr int32_t kChargeGridTooLarge = 9;
// The pattern assignment step: done; done, but the last pattern
// computation failed; the charge grid could not be scored.
inline constexpr uint32_t kAssignDone = 0;
inline constexpr uint32_t kAssignPatternFailed = 2;
inline constexpr uint32_t kAssignChargeFailed = 8;
} // namespace DEISOTOPING

template <class TMass, class TIntensity> class CDeisotoping
{
public:
    using PeakHolder = std::shared_ptr<CBasePeakFinderResult>;
    // Test seam standing in for the pattern search of step 13 of Run
    // (MainPass, or FinalFit for width model 4): while set, Run calls it
    // instead, with the engine (whose result list it fills) and the width
    // model; its code takes the place of MainPass's (ignored for width
    // model 4, as FinalFit answers nothing).
    using PatternSearchSeam = std::function<int32_t(CDeisotoping& engine, uint32_t widthModel)>;
    // Test seam standing in for the deconvolution fit of Run (the
    // arguments of CDeconvolution::Deconvolve: result, calibrator, mode,
    // carrier mass, positive polarity, absolute and relative tolerance).
    using DeconvolutionSeam =
        std::function<uint32_t(CWispResult&, CCalibrator&, uint32_t, double, bool, double, double)>;

    CDeisotoping();
    CDeisotoping(const CDeisotoping&) = delete;
    CDeisotoping& operator=(const CDeisotoping&) = delete;
    virtual ~CDeisotoping();

    // Deisotopes the `count` points of a profile: the masses are read only,
    // the intensities are worked on in place (the peak search writes its
    // baseline-subtracted values into them, the main pass lowers them by
    // every subtracted pattern). `peaks` is the initial peak list (a
    // column-wise peak result) or empty, in which case the engine picks the
    // peaks itself and hands them back through it. The annotated peaks go
    // to `result`, whose records of an earlier run are removed first.
    // Returns 0 on success, else the code of the failing step; exceptions
    // of the stages pass through.
    virtual uint32_t Run(const TMass* masses, TIntensity* intensities, uint32_t count, PeakHolder& peaks,
                         const CWisp2Parameter& parameter, CWispResult& result);

    // Empties the intensity queue, the mass index, the results and the sort
    // permutation; both counts 0. The charge grid lists keep their size.
    void ResetWorkState();
    // The periodic table and the building-block patterns of the parameter
    // block: 0, or 2 when the patterns cannot be computed.
    uint32_t SetUpBuildingBlockPatterns(const CWisp2Parameter& parameter);
    // The results in ascending order of their mass.
    void SortResultsByMass();

    // One WISP record per accepted result, in list order, replacing the
    // records of `wisp`; the calibrator converts the pattern bounds to
    // indices.
    static void ConvertResults(const std::vector<CInternalResults>& results, CCalibrator& calibrator,
                               CWispResult& wisp);

    // --- The peak-search workers, one per width model (PeakSearch*.cpp).
    // Each leaves its peaks in the holder's result (a new column-wise
    // result when the holder is empty), sorted by mass where it says so;
    // false when the parameter block holds no calibration or a finder call
    // fails. None keeps state.
    // Width model 1: the folder-format finder runs the top-hat baseline
    // itself; FT-ICR side peaks are removed.
    static bool FindPeaksIcr(TIntensity* intensities, uint32_t count, PeakHolder& peaks,
                             const CWisp2Parameter& parameter);
    // Width model 5: the baseline-subtracted intensities are written back
    // into the caller's; satellite peaks are removed.
    static bool FindPeaksTof(const TMass* masses, TIntensity* intensities, uint32_t count, PeakHolder& peaks,
                             const CWisp2Parameter& parameter);
    // The same on the masses and intensities of two vectors, the
    // intensities corrected in place: the search needs no copies of its own.
    static bool FindPeaksTofInPlace(const std::vector<TMass>& masses, std::vector<TIntensity>& intensities,
                                    PeakHolder& peaks, const CWisp2Parameter& parameter);
    // Width models 2 and 3, optional switch off: low intensities zeroed,
    // baseline subtracted (written back), the noise level chosen by the
    // character of the spectrum.
    static bool FindPeaksAdaptiveNoise(const TMass* masses, TIntensity* intensities, uint32_t count,
                                       PeakHolder& peaks, const CWisp2Parameter& parameter);
    // Width models 2 and 3, optional switch on: the baseline filter runs
    // over the alternation amplitudes; the caller's intensities stay.
    static bool FindPeaksAlternating(const TMass* masses, TIntensity* intensities, uint32_t count,
                                     PeakHolder& peaks, const CWisp2Parameter& parameter);
    // Width model 4: baseline, running median and the sum peak finder, peak
    // intensities raised to the raw maximum near each peak; the caller's
    // intensities stay.
    static bool FindPeaksSmoothedSum(const TMass* masses, TIntensity* intensities, uint32_t count,
                                     PeakHolder& peaks, const CWisp2Parameter& parameter);
    // The alternation signal: wherever four consecutive strict local maxima
    // of y zig-zag, the spread of their heights at the middle of the run.
    static void AlternationAmplitudes(const std::vector<double>& x, const std::vector<double>& y,
                                      std::vector<double>& positions, std::vector<double>& amplitudes);

    // --- The pattern searches of step 13 of Run.
    // The main deisotoping pass over the peak list (MainPass.cpp): fills
    // the result list; 0, 10 for no peaks, or the code Run passes on (3 no
    // calibrator, 5 a column getter failed, 6 an empty mass range, 9 a
    // largest charge beyond the charge grid's bound, 11 to 13 a column of
    // another length than the masses).
    int32_t MainPass(const TMass* masses, TIntensity* intensities, uint32_t count, PeakHolder& peaks,
                     const CWisp2Parameter& parameter);
    // One attempt to explain the window first..last around the seed by one
    // isotope pattern (AssignPattern.cpp); appends a record. `changed`: a
    // new pattern was accepted; `recorded`: the record describes a pattern
    // attempt. kAssignDone, kAssignPatternFailed or kAssignChargeFailed.
    uint32_t AssignPattern(double basePeakIntensity, double windowLow, double windowHigh,
                           const std::vector<double>& masses, const std::vector<double>& intensities,
                           const std::vector<double>& initialIntensities, const std::vector<double>& areas,
                           const std::vector<double>& widths, const std::vector<double>& signalToNoise,
                           const std::vector<double>& initialNoise, uint32_t first, uint32_t last, uint32_t seed,
                           const CWisp2Parameter& parameter, bool checkBelow, bool& changed, bool& recorded);
    // The window cluster test and its levels (PatternChecks.h).
    static void GetWindowThresholds(double threshold, double& countLevel, double& strongLevel);
    static bool CheckIsotopeWindow(const std::vector<double>& masses, const std::vector<double>& intensities,
                                   const std::vector<double>& initialIntensities,
                                   const std::vector<double>& signalToNoise, double countLevel, double strongLevel,
                                   uint32_t first, uint32_t last, double lowMassLimit);
    // Writes the record's goodness.
    static void ComputeGoodness(CInternalResults& record);
    // Whether the record repeats none of the result list's records.
    bool IsNewPattern(const CInternalResults& record) const;
    // The pattern fit of width model 4: empties and refills the result list.
    void FinalFit(const CBasePeakFinderResult& peaks, std::shared_ptr<IsotopePatternList> patterns,
                  std::vector<CInternalResults>& results, const CWisp2Parameter& parameter);

    // The vectors that hold the masses and intensities the next runs are
    // given (null: none): a run on exactly these lets the peak search work on
    // them in place. The caller keeps them alive while they are set.
    void SetSpectrumStorage(const std::vector<TMass>* masses, std::vector<TIntensity>* intensities)
    {
        m_pMassStorage = masses;
        m_pIntensityStorage = intensities;
    }

    void SetPatternSearchSeam(PatternSearchSeam seam) { m_PatternSearchSeam = std::move(seam); }
    void SetDeconvolutionSeam(DeconvolutionSeam seam) { m_DeconvolutionSeam = std::move(seam); }

    // --- The engine's state, for the stages and for inspection.
    const std::shared_ptr<CPerioTab>& GetPeriodicTable() const { return m_pPeriodicTable; }
    CBuildingBlockIsotopePatternGenerator<TMass, TIntensity>& GetPatternGenerator() { return m_PatternGenerator; }
    const std::shared_ptr<IsotopePatternList>& GetBuildingBlockPatterns() const { return m_pBuildingBlockPatterns; }
    // For a main pass run on its own: the patterns it fits.
    void SetBuildingBlockPatterns(std::shared_ptr<IsotopePatternList> patterns)
    {
        m_pBuildingBlockPatterns = std::move(patterns);
    }
    CIntensityQueue& GetIntensityQueue() { return m_IntensityQueue; }
    std::map<double, uint32_t>& GetMassIndex() { return m_MassIndex; }
    std::vector<double>& GetChargeGrid() { return m_vChargeGrid; }
    std::vector<double>& GetChargeGridScores() { return m_vChargeGridScores; }
    uint32_t& ChargeGridCount() { return m_nChargeGridCount; }
    CInternalParameters& GetInternalParameters() { return m_InternalParameters; }
    const CInternalParameters& GetInternalParameters() const { return m_InternalParameters; }
    std::vector<CInternalResults>& GetResults() { return m_vResults; }
    const std::vector<CInternalResults>& GetResults() const { return m_vResults; }
    uint32_t& AcceptedPatternCount() { return m_nAcceptedPatterns; }
    uint32_t GetAcceptedPatternCount() const { return m_nAcceptedPatterns; }

private:
    // Steps 5 to 8 of Run: the width model and the working parameters; 9
    // for a width definition that is missing or of an unknown kind.
    uint32_t SetUpWidthModel(const CWisp2Parameter& parameter, CCalibrator& calibrator, uint32_t count,
                             uint32_t& widthModel);
    // Step 9 of Run: the worker of the width model; 4 or 9 on failure.
    uint32_t SearchPeaks(uint32_t widthModel, bool optionalSwitch, const TMass* masses, TIntensity* intensities,
                         uint32_t count, PeakHolder& peaks, const CWisp2Parameter& parameter);
    // Steps 14 and 15 of Run: the mass range, the WISP records and the
    // deconvolution.
    void WriteResults(uint32_t widthModel, const CWisp2Parameter& parameter, CCalibrator& calibrator,
                      CWispResult& result);

    // The element table of the building-block patterns; a private copy per
    // computation (SetUpBuildingBlockPatterns).
    std::shared_ptr<CPerioTab> m_pPeriodicTable;
    CBuildingBlockIsotopePatternGenerator<TMass, TIntensity> m_PatternGenerator;
    // The same list object as the generator's container holds.
    std::shared_ptr<IsotopePatternList> m_pBuildingBlockPatterns;
    // Seed queue of the main pass: intensity to peak index.
    CIntensityQueue m_IntensityQueue;
    // Peak mass to peak index.
    std::map<double, uint32_t> m_MassIndex;
    std::vector<double> m_vChargeGrid;
    std::vector<double> m_vChargeGridScores;
    uint32_t m_nChargeGridCount = 0;
    CInternalParameters m_InternalParameters;
    std::vector<CInternalResults> m_vResults;
    uint32_t m_nAcceptedPatterns = 0;
    std::vector<uint32_t> m_vSortPermutation;
    CChargeDetermination<TMass, TIntensity> m_ChargeDetermination;
    // The first scorer serves the peak-list fit; the second is kept for the
    // profile fit, which no stage of a run calls.
    CPatternScoring<TMass, TIntensity> m_PatternScoring;
    CPatternScoring<TMass, TIntensity> m_ProfileScoring;
    PatternSearchSeam m_PatternSearchSeam;
    DeconvolutionSeam m_DeconvolutionSeam;
    const std::vector<TMass>* m_pMassStorage = nullptr;
    std::vector<TIntensity>* m_pIntensityStorage = nullptr;
};

extern template class CDeisotoping<double, double>;

using DeisotopingEngine = CDeisotoping<double, double>;
using DeisotopingCreator = std::shared_ptr<DeisotopingEngine> (*)();

// Installs the creator that CreateDeisotoping uses; null restores the
// engine's own default constructor. Safe from several threads.
void SetDeisotopingCreator(DeisotopingCreator creator);
// A new engine from the installed creator (which may hand out a class
// derived from the engine).
std::shared_ptr<DeisotopingEngine> CreateDeisotoping();

} // namespace KORU::QOR
