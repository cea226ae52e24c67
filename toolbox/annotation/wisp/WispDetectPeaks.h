// The second WISP stage (type id 34, stage 2): peak detection. It drives
// the search candidate by candidate: two work copies of the intensities, the
// candidate lists from a sum peak finder, then the loop that takes the
// strongest remaining candidate, has the WISP peak and the peak fit stages
// annotate and fit it, and keeps or discards the record.
//
// Fields of the WISP record that detection reads under the pipeline's names:
// the model profile is m_vIntensityExtra1 (values at the data points from
// the left index m_dWispLeftIndex on), the related flag m_bFlagExtra2 with
// m_bHasFlagExtra2 as "the relation test ran". The post-processing reads
// Area from m_dWispArea, lind and rind from m_dWispLeftIndex and
// m_dWispRightIndex and ind as m_nWispIndex; where it writes them it writes
// the peak-record fields of the same value as well (m_dArea, m_dLeftIndex,
// m_dRightIndex, m_nIndex), as the peak fit does, so that both stay equal.
//
// The candidate choice serves the strongest point from a maximum structure
// over the working peak list (CWispPeakPointMaxima) instead of a scan of the
// list per call; the structure follows every change the stage makes to a
// point's intensity or usable flag. SetPlainScans(true) makes the stage scan
// the list instead, for comparison runs.
#pragma once

#include "toolbox/annotation/wisp/WispImpParameter.h"
#include "toolbox/annotation/wisp/WispPeakPointMaxima.h"
#include "toolbox/annotation/wisp/WispStageVector.h"
#include "toolbox/annotation/wisp/WispWorkspace.h"
#include "toolbox/core/WispRecord.h"
#include "toolbox/numerics/Fft.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CSumPeakFinderParameter;
class CWispParameter;
class CPatternFunctor;
class CWispResult;
class CPeakFinderResult;

class CWispP_DetectPeaks : public CWispImpParameter
{
public:
    static constexpr uint32_t kTypeId = 34;

    CWispP_DetectPeaks() : CWispImpParameter(2) {}
    // A copy owns a copy of the output vector when the source owned its
    // own, and writes into the caller's vector the source was given.
    CWispP_DetectPeaks(const CWispP_DetectPeaks&) = default;
    CWispP_DetectPeaks& operator=(const CWispP_DetectPeaks&) = default;
    ~CWispP_DetectPeaks() override = default;

    uint32_t GetType() const override { return kTypeId; }
    std::unique_ptr<CParameter> Clone() const override { return std::make_unique<CWispP_DetectPeaks>(*this); }

    // Stores the settings of the search and returns 1. The output vector is
    // the caller's when given (never deleted here), else the stage's own,
    // made once and kept from search to search while no caller's vector
    // replaces it. A relative threshold below
    // 0 or above 100 (or not a number) is stored as 0; a maximum intensity
    // not above the minimum as 2^1023.
    virtual uint32_t SetUp(CWispRunContext& context, std::vector<double>* detectOut, uint32_t maxPeaks,
                           double relThreshold, double threshSN, double minIntensity, double maxIntensity,
                           uint32_t lowIndex, uint32_t highIndex);

    // The search of one spectrum. 1 on success (also when the loop ended on
    // a failed subtraction); 417 without an output vector, workspace or
    // work arrays; 414 without abscissa or intensities, for an empty
    // spectrum or one with more abscissa values than intensities or fewer;
    // the status of the baseline rerun or of the sum peak finder when not 1.
    // The base peak of the relative threshold starts at 0 in every search.
    uint32_t Do_DetectPeaks(CWispRunContext& context) override;

    // Blanks every run of points above the minimum intensity around a point
    // above the maximum intensity, with the lower border point, between the
    // low and the high index (the high one excluded).
    void BlankSaturatedRegions(std::vector<double>& y) const;

    // --- The candidate searches: the sum peak finder's peaks as the
    // workspace's three peak lists, sorted by mass. 1, or the finder's
    // status when it fails (the lists then stay empty).
    uint32_t FindCandidatesAutoCorrelated(CWispRunContext& context);
    uint32_t FindCandidatesSegmented(CWispRunContext& context);
    uint32_t FindCandidatesInRange(CWispRunContext& context);
    uint32_t FindCandidatesNoiseScaled(CWispRunContext& context);
    // The search of the kind of spectrum.
    uint32_t FindCandidates(CWispRunContext& context);
    // Builds the maximum structure over the working peak list as it is.
    void IndexCandidates(const CWispWorkspace& workspace);

