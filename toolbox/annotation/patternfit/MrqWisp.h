// The isotope-pattern fit object of the WISP annotation: the buffers of one
// pattern fit (the theoretical peak positions, the data segment with its
// intensities, weights and derivatives, and the work arrays of the pattern
// models), a sticky status, and the window, centroid, weight and area
// operations and the fit drivers that the fit flow WispPattern runs.
//
// Positions and widths are in data-index units unless mass units are
// named; every index-mass conversion goes through the workspace's
// transformator, or the one a pattern choice names. The status is sticky:
// once it is not 1, the centroid, weight and area operations do nothing and
// every later WispPattern returns it at once. One object is used by one
// thread at a time; the workspace is only read, so several objects may fit
// patterns of one workspace at once when each is given its own pattern
// choice and transformator.
#pragma once

#include "toolbox/annotation/patternfit/MrqBase.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace Koru::WUN
{
class ICalibrationTransformator;
}

namespace KORU::QOR
{

class CWispWorkspace;
struct tagWispInputPattern;
struct tagWispFitRecord;
class CGaussPattern;

// What one pattern fit takes besides the workspace's data: the pattern, the
// start width and the transformator every conversion goes through. The
// workspace's current pattern index, fixed start width and transformator
// fill it for the callers that work through the workspace.
struct tagWispPatternChoice
{
    uint32_t patternIndex = 0;
    bool useFixedStartWidth = false;
    double fixedStartWidth = 0.0;
    const Koru::WUN::ICalibrationTransformator* transformator = nullptr;

    static tagWispPatternChoice Current(const CWispWorkspace& workspace);
};

class CMrqWisp : public CMrqBase
{
public:
    // Status 1, or 417 when a buffer cannot be allocated.
    CMrqWisp();
    CMrqWisp(const CMrqWisp&) = delete;
    CMrqWisp& operator=(const CMrqWisp&) = delete;
    ~CMrqWisp() override;

    // Grows the two pattern-peak buffers to n_peaksPattern and the segment
    // buffers to m_segmentSize (values, intensities and deviations twice,
    // derivatives six times the capacity); sets the deviations to 1.0.
    // 417 when a buffer is missing afterwards.
    void Reserve();

    // The data window of the current pattern for the peak width w (mass
    // units): the theoretical masses widened by 6 x 0.424661 w + 0.5, cut at
    // index 0 and the last data point. 1; 401 when nothing of it lies on the
    // data (start and end untouched); 417 without a transformator; 432 (also
    // into the status) when the pattern index is past the patterns.
    uint32_t GetPatternWindow(const CWispWorkspace& workspace, double w, int32_t& start, int32_t& end);
    // Intensity-weighted mean of the theoretical indexes, 0 for a zero sum.
    void PatternCentroid(const CWispWorkspace& workspace, double& centroid);
    // Intensity-weighted mean index of the segment points near the pattern;
    // the window's middle when the sum is 0 or the mean falls outside the
    // window (intensities of both signs).
    void SegmentCentroid(const CWispWorkspace& workspace, double& centroid);
    void ResetWeights(const CWispWorkspace& workspace);
    // FWHM, resolution and area of the fitted Gaussian pattern in mass units.
    void ComputeArea(const CWispWorkspace& workspace, tagWispFitRecord& record);

    // Fits the workspace's current pattern to the data: 1, 401 (no usable
    // fit), 402 (negative height), or the object's status 417 / 432.
    uint32_t WispPattern(const CWispWorkspace& workspace, tagWispFitRecord& record);
    // The same fit of the chosen pattern, converting with the choice's
    // transformator; the workspace's pattern index, fixed start width and
    // transformator are not read.
    uint32_t WispPattern(const CWispWorkspace& workspace, const tagWispPatternChoice& choice,
                         tagWispFitRecord& record);

    // The tries t of a fit, each starting at p0 + t x spacing: 0 alone; -1
    // to 1 above mass 3500.0 at the click index; in fit mode -2 to 0 when
    // the data at p0 are unchanged (and no correlation refinement runs),
    // else towards the centroid difference delta (mass units) when it
    // exceeds 0.75. Only tries that start within [start, end] are listed.
    std::vector<int64_t> TriesToRun(const CWispWorkspace& workspace, double p0, double spacing, double delta,
                                    int32_t start, int32_t end) const;
    // The tries that the last WispPattern ran.
    const std::vector<int64_t>& GetLastTries() const { return m_vLastTries; }

