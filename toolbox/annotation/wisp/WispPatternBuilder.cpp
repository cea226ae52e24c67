#include "toolbox/annotation/wisp/WispPatternBuilder.h"

#include "toolbox/annotation/wisp/WispImpParameter.h"
#include "toolbox/annotation/wisp/WispPeak.h"
#include "toolbox/annotation/wisp/WispPeakLookup.h"
#include "toolbox/annotation/wisp/WispRunContext.h"
#include "toolbox/chemistry/IsotopeSums.h"
#include "toolbox/chemistry/PerioTab.h"
#include "toolbox/chemistry/isotopes/IsoDist.h"

#include <cstddef>
#include <exception>
#include <vector>

namespace KORU::QOR
{

namespace
{

// The isotope spacing of the building blocks' patterns, and the one the
// spread of kinds 4 and 10 is measured against.
constexpr double kIsotopeSpacing = 1.00235;
constexpr double kSpreadReference = 1.0023;

// Estimates the isotope spacing of kinds 4 and 10 from the strongest
// neighbours of the current peak 0.9 to w to its right and left (the left
// one only when above 0.2 of the peak), sets it into the workspace and
// returns the spread offset per isotope step.
double EstimateSpacing(const CWispParameter& parameter, CWispWorkspace& ws)
{
    double w = 1.4;
    parameter.GetOption8(w);
    const std::vector<tagWispPeakPoint>& list = ws.m_PeakList;
    double dR = 1.1;
    double dL = 1.1;
    bool right = false;
    bool left = false;
    const int64_t p = ws.m_nPeakIndex;
    // A peak index off the list has no neighbours.
    if (p >= 0 && static_cast<uint64_t>(p) < list.size())
    {
        const tagWispPeakPoint& peak = list[static_cast<size_t>(p)];
        const double m = peak.mass;
        if (static_cast<size_t>(p) + 1 < list.size())
        {
            right = true;
            const int32_t q = FindStrongestPeakInRange(list, m + 0.9, m + w);
            if (q >= 0)
            {
                dR = list[static_cast<size_t>(q)].mass - m;
            }
        }
        if (p > 0)
        {
            const int32_t q = FindStrongestPeakInRange(list, m - w, m - 0.9);
            if (q >= 0 && list[static_cast<size_t>(q)].intensity > 0.2 * peak.intensity)
            {
                left = true;
                dL = m - list[static_cast<size_t>(q)].mass;
            }
        }
    }
    const auto valid = [w](double distance) { return 0.9 <= distance && distance <= w; };
    double d = 1.1;
    if (right && !left)
    {
        d = dR;
    }
    else if (left && !right)
    {
        d = dL;
    }
    else if (left && right)
    {
        if (valid(dL) != valid(dR))
        {
            d = valid(dL) ? dL : dR;
        }
        else
        {
            d = (dL + dR) * 0.5;
        }
    }
    if (valid(d))
    {
        ws.m_dIsotopeSpacing = d;
        return d - kSpreadReference;
    }
    ws.m_dIsotopeSpacing = 1.1;
    return 1.1 - kSpreadReference;
}

// The first index of the largest intensity.
uint32_t FirstLargest(const std::vector<double>& values)
{
    size_t best = 0;
    for (size_t i = 1; i < values.size(); ++i)
    {
        if (values[i] > values[best])
        {
            best = i;
        }
    }
    return static_cast<uint32_t>(best);
}

void Spread(std::vector<double>& masses, double offset)
{
    for (size_t k = 1; k < masses.size(); ++k)
    {
        masses[k] += static_cast<double>(k) * offset;
    }
}

} // namespace

uint32_t BuildPatternForCharge(CWispP_WispPeak& stage, CWispRunContext& finder, CWispWorkspace& workspace,
                               double mass)
{
    double offset = 0.0;
    uint32_t kind = 0;
    if (finder.m_Parameter.GetOption1(kind))
    {
        if (kind == 4 || kind == 10)
        {
            offset = EstimateSpacing(finder.m_Parameter, workspace);
        }
        else
        {
            workspace.m_dIsotopeSpacing = kIsotopeSpacing;
        }
    }

    for (tagWispInputPattern& pattern : workspace.patterns)
    {
        const double charge = static_cast<double>(pattern.charge);
        const double mz = charge * mass;
        if (mz < 4000.0 && stage.m_bUsePeptideBldBlock)
        {
            stage.m_IsoDistPolynomial.CalcPeaks(mass, static_cast<int>(pattern.charge), stage.m_dPatternParam);
            stage.m_IsoDistPolynomial.GetMasses(pattern.massesTheory);
            stage.m_IsoDistPolynomial.GetIntensities(pattern.intensities);
            Spread(pattern.massesTheory, offset);
            pattern.m_nRefPeak = FirstLargest(pattern.intensities);
            // The polynomial starts at the candidate itself: no correction,
            // rather than one left from an earlier candidate's composition.
            pattern.m_dMassCorrection = 0.0;
            if (pattern.massesTheory.empty() || pattern.intensities.empty())
            {
                return kWispNoPatterns;
            }
            continue;
        }
        if (!stage.m_BldBlock)
        {
            return kWispObjectMissing;
        }
        // A charge of 0 has no mass-to-charge pattern.
        if (pattern.charge == 0)
        {
            return kWispNoPatterns;
        }
        std::vector<double> masses;
        std::vector<double> intensities;
        try
        {
            stage.m_BldBlock->CalcComp(mz, true);
            const std::string formula = stage.m_BldBlock->GetCompStringTotal(true);
            stage.m_Composition.clear();
            ParseAtomComposition(stage.m_Composition, std::const_pointer_cast<CPerioTab>(workspace.m_PeriodicTable),
                                 formula, 1);
            CIsoDist distribution(stage.m_Composition, static_cast<int>(pattern.charge));
            distribution.CalcPeaks(3, stage.m_dPatternParam, 30000.0, false);
            distribution.GetMasses(masses);
            distribution.GetIntensities(intensities);
            if (!masses.empty())
            {
                pattern.m_dMassCorrection = ComputeFormulaMass(stage.m_Composition) / charge - masses[0];
            }
        }
        catch (const std::exception&)
        {
            // A mass the building block cannot be scaled to, or a
            // distribution that cannot be computed: no pattern.
            masses.clear();
        }
        if (!masses.empty())
        {
            const double shift = mass - masses[0];
            for (double& m : masses)
            {
                m += shift;
            }
        }
        Spread(masses, offset);
        pattern.massesTheory = std::move(masses);
        pattern.intensities = std::move(intensities);
        pattern.m_nRefPeak = FirstLargest(pattern.intensities);
        if (pattern.massesTheory.empty())
        {
            return kWispNoPatterns;
        }
    }
    return kWispSuccess;
}

} // namespace KORU::QOR
