// Mass questions about a formula text, answered with the process-wide
// periodic table, and the conversion of a neutral mass into m/z.
#pragma once

#include <cstdint>
#include <string>

namespace KORU::QOR
{

// The electron mass in unified atomic mass units: a positive charge
// removes electrons.
constexpr double kElectronMass = 0.00054857990946;

// The mass for charge 0, else (mass - charge * electron mass) / |charge|.
double MassToMz(double mass, int32_t charge);
double GetAverageMz(const std::string& formula, int32_t charge);
double GetMostAbundantMz(const std::string& formula, int32_t charge);
// With the lightest isotope of non-zero abundance of every element.
double GetMonoisotopicMz(const std::string& formula, int32_t charge);
// Sum of count times the average nominal mass, truncated toward zero to 32
// bits (saturating); not the most-abundant rule of the composition form.
int32_t GetNominalMass(const std::string& formula);
float GetElementRatio(const std::string& formula, const std::string& symbolA, const std::string& symbolB);
float GetElementCount(const std::string& formula, const std::string& symbol);
// Estimated number of units from the intensities of two neighbouring
// isotope peaks; 0 for a ratio that is not finite.
int32_t EstimateUnitCount(double a, double b, int32_t charge, double r);

} // namespace KORU::QOR