    // The Marquardt drivers over the current segment: 1, or 401 with chisq
    // 8.98846567431158e307. scale is the noise level squared times the
    // segment size; variances get the covariance diagonal.
    uint32_t FitGauss2(CGaussPattern& model, double& chisq, double* a, const double* low, const double* high,
                       double scale, double* variances);
    uint32_t FitHalberd3(CGaussPattern& model, double& chisq, double* a, const double* low, const double* high,
                         double scale, double* variances);
    uint32_t FitEmg3(CGaussPattern& model, double& chisq, double* a, const double* low, const double* high,
                     double scale, double* variances);

    uint32_t GetStatus() const { return m_nMrqStatus; }
    uint32_t GetPeakCapacity() const { return m_nPeakCapacity; }
    uint32_t GetSegmentCapacity() const { return m_nSegmentCapacity; }
    uint32_t GetSegmentSize() const { return m_segmentSize; }
    uint32_t GetPatternPeaks() const { return n_peaksPattern; }
    const double* GetIndicesTheory() const { return m_indicesTheory.get(); }
    const double* GetIndices0Theory() const { return m_indices0Theory.get(); }
    const double* GetIndicesData() const { return m_indicesData.get(); }
    const double* GetIntensitiesData() const { return m_intensitiesData.get(); }
    const double* GetSigmaData() const { return m_sigmaData.get(); }
    const double* GetDerivData() const { return m_derivData.get(); }

    // For the centroid and window operations outside a fit (the click
    // refinements) and for tests: the sizes Reserve grows to and the
    // segment and theoretical positions they read.
    void SetPatternPeaks(uint32_t peaks) { n_peaksPattern = peaks; }
    void SetSegmentSize(uint32_t points) { m_segmentSize = points; }
    double* IndicesTheory() { return m_indicesTheory.get(); }
    double* Indices0Theory() { return m_indices0Theory.get(); }
    double* IntensitiesData() { return m_intensitiesData.get(); }

protected:
    // The allocation of one buffer; null when it fails.
    virtual double* AllocateBuffer(size_t count);

private:
    struct SFree
    {
        void operator()(double* p) const { std::free(p); }
    };
    using Buffer = std::unique_ptr<double[], SFree>;

    Buffer Allocate(size_t count);
    bool HasBuffers() const;
    // The workspace's current pattern for an operation that needs its
    // buffers present: null without them (417 into the status), after an
    // earlier failure (the status kept) or when the pattern index is past
    // the patterns (432 into the status).
    const tagWispInputPattern* CurrentPattern(const CWispWorkspace& workspace, uint32_t patternIndex,
                                              bool buffersPresent);
    // The operations above for the pattern and transformator of a choice.
    uint32_t GetPatternWindow(const CWispWorkspace& workspace, const tagWispPatternChoice& choice, double w,
                              int32_t& start, int32_t& end);
    void PatternCentroid(const CWispWorkspace& workspace, uint32_t patternIndex, double& centroid);
    void SegmentCentroid(const CWispWorkspace& workspace, uint32_t patternIndex, double& centroid);
    void ResetWeights(const CWispWorkspace& workspace, uint32_t patternIndex);
    void ComputeArea(const CWispWorkspace& workspace, const tagWispPatternChoice& choice, tagWispFitRecord& record);
    std::vector<int64_t> TriesToRun(const CWispWorkspace& workspace, const Koru::WUN::ICalibrationTransformator* T,
                                    double p0, double spacing, double delta, int32_t start, int32_t end) const;

    uint32_t m_nPeakCapacity = 10;
    uint32_t n_peaksPattern = 0;
    uint32_t m_nSegmentCapacity = 800;
    uint32_t m_segmentSize = 0;
    Buffer m_indicesTheory;
    Buffer m_indices0Theory;
    Buffer m_indicesData;
    Buffer m_intensitiesData;
    Buffer m_sigmaData;
    Buffer m_derivData;
    std::vector<double> m_workArrays[5];
    uint32_t m_nMrqStatus = 1;
    std::vector<int64_t> m_vLastTries;
};

} // namespace KORU::QOR
