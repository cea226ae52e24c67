/*
 * Calculates the isotope peaks of a composition and draws them as a sum of Gaussians on an even
 * mass grid. The constructors turn a formula, an element list or a composition into formulaAC_,
 * which the const methods read. Peaks come as plain lists from calculatePeaks or out of a cluster
 * tree, which can also give formula strings. The pattern methods hand these lists through
 * ProfileOfPeaks to simulateProfile, which checks its arguments, lays out the grid and adds one
 * curve per peak. The free functions wrap this for a formula text, and ValidateFormula tests such
 * a text.
 */
#include "toolbox/chemistry/isotopes/SimulateIsotopePattern.h"

#include "toolbox/chemistry/ChemToolsException.h"
#include "toolbox/chemistry/CompositionQueries.h"
#include "toolbox/chemistry/isotopes/IsoDist.h"
#include "toolbox/core/NumericCast.h"

#include <boost/regex.hpp>

#include <cctype>
#include <cmath>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace KORU::QOR
{

namespace
{

const char* const kResolutionWarning = "Resolution is <= 0. Do you know what you are doing?";
const char* const kThresholdWarning = "Warning: Intensity threshold < 0. Do you know what you are doing?";
const char* const kEmptyWarning =
    "Warning: Formula atom composition object is empty [formulaAC_.empty()]. I can't work like this!";
const char* const kFineStructureOnly = "Currently, only polynomial algorithms supports formula string calculation for "
                                       "fine structure.";

// A double as the messages write it: 17 significant digits, general format.
std::string Number(double value)
{
    std::ostringstream text;
    text.precision(17);
    text << value;
    return text.str();
}

// This helper and FromFormula both look elements up in CPerioTab::GetInstance(), so a caller
// cannot choose another periodic table here.
AtomComposition_t FromElements(const SUMFORMULA::ElementList& elements)
{
    AtomComposition_t composition;
    BuildAtomComposition(composition, CPerioTab::GetInstance(), elements);
    return composition;
}

AtomComposition_t FromFormula(const std::string& formula)
{
    AtomComposition_t composition;
    ParseAtomComposition(composition, CPerioTab::GetInstance(), formula, 1);
    return composition;
}

// The checks of simulateProfile, all before any output changes; the
// automatic range is resolved into start and end. False: no grid (an
// automatic range without a peak).
bool CheckProfile(const std::vector<double>& masses, const std::vector<double>& intensities, double width,
                  double maxIntensity, double samplingRate, double& start, double& end)
{
    if (masses.size() != intensities.size())
    {
        throw std::runtime_error(
            "CSimulateIsotopePatternBase::simulateProfile: Size of mass and intensity vectors does not match.");
    }
    if (!std::isfinite(width) || !std::isfinite(samplingRate) || !std::isfinite(start) || !std::isfinite(end))
    {
        throw std::runtime_error("CSimulateIsotopePatternBase::simulateProfile: width, samplingRate, start and end "
                                 "must be finite. width = " +
                                 Number(width) + ", samplingRate = " + Number(samplingRate) +
                                 ", start = " + Number(start) + ", end = " + Number(end));
    }
    bool hasGrid = true;
    // Two zeros ask for the automatic range, three widths beyond the first and the last peak, so
    // the masses must be in rising order. Peaks from 500 to 503 with a width of 0.01 give 499.97
    // to 503.03.
    if (start == 0.0 && end == 0.0)
    {
        // No peak to place an automatic range around: an empty profile.
        if (masses.empty())
        {
            hasGrid = false;
        }
        else
        {
            start = masses.front() - 3.0 * width;
            end = masses.back() + 3.0 * width;
        }
    }
    else if (start < 0.0 || end < 0.0)
    {
        // Only a range given by the caller is tested for this. An automatic start may fall below 0
        // when a light peak has a large width.
        throw std::runtime_error("start and end must not be negative. start = " + Number(start) +
                                 ", end = " + Number(end));
    }
    // This check and the next also run when there is no peak, so a bad argument is reported
    // whatever the peak list holds.
    if (samplingRate <= 0.0)
    {
        throw std::runtime_error("SamplingRate has to be positive for pattern simulation, but is " +
                                 Number(samplingRate));
    }
    if (maxIntensity < 0.0)
    {
        throw std::runtime_error("maxIntensity has to be positive for pattern simulation, but is " +
                                 Number(maxIntensity));
    }
    // Limits the memory that StartProfile asks for. The negated comparison also refuses a range
    // whose length overflows to infinity.
    if (hasGrid && !(std::floor(std::fabs(end - start) * samplingRate + 0.5) < CSimulateIsotopePatternBase::kMaxProfilePoints))
    {
        throw std::runtime_error("CSimulateIsotopePatternBase::simulateProfile: the grid from " + Number(start) +
                                 " to " + Number(end) + " at a sampling rate of " + Number(samplingRate) +
                                 " has more than " + Number(CSimulateIsotopePatternBase::kMaxProfilePoints) +
                                 " points");
    }
    return hasGrid;
}

// The checks, then the grid with every intensity 0; false, with both lists
// emptied, when there is no grid.
bool StartProfile(std::vector<double>& profileMasses, std::vector<double>& profileIntensities,
                  const std::vector<double>& masses, const std::vector<double>& intensities, double width,
                  double maxIntensity, double samplingRate, double& start, double& end)
{
    // start and end are references, so a resolved automatic range reaches the caller;
    // simulateProfile needs that start to turn masses into grid indexes.
    if (!CheckProfile(masses, intensities, width, maxIntensity, samplingRate, start, end))
    {
        profileMasses.clear();
        profileIntensities.clear();
        return false;
    }
    const double s = 1.0 / samplingRate;
    // The number of intervals, one less than the number of points: 500 to 501 at a rate of 100
    // gives s = 0.01, n = 100 and 101 points, the last at 501.
    const auto n = static_cast<size_t>(std::floor(std::fabs(end - start) / s + 0.5));
    // The output lists are overwritten from here on, before any peak is read for drawing, so they
    // must not be the same vectors as the peak lists.
    profileMasses.assign(n + 1, 0.0);
    profileIntensities.assign(n + 1, 0.0);
    for (size_t i = 0; i <= n; ++i)
    {
        // Computed from the index and not by adding s again and again, so rounding errors do not
        // pile up along the grid.
        profileMasses[i] = static_cast<double>(i) * s + start;
    }
    return true;
}

// Turns a width into a sigma such that the width is the full width at half height: for a width of
// 1, half a width from the centre t is 0.5 / 0.42466 = 1.1774, and exp(-0.5 * t * t) is 0.5.
constexpr double kSigmaPerWidth = 0.4246609001440095;

// Covers the points from first up to but not including last. It adds to what is there, so
// overlapping peaks sum up.
void AddPeak(const std::vector<double>& profileMasses, std::vector<double>& profileIntensities, size_t first,
             size_t last, double mass, double height, double sigma)
{
    for (size_t i = first; i < last; ++i)
    {
        const double t = (profileMasses[i] - mass) / sigma;
        // Also false when t is not a number. With a sigma of 0, a grid point exactly on the peak
        // has t = 0 / 0 and is left alone instead of becoming NaN.
        if (t <= 100.0)
        {
            profileIntensities[i] += height * std::exp(-0.5 * t * t);
        }
    }
}

// The profile of a simulation: empty without peaks, else one width for all
// peaks, the first peak's mass over the resolution.
void ProfileOfPeaks(std::vector<double>& profileMasses, std::vector<double>& profileIntensities,
                    const std::vector<double>& masses, const std::vector<double>& intensities, double resolution,
                    double maxIntensity, double samplingRate, double start, double end)
{
    profileMasses.clear();
    profileIntensities.clear();
    // Without peaks there is no first mass to derive the width from. A first peak at 1000 and a
    // resolution of 10000 give every peak the width 0.1. A resolution of 0 makes the width of a
    // positive mass infinite, which simulateProfile refuses by throwing, with both lists already
    // cleared.
    if (!masses.empty())
    {
        CSimulateIsotopePatternBase::simulateProfile(profileMasses, profileIntensities, masses, intensities,
                                                     masses.front() / resolution, maxIntensity, samplingRate, start,
                                                     end);
    }
}

} // namespace

CSimulateIsotopePatternBase::CSimulateIsotopePatternBase(const AtomComposition_t& composition)
    : formulaAC_(composition)
{
}

// This text goes through CSumFormula, while the free functions below use FromFormula. The
// temporary formula lives until FromElements has returned, so its element list can be read there.
CSimulateIsotopePatternBase::CSimulateIsotopePatternBase(const std::string& formula)
    : formulaAC_(FromElements(SUMFORMULA::CSumFormula(formula, 1).GetElements()))
{
}

CSimulateIsotopePatternBase::CSimulateIsotopePatternBase(const SUMFORMULA::CSumFormula& formula)
    : formulaAC_(FromElements(formula.GetElements()))
{
}

CSimulateIsotopePatternBase::CSimulateIsotopePatternBase(const SUMFORMULA::ElementList& elements)
    : formulaAC_(FromElements(elements))
{
}

CSimulateIsotopePatternBase::~CSimulateIsotopePatternBase() = default;

// The two warnings do not stop the calculation. Only an empty composition does, and it gives a
// null tree that callers have to test for. The charge is handed on as given, without the special
// treatment of 0 in calculatePeaks. The returned pointer shares ownership, so the tree outlives
// the local dist.
std::shared_ptr<ISOCLUSTERTREE::CIsotopeClusterTree>
CSimulateIsotopePatternBase::calculateClusterTree(const AtomComposition_t& composition, int32_t charge,
                                                  double threshold, double resolution)
{
    if (resolution <= 0.0)
    {
        std::cout << kResolutionWarning << std::endl;
    }
    if (threshold < 0.0)
    {
        std::cout << kThresholdWarning << std::endl;
    }
    if (composition.empty())
    {
        std::cerr << kEmptyWarning << std::endl;
        return nullptr;
    }
    CIsoDist dist(composition, charge);
    dist.CalcPeaks(5, threshold, resolution, false);
    return dist.GetClusterTree();
}

void CSimulateIsotopePatternBase::calculatePeaks(std::vector<double>& masses, std::vector<double>& intensities,
                                                 const AtomComposition_t& composition, int32_t charge,
                                                 double threshold, double resolution, int32_t method)
{
    if (threshold < 0.0)
    {
        std::cout << kThresholdWarning << std::endl;
    }
    // Returns before the lists are cleared, so for an empty composition the caller keeps what they
    // held before.
    if (composition.empty())
    {
        std::cerr << kEmptyWarning << std::endl;
        return;
    }
    // Method 7 gets no warning about the resolution, though the value is still passed to
    // CalcPeaks.
    if (method != 7 && resolution <= 0.0)
    {
        std::cout << kResolutionWarning << std::endl;
    }
    // Charge 0 is calculated as charge 1, and the loop at the end adds one electron mass to every
    // peak to make up for that charge. The intensities stay as they are.
    const int32_t z = charge == 0 ? 1 : charge;
    masses.clear();
    intensities.clear();
    CIsoDist dist(composition, z);
    dist.CalcPeaks(method, threshold, resolution, false);
    dist.GetMasses(masses);
    dist.GetIntensities(intensities);
    if (charge == 0)
    {
        for (double& m : masses)
        {
            m += CIsoDist::kElectronMass;
        }
    }
}

void CSimulateIsotopePatternBase::calculatePeaks(std::vector<double>& masses, std::vector<double>& intensities,
                                                 int32_t charge, double threshold, double resolution,
                                                 int32_t method) const
{
    calculatePeaks(masses, intensities, formulaAC_, charge, threshold, resolution, method);
}

void CSimulateIsotopePatternBase::getClusterTree(std::shared_ptr<ISOCLUSTERTREE::CIsotopeClusterTree>& tree,
                                                 int32_t charge, double threshold, double resolution,
                                                 int32_t method) const
{
    // Methods 5 and 6 give the same tree, because calculateClusterTree runs method 5 for both. An
    // empty composition gives a null tree on this path.
    if (method == 5 || method == 6)
    {
        tree = calculateClusterTree(formulaAC_, charge, threshold, resolution);
        return;
    }
    // For the other methods the peaks are calculated on their own and put into a new tree, so an
    // empty composition gives a tree with empty lists here and not null. Mind the argument order:
    // this constructor takes the resolution before the threshold, the reverse of the calls around
    // it.
    tree = std::make_shared<ISOCLUSTERTREE::CIsotopeClusterTree>(formulaAC_, resolution, threshold, charge, false);
    std::vector<double> masses;
    std::vector<double> intensities;
    calculatePeaks(masses, intensities, charge, threshold, resolution, method);
    tree->SetPeaks(masses, intensities);
}

void CSimulateIsotopePatternBase::calculateFormulaStrings(std::vector<double>& masses,
                                                          std::vector<double>& intensities,
                                                          std::vector<std::string>& formulas, int32_t charge,
                                                          double threshold, double resolution, int32_t method) const
{
    // Tested before the lists are cleared, so a refused method leaves them unchanged.
    if (method != 5 && method != 6)
    {
        throw std::runtime_error("Currently, only polynomial isotope cluster tree supports formula string "
                                 "calculation.");
    }
    // Nothing fills the lists when the tree is null, so clearing them first makes an empty
    // composition end with three empty lists.
    masses.clear();
    intensities.clear();
    formulas.clear();
    const auto tree = calculateClusterTree(formulaAC_, charge, threshold, resolution);
    if (tree)
    {
        tree->GetPeaks(masses, intensities, formulas);
    }
}

// Each peak finds its own window on the grid, so the peak order matters only for an automatic
// range. When a check throws, the profile lists are still unchanged.
void CSimulateIsotopePatternBase::simulateProfile(std::vector<double>& profileMasses,
                                                  std::vector<double>& profileIntensities,
                                                  const std::vector<double>& masses,
                                                  const std::vector<double>& intensities, double width,
                                                  double maxIntensity, double samplingRate, double start, double end)
{
    if (!StartProfile(profileMasses, profileIntensities, masses, intensities, width, maxIntensity, samplingRate, start,
                      end))
    {
        return;
    }
    const double sigma = width * kSigmaPerWidth;
    const double s = 1.0 / samplingRate;
    const size_t n = profileMasses.size();
    for (size_t k = 0; k < masses.size(); ++k)
    {
        const double height = maxIntensity * intensities[k];
        // Beyond |t| = 39 the Gaussian is exactly 0.0 in double precision
        // (exp(-760) underflows), so each peak visits only the grid points
        // within 39 sigma, one point of margin each side, and the sum stays
        // bit for bit that of the full loop. A height or width that is not
        // finite, or a zero width, takes the full loop.
        const double reach = 39.0 * std::fabs(sigma);
        // An infinite height times an exponential that underflowed to 0 is NaN, which the full
        // loop also writes to points far from the peak. A window would leave those out and so
        // change the result.
        if (!std::isfinite(height) || !(reach > 0.0) || !std::isfinite(reach))
        {
            AddPeak(profileMasses, profileIntensities, 0, n, masses[k], height, sigma);
            continue;
        }
        // With start = 499, s = 0.1, a peak at 500 and sigma = 0.01, reach is 0.39: the low index
        // is floor(6.1) - 1 = 5 and the high index ceil(13.9) + 2 = 16. Since AddPeak excludes the
        // last index, points 5 to 15 are visited.
        const double lowIndex = std::floor((masses[k] - reach - start) / s) - 1.0;
        const double highIndex = std::ceil((masses[k] + reach - start) / s) + 2.0;
        // A peak mass that is not a number gives an empty window (the full
        // loop adds nothing for it either).
        const auto first = static_cast<size_t>(std::min<uint64_t>(TruncateToUInt64(lowIndex), n));
        // Both ends are held at n, so a peak far above the grid gets first = last = n and adds
        // nothing.
        const auto last = static_cast<size_t>(std::min<uint64_t>(TruncateToUInt64(highIndex), n));
        AddPeak(profileMasses, profileIntensities, first, last, masses[k], height, sigma);
    }
}

// Uses the same checks, grid and sigma as simulateProfile but visits every grid point for every
// peak: 50 peaks on 100000 points cost 5 million steps. A change to the curve or the grid has to
// reach both methods, which is why they share StartProfile and AddPeak.
void CSimulateIsotopePatternBase::simulateProfileFull(std::vector<double>& profileMasses,
                                                      std::vector<double>& profileIntensities,
                                                      const std::vector<double>& masses,
                                                      const std::vector<double>& intensities, double width,
                                                      double maxIntensity, double samplingRate, double start,
                                                      double end)
{
    if (!StartProfile(profileMasses, profileIntensities, masses, intensities, width, maxIntensity, samplingRate, start,
                      end))
    {
        return;
    }
    const double sigma = width * kSigmaPerWidth;
    for (size_t k = 0; k < masses.size(); ++k)
    {
        AddPeak(profileMasses, profileIntensities, 0, profileMasses.size(), masses[k], maxIntensity * intensities[k],
                sigma);
    }
}

// The resolution is used twice, in the peak calculation and for the width of the drawn curves.
// Passing 0 for both start and end selects the automatic range. An empty composition leaves the
// local peak lists empty, and so the profile too.
void CSimulateIsotopePatternBase::simulatePattern(std::vector<double>& profileMasses,
                                                  std::vector<double>& profileIntensities, int32_t charge,
                                                  double threshold, double resolution, double samplingRate,
                                                  double maxIntensity, int32_t method, double start, double end) const
{
    std::vector<double> masses;
    std::vector<double> intensities;
    calculatePeaks(masses, intensities, charge, threshold, resolution, method);
    ProfileOfPeaks(profileMasses, profileIntensities, masses, intensities, resolution, maxIntensity, samplingRate, start,
                   end);
}

void CSimulateIsotopePatternBase::simulatePatternWithFormulaStrings(
    std::vector<double>& profileMasses, std::vector<double>& profileIntensities, std::vector<std::string>& formulas,
    std::vector<double>& peakMasses, int32_t charge, double threshold, double resolution, double samplingRate,
    double maxIntensity, int32_t method, double start, double end) const
{
    // Narrower than calculateFormulaStrings and simulateFineStructure, which also accept method 6.
    if (method != 5)
    {
        throw std::runtime_error(kFineStructureOnly);
    }
    std::vector<double> intensities;
    const auto tree = calculateClusterTree(formulaAC_, charge, threshold, resolution);
    if (tree)
    {
        tree->GetPeaks(peakMasses, intensities, formulas);
    }
    // peakMasses is an output and at the same time the peak list drawn here, so it must be another
    // vector than profileMasses, which ProfileOfPeaks clears first.
    ProfileOfPeaks(profileMasses, profileIntensities, peakMasses, intensities, resolution, maxIntensity, samplingRate,
                   start, end);
}

void CSimulateIsotopePatternBase::simulateFineStructure(std::vector<double>& profileMasses,
                                                        std::vector<double>& profileIntensities,
                                                        std::shared_ptr<ISOCLUSTERTREE::CIsotopeClusterTree> tree,
                                                        int32_t charge, double threshold, double resolution,
                                                        double samplingRate, double maxIntensity, int32_t method,
                                                        double start, double end) const
{
    if (method != 5 && method != 6)
    {
        throw std::runtime_error(kFineStructureOnly);
    }
    tree = calculateClusterTree(formulaAC_, charge, threshold, resolution);
    std::vector<double> masses;
    std::vector<double> intensities;
    // A null tree leaves both lists empty, and the profile then comes out empty.
    if (tree)
    {
        tree->GetPeaks(masses, intensities);
    }
    ProfileOfPeaks(profileMasses, profileIntensities, masses, intensities, resolution, maxIntensity, samplingRate, start,
                   end);
}

// Fixed to method 5. Since it ends in calculatePeaks, charge 0 gets the electron mass correction,
// and an empty composition leaves the caller's lists unchanged.
void CalculateIsotopePeaks(const std::string& formula, std::vector<double>& masses, std::vector<double>& intensities,
                           int32_t charge, double threshold, double resolution)
{
    const CSimulateIsotopePatternPeaks simulator(FromFormula(formula));
    simulator.calculatePeaks(masses, intensities, charge, threshold, resolution, 5);
}

// Takes the cluster tree route, so the charge is not adjusted when it is 0, and the three lists
// are emptied when the composition is empty.
void CalculateIsotopePeaksWithFormulaStrings(const std::string& formula, std::vector<double>& masses,
                                             std::vector<double>& intensities, std::vector<std::string>& formulas,
                                             int32_t charge, double threshold, double resolution)
{
    const CSimulateIsotopePatternPeaks simulator(FromFormula(formula));
    simulator.calculateFormulaStrings(masses, intensities, formulas, charge, threshold, resolution, 5);
}

// Replaces what the list held, in the order that ComputeElementMassPercentages delivers.
void CalculateElementalMassPercentages(const std::string& formula,
                                       std::vector<std::pair<std::string, double>>& percentages)
{
    const auto list = ComputeElementMassPercentages(FromFormula(formula));
    percentages.assign(list->begin(), list->end());
}

// The three overloads with a leading pointer never read it and forward to the functions above, so
// both forms give the same result.
void CalculateIsotopePeaks(const void* /*owner*/, const std::string& formula, std::vector<double>& masses,
                           std::vector<double>& intensities, int32_t charge, double threshold, double resolution)
{
    CalculateIsotopePeaks(formula, masses, intensities, charge, threshold, resolution);
}

void CalculateIsotopePeaksWithFormulaStrings(const void* /*owner*/, const std::string& formula,
                                             std::vector<double>& masses, std::vector<double>& intensities,
                                             std::vector<std::string>& formulas, int32_t charge, double threshold,
                                             double resolution)
{
    CalculateIsotopePeaksWithFormulaStrings(formula, masses, intensities, formulas, charge, threshold, resolution);
}

void CalculateElementalMassPercentages(const void* /*owner*/, const std::string& formula,
                                       std::vector<std::pair<std::string, double>>& percentages)
{
    CalculateElementalMassPercentages(formula, percentages);
}

// Works in two stages: the form is checked piece by piece against a pattern, then the whole text
// is parsed to find unknown elements. Parentheses are handled by a stack, because the pattern
// itself has no place for them.
bool ValidateFormula(const std::string& formula)
{
    if (formula.empty())
    {
        return false;
    }
    std::string s;
    for (const char c : formula)
    {
        // isspace is undefined for negative values, which a plain char can hold for non-ASCII
        // text; hence the cast.
        if (!std::isspace(static_cast<unsigned char>(c)))
        {
            s += c;
        }
    }
    // Compiled once, on the first call that gets this far, and shared by later calls; initialising
    // a static local is thread-safe.
    static const boost::regex pattern(
        R"(^(\[?((((\^\d{0,3})?[A-Z][a-z]?\d*)|([A-Z]<((\d*\.?\d+)*[A-Z][a-z]?(\{(\d+,\d+[;\|])*\d+,\d+\})?\+?)+>))(\^\d+[+-])?)+\]?)\d*$)");
    // The nested pattern can exceed the regex library's match-complexity
    // limit on a hostile text; such a text is not a valid formula.
    auto matches = [](const std::string& text) {
        try
        {
            return boost::regex_match(text, pattern);
        }
        catch (const std::runtime_error&)
        {
            return false;
        }
    };
    // One entry per open parenthesis, holding the text directly inside it. For (C(H2)2O) the inner
    // group is matched as H2 and removed, and the outer entry collects C and O, matched together
    // as CO.
    std::vector<std::string> segments;
    size_t i = 0;
    while (i < s.size())
    {
        const char c = s[i];
        if (c == '(')
        {
            segments.emplace_back();
            ++i;
        }
        else if (c == ')')
        {
            if (segments.empty())
            {
                return false;
            }
            // An empty entry is accepted because a group may contain nothing but other groups: in
            // ((CH2)2)3 the outer one has no text of its own.
            if (!segments.back().empty() && !matches(segments.back()))
            {
                return false;
            }
            segments.pop_back();
            ++i;
            // The multiplier after a group is skipped here, or its digits would be added to the
            // enclosing entry.
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            {
                ++i;
            }
        }
        else if (segments.empty())
        {
            // Outside parentheses the whole rest has to match at once. (CH2)3CH3 passes, with CH3
            // as the rest, while CH3(CH2)3 is refused because its rest contains a parenthesis.
            if (!matches(s.substr(i)))
            {
                return false;
            }
            break;
        }
        else
        {
            segments.back() += c;
            ++i;
        }
    }
    // An entry left over means a parenthesis that was never closed.
    if (!segments.empty())
    {
        return false;
    }
    try
    {
        // The composition is dropped; only the element lookup counts. The pattern accepts a
        // capital with an optional small letter, such as Xx, so an unknown element shows up only
        // here. The original text is parsed, spaces included, and exceptions of other types go on
        // to the caller.
        FromFormula(formula);
    }
    catch (const NoSuchAtomException&)
    {
        return false;
    }
    return true;
}

} // namespace KORU::QOR