    // --- The candidate choice.
    // The strongest remaining point that stands out of the noise: 1 with its
    // index, its data index and the work copy there, or 411 when none is
    // left. A point chosen five times in a row loses its usable flag; a
    // point whose data index lies outside the data is set to 0 and passed.
    uint32_t NextCandidate(CWispRunContext& context, std::vector<double>& work, int32_t& peakIndex,
                           uint32_t& clickIndex, double& intensity);
    // Clears the neighbourhood of the point (ClearCandidateRegion at its
    // position with the mass width).
    void DiscardCandidate(std::vector<tagWispPeakPoint>& list, std::vector<double>& work, int32_t peakIndex,
                          double width, CWispWorkspace& workspace);
    // Sets the work copy to 0 over the mass width around the position (at
    // least ten points when the width spans less than one) and the points
    // of the list inside it to intensity 0.
    void ClearCandidateRegion(std::vector<tagWispPeakPoint>& list, CWispWorkspace& workspace,
                              std::vector<double>& work, double width, double position);
    // Whether the annotated and fitted record goes into the result.
    void AcceptCandidate(CWispRunContext& context, tagWispFinderResult& record, bool& found);
    // Adds the current record's model profile to the output vector and takes
    // 1.2 times its height above its first value out of the work copy and
    // the points under it. 1; 417 without an output vector. A record
    // without a profile, or with a left index that is not a number, keeps
    // the data as they are.
    uint32_t SubtractAcceptedPattern(CWispRunContext& context);

    // --- The relation test: sets the record's related flag when it lies a
    // listed mass difference (within 0.2) from a result record of higher
    // signal to noise; the flag "tested" always.
    void TestCandidateRelation(CWispRunContext& context, tagWispFinderResult& record) const;
    // The same with the differences between two listed differences added.
    void TestCandidateRelationByPairs(CWispRunContext& context, tagWispFinderResult& record) const;
    // The listed differences followed by every difference[i] - difference[j]
    // (j < i) that no listed difference lies within 0.020000000000000004 of.
    static std::vector<double> ExtendMassDifferences(const std::vector<double>& differences);

    // --- Post-processing of the accepted records: steps that run once the
    // candidate loop has ended, each on the records of the finder's result.
    // Virtual so that a test can stand in for each step.

    // Everything after the candidate loop, in this order: the completion
    // of related records (MassDifferenceList set, kinds 1, 2, 4, 6, 10),
    // the joint refit (for kinds 5 to 7 rated, pruned by goodness and
    // refitted once more; for kinds 1 and 2 pruned by shape), the related
    // values or groups, the rating, the related flags with the goodness,
    // neighbour and threshold filters, the best records by Option9, the
    // model spectrum and the mass corrections. Groups are rebuilt before
    // they are flagged when they were not built over the current records.
    virtual void PostProcessRecords(CWispRunContext& context);

    // Goodness from the residuals of each record's model profile against
    // the model spectrum: 1; 1 for no records (nothing written); 417
    // without output vector or workspace. RatePeaks scales by ACSN, marks
    // broad records and then runs PruneAndRescaleRatedPeaks; the width form
    // penalises broad and narrow records and clears the charge certainty of
    // a low goodness. Profile points off the spectrum are not counted.
    virtual uint32_t RatePeaks(CWispRunContext& context);
    virtual uint32_t RatePeaksByWidth(CWispRunContext& context);
    // The list steps of RatePeaks on rated records: neighbours of broad
    // records rejected (and removed with Option3), every goodness rescaled
    // by the agreement of the record's fitted shape with the others', and
    // the goodness list. A zero sum of goodness values leaves the goodness
    // as it is; a zero mean uncertainty makes its term 1.
    static void PruneAndRescaleRatedPeaks(const CWispParameter& parameter, std::vector<tagWispFinderResult>& records);
    // Remove records beside a much better (by goodness) or much stronger
    // and differently wide (by shape) record; 1, 417 without a result.
    virtual uint32_t PruneNeighboursByGoodness(CWispRunContext& context);
    virtual uint32_t PruneNeighboursByShape(CWispRunContext& context);

