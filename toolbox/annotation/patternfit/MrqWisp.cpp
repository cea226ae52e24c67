/*
 * Runs the numeric parts of one pattern fit on buffers the object owns: sizing them, finding the
 * data window, taking centroids, resetting weights, looping over Marquardt steps and turning the
 * result into an area. Reserve has to follow a growth of the peak count or segment size and
 * precede the filling of the buffers, because it discards their contents. The centroid, weight and
 * area operations pass through CurrentPattern, which refuses to work after a stored failure. The
 * three fit drivers share one scheme: a first step that starts lambda, a counted loop, and a last
 * call with lambda 0 for the variances.
 */
#include "toolbox/annotation/patternfit/MrqWisp.h"

#include "objectmodel/wun/ICalibrationTransformator.h"
#include "toolbox/annotation/patternfit/GaussPattern.h"
#include "toolbox/annotation/wisp/WispImpParameter.h"
#include "toolbox/annotation/wisp/WispWorkspace.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KORU::QOR
{

namespace
{

// trunc(x + 0.5) of a real index, kept within [low, high] so that a value
// far off the data (or NaN, which goes to low) converts safely.
int64_t RoundedWithin(double x, int64_t low, int64_t high)
{
    const double r = std::trunc(x + 0.5);
    // The negated comparison is what catches NaN. The range tests must precede the cast, since
    // converting a double outside the integer's range is undefined.
    if (!(r >= static_cast<double>(low)))
    {
        return low;
    }
    if (r > static_cast<double>(high))
    {
        return high;
    }
    return static_cast<int64_t>(r);
}

// What a fit answers when its Marquardt steps fail for good: no usable fit,
// with the chi-square of a failed fit.
uint32_t NoUsableFit(double& chisq)
{
    chisq = kWispHalfMaxDouble;
    return kWispNoUsableFit;
}

// A Marquardt step that, when it fails, is tried once more from the width
// a[1] times `factor` with lambda restarted; false when that fails too.
template <class Step> bool StepOrRetry(const Step& step, double* a, double& lambda, double factor)
{
    if (step())
    {
        return true;
    }
    // The three-parameter steps fail before they copy a trial into a, so a[1] is still the width
    // the failed step started from. The negative lambda makes the second try rebuild curvature,
    // gradient and best chi-square for the new width.
    a[1] *= factor;
    lambda = -1.0;
    return step();
}

} // namespace

// The sizes 10 and 800 match the initial capacities in the class. During construction the virtual
// AllocateBuffer resolves to this class's own version; an override takes effect only from Reserve
// on.
CMrqWisp::CMrqWisp()
    : m_indicesTheory(Allocate(10)), m_indices0Theory(Allocate(10)), m_indicesData(Allocate(800)),
      m_intensitiesData(Allocate(800)), m_sigmaData(Allocate(800)), m_derivData(Allocate(3 * 800))
{
    for (std::vector<double>& w : m_workArrays)
    {
        w.assign(100, 0.0);
    }
    if (!HasBuffers())
    {
        m_nMrqStatus = kWispObjectMissing;
        return;
    }
    std::fill(m_sigmaData.get(), m_sigmaData.get() + 800, 1.0);
}

CMrqWisp::~CMrqWisp() = default;

double* CMrqWisp::AllocateBuffer(size_t count)
{
    // Rejects a count whose byte size would wrap around and yield a block that is too small. The
    // memory comes from malloc because the buffers are released with free; an override has to keep
    // to that.
    if (count == 0 || count > std::numeric_limits<size_t>::max() / sizeof(double))
    {
        return nullptr;
    }
    return static_cast<double*>(std::malloc(count * sizeof(double)));
}

CMrqWisp::Buffer CMrqWisp::Allocate(size_t count)
{
    return Buffer(AllocateBuffer(count));
}

bool CMrqWisp::HasBuffers() const
{
    return m_indicesTheory && m_indices0Theory && m_indicesData && m_intensitiesData && m_sigmaData && m_derivData;
}

// The choice borrows the transformator without owning it, so it must not outlive the one held by
// the workspace.
tagWispPatternChoice tagWispPatternChoice::Current(const CWispWorkspace& workspace)
{
    tagWispPatternChoice choice;
    choice.patternIndex = workspace.m_nPatternIndex;
    choice.useFixedStartWidth = workspace.m_bFixedStartWidth != 0;
    choice.fixedStartWidth = workspace.m_dFixedStartWidth;
    choice.transformator = workspace.m_Transformator.get();
    return choice;
}

const tagWispInputPattern* CMrqWisp::CurrentPattern(const CWispWorkspace& workspace, uint32_t patternIndex,
                                                    bool buffersPresent)
{
    // Missing buffers are tested first and replace an earlier failure in the status. The returned
    // pointer refers into the workspace's patterns and holds only while these stay unchanged.
    if (!buffersPresent)
    {
        m_nMrqStatus = kWispObjectMissing;
        return nullptr;
    }
    if (m_nMrqStatus != kWispSuccess)
    {
        return nullptr;
    }
    if (patternIndex >= workspace.patterns.size())
    {
        m_nMrqStatus = kWispPatternIndexOutOfRange;
        return nullptr;
    }
    return &workspace.patterns[patternIndex];
}

void CMrqWisp::Reserve()
{
    // The old buffers are released before the new ones are requested, so both never take memory
    // together. Nothing is copied over, and pointers obtained from the getters before become
    // invalid.
    if (n_peaksPattern > m_nPeakCapacity)
    {
        m_indicesTheory.reset();
        m_indices0Theory.reset();
        m_indicesTheory = Allocate(n_peaksPattern);
        m_indices0Theory = Allocate(n_peaksPattern);
        m_nPeakCapacity = n_peaksPattern;
    }
    if (m_segmentSize > m_nSegmentCapacity)
    {
        // With 1000 points against a capacity of 800, the three value buffers get 2000 elements
        // and the derivatives 6000. The capacity is raised even if an allocation fails; the status
        // stored below then stops later work.
        m_nSegmentCapacity = m_segmentSize;
        const size_t capacity = m_nSegmentCapacity;
        m_indicesData.reset();
        m_intensitiesData.reset();
        m_sigmaData.reset();
        m_derivData.reset();
        m_indicesData = Allocate(2 * capacity);
        m_intensitiesData = Allocate(2 * capacity);
        m_sigmaData = Allocate(2 * capacity);
        m_derivData = Allocate(6 * capacity);
    }
    if (HasBuffers())
    {
        std::fill(m_sigmaData.get(), m_sigmaData.get() + m_nSegmentCapacity, 1.0);
    }
    else
    {
        m_nMrqStatus = kWispObjectMissing;
    }
}

uint32_t CMrqWisp::GetPatternWindow(const CWispWorkspace& workspace, double w, int32_t& start, int32_t& end)
{
    return GetPatternWindow(workspace, tagWispPatternChoice::Current(workspace), w, start, end);
}

uint32_t CMrqWisp::GetPatternWindow(const CWispWorkspace& workspace, const tagWispPatternChoice& choice, double w,
                                    int32_t& start, int32_t& end)
{
    // Unlike the pattern index failure below, this one is only returned and not stored. An earlier
    // failure in the status does not stop this method either.
    if (choice.transformator == nullptr)
    {
        return kWispObjectMissing;
    }
    if (choice.patternIndex >= workspace.patterns.size())
    {
        m_nMrqStatus = kWispPatternIndexOutOfRange;
        return m_nMrqStatus;
    }
    const Koru::WUN::ICalibrationTransformator& T = *choice.transformator;
    const tagWispInputPattern& pattern = workspace.patterns[choice.patternIndex];
    if (pattern.massesTheory.empty() || workspace.m_nPoints == 0)
    {
        return kWispNoUsableFit;
    }
    // The factor 0.424661 is 1 / 2.35482 and turns a full width at half maximum into a Gaussian
    // sigma. For w = 0.1, d is about 0.255, so the window reaches about 0.755 beyond the outermost
    // masses.
    const double d = w * 0.424661 * 6.0;
    const auto rounded = [](int32_t i) { return static_cast<int64_t>(std::trunc(static_cast<double>(i) + 0.5)); };
    const int64_t i1 = rounded(T.MassToIndex(pattern.massesTheory.front() - d - 0.5));
    const int64_t i2 = rounded(T.MassToIndex(pattern.massesTheory.back() + d + 0.5));
    // Taking the smaller and larger index allows for either direction of the index-mass relation.
    // With 1000 points, indexes 990 and 1020 give the window 990 to 999, while 1100 and 1120 give
    // first 1100 and last 999, which is refused.
    const int64_t first = std::max<int64_t>(std::min(i1, i2), 0);
    const int64_t last = std::min<int64_t>(std::max(i1, i2), static_cast<int64_t>(workspace.m_nPoints) - 1);
    // A pattern wholly above or below the data leaves an inverted window.
    if (first > last)
    {
        return kWispNoUsableFit;
    }
    start = static_cast<int32_t>(first);
    end = static_cast<int32_t>(last);
    return kWispSuccess;
}

void CMrqWisp::PatternCentroid(const CWispWorkspace& workspace, double& centroid)
{
    PatternCentroid(workspace, workspace.m_nPatternIndex, centroid);
}

void CMrqWisp::PatternCentroid(const CWispWorkspace& workspace, uint32_t patternIndex, double& centroid)
{
    const tagWispInputPattern* current = CurrentPattern(workspace, patternIndex, m_indicesTheory != nullptr);
    if (current == nullptr)
    {
        return;
    }
    const tagWispInputPattern& pattern = *current;
    // The shortest of the three lengths limits the sum, so a pattern with fewer intensities than
    // masses is not read past its end. Indexes 100 and 110 with intensities 3 and 1 give 410 / 4 =
    // 102.5.
    const size_t n = std::min<size_t>({pattern.massesTheory.size(), pattern.intensities.size(), n_peaksPattern});
    double weighted = 0.0;
    double sum = 0.0;
    for (size_t k = 0; k < n; ++k)
    {
        weighted += m_indicesTheory[k] * pattern.intensities[k];
        sum += pattern.intensities[k];
    }
    centroid = sum == 0.0 ? 0.0 : weighted / sum;
}

void CMrqWisp::SegmentCentroid(const CWispWorkspace& workspace, double& centroid)
{
    SegmentCentroid(workspace, workspace.m_nPatternIndex, centroid);
}

void CMrqWisp::SegmentCentroid(const CWispWorkspace& workspace, uint32_t patternIndex, double& centroid)
{
    const tagWispInputPattern* current =
        CurrentPattern(workspace, patternIndex, m_indices0Theory && m_indicesTheory && m_intensitiesData);
    if (current == nullptr)
    {
        return;
    }
    const tagWispInputPattern& pattern = *current;
    // With at most one peak the data are not consulted, and the theoretical position itself is the
    // answer.
    if (pattern.massesTheory.size() <= 1)
    {
        centroid = m_indicesTheory[0];
        return;
    }
    // The theoretical indexes count from the start of the data, the intensity buffer from the
    // start of the segment; b converts between the two.
    const double b = static_cast<double>(pattern.m_nSegmentStart);
    const int64_t size = m_segmentSize;
    int64_t lo = 0;
    int64_t hi = 10;
    if (n_peaksPattern >= 1)
    {
        const double d = n_peaksPattern >= 2 ? 2.0 * m_indices0Theory[1] : 10.0;
        // With b 980, outer peaks at 1000 and 1020, d 10 and 60 points, the window is 10 up to but
        // not including 50, and its middle is index 1010. The upper end may turn negative for a
        // pattern before the segment; the loop then does not run.
        lo = RoundedWithin(m_indicesTheory[0] - d - b, 0, size);
        hi = RoundedWithin(m_indicesTheory[n_peaksPattern - 1] + d - b, std::numeric_limits<int32_t>::min(), size);
    }
    hi = std::min(hi, size);
    const double middle = b + static_cast<double>(lo + hi) / 2.0;
    double s1 = 0.0;
    double s0 = 0.0;
    for (int64_t i = lo; i < hi; ++i)
    {
        s1 += static_cast<double>(i) * m_intensitiesData[static_cast<size_t>(i)];
        s0 += m_intensitiesData[static_cast<size_t>(i)];
    }
    if (lo >= hi || s0 == 0.0)
    {
        centroid = middle;
        return;
    }
    // The mean is taken in segment offsets and shifted back: intensities 1 and 3 at offsets 10 and
    // 12 give 11.5, with b 980 index 991.5.
    centroid = s1 / s0 + b;
    // With intensities of both signs the sum can be nearly 0 and the mean
    // lands anywhere: a mean outside its window takes the window's middle.
    if (!(centroid >= b + static_cast<double>(lo) && centroid <= b + static_cast<double>(hi)))
    {
        // Intensities 100 at offset 10 and -99 at offset 49 sum to 1 and give a mean offset of
        // -3851, so the middle is used. The negated test also catches NaN.
        centroid = middle;
    }
}

void CMrqWisp::ResetWeights(const CWispWorkspace& workspace)
{
    ResetWeights(workspace, workspace.m_nPatternIndex);
}

void CMrqWisp::ResetWeights(const CWispWorkspace& workspace, uint32_t patternIndex)
{
    if (CurrentPattern(workspace, patternIndex, m_indicesData && m_sigmaData) == nullptr)
    {
        return;
    }
    const uint32_t n = std::min({m_segmentSize, workspace.m_nPoints, 2 * m_nSegmentCapacity});
    // With deviations of 1.0 the chi-square is the plain sum of squared differences.
    std::fill(m_sigmaData.get(), m_sigmaData.get() + n, 1.0);
}

void CMrqWisp::ComputeArea(const CWispWorkspace& workspace, tagWispFitRecord& record)
{
    ComputeArea(workspace, tagWispPatternChoice::Current(workspace), record);
}

void CMrqWisp::ComputeArea(const CWispWorkspace& workspace, const tagWispPatternChoice& choice,
                           tagWispFitRecord& record)
{
    // The transformator is counted among the required buffers, so without it the object missing
    // status is stored and the record stays unchanged.
    const tagWispInputPattern* current =
        CurrentPattern(workspace, choice.patternIndex, m_indices0Theory && choice.transformator != nullptr);
    if (current == nullptr)
    {
        return;
    }
    const tagWispInputPattern& pattern = *current;
    // The fitted position plus the first offset is the index of the pattern's first peak. The
    // sigma is converted to mass units at that mass, and the one result serves all peaks of the
    // pattern.
    const double m = choice.transformator->DIndexToMass(record.m_dPosition + m_indices0Theory[0]);
    const double s = choice.transformator->IndexWidthToMassWidth(m, record.m_dSigma);
    record.m_dFwhm = 2.35482 * s;
    record.m_dResolution = m / (2.35482 * s);
    double sum = 0.0;
    for (const double intensity : pattern.intensities)
    {
        sum += s * record.m_dHeight * intensity;
    }
    // The factor is the square root of 2 pi, from the integral of a Gaussian. A sigma of 0.05, a
    // height of 200 and intensities 1 and 0.5 sum to 15, an area of about 37.6.
    record.m_dArea = 2.506628274631001 * sum;
}

uint32_t CMrqWisp::FitGauss2(CGaussPattern& model, double& chisq, double* a, const double* low, const double* high,
                             double /*scale*/, double* variances)
{
    const double* y = m_intensitiesData.get();
    const double* sig = m_sigmaData.get();
    const int32_t n = static_cast<int32_t>(m_segmentSize);
    double alpha[4] = {};
    double covar[4] = {};
    double lambda = -1.0;
    // When just one pair of bounds is equal, the bounded routine still runs and leaves that
    // parameter free by itself.
    const bool free = low[0] == high[0] && low[1] == high[1];
    const auto step = [&]()
    {
        return free ? MrqMin2(y, sig, n, a, covar, alpha, chisq, model, lambda)
                    : MrqMin2Pulled(y, sig, n, a, low, high, covar, alpha, chisq, model, lambda);
    };
    if (!step())
    {
        a[1] *= 0.8;
        lambda = -1.0;
        if (!MrqMin2(y, sig, n, a, covar, alpha, chisq, model, lambda))
        {
            return NoUsableFit(chisq);
        }
    }
    int counter = 0;
    for (;;)
    {
        // A two-parameter step can fail its finiteness test after a has been overwritten, so the
        // values are kept here for the restart below with the doubled width.
        const double a0 = a[0];
        const double a1 = a[1];
        const double previous = chisq;
        if (!step())
        {
            a[0] = a0;
            a[1] = 2.0 * a1;
            lambda = -1.0;
            if (!step())
            {
                return NoUsableFit(chisq);
            }
        }
        ++counter;
        if (chisq > previous && lambda < 1e-10)
        {
            lambda = 0.001;
        }
        // A rejected step leaves a unchanged and therefore passes this test. It lifts the counter
        // to 3, so two more passes end the loop. A parameter of exactly 0 gives NaN or infinity
        // here and does not pass.
        if (std::fabs(a[0] - a0) / std::fabs(a[0]) < 1e-8 && std::fabs(a[1] - a1) / std::fabs(a[1]) < 1e-6)
        {
            counter = std::max(counter, 3);
        }
        if (lambda < 1e-7)
        {
            ++counter;
            if (counter < 3)
            {
                counter = 3;
                continue;
            }
        }
        // The counter grows in every pass and is never lowered, so there are at most five passes.
        if (counter >= 5)
        {
            break;
        }
    }
    // The variances depend on alpha alone, so the unbounded routine can do this for a bounded fit
    // too; its own gradient affects only a step that is thrown away.
    lambda = 0.0;
    if (!MrqMin2(y, sig, n, a, covar, alpha, chisq, model, lambda))
    {
        return NoUsableFit(chisq);
    }
    variances[0] = covar[0];
    variances[1] = covar[3];
    return kWispSuccess;
}

uint32_t CMrqWisp::FitHalberd3(CGaussPattern& model, double& chisq, double* a, const double* low,
                               const double* high, double scale, double* variances)
{
    const double* y = m_intensitiesData.get();
    const double* sig = m_sigmaData.get();
    const int32_t n = static_cast<int32_t>(m_segmentSize);
    double alpha[9] = {};
    double covar[9] = {};
    chisq = kWispHalfMaxDouble;
    double lambda = -1.0;
    const auto step = [&](double startLambda)
    { return MrqMin3Pulled(y, sig, n, a, low, high, covar, alpha, chisq, model, lambda, startLambda); };
    if (!StepOrRetry([&]() { return step(0.01); }, a, lambda, 0.8))
    {
        return NoUsableFit(chisq);
    }
    // The loop starts from this damping whatever the first step made of it. Being positive, it
    // continues the fit without a restart.
    lambda = 0.01;
    int counter = 0;
    do
    {
        const double r0 = a[0];
        const double r1 = a[1];
        const double r2 = a[2];
        const double previous = chisq;
        const double previousLambda = lambda;
        // The start value 0.001 takes effect only if this step fails and StepOrRetry restarts
        // lambda.
        if (!StepOrRetry([&]() { return step(0.001); }, a, lambda, 2.0))
        {
            return NoUsableFit(chisq);
        }
        const double change = std::fabs(chisq - previous);
        // The chi-square can be higher than before only after such a restart, so the count begins
        // again. A change below 0.1 counts twice, here and at the end of the pass.
        if (chisq > previous)
        {
            counter = 0;
            if (lambda < 1e-6)
            {
                lambda = 0.001;
            }
        }
        else if (change < 0.1)
        {
            ++counter;
        }
        // Lambda grows when a step was rejected; the change is then 0 and a has not moved. With a
        // positive scale and nonzero parameters the counter becomes 9 and this pass is the last.
        if (change < 0.001 * scale && lambda > previousLambda)
        {
            if (std::fabs(a[0] - r0) / std::fabs(a[0]) < 1e-6 && std::fabs(a[1] - r1) / std::fabs(a[1]) < 1e-4 &&
                std::fabs(a[2] - r2) / std::fabs(a[2]) < 1e-6)
            {
                counter = std::max(counter, 9);
            }
        }
        // Five accepted steps in a row take lambda from 0.01 to about 1e-7, which ends the loop as
        // converged.
        if (lambda < 1e-6)
        {
            counter = std::max(counter, 9);
        }
        ++counter;
    } while (counter < 10);
    lambda = 0.0;
    if (!step(0.001))
    {
        return NoUsableFit(chisq);
    }
    // The diagonal of the row-major 3 x 3 matrix, in the order of the parameters.
    variances[0] = covar[0];
    variances[1] = covar[4];
    variances[2] = covar[8];
    return kWispSuccess;
}

uint32_t CMrqWisp::FitEmg3(CGaussPattern& model, double& chisq, double* a, const double* low, const double* high,
                           double /*scale*/, double* variances)
{
    const double* y = m_intensitiesData.get();
    const double* sig = m_sigmaData.get();
    const int32_t n = static_cast<int32_t>(m_segmentSize);
    double alpha[9] = {};
    double covar[9] = {};
    double lambda = -1.0;
    const auto step = [&]()
    { return MrqMin3Clamped(y, sig, n, a, low, high, covar, alpha, chisq, model, lambda, 0.1); };
    if (!StepOrRetry(step, a, lambda, 0.8))
    {
        return NoUsableFit(chisq);
    }
    int counter = 0;
    for (;;)
    {
        const double r0 = a[0];
        const double r1 = a[1];
        const double r2 = a[2];
        const double previous = chisq;
        if (!StepOrRetry(step, a, lambda, 2.0))
        {
            return NoUsableFit(chisq);
        }
        ++counter;
        if (chisq > previous && lambda < 1e-6)
        {
            lambda = 0.001;
        }
        // The tolerances are absolute here, and a rejected step meets them as well. The counter
        // jumps to 8 once, after which two further passes bring it to 10.
        if (std::fabs(a[0] - r0) < 0.001 && std::fabs(a[1] - r1) < 0.001 && std::fabs(a[2] - r2) < 0.001 &&
            counter < 8)
        {
            counter = 8;
            continue;
        }
        if (counter >= 10)
        {
            break;
        }
    }
    // All damped steps are done; this call inverts the last accepted curvature and leaves a and
    // chisq alone. If it fails, the variances are not written.
    lambda = 0.0;
    if (!step())
    {
        return NoUsableFit(chisq);
    }
    variances[0] = covar[0];
    variances[1] = covar[4];
    variances[2] = covar[8];
    return kWispSuccess;
}

} // namespace KORU::QOR
