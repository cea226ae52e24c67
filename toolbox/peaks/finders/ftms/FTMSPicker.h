// The centroid picker of Fourier-transform mass spectra. It works on a plain
// run of intensities on the data-point axis and knows nothing of masses:
// every position it reports is a fractional data-point index.
//
// Every local maximum between two local minima is a potential peak. Its
// height above the envelope of the neighbouring minima is taken in a
// square-root domain; a subsample of these heights in each of a series of
// segments gives a robust median and spread per segment (segments grow
// wider towards the start of the data); a maximum whose height exceeds the
// segment median plus the threshold factor times the spread, interpolated
// between segments, becomes a candidate; each candidate's top is refined by
// a parabola through its three highest points above the local base.
//
// The mean spacing of the maxima and the segment layout are computed once
// per spectrum length: a picker that sees a series of equally long spectra
// keeps the first one's layout. Spectra with fewer than two maxima between
// minima, or too short for one segment, give no peaks.
//
// One thread at a time may use a picker; distinct pickers share nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

namespace KORU::WORKFLOW
{

// One picked peak.
struct MSPeak
{
    uint64_t firstWord = 0;  // always 0
    double position = 0.0;   // fractional data-point index of the top
    double secondWord = 0.0; // always 0
    float height = 0.0F;     // above the local base
    float area = 0.0F;       // always 0
    float width = 0.0F;      // full width at half maximum, in points
    float signalToNoise = 0.0F;
};

} // namespace KORU::WORKFLOW

namespace KORU::MSALGO
{

// The picker's interface: peaks of [first, last) appended to out.
template <class Iterator, class Peak> class IScanIterator2Peak
{
public:
    virtual int Run(Iterator first, Iterator last, std::vector<Peak>* out) = 0;
    virtual std::shared_ptr<IScanIterator2Peak> Clone() const = 0;
    virtual ~IScanIterator2Peak() = default;

protected:
    IScanIterator2Peak() = default;
    IScanIterator2Peak(const IScanIterator2Peak&) = default;
    IScanIterator2Peak& operator=(const IScanIterator2Peak&) = default;
};

// Everything of the picker that does not depend on the iterator type: its
// state and its steps, in the order Run calls them. The steps are public so
// that each can be checked on its own.
class CFTMSPickerCore
{
public:
    using Position = uint64_t;

    // Triples of (left minimum, maximum, right minimum).
    struct Candidate
    {
        Position left;
        Position top;
        Position right;
    };

    // The steps' fixed numbers.
    static constexpr double kSegmentGrowth = 1.05;
    static constexpr double kSegmentScale = 500.0;
    static constexpr uint32_t kSamplesPerSegment = 700;
    static constexpr double kSpreadScale = 1.4826;

    explicit CFTMSPickerCore(double thresholdFactor) : m_dThresholdFactor(thresholdFactor) {}

    // The whole run over n intensities; 0 on every path.
    int RunOn(const double* y, size_t n, std::vector<WORKFLOW::MSPeak>* out);

    // --- The steps.
    // Interior maxima and minima; afterwards every maximum k lies strictly
    // between minima k and k + 1.
    void FindExtrema(const double* y, size_t n);
    // The mean distance of consecutive maxima; 0 for fewer than two.
    double ExtremumSpacing() const;
    // Boundaries from 0 to n and one more anchor than boundaries; no segment
    // (boundaries {n}, anchors {n}) when n <= spacing * scale.
    void BuildSegments(int32_t n, double spacing, double growth, double scale);
    // The height of every maximum in the square-root domain.
    void ComputeMaximumHeights(const double* y);
    // Subsampled heights per segment; NaN heights are left out.
    void SampleSegments(uint32_t target, double spacing);
    // Padded medians, spreads and thresholds.
    void ComputeSegmentStatistics();
    void SelectCandidates();
    // One record per candidate appended to out, and the profile.
    void EvaluateCandidates(const double* y, size_t n, std::vector<WORKFLOW::MSPeak>* out);
    void AppendProfile(const double* y, Position left, Position right, double base);