    // The joint refit of the records' pattern models against the
    // detection's unchanged intensities: records whose index ranges lie
    // less than 5 points apart are fitted together (one position and one
    // intensity factor each); every record is moved to its position,
    // scaled by its factor below 10, given its model profile over its range
    // (cut to the data), and the profiles are summed into the detection
    // vector. Status 1; 417 when a model cannot be made (the error passes);
    // 407 when a record's masses could not be converted (that record has
    // no profile, the others go on). A record without pattern lines takes
    // no part.
    virtual void EnhanceResults(uint32_t kind, CWispResult& result, TransformatorPtr transformator,
                                std::vector<double>& detectOut, const std::vector<double>& work,
                                const std::vector<double>& y, uint32_t& status);
    // The fitted position and intensity factor of every record, from its
    // first pattern mass and 1.0. A fitted position off its group's mass
    // axis gives factor 0; one that is not a number keeps its start with
    // factor 0.
    virtual void FitPatternGroups(const std::vector<tagWispFinderResult>& records,
                                  const TransformatorPtr& transformator, const std::vector<double>& work,
                                  std::vector<double>& positions, std::vector<double>& factors, uint32_t& status);
    // The groups of the refit over the records' index ranges (left and
    // right, in record order): the end (exclusive) of each group; a record
    // joins the group of the one before when its range begins less than 5
    // points after that one's end.
    static std::vector<size_t> PatternGroupEnds(const std::vector<int64_t>& left, const std::vector<int64_t>& right);
    // The groups of PatternGroupEnds with every group of more than
    // maxMembers records cut, again and again, at the widest gap between
    // neighbours (left[k] - right[k - 1]; of equal gaps the one nearest the
    // group's middle) until no part holds more than maxMembers; shorter
    // groups stay as they are. The ends, in record order.
    static std::vector<size_t> BoundedPatternGroupEnds(const std::vector<int64_t>& left,
                                                       const std::vector<int64_t>& right,
                                                       const std::vector<size_t>& ends, size_t maxMembers);
    // The most records fitted jointly: a dense fit of more takes seconds to
    // hours and, over a whole noisy spectrum, gigabytes.
    static constexpr size_t kMaxJointPatterns = 40;
    // One fitted member: position p and factor f against the group's mass
    // axis [first, last] into the record's position and factor.
    static void TakeFittedPattern(double p, double f, double first, double last, double& position, double& factor);

    // The record's isotope-pattern model: Gaussian lines of width
    // m_dWidthExtra2 when tauEMG is 0, else EMG lines of sigmaEMG and
    // tauEMG, at the pattern masses with the pattern intensities. Null for
    // a record without pattern lines, which takes part in no model.
    // Errors of the model's constructor pass.
    static std::unique_ptr<CPatternFunctor> MakePatternModel(const tagWispFinderResult& record);
    // The detection vector rebuilt as the sum of the records' pattern
    // models, each (moved to its EMG mass) over its own index range cut to
    // the vector. Status 1; 417 without output vector or transformator, or
    // when a model cannot be made (the vector then holds the records
    // before). The records are not changed.
    virtual void BuildModelSpectrum(CWispRunContext& context, uint32_t& status);

    // Related records and the result filters. FlagRelatedPeaks marks a
    // record related when a record of higher signal to noise lies a listed
    // difference (within 0.2) away; with Option5 it runs FlagRelatedGroups,
    // which marks every record of a group with at least max(n, 1) partners
    // above m_dThreshSN besides its base (n: Option6, else the number of
    // differences - 1). Nothing without MassDifferenceList.
    virtual void FlagRelatedPeaks(CWispRunContext& context);
    virtual void FlagRelatedGroups(CWispRunContext& context);
    // The groups of the records at the differences 0.0, then the listed
    // ones; a group needs a partner besides its base (max(n, 1) + 1
    // members).
    virtual void GroupRelatedPeaks(const CWispResult& result, const std::vector<double>& differences, uint32_t n,
                                   double tolerance, std::vector<std::vector<int32_t>>& groups) const;
    // Removes unrelated records below the goodness threshold.
    virtual void FilterByGoodness(CWispRunContext& context, double threshold);
    // Removes records beside a much better one and records that fail the
    // intensity and signal-to-noise thresholds (related ones against
    // Option4, default 2.0).
    virtual void FilterNeighbours(CWispRunContext& context);
    // The thresholds alone.
    virtual void FilterByThresholds(CWispRunContext& context);
    // Adds each record's mass correction to its masses; status 1.
    virtual void ApplyMassCorrections(CWispRunContext& context, uint32_t& status);
    // GroupRelatedPeaks over the result with MassDifferenceList, n as
    // above and 0.2 into the stage's groups; nothing without the list.
    void RegroupRelatedPeaks(CWispRunContext& context);
    // The groups as the last GroupRelatedPeaks of the stage left them.
    const std::vector<std::vector<int32_t>>& GetRelatedGroups() const { return m_RelatedGroups; }

