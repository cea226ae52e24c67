// The isotope pattern simulator: the isotope peaks of a formula at a charge
// by any calculation method, the most probable formula of every
// fine-structure peak, and a profile spectrum with a Gaussian peak of the
// instrument's resolution on each isotope peak, sampled on a regular grid.
// Doubtful arguments are warned about on standard output, an empty
// composition on standard error; real errors are std::runtime_error.
#pragma once

#include "toolbox/chemistry/AtomComposition.h"
#include "toolbox/chemistry/SumFormula.h"
#include "toolbox/chemistry/isotopes/IsotopeClusterTree.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace KORU::QOR
{

class CSimulateIsotopePatternBase
{
public:
    // The most grid points a profile may have (two vectors of doubles, 16
    // bytes a point); a longer grid is refused before any output changes.
    static constexpr double kMaxProfilePoints = 5.0e7;

    explicit CSimulateIsotopePatternBase(const AtomComposition_t& composition);
    explicit CSimulateIsotopePatternBase(const std::string& formula);
    explicit CSimulateIsotopePatternBase(const SUMFORMULA::CSumFormula& formula);
    explicit CSimulateIsotopePatternBase(const SUMFORMULA::ElementList& elements);
    virtual ~CSimulateIsotopePatternBase();

    // Method 5 on the composition; empty for an empty composition.
    static std::shared_ptr<ISOCLUSTERTREE::CIsotopeClusterTree>
    calculateClusterTree(const AtomComposition_t& composition, int32_t charge, double threshold, double resolution);
    // Charge 0 gives neutral masses (the m/z of charge 1 plus one electron).
    static void calculatePeaks(std::vector<double>& masses, std::vector<double>& intensities,
                               const AtomComposition_t& composition, int32_t charge, double threshold,
                               double resolution, int32_t method);
    void calculatePeaks(std::vector<double>& masses, std::vector<double>& intensities, int32_t charge,
                        double threshold, double resolution, int32_t method) const;
    void getClusterTree(std::shared_ptr<ISOCLUSTERTREE::CIsotopeClusterTree>& tree, int32_t charge, double threshold,
                        double resolution, int32_t method) const;
    void calculateFormulaStrings(std::vector<double>& masses, std::vector<double>& intensities,
                                 std::vector<std::string>& formulas, int32_t charge, double threshold,
                                 double resolution, int32_t method) const;
    // A Gaussian of full width at half maximum `width` and height
    // maxIntensity x h on every peak, on the grid start + i / samplingRate.
    static void simulateProfile(std::vector<double>& profileMasses, std::vector<double>& profileIntensities,
                                const std::vector<double>& masses, const std::vector<double>& intensities, double width,
                                double maxIntensity, double samplingRate, double start, double end);
    // The same summed over every grid point for every peak (the reference
    // the windowed loop of simulateProfile is tested against).
    static void simulateProfileFull(std::vector<double>& profileMasses, std::vector<double>& profileIntensities,
                                    const std::vector<double>& masses, const std::vector<double>& intensities,
                                    double width, double maxIntensity, double samplingRate, double start, double end);
    void simulatePattern(std::vector<double>& profileMasses, std::vector<double>& profileIntensities, int32_t charge,
                         double threshold, double resolution, double samplingRate, double maxIntensity, int32_t method,
                         double start, double end) const;
    void simulatePatternWithFormulaStrings(std::vector<double>& profileMasses, std::vector<double>& profileIntensities,
                                           std::vector<std::string>& formulas, std::vector<double>& peakMasses,
                                           int32_t charge, double threshold, double resolution, double samplingRate,
                                           double maxIntensity, int32_t method, double start, double end) const;
    void simulateFineStructure(std::vector<double>& profileMasses, std::vector<double>& profileIntensities,
                               std::shared_ptr<ISOCLUSTERTREE::CIsotopeClusterTree> tree, int32_t charge,
                               double threshold, double resolution, double samplingRate, double maxIntensity,
                               int32_t method, double start, double end) const;

    const AtomComposition_t& GetComposition() const { return formulaAC_; }

protected:
    AtomComposition_t formulaAC_;
};

class CSimulateIsotopePatternPeaks : public CSimulateIsotopePatternBase
{
public:
    using CSimulateIsotopePatternBase::CSimulateIsotopePatternBase;
};

// Method 5 on a formula.
void CalculateIsotopePeaks(const std::string& formula, std::vector<double>& masses, std::vector<double>& intensities,
                           int32_t charge, double threshold, double resolution);
void CalculateIsotopePeaksWithFormulaStrings(const std::string& formula, std::vector<double>& masses,
                                             std::vector<double>& intensities, std::vector<std::string>& formulas,
                                             int32_t charge, double threshold, double resolution);
void CalculateElementalMassPercentages(const std::string& formula,
                                       std::vector<std::pair<std::string, double>>& percentages);
// The entry points with a leading owner argument, which they ignore.
void CalculateIsotopePeaks(const void* owner, const std::string& formula, std::vector<double>& masses,
                           std::vector<double>& intensities, int32_t charge, double threshold, double resolution);
void CalculateIsotopePeaksWithFormulaStrings(const void* owner, const std::string& formula,
                                             std::vector<double>& masses, std::vector<double>& intensities,
                                             std::vector<std::string>& formulas, int32_t charge, double threshold,
                                             double resolution);
void CalculateElementalMassPercentages(const void* owner, const std::string& formula,
                                       std::vector<std::pair<std::string, double>>& percentages);
// A formula text the grammar reads, with balanced parentheses and only
// symbols the process-wide table holds.
bool ValidateFormula(const std::string& formula);

} // namespace KORU::QOR