    // --- The numeric routines. out[i] for ascending qs[i]: `left` at or
    // before xs[0], `right` beyond xs[nx - 1], linear between the sample
    // points around it; out keeps its value where no pair of sample points
    // brackets the query.
    template <class X>
    static void InterpolateAtPositions(const X* xs, const double* ys, size_t nx, const Position* qs,
                                       double* out, size_t nq, double left, double right);
    // The median by partial sorting of a copy; 0 for no values.
    static double Median(const std::vector<double>& values);
    static double MedianOfRange(double* first, double* last);
    static double MedianAbsoluteDeviation(const std::vector<double>& values, double centre);

    // --- State, for the owner and for checks.
    double GetThresholdFactor() const { return m_dThresholdFactor; }
    void SetThresholdFactor(double factor) { m_dThresholdFactor = factor; }
    const std::vector<Position>& GetMaxima() const { return m_vMaxima; }
    const std::vector<Position>& GetMinima() const { return m_vMinima; }
    double GetSpacing() const { return m_dSpacing; }
    uint64_t GetCachedLength() const { return m_nCachedLength; }
    const std::vector<int64_t>& GetSegmentBoundaries() const { return m_vBoundaries; }
    const std::vector<int64_t>& GetSegmentAnchors() const { return m_vAnchors; }
    const std::vector<double>& GetMaximumHeights() const { return m_vHeights; }
    const std::vector<std::vector<double>>& GetSegmentSamples() const { return m_vSamples; }
    const std::vector<double>& GetSegmentMedians() const { return m_vMedians; }
    const std::vector<double>& GetSegmentSpreads() const { return m_vSpreads; }
    const std::vector<double>& GetSegmentThresholds() const { return m_vThresholds; }
    const std::vector<Candidate>& GetCandidates() const { return m_vCandidates; }
    const std::vector<double>& GetProfileValues() const { return m_vProfileValues; }
    const std::vector<Position>& GetProfilePositions() const { return m_vProfilePositions; }
    uint64_t GetProfileLength() const { return m_nProfileLength; }

private:
    std::vector<Position> m_vMaxima;
    std::vector<Position> m_vMinima;
    std::vector<int32_t> m_vSlopeSigns;
    double m_dExtremumSpacing = 0.0;
    std::vector<int64_t> m_vBoundaries;
    std::vector<int64_t> m_vAnchors;
    uint64_t m_nCachedLength = 0;
    double m_dThresholdFactor;
    std::vector<double> m_vSpreads;
    std::vector<double> m_vMedians;
    std::vector<double> m_vThresholds;
    std::vector<Candidate> m_vCandidates;
    std::vector<Position> m_vCandidatePositions;
    std::vector<double> m_vHeights;
    double m_dSpacing = 0.0;
    std::vector<std::vector<double>> m_vSamples;
    std::vector<double> m_vProfileValues;
    std::vector<Position> m_vProfilePositions;
    uint64_t m_nProfileLength = 0;
};

// The picker over contiguous intensities, giving MSPeak records.
template <class Iterator, class Peak>
class FTMSPicker final : public IScanIterator2Peak<Iterator, Peak>, public CFTMSPickerCore
{
    static_assert(std::contiguous_iterator<Iterator>, "the picker reads its intensities as one block");
    static_assert(std::is_same_v<Peak, WORKFLOW::MSPeak>, "the picker writes MSPeak records");

public:
    explicit FTMSPicker(double thresholdFactor) : CFTMSPickerCore(thresholdFactor) {}
    FTMSPicker(const FTMSPicker&) = default;
    FTMSPicker& operator=(const FTMSPicker&) = default;

    // Appends one record per peak, in ascending order of the maximum; out is
    // not cleared. 0 on every path.
    int Run(Iterator first, Iterator last, std::vector<Peak>* out) override
    {
        const auto n = static_cast<size_t>(std::distance(first, last));
        return RunOn(n == 0 ? nullptr : std::to_address(first), n, out);
    }
    std::shared_ptr<IScanIterator2Peak<Iterator, Peak>> Clone() const override
    {
        return std::make_shared<FTMSPicker>(*this);
    }
};

// The picker of the FTMS peak finder.
using CFTMSDoublePicker = FTMSPicker<const double*, WORKFLOW::MSPeak>;

} // namespace KORU::MSALGO
