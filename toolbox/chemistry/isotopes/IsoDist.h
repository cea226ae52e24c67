// The isotope distribution calculator: one formula atom composition and one
// charge turn into an isotope pattern (peak masses, m/z values when the
// charge is not 0, and intensities) by a calculation method the caller names
// each time: unit-mass clusters from the Fourier-transformed distribution
// (methods 1, 2 and 3), the isotopologue fine structure (method 7) and the
// convolution distribution (CIsoDistConvolution).
//
// Every method sets the method number to 0 while it runs, computes into
// local lists and replaces the peak lists only on success, so a method that
// throws leaves the previous peaks.
#pragma once

#include "toolbox/chemistry/AtomComposition.h"
#include "toolbox/numerics/Fft.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace KORU::QOR
{

namespace ISOCLUSTERTREE
{
class CIsotopeClusterTree;
}

class CIsoDist
{
public:
    // The electron mass in u that every charge conversion of the calculator
    // removes (or, for a negative charge, adds) per charge.
    static constexpr double kElectronMass = 0.000548579911;

    // The longest transform the FFT-based methods accept: 2^22 points (32 MiB
    // per vector). A composition that would need more (an absurd count such
    // as C1e16) is refused with the method's own message before anything is
    // allocated.
    static constexpr size_t kMaxTransformLength = size_t{1} << 22;

    CIsoDist(const AtomComposition_t& composition, int charge);
    CIsoDist(const CIsoDist& other);
    CIsoDist& operator=(const CIsoDist& other);
    virtual ~CIsoDist();

    void GetMasses(std::vector<double>& masses) const { masses = m_masses; }
    void GetIntensities(std::vector<double>& intensities) const { intensities = m_intensities; }
    int GetCharge() const { return m_charge; }
    uint32_t GetCalculationMethod() const { return m_method; }
    // Last minus first peak mass; 0.0 without peaks.
    double GetMassRange() const;
    // The first peak with the largest intensity; 0 with fewer than two peaks.
    size_t GetIndexOfMaxIntensity() const;
    uint64_t GetNumberOfPeaks() const { return m_numberOfPeaks; }
    std::shared_ptr<ISOCLUSTERTREE::CIsotopeClusterTree> GetClusterTree() const { return m_clusterTree; }

    // The largest combination count of one element that method 6 hands to
    // the cluster tree; above it method 6 falls back to method 8.
    static constexpr uint64_t kClusterTreeSizeLimit = 200000;

    // Runs method 1 to 8 (any other number sets the method to 0 and keeps
    // the peaks); exceptions of the method pass on.
    void CalcPeaks(int method, double threshold, double resolution, bool keepCache);
    // Method 4: the isotope cluster; method 8 when an element occurs more
    // than 1000 times.
    void CalcPeaksIsotopeCluster(double threshold, double resolution, bool keepCache);
    // Methods 5 and 6: a new cluster tree (it replaces the calculator's
    // tree) computed when the composition is computable and its largest
    // combination count is within sizeLimit (reported as 5); otherwise
    // method 8, whose peaks the tree then takes (reported as 8).
    void CalcPeaksClusterTree(double threshold, double resolution, bool keepCache, uint64_t sizeLimit);
    // The tree's most probable formula per peak; std::runtime_error before
    // any run of method 5 or 6.
    void GetFormulaStrings(std::vector<std::string>& formulas) const;

    // Method 1: unit-mass clusters on a grid stretched so that their mean and
    // spread match the exact masses. Threshold raised to 0.001.
    void CalcPeaksCore(double threshold);
    // Method 3: unit-mass clusters at their mean masses from the reduced
    // distributions of one pass of transforms. Threshold raised to 0.0001.
    void CalcPeaksNewVersion(double threshold);
    // Method 2: as method 3 with one full distribution per element, only
    // where the resolution separates the clusters (never for charge 0).
    void CalcPeaksByElementRuns(double threshold, double resolution);
    // Method 7: the isotopologues, merged within 1e-6 u, with probability
    // above threshold² (threshold raised to 0.001).
    void CalcPeaksFineStructure(double threshold);
    // Method 8: the convolution distribution, pruned to the peaks strictly
    // above the threshold, in ascending mass order.
    void CalcPeaksConvolution(double threshold);

    // The transform of the whole composition on re.size() points (re and im
    // of equal length N); status 1, 0 for an entry without an atom, or the
    // FFT front's code. On failure re and im are unchanged.
    void genMuDomainIntResolutionFFT(const AtomComposition_t& composition, std::vector<double>& re,
                                     std::vector<double>& im, uint32_t& status);
    // Second form: also one reduced transform per entry with a count above 0
    // (all transforms to their counts, that entry's once fewer).
    void genMuDomainIntResolutionFFT(const AtomComposition_t& composition, std::vector<double>& re,
                                     std::vector<double>& im, std::vector<std::vector<double>>& reducedRe,
                                     std::vector<std::vector<double>>& reducedIm, uint32_t& status);
    // The unit-mass distribution on distribution.size() points, scaled to a
    // sum of 1 or to a largest entry of 1; rounding leaves small negatives.
    uint32_t CalcDistribution(const AtomComposition_t& composition, std::vector<double>& distribution,
                              bool normalizeToMaximum);
    // The distribution (scaled to sum 1) and one reduced distribution per
    // entry with a count above 0, each scaled to its own sum.
    uint32_t CalcReducedDistributions(const AtomComposition_t& composition, std::vector<double>& distribution,
                                      std::vector<std::vector<double>>& reduced);

    // The plain length rule: round(25 sqrt(V + 1)), 1 below 2, else the next
    // power of two.
    static int GetTransformLength(double variance);
    // The length the FFT-based methods use for a composition: the plain rule
    // on its mass variance, raised above its widest isotope span and far
    // enough above where the distribution sits that nothing wraps around; 0
    // when that exceeds kMaxTransformLength.
    static size_t TransformLengthFor(const AtomComposition_t& composition);
    static void HalfAngleSinCos(double angle, double& sine, double& cosine);
    // The conjugated composition transform summed directly over the isotopes
    // at their absolute nominal masses, rotated by 2 pi k s / n.
    void CalcMuDomainDirect(const AtomComposition_t& composition, std::vector<double>& re, std::vector<double>& im,
                            size_t n, double shift) const;
    // The same over the elements' folded exact-mass offsets, unshifted.
    void CalcMuDomainExactMasses(const AtomComposition_t& composition, std::vector<double>& re,
                                 std::vector<double>& im, size_t n) const;

    // Converts neutral masses to m/z: (M - z me) / |z|; nothing for z = 0.
    void ApplyCharge();
    void ApplyCharge(std::vector<double>& masses) const;

private:
    // Builds one element's input vector (abundances at nominal mass minus
    // base) and transforms it into re, im.
    uint32_t ElementTransform(const CAtoms& atom, size_t n, std::vector<double>& input, std::vector<double>& re,
                              std::vector<double>& im);
    // Amplitude and phase of the product of the entries' transforms to their
    // counts (reduced: only entries with a count above 0, each to count - 1);
    // listed receives the entries used. Status as the transform step's.
    uint32_t AccumulateTransforms(const AtomComposition_t& composition, size_t n, bool reduced,
                                  std::vector<double>& amplitude, std::vector<double>& phase,
                                  std::vector<const AtomCompositionEntry*>& listed);
    // Step 4 of methods 2 and 3: adds the expected mass defects of one
    // element's isotopes to D.
    void AddElementDefects(const CAtoms& atom, double count, const std::vector<double>& whole,
                           const std::vector<double>& reduced, std::vector<double>& defects,
                           std::vector<double>& fractions, const char* shiftMessage) const;
    void StorePeaks(std::vector<double>&& masses, std::vector<double>&& intensities, uint32_t method);

    std::shared_ptr<AtomComposition_t> m_composition;
    std::unique_ptr<CFFT<double, double>> m_fft;
    int32_t m_charge = 0;
    std::vector<double> m_masses;
    std::vector<double> m_intensities;
    uint64_t m_numberOfPeaks = 0;
    std::shared_ptr<ISOCLUSTERTREE::CIsotopeClusterTree> m_clusterTree;
    uint32_t m_method = 0;
};

std::ostream& operator<<(std::ostream& out, const CIsoDist& dist);

} // namespace KORU::QOR
