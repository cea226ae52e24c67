// The reference assignment of a WISP result: charge-known peaks are turned
// into singly charged masses, assigned by the worker's kind, and then moved
// onto their references one by one or used to recalibrate a calibrator
// through which every position of the result is mapped again.
#include "toolbox/calibration/recalibration/RecalibAssigner.h"

#include "toolbox/calibration/recalibration/WispPositionFields.h"
#include "toolbox/peaks/results/WispResult.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace KORU::QOR
{

namespace
{

constexpr int32_t kShiftMode = 1;

// The charge as the WISP peak list writes it: set and certain. A charge of
// 0 cannot turn an m/z into a mass and counts as unknown, as does a record
// without m/z.
bool KnownCharge(const tagWispFinderResult& r)
{
    return r.m_bHasMass && r.m_bHasCharge && r.m_bHasChargeCertain && r.m_bChargeCertain && r.m_nCharge != 0;
}

// The positions of the records by ascending m/z; records without a usable
// m/z follow in their old order. Equal m/z keep their order.
std::vector<size_t> AscendingMz(const std::vector<tagWispFinderResult>& records)
{
    std::vector<size_t> order(records.size());
    std::iota(order.begin(), order.end(), size_t{0});
    const auto usable = [&records](size_t i)
    { return records[i].m_bHasMass && !std::isnan(records[i].m_dMass); };
    const auto end = std::stable_partition(order.begin(), order.end(), usable);
    std::stable_sort(order.begin(), end,
                     [&records](size_t a, size_t b) { return records[a].m_dMass < records[b].m_dMass; });
    return order;
}

double SinglyCharged(double mz, int32_t z, double carrier)
{
    return (mz - carrier) * static_cast<double>(z) + carrier;
}

double MzOf(double mass, int32_t z, double carrier)
{
    return (mass - carrier) / static_cast<double>(z) + carrier;
}

// Restores the worker's correction switch on every way out.
class CCorrectionScope
{
public:
    CCorrectionScope(RecalibAssigner& worker, int32_t value)
        : m_Worker(worker), m_nKept(worker.GetCorrection())
    {
        m_Worker.SetCorrection(value);
    }
    CCorrectionScope(const CCorrectionScope&) = delete;
    CCorrectionScope& operator=(const CCorrectionScope&) = delete;
    ~CCorrectionScope() { m_Worker.SetCorrection(m_nKept); }

private:
    RecalibAssigner& m_Worker;
    int32_t m_nKept;
};

} // namespace

void RecalibAssigner::AssignWispResult(const CWispResult& input, CWispResult& output, CCalibrator& calibrator,
                                       double carrier, int32_t mode)
{
    // A copy first: the input and the output may be one object.
    const std::vector<tagWispFinderResult> records = input.GetWispPeaksConst();
    output = input;
    // Kind 2 gives one reference per matching pair, not per mass, and a kind
    // without a rule none at all: no reference could be told to its peak.
    if (kind == 2 || kind < 0 || kind > 5)
    {
        return;
    }
    std::vector<tagWispFinderResult> moved = records;
    const std::vector<size_t> order = AscendingMz(records);

    // By ascending m/z: the mass of every record (0.0 without a known
    // charge) and, for the charge-known ones, their positions.
    std::vector<double> masses;
    std::vector<double> knownMasses;
    std::vector<size_t> known;
    masses.reserve(order.size());
    for (const size_t i : order)
    {
        if (KnownCharge(records[i]))
        {
            masses.push_back(SinglyCharged(records[i].m_dMass, records[i].m_nCharge, carrier));
            knownMasses.push_back(masses.back());
            known.push_back(i);
        }
        else
        {
            masses.push_back(0.0);
        }
    }

    if (mode == kShiftMode)
    {
        std::vector<double> references;
        Assign(masses, references);
        if (references.size() != masses.size())
        {
            return;
        }
        for (size_t k = 0; k < order.size(); ++k)
        {
            if (masses[k] == 0.0 || !IsMatched(references[k]))
            {
                continue;
            }
            const tagWispFinderResult& before = records[order[k]];
            tagWispFinderResult& record = moved[order[k]];
            record.m_dMass = MzOf(references[k], before.m_nCharge, carrier);
            const double shift = record.m_dMass - before.m_dMass;
            for (size_t f = 0; f < WISP_POSITIONS::kFurtherCount; ++f)
            {
                const WispField<double>& field = WISP_POSITIONS::kScalars[WISP_POSITIONS::kFirstFurther + f];
                if (record.*field.flag)
                {
                    record.*field.value += shift;
                }
            }
        }
        output.SetWispPeaks(moved);
        return;
    }

    std::vector<double> references;
    {
        const CCorrectionScope switchedOn(*this, 1);
        Assign(knownMasses, references);
    }
    if (references.size() != knownMasses.size())
    {
        return;
    }
    // The matched pairs in m/z: measured and reference.
    std::vector<double> measuredMz;
    std::vector<double> referenceMz;
    for (size_t j = 0; j < known.size(); ++j)
    {
        if (IsMatched(references[j]))
        {
            const tagWispFinderResult& r = records[known[j]];
            measuredMz.push_back(r.m_dMass);
            referenceMz.push_back(MzOf(references[j], r.m_nCharge, carrier));
        }
    }
    calibrator.SaveCalibConstants();
    std::vector<double> times;
    calibrator.MassToRaw(measuredMz, times);
    // A fit that fails leaves the calibrator unable to map: every position
    // would become its default value, so the result stays as it was.
    if (!calibrator.Calibrate(times, referenceMz))
    {
        return;
    }
    for (tagWispFinderResult& record : moved)
    {
        for (const WispField<double>& field : WISP_POSITIONS::kScalars)
        {
            if (record.*field.flag)
            {
                calibrator.RecalibrateMass(record.*field.value);
            }
        }
        for (const WispField<std::vector<double>>& field : WISP_POSITIONS::kLists)
        {
            if (record.*field.flag)
            {
                calibrator.RecalibrateMasses(record.*field.value);
            }
        }
    }
    output.SetWispPeaks(moved);
}

} // namespace KORU::QOR
