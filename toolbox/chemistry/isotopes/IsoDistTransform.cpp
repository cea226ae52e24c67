// The unit-mass distribution by Fourier transform: the transform length,
// both forms of the transform step, the distributions built on them, method
// 1 and the members that nothing calls.
//
// The transforms go through the toolbox's FFT front (Forward, Backward,
// Multiply, MultiplyInPlace); its Backward keeps the real part of the full
// complex backward transform of all n values, which matters here: with
// fractional counts the product spectrum is not hermitian.
#include "toolbox/chemistry/isotopes/IsoDist.h"

#include "toolbox/chemistry/IsotopeSums.h"
#include "toolbox/core/NumericCast.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace KORU::QOR
{

namespace
{

// The phase of one transform bin, in [-pi/2, 3pi/2). Phases are summed as
// count x phase on this branch, not taken from the product: for fractional
// counts (building blocks) the branch decides the result.
double BinPhase(double re, double im)
{
    // A ratio of im to re alone can't tell opposite quadrants apart, so the sign of re chooses the
    // branch. The bin (-1, -1) gives atan(1) + pi = 5pi/4, where the principal value would be
    // -3pi/4. With a count of 0.5 these become 5pi/8 and -3pi/8, half a turn apart, which flips
    // the sign of the result.
    if (re > 0.0)
    {
        return std::atan(im / re);
    }
    if (re < 0.0)
    {
        return std::atan(im / re) + std::numbers::pi;
    }
    // Here re is zero, so the division above is avoided. A bin that is zero in both parts gets
    // -pi/2, which has no effect for a positive power because its amplitude is 0.
    return im > 0.0 ? std::numbers::pi / 2.0 : -std::numbers::pi / 2.0;
}

// Rounds the lightest isotope's mass to the nearest integer, so 34.969 gives 35.
// TransformLengthFor and ElementTransform must measure positions from this same base, or a span
// that passed the length check would not fit the input vector.
int32_t BaseNominalMass(const CAtoms& atom)
{
    return TruncateToInt32(std::floor(atom.GetLightestMass() + 0.5));
}

// Has to run before the composition sums and the isotope loops, which dereference the atom
// pointers.
bool HasMissingAtom(const AtomComposition_t& composition)
{
    return std::any_of(composition.begin(), composition.end(), [](const auto& entry) { return !entry.first; });
}

// Accumulates amplitude and phase of one element's transform to a power.
void AccumulatePower(const std::vector<double>& re, const std::vector<double>& im, double power,
                     std::vector<double>& amplitude, std::vector<double>& phase)
{
    // Raising to a power is done in polar form, amplitude to the power and phase times the power,
    // so fractional counts work as well as whole ones. Both outputs are accumulated into, so the
    // caller must start amplitude at 1 and phase at 0.
    for (size_t k = 0; k < amplitude.size(); ++k)
    {
        const double r = std::sqrt(re[k] * re[k] + im[k] * im[k]);
        amplitude[k] *= std::pow(r, power);
        // The sum is not wrapped back into one turn. Cosine and sine in ToCartesian take care of
        // whole turns at the end.
        phase[k] += power * BinPhase(re[k], im[k]);
    }
}

// The caller must have sized re and im to at least the length of amplitude, since nothing is
// resized here.
void ToCartesian(const std::vector<double>& amplitude, const std::vector<double>& phase, std::vector<double>& re,
                 std::vector<double>& im)
{
    for (size_t k = 0; k < amplitude.size(); ++k)
    {
        re[k] = amplitude[k] * std::cos(phase[k]);
        im[k] = amplitude[k] * std::sin(phase[k]);
    }
}

// Scales by 1 / sum when the sum is positive.
void ScaleToSum(const std::vector<double>& in, std::vector<double>& out)
{
    double sum = 0.0;
    for (const double v : in)
    {
        sum += v;
    }
    // A sum of zero or less leaves the values as they are instead of dividing by zero or turning
    // their signs.
    const double factor = sum > 0.0 ? 1.0 / sum : 1.0;
    out.resize(in.size());
    for (size_t k = 0; k < in.size(); ++k)
    {
        out[k] = factor * in[k];
    }
}

} // namespace

// Takes 25 standard deviations, with 1 added to the variance, and rounds up to a power of two. A
// variance of 0 gives 25 and so 32 points; a variance of 3 gives 25 x 2 = 50 and so 64.
int CIsoDist::GetTransformLength(double variance)
{
    // Beyond 2^30 points the length saturates there instead of overflowing.
    constexpr int kLargest = 1 << 30;
    const int32_t n = TruncateToInt32(25.0 * std::sqrt(variance + 1.0) + 0.5);
    // Unreachable for a variance of 0 or more, where n is at least 25; a variance close to -1 ends
    // here.
    if (n < 2)
    {
        return 1;
    }
    if (n > kLargest)
    {
        return kLargest;
    }
    int length = 1;
    // Since n is at most 2^30 at this point, the doubling stops at 2^30 and stays within int.
    while (length < n)
    {
        length *= 2;
    }
    return length;
}

// Finds the shortest power of two that meets three demands: the spread of the masses, the widest
// element and the distance of the distribution from index 0. Later steps only double the length,
// so it stays a power of two. A result of 0 means that no permitted length exists, which
// CalcPeaksCore turns into an exception.
size_t CIsoDist::TransformLengthFor(const AtomComposition_t& composition)
{
    if (HasMissingAtom(composition))
    {
        return 0;
    }
    const double maxLength = static_cast<double>(kMaxTransformLength);
    // The spread rule: 25 standard deviations of the mass distribution.
    const double variance = std::max(ComputeMassVariance(composition), 0.0);
    const double wanted = std::floor(25.0 * std::sqrt(variance + 1.0) + 0.5);
    // Written as a negation so that a value that is not a number is refused too; a plain "greater
    // than" would let it through.
    if (!(wanted <= maxLength))
    {
        return 0;
    }
    size_t length = static_cast<size_t>(GetTransformLength(variance));
    // Every element's isotopes must fit the input vector: positions 0 up to
    // its widest nominal span. No built-in element changes the length.
    int64_t widestSpan = 0;
    for (const auto& [atom, count] : composition)
    {
        const int32_t base = BaseNominalMass(*atom);
        for (uint64_t i = atom->GetLightestIndex(); i <= atom->GetLastPositiveIndex(); ++i)
        {
            // Isotopes of zero abundance inside the index range count towards the span here,
            // although ElementTransform skips them. The length can therefore be larger than
            // needed, but not too small.
            widestSpan = std::max<int64_t>(widestSpan, int64_t{atom->GetIsotopeNominalMass(i)} - base);
        }
    }
    // Positions run from 0 to the span inclusive, so the length must exceed the span: a span of 32
    // needs 64 points, not 32. The second condition ends the doubling once the limit is passed,
    // and the last line then returns 0.
    while (static_cast<int64_t>(length) <= widestSpan && length <= kMaxTransformLength)
    {
        length *= 2;
    }
    // The transform wraps around: the distribution's centre lies N-bar - M0
    // above index 0, so the length must reach a dozen standard deviations of
    // the nominal distribution beyond it, or heavy clusters fold back onto
    // low indices (U8, Ba16O16, uranium-oxide cages). Organic formulas up to
    // a 250 kDa averagine keep the spread-rule length.
    const double centre = ComputeAverageNominalMass(composition) - ComputeLightestNominalMass(composition);
    // With a centre of 100 and both variances at 4, the spread rule gives 56 and so 64 points, but
    // the reach is 100 + 12 x 2 + 2 = 126, which raises the length to 128.
    const double reach = centre + 12.0 * std::sqrt(std::max(ComputeNominalMassVariance(composition), 0.0)) + 2.0;
    if (!(reach <= maxLength))
    {
        return 0;
    }
    while (static_cast<double>(length) < reach)
    {
        length *= 2;
    }
    return length <= kMaxTransformLength ? length : 0;
}

// Places the abundances of one element at their nominal distance from the lightest isotope and
// transforms them. Because the base is left out, index 0 of a back-transformed product stands for
// all atoms being the lightest isotope. Returns 1 on success, 2002 when an isotope does not fit,
// and otherwise the status of the transform.
uint32_t CIsoDist::ElementTransform(const CAtoms& atom, size_t n, std::vector<double>& input, std::vector<double>& re,
                                    std::vector<double>& im)
{
    // The buffer is reused from element to element, so the abundances of the previous one must be
    // wiped first.
    input.assign(n, 0.0);
    const int64_t base = BaseNominalMass(atom);
    for (uint64_t i = atom.GetLightestIndex(); i <= atom.GetLastPositiveIndex(); ++i)
    {
        const double abundance = atom.GetIsotopeAbundance(i);
        if (abundance == 0.0)
        {
            // Skipping before the range check means an isotope that does not occur cannot make the
            // transform fail.
            continue;
        }
        const int64_t position = int64_t{atom.GetIsotopeNominalMass(i)} - base;
        // A position outside the vector (a user atom whose isotopes span n or
        // more nominal masses, or lie below the lightest) cannot be held.
        if (position < 0 || position >= static_cast<int64_t>(n))
        {
            return 2002;
        }
        input[static_cast<size_t>(position)] = abundance;
    }
    uint32_t status = 1;
    m_fft->Forward(n, input, &re, &im, &status);
    return status;
}

// Multiplies the transforms of all used elements, each to its count, or to count - 1 in the
// reduced form, and leaves the product in polar form. Returns 1 on success, 0 for a missing atom,
// or the failing transform's status. The pointers in listed refer into composition, which must
// outlive them unchanged.
uint32_t CIsoDist::AccumulateTransforms(const AtomComposition_t& composition, size_t n, bool reduced,
                                        std::vector<double>& amplitude, std::vector<double>& phase,
                                        std::vector<const AtomCompositionEntry*>& listed)
{
    amplitude.assign(n, 1.0);
    phase.assign(n, 0.0);
    listed.clear();
    std::vector<double> input;
    std::vector<double> elementRe;
    std::vector<double> elementIm;
    for (const auto& entry : composition)
    {
        if (!entry.first)
        {
            return 0;
        }
        // The reduced form lists only the entries with a count above 0.
        if (reduced && !(entry.second > 0.0))
        {
            continue;
        }
        // The order of this list fixes the order of the reduced transforms and of the reduced
        // distributions made from them.
        listed.push_back(&entry);
        const uint32_t status = ElementTransform(*entry.first, n, input, elementRe, elementIm);
        if (status != 1)
        {
            return status;
        }
        // For two atoms of one element and one of another, the reduced form accumulates the first
        // transform to the power 1 and the second to the power 0, which contributes a factor of 1.
        AccumulatePower(elementRe, elementIm, reduced ? entry.second - 1.0 : entry.second, amplitude, phase);
    }
    return 1;
}

// The size of re on entry is the transform length, and im must match it. On failure neither vector
// is written.
void CIsoDist::genMuDomainIntResolutionFFT(const AtomComposition_t& composition, std::vector<double>& re,
                                           std::vector<double>& im, uint32_t& status)
{
    const size_t n = re.size();
    if (im.size() != n)
    {
        status = 2002;
        return;
    }
    std::vector<double> amplitude;
    std::vector<double> phase;
    std::vector<const AtomCompositionEntry*> listed;
    status = AccumulateTransforms(composition, n, false, amplitude, phase, listed);
    if (status == 1)
    {
        ToCartesian(amplitude, phase, re, im);
    }
}

// Computes the full product and, for each listed element, the product with one atom of that
// element removed. Dividing the full product by an element's transform would fail in bins where
// that transform is zero, so the products are built by multiplication. For C2H6 the start is C x
// H^5; the carbon entry then gains H and becomes C x H^6, the hydrogen entry gains C and becomes
// C^2 x H^5.
void CIsoDist::genMuDomainIntResolutionFFT(const AtomComposition_t& composition, std::vector<double>& re,
                                           std::vector<double>& im, std::vector<std::vector<double>>& reducedRe,
                                           std::vector<std::vector<double>>& reducedIm, uint32_t& status)
{
    const size_t n = re.size();
    if (im.size() != n)
    {
        status = 2002;
        return;
    }
    std::vector<double> amplitude;
    std::vector<double> phase;
    std::vector<const AtomCompositionEntry*> listed;
    status = AccumulateTransforms(composition, n, true, amplitude, phase, listed);
    if (status != 1)
    {
        return;
    }
    std::vector<double> input;
    std::vector<double> elementRe;
    std::vector<double> elementIm;
    // R, the product of every listed transform to count - 1, starts every
    // reduced transform.
    std::vector<double> productRe(n);
    std::vector<double> productIm(n);
    ToCartesian(amplitude, phase, productRe, productIm);
    std::vector<std::vector<double>> outRe(listed.size(), productRe);
    std::vector<std::vector<double>> outIm(listed.size(), productIm);
    std::vector<double> unitAmplitude;
    std::vector<double> zeroPhase;
    std::vector<double> tRe(n);
    std::vector<double> tIm(n);
    // Each element is transformed a second time here, one at a time, so that the elements' spectra
    // need not all be held at once.
    for (size_t j = 0; j < listed.size(); ++j)
    {
        const uint32_t st = ElementTransform(*listed[j]->first, n, input, elementRe, elementIm);
        if (st != 1)
        {
            status = st;
            return;
        }
        // T_j on the same branch as the accumulated phases.
        unitAmplitude.assign(n, 1.0);
        zeroPhase.assign(n, 0.0);
        // A power of 1 changes no amplitude; the call is made to turn the bins into amplitude and
        // phase with the same helper as above.
        AccumulatePower(elementRe, elementIm, 1.0, unitAmplitude, zeroPhase);
        ToCartesian(unitAmplitude, zeroPhase, tRe, tIm);
        // Element j goes into each product but its own, which therefore stays one atom short of
        // the full composition.
        for (size_t e = 0; e < listed.size(); ++e)
        {
            if (e == j)
            {
                continue;
            }
            uint32_t mst = 1;
            m_fft->MultiplyInPlace(&outRe[e], &outIm[e], &tRe, &tIm, &mst);
            if (mst != 1)
            {
                status = mst;
                return;
            }
        }
        // At the last element its own entry has already received all the others, so one more
        // multiplication by its transform gives the full product. At any earlier j the entry would
        // still lack the later elements.
        if (j + 1 == listed.size())
        {
            uint32_t mst = 1;
            m_fft->Multiply(&re, &im, &outRe[j], &outIm[j], &tRe, &tIm, &mst);
            if (mst != 1)
            {
                status = mst;
                return;
            }
        }
    }
    // Handed over only after every multiplication has succeeded, so a failure leaves the caller's
    // reduced vectors as they were.
    reducedRe = std::move(outRe);
    reducedIm = std::move(outIm);
    status = 1;
}

// The size of distribution on entry is the transform length. Index k holds the share of the
// cluster k nominal mass units above the all-lightest one, modulo that length. The caller's vector
// is written only on success.
uint32_t CIsoDist::CalcDistribution(const AtomComposition_t& composition, std::vector<double>& distribution,
                                    bool normalizeToMaximum)
{
    const size_t n = distribution.size();
    std::vector<double> re(n, 0.0);
    std::vector<double> im(n, 0.0);
    std::vector<double> result(n, 0.0);
    uint32_t status = 1;
    genMuDomainIntResolutionFFT(composition, re, im, status);
    if (status != 1)
    {
        return status;
    }
    m_fft->Backward(n, &re, &im, &result, &status);
    if (status != 1)
    {
        return status;
    }
    // Scaling to the largest value or to the sum also removes any constant factor that the forward
    // and backward transforms leave in the result.
    double factor = 1.0;
    if (normalizeToMaximum)
    {
        double largest = 0.0;
        for (const double v : result)
        {
            largest = std::max(largest, v);
        }
        factor = largest > 0.0 ? 1.0 / largest : 1.0;
    }
    else
    {
        double sum = 0.0;
        for (const double v : result)
        {
            sum += v;
        }
        factor = sum > 0.0 ? 1.0 / sum : 1.0;
    }
    for (size_t k = 0; k < n; ++k)
    {
        distribution[k] = factor * result[k];
    }
    return 1;
}

// Each reduced entry is the distribution with one atom of an element taken away. Entries follow
// the composition's order but leave out counts that are not above 0, so an index into reduced
// matches an index into composition only if every count is positive.
uint32_t CIsoDist::CalcReducedDistributions(const AtomComposition_t& composition, std::vector<double>& distribution,
                                            std::vector<std::vector<double>>& reduced)
{
    const size_t n = distribution.size();
    reduced.clear();
    std::vector<double> re(n, 0.0);
    std::vector<double> im(n, 0.0);
    std::vector<std::vector<double>> reducedRe;
    std::vector<std::vector<double>> reducedIm;
    uint32_t status = 1;
    genMuDomainIntResolutionFFT(composition, re, im, reducedRe, reducedIm, status);
    if (status != 1)
    {
        return status;
    }
    std::vector<double> result(n, 0.0);
    m_fft->Backward(n, &re, &im, &result, &status);
    if (status != 1)
    {
        return status;
    }
    // The results are collected in local vectors first, so a failing backward transform leaves
    // distribution untouched and reduced empty.
    std::vector<std::vector<double>> backward(reducedRe.size(), std::vector<double>(n, 0.0));
    for (size_t e = 0; e < reducedRe.size(); ++e)
    {
        m_fft->Backward(n, &reducedRe[e], &reducedIm[e], &backward[e], &status);
        if (status != 1)
        {
            return status;
        }
    }
    ScaleToSum(result, distribution);
    reduced.resize(backward.size());
    for (size_t e = 0; e < backward.size(); ++e)
    {
        // Every reduced distribution is scaled by its own sum, independently of the full one.
        ScaleToSum(backward[e], reduced[e]);
    }
    return 1;
}

// Turns the nominal distribution into a peak list. The transform knows only whole mass steps, so
// the real masses are recovered afterwards from the exact mean and variance of the composition.
void CIsoDist::CalcPeaksCore(double threshold)
{
    m_method = 0;
    // The distribution is scaled to a maximum of 1, so this floor drops peaks of up to a
    // thousandth of the largest even when the caller asks for a lower threshold.
    const double t = std::max(threshold, 0.001);
    if (HasMissingAtom(*m_composition))
    {
        throw std::runtime_error("Error in CalcPeaksCore.");
    }
    const AtomComposition_t& composition = *m_composition;
    const double averageMass = ComputeAverageMass(composition);
    const double averageNominal = ComputeAverageNominalMass(composition);
    const double m0 = std::trunc(ComputeLightestNominalMass(composition));
    const double vm = ComputeMassVariance(composition);
    const double vn = ComputeNominalMassVariance(composition);
    const size_t n = TransformLengthFor(composition);
    if (n == 0)
    {
        throw std::runtime_error("Error in CalcPeaksCore.");
    }
    std::vector<double> distribution(n, 0.0);
    if (CalcDistribution(composition, distribution, true) != 1)
    {
        throw std::runtime_error("Error in CalcPeaksCore.");
    }
    std::vector<double> masses;
    std::vector<double> intensities;
    masses.reserve(n);
    intensities.reserve(n);
    // The ratio of the two standard deviations stretches nominal steps to real ones. A nominal
    // variance of 0 means there is a single nominal mass, so there is nothing to stretch and a
    // division by zero must be avoided.
    const double scale = vn != 0.0 ? std::sqrt(vm) / std::sqrt(vn) : 1.0;
    for (size_t k = 0; k < n; ++k)
    {
        if (distribution[k] > t)
        {
            // Shifts and stretches the nominal axis so that its mean falls on the average mass.
            // With averages of 35.453 and 35.485, a scale of 0.9985 and m0 = 35, bin 0 gives
            // 35.453 - 0.9985 x 0.485 = 34.969.
            masses.push_back(averageMass + scale * (m0 + static_cast<double>(k) - averageNominal));
            intensities.push_back(distribution[k]);
        }
    }
    // Must come before StorePeaks, which is given the masses by move.
    ApplyCharge(masses);
    StorePeaks(std::move(masses), std::move(intensities), 1);
}

// Gets both values from one tangent, with t = tan(angle / 2). For a right angle t is 1, so the
// sine is 2 / 2 = 1 and the cosine is 0 / 2 = 0.
void CIsoDist::HalfAngleSinCos(double angle, double& sine, double& cosine)
{
    const double t = std::tan(angle / 2.0);
    sine = 2.0 * t / (1.0 + t * t);
    cosine = (1.0 - t * t) / (1.0 + t * t);
}

namespace
{

// Amplitude and phase of a composition whose elements' bin values come from
// one function of (atom, isotope index, bin), combined with the counts as in
// the transform step.
template <typename IsotopeAngle>
void DirectTransform(const AtomComposition_t& composition, size_t bins, IsotopeAngle angle,
                     std::vector<double>& amplitude, std::vector<double>& phase)
{
    amplitude.assign(bins, 1.0);
    phase.assign(bins, 0.0);
    for (const auto& entry : composition)
    {
        const CAtoms& atom = AtomOf(entry, "CIsoDist");
        // The bins run inside the loop over the atoms, so the angle function sees one atom for a
        // whole run of calls. CalcMuDomainExactMasses relies on this to fetch its offsets once per
        // run.
        for (size_t k = 0; k < bins; ++k)
        {
            double re = 0.0;
            double im = 0.0;
            for (uint64_t i = atom.GetLightestIndex(); i <= atom.GetLastPositiveIndex(); ++i)
            {
                const double a = atom.GetIsotopeAbundance(i);
                if (a == 0.0)
                {
                    continue;
                }
                const double theta = angle(atom, i, k);
                // Sums with a positive angle; both callers negate the imaginary part at the end to
                // get the sign of a forward transform.
                re += a * std::cos(theta);
                im += a * std::sin(theta);
            }
            amplitude[k] *= std::pow(std::sqrt(re * re + im * im), entry.second);
            phase[k] += entry.second * BinPhase(re, im);
        }
    }
}

} // namespace

// Evaluates the transform bin by bin without the FFT. The size of re sets how many bins are
// computed and n sets the angle step, so the two may differ. Positions are full nominal masses,
// not distances from the lightest isotope as in ElementTransform.
void CIsoDist::CalcMuDomainDirect(const AtomComposition_t& composition, std::vector<double>& re,
                                  std::vector<double>& im, size_t n, double shift) const
{
    const double twoPi = 2.0 * std::numbers::pi;
    const double length = static_cast<double>(n);
    std::vector<double> amplitude;
    std::vector<double> phase;
    DirectTransform(
        composition, re.size(),
        [&](const CAtoms& atom, uint64_t i, size_t k) {
            return twoPi * static_cast<double>(k) / length * static_cast<double>(atom.GetIsotopeNominalMass(i));
        },
        amplitude, phase);
    im.resize(re.size());
    for (size_t k = 0; k < re.size(); ++k)
    {
        // The shift is added once to the whole cluster's position, not per atom. A shift of minus
        // the lightest nominal mass would move the all-lightest cluster to index 0.
        const double angle = phase[k] + twoPi * static_cast<double>(k) / length * shift;
        re[k] = amplitude[k] * std::cos(angle);
        im[k] = -amplitude[k] * std::sin(angle);
    }
}

void CIsoDist::CalcMuDomainExactMasses(const AtomComposition_t& composition, std::vector<double>& re,
                                       std::vector<double>& im, size_t n) const
{
    const double twoPi = 2.0 * std::numbers::pi;
    const double length = static_cast<double>(n);
    const int32_t folding = TruncateToInt32(length);
    std::vector<double> offsets;
    const CAtoms* offsetsOf = nullptr;
    std::vector<double> amplitude;
    std::vector<double> phase;
    DirectTransform(
        composition, re.size(),
        [&](const CAtoms& atom, uint64_t i, size_t k) {
            // Remembers whose offsets are loaded by the atom's address, so they are not fetched
            // again for each bin and isotope.
            if (offsetsOf != &atom)
            {
                atom.GetFoldedMassOffsets(1, folding, offsets);
                offsetsOf = &atom;
            }
            // An isotope index beyond the fetched offsets counts as position 0, which keeps the
            // read inside the vector.
            const double position = i < offsets.size() ? offsets[i] : 0.0;
            return twoPi * static_cast<double>(k) / length * position;
        },
        amplitude, phase);
    im.resize(re.size());
    for (size_t k = 0; k < re.size(); ++k)
    {
        re[k] = amplitude[k] * std::cos(phase[k]);
        im[k] = -amplitude[k] * std::sin(phase[k]);
    }
}

} // namespace KORU::QOR
