/*
 * Pairs measured peak masses with expected reference masses and can refit a calibrator to those
 * pairs. Assign clears the output and dispatches on the kind; AssignTracked differs only for kind
 * 5, where an error model is seeded at a start peak and refined outwards in both directions. The
 * lattice and table rules with the correction on, and the polymer rules, judge a peak by the
 * deviation (reference minus mass) of an earlier one, so the order of the masses changes the
 * result. RecalibrateCalibrator builds on these paths, drops unmatched peaks and fits the rest.
 * Running state lives in locals, so the assignments leave the settings untouched.
 */
#include "toolbox/calibration/recalibration/RecalibAssigner.h"

#include "toolbox/core/NumericCast.h"
#include "toolbox/numerics/PolynomialFit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace KORU::QOR
{

namespace
{

constexpr double kPolymerOrigin = 40.999786;
constexpr double kPolymerUnit3 = 58.04186481;
constexpr double kPolymerUnit4 = 44.02621475;
constexpr double kPolymerBand = 0.35;
constexpr double kListBand = 0.2;

// The value moved by whole units into [-1, 1]; the same as stepping by 1.0
// while the magnitude exceeds 1, without the steps.
double Folded(double v)
{
    if (v > 1.0)
    {
        return v - std::ceil(v - 1.0);
    }
    if (v < -1.0)
    {
        return v + std::ceil(-v - 1.0);
    }
    return v;
}

// The unit-step corrections of a tracked reference: at most `steps` steps
// while the deviation jumps by more than the tolerance from the previous one.
void CorrectJump(double mass, double previous, double tolerance, int firstStep, double& ref)
{
    double d = ref - mass;
    double jump = d - previous;
    // The fixed bound also ends the case where a small positive tolerance makes the reference
    // alternate: at tolerance 0.3 a jump of 0.5 becomes -0.5, then 0.5 again. A firstStep of 0
    // allows ten corrections, 1 allows nine.
    for (int step = firstStep; step < 10 && std::fabs(jump) > tolerance; ++step)
    {
        if (jump > tolerance)
        {
            ref -= 1.0;
        }
        if (d < previous - tolerance)
        {
            ref += 1.0;
        }
        d = ref - mass;
        jump = d - previous;
    }
}

} // namespace

RecalibAssigner::RecalibAssigner(int32_t k) : kind(k)
{
    if (kind == 1 || kind == 5)
    {
        table = std::make_unique<SwissStatRKData>();
    }
}

RecalibAssigner::RecalibAssigner(const RecalibAssigner& other)
    : kind(other.kind), latticeSpacing(other.latticeSpacing), referenceList(other.referenceList),
      jumpTolerance(other.jumpTolerance), table(other.table ? other.table->Clone() : nullptr),
      correction(other.correction), lowerMassLimit(other.lowerMassLimit), lowerMassLimitSet(other.lowerMassLimitSet),
      startDeviation(other.startDeviation), startDeviationSet(other.startDeviationSet)
{
}

RecalibAssigner& RecalibAssigner::operator=(const RecalibAssigner& other)
{
    // The copy is built first and then moved in by the defaulted move assignment, so this operator
    // does not call itself, and a throw while copying leaves the target unchanged.
    if (this != &other)
    {
        *this = RecalibAssigner(other);
    }
    return *this;
}

void RecalibAssigner::SetCorrection(int32_t value)
{
    if (value == 0 || value == 1)
    {
        correction = value;
    }
}

void RecalibAssigner::SetLowerMassLimit(double value)
{
    lowerMassLimit = value;
    // A separate flag, because 0.0 is a limit a caller may set. Only the kind 5 model reads the
    // limit.
    lowerMassLimitSet = true;
}

void RecalibAssigner::SetStartDeviation(double value)
{
    startDeviation = value;
    startDeviationSet = true;
}

void RecalibAssigner::SetReferenceList(const std::vector<double>& list)
{
    // The kind is tested at the time of the call, so a later SetKind(2) does not bring back a list
    // that was ignored here.
    if (kind == 2)
    {
        referenceList = list;
    }
}

const SwissStatData& RecalibAssigner::Table() const
{
    // One default table shared by all assigners that own none, built on first use.
    static const SwissStatData plain;
    return table ? *table : plain;
}

double RecalibAssigner::StatisticalReference(double mass) const
{
    return Table().ExpectedMass(mass);
}

double RecalibAssigner::PolymerReference(double mass, double unit)
{
    // Adding 0.5 before the truncation picks the nearest member for masses above the origin. Mass
    // 160 with unit 58.04186481 gives 2.05 + 0.5 = 2.55, so n = 2 and the reference is 157.0835.
    const double n = static_cast<double>(TruncateToInt32((mass - kPolymerOrigin) / unit + 0.5));
    return n * unit + kPolymerOrigin;
}

void RecalibAssigner::Assign(const std::vector<double>& masses, std::vector<double>& references) const
{
    // The list and table rules append, so they rely on this clear. Masses and references must be
    // two different vectors, or the input would be emptied here.
    references.clear();
    if (masses.empty())
    {
        return;
    }
    switch (kind)
    {
    case 0:
        AssignLattice(masses, references);
        break;
    case 1:
        AssignTable(masses, references);
        break;
    case 2:
        AssignList(masses, references, nullptr);
        break;
    case 3:
        AssignPolymer(masses, kPolymerUnit3, references);
        break;
    case 4:
        AssignPolymer(masses, kPolymerUnit4, references);
        break;
    case 5:
        references.reserve(masses.size());
        for (const double m : masses)
        {
            references.push_back(StatisticalReference(m));
        }
        break;
    default:
        break;
    }
}

void RecalibAssigner::AssignLattice(const std::vector<double>& masses, std::vector<double>& references) const
{
    references.reserve(masses.size());
    double previous = 0.0;
    for (const double m : masses)
    {
        // Rounds to the nearest lattice multiple: with the default spacing, mass 1000.3 is 999.82
        // spacings, so index 1000, reference 1000.4826 and deviation 0.1826.
        double ref = static_cast<double>(TruncateToInt32(m / latticeSpacing + 0.5)) * latticeSpacing;
        if (correction != 0)
        {
            CorrectJump(m, previous, jumpTolerance, 1, ref);
        }
        // Taken after the correction, so the next peak is compared with the reference really given
        // out.
        previous = ref - m;
        references.push_back(ref);
    }
}

void RecalibAssigner::AssignTable(const std::vector<double>& masses, std::vector<double>& references) const
{
    const SwissStatData& t = Table();
    references.reserve(masses.size());
    double previous = 0.0;
    for (const double m : masses)
    {
        double ref = t.ExpectedMass(m);
        const double dF = Folded(ref - m);
        const double pF = Folded(previous);
        const double sum = std::fabs(pF + dF);
        // True only when both folded deviations have the same sign and neither is twice the other
        // or more. 0.4 and 0.3 pass (0.7 exceeds 0.45 and 0.6); 0.4 and 0.1 do not (0.5 is below
        // 0.6); with opposite signs the sum is never large enough.
        if (sum > std::fabs(1.5 * dF) && sum > std::fabs(1.5 * pF) && correction != 0)
        {
            // Both deviations on one side: the reference of the mass moved by
            // the previous deviation, its index truncated without rounding.
            ref = t.ValueAt(TruncateToInt32((pF + m - t.origin) / t.spacing));
        }
        if (correction != 0)
        {
            CorrectJump(m, previous, jumpTolerance, 0, ref);
        }
        previous = ref - m;
        references.push_back(ref);
    }
}

void RecalibAssigner::AssignList(const std::vector<double>& masses, std::vector<double>& references,
                                 std::vector<double>* pairedMasses) const
{
    // Walks all pairs, so a mass gives as many references as it has entries strictly inside the
    // band: 500.1 against 500.0 and 500.25 gives two, a mass with no near entry none. The output
    // size therefore says nothing about which mass a reference belongs to; pairedMasses, filled in
    // step, does.
    for (const double m : masses)
    {
        for (const double r : referenceList)
        {
            if (std::fabs(r - m) < kListBand)
            {
                references.push_back(r);
                if (pairedMasses != nullptr)
                {
                    pairedMasses->push_back(m);
                }
            }
        }
    }
}

void RecalibAssigner::AssignPolymer(const std::vector<double>& masses, double unit,
                                    std::vector<double>& references) const
{
    // Needs at least one mass, which Assign ensures: the downward pass visits the start index
    // without testing it against n.
    const size_t n = masses.size();
    references.assign(n, 0.0);
    size_t start = 0;
    if (n > 1)
    {
        // Starts at the first peak after index 0 whose reference lies less than 0.35 above its
        // mass, or at the last peak if there is none.
        start = n - 1;
        for (size_t i = 1; i < n; ++i)
        {
            if (PolymerReference(masses[i], unit) - masses[i] < kPolymerBand)
            {
                start = i;
                break;
            }
        }
    }
    const auto visit = [&](size_t i, double& running)
    {
        const double ref = PolymerReference(masses[i], unit);
        const double dev = ref - masses[i];
        // The band limits the change of the deviation, not its size, so a slow drift is followed:
        // after an accepted 0.3, a deviation of 0.6 still matches. A rejected peak leaves the
        // running value alone, so one stray peak does not mislead the next.
        if (std::fabs(dev - running) < kPolymerBand)
        {
            references[i] = ref;
            running = dev;
        }
        else
        {
            references[i] = 0.0;
        }
    };
    double running = 0.0;
    for (size_t i = start; i < n; ++i)
    {
        visit(i, running);
    }
    // The start peak is visited again from 0, with the same outcome as before; this gives the
    // downward pass the start peak's deviation instead of the one left at the upper end.
    running = 0.0;
    for (size_t i = start + 1; i-- > 0;)
    {
        visit(i, running);
    }
}

void RecalibAssigner::AssignTracked(const std::vector<double>& masses, std::vector<double>& references,
                                    const CCalibrator&, const std::vector<double>& anchors,
                                    const std::vector<uint32_t>& anchorFlags) const
{
    if (kind != 5)
    {
        Assign(masses, references);
        return;
    }
    references.clear();
    // The model code reads the first and last mass and computes n - 1, so an empty list must not
    // reach it.
    if (masses.empty())
    {
        return;
    }
    AssignWithModel(masses, references, anchors, anchorFlags);
}

void RecalibAssigner::AssignWithModel(const std::vector<double>& masses, std::vector<double>& references,
                                      const std::vector<double>& anchors,
                                      const std::vector<uint32_t>& anchorFlags) const
{
    const size_t n = masses.size();

    // The start peak and the starting offset of the error model.
    size_t s = 0;
    double a = 0.0;
    // Only the presence of the flags counts; their values are not read.
    if (anchors.empty() || anchorFlags.empty())
    {
        if (lowerMassLimitSet)
        {
            // No mass at or above the limit: the heaviest peak starts.
            s = n - 1;
            for (size_t i = 0; i < n; ++i)
            {
                if (masses[i] >= lowerMassLimit)
                {
                    s = i;
                    break;
                }
            }
        }
        a = startDeviationSet ? startDeviation : StatisticalReference(masses[s]) - masses[s];
    }
    else
    {
        size_t u = 0;
        // Uses the first anchor at or above the limit, or the last one if none reaches it. A
        // single anchor is used whatever the limit.
        if (lowerMassLimitSet && anchors.size() > 1)
        {
            u = anchors.size() - 1;
            for (size_t k = 0; k < anchors.size(); ++k)
            {
                if (anchors[k] >= lowerMassLimit)
                {
                    u = k;
                    break;
                }
            }
        }
        double nearest = std::fabs(masses[0] - anchors[u]);
        for (size_t i = 1; i < n; ++i)
        {
            const double distance = std::fabs(masses[i] - anchors[u]);
            if (distance < nearest)
            {
                nearest = distance;
                s = i;
            }
        }
        // The distance from the anchor to its nearest peak is the starting offset; a set start
        // deviation plays no part on this path.
        a = anchors[u] - masses[s];
    }
    double b = 0.0;

    std::vector<bool> flagged(n, false);
    std::vector<double> refs(n, 0.0);
    std::vector<double> roots(n, 0.0);
    std::vector<double> devs(n, 0.0);
    size_t count = 0;
    bool accepted = false;
    const double rootFirst = std::sqrt(masses.front());
    const double rootLast = std::sqrt(masses.back());
    std::vector<double> x;
    std::vector<double> y;
    const auto visit = [&](size_t i)
    {
        // The lookup uses the mass corrected by the current model, but the deviation is measured
        // from the raw mass, so each fit yields the whole error and not a remainder to add to the
        // old model.
        const double ref = StatisticalReference(masses[i] + a + b * std::sqrt(masses[i]));
        refs[i] = ref;
        roots[i] = std::sqrt(ref);
        devs[i] = ref - masses[i];
        flagged[i] = true;
        ++count;
        // Count equals the number of flagged peaks. The first three only collect points, and
        // fitting starts with the fourth. Each later visit gathers all flagged points again, so
        // the work grows with the square of the peak count.
        if (count <= 3)
        {
            return;
        }
        x.clear();
        y.clear();
        double smallest = 1e10;
        double largest = 0.0;
        for (size_t j = 0; j < n; ++j)
        {
            if (flagged[j])
            {
                x.push_back(roots[j]);
                y.push_back(devs[j]);
                smallest = std::min(smallest, refs[j]);
                largest = std::max(largest, refs[j]);
            }
        }
        // References spanning 100 or less give too short a base for a slope; the point is kept for
        // later fits.
        if (!(largest - smallest > 100.0))
        {
            return;
        }
        std::vector<double> c;
        std::vector<double> errors;
        uint32_t status = 0;
        FitPolynomial(x, y, 1, c, errors, status);
        if (status != 1 || c.size() < 2)
        {
            return; // no line: the model stays
        }
        // The line is monotonic in the root, so for ascending masses a bound of 3 at both ends
        // holds for every peak between. With masses 400 to 3600 the roots are 20 and 60: 0.5 -
        // 0.02 x root gives 0.1 and -0.7 and passes, 0.5 + 0.05 x root reaches 3.5 and is refused.
        // Once a line has been accepted, the peak that caused a refusal leaves the fit; before
        // that it stays.
        if (std::fabs(c[0] + c[1] * rootFirst) > 3.0 || std::fabs(c[0] + c[1] * rootLast) > 3.0)
        {
            if (accepted)
            {
                flagged[i] = false;
                --count;
            }
            return;
        }
        a = c[0];
        b = c[1];
        accepted = true;
    };
    for (size_t i = s; i < n; ++i)
    {
        visit(i);
    }
    // Continues below the start peak with the model and points gained on the way up.
    for (size_t i = s; i-- > 0;)
    {
        visit(i);
    }

    references.reserve(n);
    // All references are looked up again with the final model, so those of early peaks do not
    // depend on the cruder model in force when they were visited.
    for (const double m : masses)
    {
        references.push_back(StatisticalReference(m + a + b * std::sqrt(m)));
    }
}

void RecalibAssigner::RecalibrateCalibrator(const std::vector<double>& masses, CCalibrator& calibrator)
{
    correction = 1;
    std::vector<double> references;
    std::vector<double> paired;
    if (kind == 2)
    {
        AssignList(masses, references, &paired);
    }
    else
    {
        AssignTracked(masses, references, calibrator, {}, {});
        // One reference per mass; a peak off a polymer series has none.
        for (size_t i = 0; i < references.size() && i < masses.size(); ++i)
        {
            paired.push_back(masses[i]);
        }
        size_t kept = 0;
        // Compacts both vectors in place with one index, which keeps each reference beside its
        // mass; kept never passes i, so no unread entry is overwritten.
        for (size_t i = 0; i < paired.size(); ++i)
        {
            if (IsMatched(references[i]))
            {
                references[kept] = references[i];
                paired[kept] = paired[i];
                ++kept;
            }
        }
        references.resize(kept);
        paired.resize(kept);
    }
    correction = 0;
    if (references.empty())
    {
        return;
    }
    // The order matters: the constants are saved and the masses turned into times while the old
    // calibration is in force, and only then does Calibrate fit those times to the references.
    calibrator.SaveCalibConstants();
    std::vector<double> times(paired.size(), 0.0);
    calibrator.MassToRaw(paired, times);
    calibrator.Calibrate(times, references);
}

void RecalibAssigner::RecalibrateCalibratorWithReferences(const std::vector<double>& masses,
                                                          const std::vector<double>& list, CCalibrator& calibrator)
{
    if (kind == 2)
    {
        // The list replaces the stored one and stays in use for later assignments.
        referenceList = list;
    }
    RecalibrateCalibrator(masses, calibrator);
}

} // namespace KORU::QOR
