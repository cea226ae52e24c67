// Helpers shared by the isotope tests: compositions from formulas or from
// (symbol, count) lists against the process-wide table, and the rows of the
// IsoSpec fixture.
#pragma once

#include "tests/support/FixtureFolder.h"
#include "toolbox/chemistry/AtomComposition.h"
#include "toolbox/chemistry/PerioTab.h"
#include "toolbox/chemistry/isotopes/IsoDist.h"
#include "toolbox/chemistry/isotopes/IsotopeCluster.h"
#include "toolbox/chemistry/isotopes/IsotopeClusterTree.h"

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace KORU::TEST
{

inline QOR::AtomComposition_t Formula(const std::string& formula)
{
    return *QOR::MakeAtomComposition(formula);
}

inline std::shared_ptr<const QOR::CAtoms> Atom(const std::string& symbol)
{
    return QOR::CPerioTab::GetInstance()->FindConstAtom(symbol);
}

// Entries exactly as listed, fractional or zero counts included.
inline QOR::AtomComposition_t Entries(const std::vector<std::pair<std::string, double>>& list)
{
    QOR::AtomComposition_t composition;
    for (const auto& [symbol, count] : list)
    {
        composition.emplace_back(Atom(symbol), count);
    }
    return composition;
}

struct SPeaks
{
    std::vector<double> masses;
    std::vector<double> intensities;
};

inline SPeaks PeaksOf(const QOR::CIsoDist& dist)
{
    SPeaks peaks;
    dist.GetMasses(peaks.masses);
    dist.GetIntensities(peaks.intensities);
    return peaks;
}

// Empties the process-wide caches of the cluster and the cluster tree.
inline void ClearSharedCaches()
{
    QOR::CIsotopeCluster::ClearIsotopomerCache();
    QOR::ISOCLUSTERTREE::CIsotopeClusterTree::ClearCache();
}

// A formula against a copy of the built-in table, or against a copy whose
// carbon is almost all 13C.
inline QOR::AtomComposition_t LabelledComposition(const std::string& formula, bool labelled)
{
    auto table = std::make_shared<QOR::CPerioTab>(*QOR::CPerioTab::GetBuiltInTable());
    if (labelled)
    {
        table->SetAtom("C", "carbon", 6, {12.0, 13.00335}, {0.0001, 0.9999}, 4);
    }
    QOR::AtomComposition_t composition;
    QOR::ParseAtomComposition(composition, table, formula);
    return composition;
}

#ifndef KORU_ISOTOPE_FIXTURES
#define KORU_ISOTOPE_FIXTURES ""
#endif

// The folder of the isotope fixtures: the one the build names, or else
// this header's own, where they stand beside it.
inline std::string IsotopeFixtureFolder()
{
    return FixtureFolder(KORU_ISOTOPE_FIXTURES, __FILE__);
}

// The rows of isospec_fixtures.txt whose first two fields are kind and name,
// without those two fields, as numbers.
inline std::vector<std::vector<double>> FixtureRows(const std::string& kind, const std::string& name)
{
    std::vector<std::vector<double>> rows;
    std::ifstream in(IsotopeFixtureFolder() + "/isospec_fixtures.txt");
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        std::string k;
        std::string n;
        fields >> k >> n;
        if (k != kind || n != name)
        {
            continue;
        }
        std::vector<double> row;
        double v = 0.0;
        while (fields >> v)
        {
            row.push_back(v);
        }
        rows.push_back(row);
    }
    return rows;
}

// The formulas of the IsoSpec comparison.
inline const std::vector<std::string>& ReferenceFormulas()
{
    static const std::vector<std::string> formulas{"H2O",     "C6H12O6",        "C8H10N4O2",       "CCl4",
                                                   "C4H12Sn", "C43H66N12O12S2", "C222H349N61O66S2"};
    return formulas;
}

} // namespace KORU::TEST
