// The matching object of the WISP peak stage: the assignment of observed
// peaks to the theoretical peaks of one isotope pattern, and its score by
// mass agreement and intensity agreement. Both operations are pure
// functions of their arguments; the object carries no state.
#pragma once

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CWispPatternMatcher
{
public:
    // An assignment entry that names no observed peak.
    static constexpr uint32_t kUnassigned = 0xFFFFFFFF;
    // The factor a perfectly placed matched peak multiplies the mass score
    // by: one unit in the last place below the double nearest sqrt(2).
    static constexpr double kMassFactor = 1.414213562373095;

    // Visits every assignment of observed peaks first..last (inclusive) to
    // the theoretical peaks whose chosen observed indexes rise strictly, in
    // lexicographic order (-1 before every index), and keeps the first one
    // whose mass score x intensity score is strictly the largest and above 0.
    // An observed peak is a candidate of a theoretical peak when their masses
    // differ by less than the window. An assignment of one peak is scored as
    // the pairing of the strongest theoretical with the strongest observed
    // peak. The four scores start at 0; the assignment and the mass offset
    // keep the caller's values until an assignment is kept. Mismatched or
    // empty theoretical vectors, or an empty observed range (also one that
    // lies past the observed vectors), leave the scores 0. The trailing flag
    // is not read.
    void MatchPatternToPeaks(const std::vector<double>& theoMasses, const std::vector<double>& theoIntensities,
                             const std::vector<double>& obsMasses, const std::vector<double>& obsIntensities,
                             uint32_t first, uint32_t last, double sigma, double window,
                             std::vector<uint32_t>& assignment, double& matchScore, double& massScore,
                             double& intensityScore, double& massOffset, double& penalty, bool unused = true) const;

    // Scores one assignment (one entry per theoretical peak; an entry past
    // the observed vectors counts as unassigned): the mass score from the
    // Gaussian agreement of the offset-corrected masses with the bonus for
    // the number of matches and the gap penalties, the intensity score from
    // the matched share of the pattern and the ratios against the
    // least-squares scale, the mean mass offset and the penalty factor.
    void ScorePatternAssignment(const std::vector<double>& theoMasses, const std::vector<double>& theoIntensities,
                                const std::vector<double>& obsMasses, const std::vector<double>& obsIntensities,
                                const std::vector<uint32_t>& assignment, double sigma, double& massScore,
                                double& intensityScore, double& massOffset, double& penalty,
                                bool unused = true) const;
};

} // namespace KORU::QOR
