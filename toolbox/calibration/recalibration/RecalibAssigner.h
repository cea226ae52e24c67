// The reference assignment worker: pairs each measured peak mass with the
// mass that a rule expects near it, without a reference table of the
// caller's. Kinds:
//   0 the peptide mass lattice (multiples of the lattice spacing),
//   1 the peptide statistics table, the deviation tracked from peak to peak,
//   2 an explicit reference list (every entry within 0.2 of the mass),
//   3 the polymer series 40.999786 + n x 58.04186481,
//   4 the polymer series 40.999786 + n x 44.02621475,
//   5 the peptide statistics table; AssignTracked looks each reference up at
//     the mass corrected by an error model a + b sqrt(m) learned on the way.
// Kinds 0, 1, 3 and 4 track the deviation from one peak to the next, so the
// masses are passed sorted by ascending mass.
#pragma once

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/numerics/SwissStatData.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CWispResult;

class RecalibAssigner
{
public:
    explicit RecalibAssigner(int32_t kind);
    // A copy holds a copy of the table.
    RecalibAssigner(const RecalibAssigner& other);
    RecalibAssigner& operator=(const RecalibAssigner& other);
    RecalibAssigner(RecalibAssigner&&) = default;
    RecalibAssigner& operator=(RecalibAssigner&&) = default;
    ~RecalibAssigner() = default;

    void SetKind(int32_t value) { kind = value; }
    void SetLatticeSpacing(double value) { latticeSpacing = value; }
    void SetJumpTolerance(double value) { jumpTolerance = value; }
    // Only 0 and 1 are stored.
    void SetCorrection(int32_t value);
    void SetLowerMassLimit(double value);
    void SetStartDeviation(double value);
    // Kind 2 only; other kinds ignore the list.
    void SetReferenceList(const std::vector<double>& list);

    // One reference per measured mass in input order (kinds 0, 1, 3, 4, 5;
    // 0.0 for a peak off a polymer series), one per matching pair for kind
    // 2; empty for another kind or no masses.
    void Assign(const std::vector<double>& masses, std::vector<double>& references) const;

    // Kind 5: the tracked assignment, started at the peak nearest to an
    // anchor (a reference another assignment already matched) when anchors
    // and flags are both given. Any other kind: Assign.
    void AssignTracked(const std::vector<double>& masses, std::vector<double>& references,
                       const CCalibrator& calibrator, const std::vector<double>& anchors,
                       const std::vector<uint32_t>& anchorFlags) const;

    // Recalibrates the calibrator to the references that a tracked
    // assignment with the correction switch on gives the masses; the switch
    // is 0 afterwards. Only matched pairs are fitted: a polymer peak off the
    // series is left out, kind 2 pairs each reference with its mass, and
    // without a pair the calibrator is not touched.
    void RecalibrateCalibrator(const std::vector<double>& masses, CCalibrator& calibrator);
    void RecalibrateCalibratorWithReferences(const std::vector<double>& masses,
                                             const std::vector<double>& references, CCalibrator& calibrator);

    // The assignment of a WISP result whose peaks carry charges. Each record
    // with m/z and a known charge z (its charge set and certain, as the WISP
    // peak list writes it, and not 0) stands for the singly charged mass
    // (m/z - carrier) x z + carrier; the records are taken by ascending m/z
    // and every move goes to the record it was computed for, whatever the
    // order they are handed in. The output becomes a copy of the input with
    // moved positions and its sorted state cleared.
    // Mode 1, shift: Assign over all records (0.0 for those without a known
    // charge); a record with a matched reference R gets the m/z
    // (R - carrier) / z + carrier, and its four further positions move by
    // as much. Any other mode, recalibration: Assign with the correction
    // switch on (restored afterwards) over the known masses only;
    // the calibrator is fitted to the matched pairs in m/z (its saved
    // constants the ones before), and every record's positions and position
    // lists are mapped from the saved to the fitted constants.
    // Left a plain copy of the input: a kind that does not give one
    // reference per mass (2, or one without a rule), and, in the
    // recalibration mode, a fit that fails (the calibrator's status says
    // so). A reference of 0.0 (a polymer peak off the series) moves
    // nothing and is not fitted.
    void AssignWispResult(const CWispResult& input, CWispResult& output, CCalibrator& calibrator, double carrier,
                          int32_t mode);

    // A reference that a mass was matched to: above 1e-6 (a peak off a
    // polymer series has 0.0).
    static bool IsMatched(double reference) { return reference > 1e-6; }

    // The statistical reference of a mass (kinds 1 and 5). Without a table
    // (a kind changed to 1 or 5 after construction) the plain factor of the
    // table base serves.
    double StatisticalReference(double mass) const;
    // The nearest member of the polymer series with the repeat unit.
    static double PolymerReference(double mass, double unit);

    int32_t GetKind() const { return kind; }
    int32_t GetCorrection() const { return correction; }

private:
    void AssignLattice(const std::vector<double>& masses, std::vector<double>& references) const;
    void AssignTable(const std::vector<double>& masses, std::vector<double>& references) const;
    void AssignPolymer(const std::vector<double>& masses, double unit, std::vector<double>& references) const;
    // Kind 2, with the measured mass of each pair.
    void AssignList(const std::vector<double>& masses, std::vector<double>& references,
                    std::vector<double>* pairedMasses) const;
    void AssignWithModel(const std::vector<double>& masses, std::vector<double>& references,
                         const std::vector<double>& anchors, const std::vector<uint32_t>& anchorFlags) const;
    const SwissStatData& Table() const;

    int32_t kind;
    double latticeSpacing = 1.000482558983119;
    std::vector<double> referenceList;
    double jumpTolerance = -1.0;
    std::unique_ptr<SwissStatData> table;
    int32_t correction = 0;
    double lowerMassLimit = 0.0;
    bool lowerMassLimitSet = false;
    double startDeviation = 0.0;
    bool startDeviationSet = false;
};

} // namespace KORU::QOR
