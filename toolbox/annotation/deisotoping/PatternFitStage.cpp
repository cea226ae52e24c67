/*
 * Runs the whole fit: peaks below the fitted range are reported singly, the rest are split into
 * clusters, and each cluster is solved as a non-negative least-squares problem with one matrix
 * column per candidate pattern. The buffers declared before the loop are handed to every cluster
 * in turn, and the results grow cluster by cluster behind the low-mass records.
 */
#include "toolbox/annotation/deisotoping/InternalResults.h"
#include "toolbox/annotation/deisotoping/PatternFit.h"
#include "toolbox/numerics/NnlsSolvers.h"

namespace KORU::QOR::PatternFit
{

void FinalFit(const CBasePeakFinderResult& peaks, std::shared_ptr<const IsotopePatternList> patterns,
              std::vector<CInternalResults>& results, const CWisp2Parameter& parameter)
{
    results.clear();
    // Peaks in [0, 130.0) become single-peak records; 130.0 itself opens the
    // fitted range, so that no peak is reported twice.
    AddLowMassPeaks(peaks, parameter, results, 0.0, kLowMassEnd);

    // The high-mass columns are collected once and serve every cluster's
    // matrix and results.
    CPeakColumns highMass;
    const uint64_t count = CollectPeakColumns(peaks, kLowMassEnd, kHighMassEnd, highMass);
    ClusterList clusters;
    ClusterPeaks(highMass.mass, highMass.intensity, kClusterMassGap, kClusterSizeLimit, clusters);
    // Every peak is fitted as charge 1.
    const ChargeLists charges(static_cast<size_t>(count), std::vector<uint32_t>{1});

    DenseMatrix matrix;
    std::vector<tagFitCandidate> candidates;
    std::vector<double> rowMasses;
    std::vector<double> observed;
    std::vector<double> amplitudes;
    for (const Cluster& cluster : clusters)
    {
        BuildPatternMatrix(patterns, highMass.mass, highMass.intensity, charges, cluster, kPlacementTolerance,
                           kPlacementTolerance, matrix, candidates, rowMasses, observed);
        DenseVector rhs(observed.size());
        for (size_t i = 0; i < observed.size(); ++i)
        {
            rhs[i] = observed[i];
        }
        DenseVector solution;
        SolveNonNegativeLeastSquares(matrix, rhs, solution);
        DenseVector misfit;
        // The misfit describes the first solution, so it is taken before suppression zeroes
        // entries, and it is not renewed after the second solve.
        RelativeColumnMisfit(matrix, rhs, solution, misfit);
        SuppressShadowCandidates(candidates, matrix, solution, misfit);
        // Suppression changes which candidates share the signal, so the amplitudes have to wait
        // for this second solve.
        SolveNonNegativeLeastSquaresOnSubset(matrix, rhs, solution);
        ComputeCandidateAmplitudes(candidates, matrix, solution, observed, amplitudes);
        AppendFitResults(results, highMass, cluster, candidates, amplitudes, misfit, parameter);
    }
}

} // namespace KORU::QOR::PatternFit
