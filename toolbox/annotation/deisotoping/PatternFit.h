// The pattern fit of the deisotoping, the road that spectra of the linear,
// PSD and KITE calibration modes take: the peaks from 130.0 upwards are cut
// into clusters, every peak of a cluster anchors one candidate isotope
// pattern, the candidates' patterns form the columns of a matrix whose rows
// are the cluster's peaks plus predicted pattern peaks that were not
// observed, and a non-negative least-squares fit of the observed
// intensities decides which candidates become results.
//
// The engine's stage (CDeisotoping::FinalFit) calls these steps in order.
// They keep no state and are free functions of their own, so that each
// step is tested on plain arrays and fake patterns.
#pragma once

#include "toolbox/chemistry/isotopes/IsotopePatternsContainer.h"
#include "toolbox/numerics/DenseMatrix.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CBasePeakFinderResult;
class CInternalResults;
class CWisp2Parameter;

namespace PatternFit
{

// The mass gap that separates clusters, their size limit, the low-mass
// range that is not fitted and the mass tolerances of the pattern
// placement.
inline constexpr double kClusterMassGap = 5.0;
inline constexpr uint64_t kClusterSizeLimit = 100;
inline constexpr double kLowMassEnd = 130.0;
inline constexpr double kHighMassEnd = 1.7976931348623157e308;
inline constexpr double kPlacementTolerance = 0.3;
// The isotope spacing of the suppression tests.
inline constexpr double kIsotopeStep = 1.00235;

// Peak indices in ascending order, never empty.
using Cluster = std::vector<uint64_t>;
using ClusterList = std::vector<Cluster>;
// One charge list per high-mass peak.
using ChargeLists = std::vector<std::vector<uint32_t>>;

// ---- Clustering

// Cuts the peaks into runs whose mass steps stay below the gap; a step of
// exactly the gap starts a new cluster, a NaN step never does. Replaces the
// list.
void SplitAtMassGaps(const std::vector<double>& masses, double gap, ClusterList& clusters);
// Appends the pieces of one cluster of more than `sizeLimit` peaks, cut at
// its weakest peaks (the first on ties): one cut for a cluster shorter than
// sizeLimit + minimumPiece, repeated cuts (last piece at most sizeLimit + 1)
// otherwise; a cluster of at most 2 minimumPiece peaks stays whole.
void SplitLargeCluster(const std::vector<double>& intensities, uint64_t sizeLimit, uint64_t minimumPiece,
                       const Cluster& cluster, ClusterList& pieces);
// SplitAtMassGaps, then every cluster above the size limit split. A size
// limit of 0 counts as 1.
void ClusterPeaks(const std::vector<double>& masses, const std::vector<double>& intensities, double gap,
                  uint64_t sizeLimit, ClusterList& clusters);

// ---- Candidate pattern matrix

struct tagFitCandidate
{
    // The pattern's monoisotopic reference mass, re-anchored to the
    // observed peaks.
    double referenceMass = 0.0;
    // The mean observed step between consecutive matched pattern peaks.
    double spacing = std::numeric_limits<double>::quiet_NaN();
    uint32_t charge = 0;
    // Position of the pattern in the building-block patterns.
    uint32_t patternIndex = 0;
    // m/z values; matched positions replaced by their observed masses when
    // the candidate is re-anchored.
    std::vector<double> patternMasses;
    // Relative, largest 1. Empty when the pattern could not be computed:
    // such a candidate has a column of zeros and takes part in nothing.
    std::vector<double> patternIntensities;
    // Per pattern position, the mass of the matrix row it lands on.
    std::vector<double> matchedMasses;
};

// True for a candidate whose pattern was computed and placed.
inline bool IsPlaced(const tagFitCandidate& candidate) { return !candidate.patternIntensities.empty(); }

// One candidate per cluster position, charge of its peak's charge list and
// building-block pattern; the matrix has a row per cluster peak and per
// extra row, a column per candidate. The observed vector holds the cluster
// intensities, then 0 for each extra row; the row masses the cluster masses,
// then the extra-row masses. The columns are gathered first and the matrix
// laid out once.
void BuildPatternMatrix(std::shared_ptr<const IsotopePatternList> patterns, const std::vector<double>& masses,
                        const std::vector<double>& intensities, const ChargeLists& charges, const Cluster& cluster,
                        double lowerTolerance, double upperTolerance, DenseMatrix& matrix,
                        std::vector<tagFitCandidate>& candidates, std::vector<double>& rowMasses,
                        std::vector<double>& observed);

// Lays one candidate's pattern over the cluster with its most intense peak
// `mi` on cluster position k; fills rowIndices (cluster position or -1),
// extraIndices (position in extraRows or -1; new extra rows appended),
// values (the pattern intensities) and the candidate.
void PlacePattern(const CIsotopePatternAttributes& pattern, int32_t k, uint32_t mi, double lowerTolerance,
                  double upperTolerance, const std::vector<double>& clusterMasses,
                  const std::vector<double>& clusterIntensities, std::vector<int32_t>& rowIndices,
                  std::vector<double>& extraRows, std::vector<int32_t>& extraIndices, std::vector<double>& values,
                  tagFitCandidate& candidate);

// Mean of masses[row[i]] - masses[row[i - 1]] over the positions where
// both are matched; NaN when there is no such pair.
double MeanMatchedSpacing(const std::vector<int32_t>& rowIndices, const std::vector<double>& masses);

// Moves the candidate's reference mass onto the observed peaks (whole
// spacings below its anchor peak) and its matched pattern masses onto the
// observed masses. Nothing changes without a spacing.
void AnchorCandidateToPeaks(tagFitCandidate& candidate, const std::vector<int32_t>& rowIndices);

// The positions of the lowest and the highest mass of the sorted masses
// inside [lower, upper], searched from `start`; -1 when there is none.
void FindMassWindow(const std::vector<double>& masses, double lower, double upper, int32_t start, int32_t& lowest,
                    int32_t& highest);

// The most intense peak inside [lower, upper] among those no farther from
// the target than 3 times the nearest; -1 when there is none.
void PickWindowPeak(const std::vector<double>& masses, const std::vector<double>& intensities, double lower,
                    double upper, double target, int32_t start, int32_t& picked);

// ---- Suppression and amplitudes

// Sets the solution of dominated candidates to 0: a weak neighbour of a
// much stronger one, a weak candidate one isotope step from a stronger one
// above 1000.0, and a candidate on one of the first isotope positions of an
// earlier one that predicts more there. The misfit is not read.
void SuppressShadowCandidates(const std::vector<tagFitCandidate>& candidates, const DenseMatrix& matrix,
                              DenseVector& solution, const DenseVector& misfit);

// The fitted value of each candidate, or, for a column that shares no row
// with another column, the largest observed intensity of its rows (at
// least 0.0).
void ComputeCandidateAmplitudes(const std::vector<tagFitCandidate>& candidates, const DenseMatrix& matrix,
                                const DenseVector& solution, const std::vector<double>& observed,
                                std::vector<double>& amplitudes);

// ---- Results and acceptance

// The five columns of the peaks of one mass range, in peak-list order.
struct CPeakColumns
{
    std::vector<double> mass;
    std::vector<double> fwhm;
    std::vector<double> intensity;
    std::vector<double> area;
    std::vector<double> signalToNoise;
};

// Whether a range's upper bound belongs to it.
enum class UpperBound
{
    Inclusive,
    Exclusive
};

// The peaks with lower <= mass <= upper (mass < upper for an exclusive
// upper bound); a NaN mass is dropped, NaN in the other fields copied.
// Returns the number of peaks written.
uint64_t CollectPeakColumns(const CBasePeakFinderResult& peaks, double lower, double upper, CPeakColumns& columns,
                            UpperBound upperBound = UpperBound::Inclusive);

// score(s) = sqrt(atan(s) / (pi / 2)) for s > 0, and 0 for s <= 0 or NaN.
double SignalToNoiseScore(double signalToNoise);

// Empties the results, then adds an accepted single-peak record for every
// peak of [lower, upper) whose intensity and signal-to-noise lie strictly
// above the minimum intensity and the threshold (both 0.0 when unset).
void AddLowMassPeaks(const CBasePeakFinderResult& peaks, const CWisp2Parameter& parameter,
                     std::vector<CInternalResults>& results, double lower, double upper);

// One accepted single-peak record per selected peak, its goodness the score
// of its signal-to-noise.
void AppendSinglePeakResults(std::vector<CInternalResults>& results, const std::vector<uint32_t>& selected,
                             const CPeakColumns& columns);

// The accepted candidates of one cluster, in cluster order. `highMass` holds
// the high-mass columns the cluster's indices point into. A candidate is
// rejected when crowded by more than four stronger candidates within 25.0,
// or when its amplitude explains no more than a fifth of its peak; a residue
// ladder is accepted without further tests, the others need the intensity,
// signal-to-noise and pattern-quality thresholds.
void AppendFitResults(std::vector<CInternalResults>& results, const CPeakColumns& highMass, const Cluster& cluster,
                      const std::vector<tagFitCandidate>& candidates, const std::vector<double>& amplitudes,
                      const DenseVector& misfit, const CWisp2Parameter& parameter);

// The monoisotopic residue masses of the amino acids, ascending (leucine and
// isoleucine share one value).
void FillResidueMassTable(std::vector<double>& table);
// True when some reference mass lies a residue mass (within the tolerance)
// from `mass`.
bool HasResidueMassPartner(const std::vector<double>& table, double mass, double tolerance,
                           const std::vector<double>& references);
// True when some table value lies within [difference - tolerance,
// difference + tolerance].
bool MatchesResidueMass(const std::vector<double>& table, double difference, double tolerance);

// ---- The stage

// Empties the results and refills them: single-peak records for the peaks
// below 130.0, then, cluster by cluster, the accepted candidates of the
// non-negative least-squares fit of the peaks from 130.0 upwards (two
// solutions around the suppression of shadow candidates). The solvers'
// statuses are not examined; an allocation failure leaves the records
// appended so far.
void FinalFit(const CBasePeakFinderResult& peaks, std::shared_ptr<const IsotopePatternList> patterns,
              std::vector<CInternalResults>& results, const CWisp2Parameter& parameter);

} // namespace PatternFit
} // namespace KORU::QOR