    // Related peaks. AnnotateRelatedPeaks stores in each record the
    // intensities and areas of the records at the (positive) differences
    // above it. The completion appends, where a related record is expected
    // but missing, a copy of the base record moved by the difference (its
    // masses, mass and index bounds): AddMissingGroupMembers per group of
    // the stage (from its strongest member), AddMissingRelatedPeaks per
    // record in mass order. Index bounds of a copy are cut to the data.
    virtual void AnnotateRelatedPeaks(CWispResult& result, std::vector<double> differences, bool option5,
                                      double tolerance);
    virtual void AddMissingGroupMembers(TransformatorPtr transformator, CWispResult& result,
                                        std::vector<double> differences, double tolerance);
    virtual void AddMissingRelatedPeaks(TransformatorPtr transformator, CWispResult& result,
                                        std::vector<double> differences, double tolerance);
    // The record moved by d as the completion moves it.
    tagWispFinderResult ShiftedRecord(const Koru::WUN::ICalibrationTransformator& transformator,
                                      const tagWispFinderResult& source, double d) const;

    // True: the candidate choice scans the list instead of the structure.
    void SetPlainScans(bool plain) { m_bPlainScans = plain; }

    // The output vector (null before the first SetUp).
    std::vector<double>* GetDetectOut() const { return m_DetectOut.Get(); }
    bool OwnsDetectOut() const { return m_DetectOut.Owns(); }
    double GetRelThreshold() const { return m_dRelThreshold; }
    double GetMaxIntensity() const { return m_dMaxIntensity; }
    double GetMinIntensity() const { return m_dMinIntensity; }
    double GetThreshSN() const { return m_dThreshSN; }
    uint32_t GetMaxPeaks() const { return m_nMaxPeaks; }
    uint32_t GetPoints() const { return m_nPoints; }
    uint32_t GetLowIndex() const { return m_nLowIndex; }
    uint32_t GetHighIndex() const { return m_nHighIndex; }
    double GetBasePeak() const { return m_dBasePeak; }
    uint32_t GetLastPeakIndex() const { return m_nLastPeakIndex; }
    uint32_t GetRepeatCount() const { return m_nRepeatCount; }

protected:
    // Sets a point's intensity and usable flag and, for the working peak
    // list, its entry of the maximum structure.
    void SetPoint(CWispWorkspace& workspace, std::vector<tagWispPeakPoint>& list, size_t index, double intensity,
                  uint8_t usable);

    CWispStageVector m_DetectOut;
    double m_dRelThreshold = 0.0;
    double m_dMaxIntensity = kWispHalfMaxDouble;
    double m_dMinIntensity = 0.0;
    double m_dThreshSN = 2.0;
    uint32_t m_nMaxPeaks = 100;
    uint32_t m_nPoints = 0;
    uint32_t m_nHighIndex = 0;
    uint32_t m_nLowIndex = 0;
    double m_dBasePeak = 0.0;
    // The FFT front of the autocorrelated search.
    CFFT<double, double> m_FFT2;
    uint32_t m_nLastPeakIndex = 0;
    uint32_t m_nRepeatCount = 0;
    std::vector<std::vector<int32_t>> m_RelatedGroups;
    CWispPeakPointMaxima m_Maxima;
    bool m_bPlainScans = false;

private:
    // The common frame of the four searches: the baseline choice, the
    // finder's settings, the run and its peaks.
    uint32_t RunSumFinder(CWispRunContext& context, CSumPeakFinderParameter& parameter, const std::vector<double>* x,
                          std::vector<double> y, CPeakFinderResult& result);
    void ChooseBaseLine(CWispRunContext& context, CSumPeakFinderParameter& parameter, int32_t topHatPreset,
                        uint32_t variant) const;
    void StoreCandidates(CWispWorkspace& workspace, std::vector<tagWispPeakPoint> points);
    // The strongest point the choice may take, by structure or by scan.
    int32_t ChoosePoint(CWispRunContext& context);
};

} // namespace KORU::QOR
