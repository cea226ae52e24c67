/*
 * Computes a baseline by feeding the spectra, in order, into a pyramid that reduces them to a few
 * nodes along the sequence. Process turns the parameter into a target, a mode, a weight and a
 * number of sections, then calls RunSection for each section. RunSection works on its own copy of
 * the input, limited to the section's range, and ComputeHierarchy connects FeedSpectra, which
 * prepares the spectra, to the pyramid. Without a range RunSection stores the result itself; with
 * one it appends its core to joined lists that Process stores at the end. Cancellation travels
 * back as kCancelled and ends the run with an empty result, while other failures are noted, the
 * first one kept, and the remaining sections still run.
 */
#include "toolbox/sequences/processors/HierarchBaseLineProc.h"

#include "toolbox/core/Routines.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/sequences/data/SpectraSeqCodes.h"
#include "toolbox/sequences/processors/SpectraSeqProcCodes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KORU::QOR
{

using namespace SEQCODES;

namespace
{

// The noise weight is the parameter's own real option times this.
constexpr double kNoiseScale = 5.75;
// The section width when the parameter sets none.
constexpr double kDefaultSectionWidth = 500.0;
// The margin of a section on both sides of its core.
constexpr double kSectionMargin = 5.5;
// Progress is reported every this many spectra.
constexpr uint32_t kReportEvery = 25;
// Of each section's share of the progress, the building of its common axis
// takes this part and the pyramid the rest.
constexpr double kAxisShare = 0.2;
constexpr uint32_t kHighestMode = 2;

// Gives the input its own request back when a run ends, however it ends.
class CRequestRestore
{
public:
    // Keeps a reference, so the input must outlive this object. Whether a request was present is
    // kept apart from the pointer, so that the destructor clears the input's request when there
    // was none before.
    explicit CRequestRestore(CSpectraSeqData& input) : m_Input(input)
    {
        m_bHad = input.GetRequest(&m_pRequest);
    }
    CRequestRestore(const CRequestRestore&) = delete;
    CRequestRestore& operator=(const CRequestRestore&) = delete;
    ~CRequestRestore() { m_Input.SetRequest(m_bHad ? m_pRequest : nullptr); }

private:
    CSpectraSeqData& m_Input;
    IRequest* m_pRequest = nullptr;
    bool m_bHad = false;
};

} // namespace

CSSPHierarchBaseLineImp::CSSPHierarchBaseLineImp()
    : CSpectraSeqProcImp(std::make_unique<CHierarchBaseLineParameter>())
{
}

CSSPHierarchBaseLineImp::~CSSPHierarchBaseLineImp() = default;

uint32_t CSSPHierarchBaseLineImp::FeedSpectra(CSpectraSeqData& section, uint32_t mode, double weight,
                                              IRequest* request, IProgressEvent* progress, double progressStart,
                                              double progressSpan, const FeedSink& sink)
{
    uint32_t status = kSuccess;
    const auto m = static_cast<uint32_t>(section.GetSeqAxis(&status).size());
    const size_t n = section.GetCommonAxis(&status).size();
    // Every fed vector holds one value per common-axis point; a spectrum
    // that does not read shows as zeros.
    const auto read = [&section, n](uint32_t i, std::vector<double>& values) {
        // The window vectors are reused, so without the clearing a read that writes nothing would
        // leave an older spectrum's values in place. The resize then pads with zeros or cuts to n.
        values.clear();
        section.ReadGroupIntensities(i, values);
        values.resize(n, 0.0);
    };
    const auto proceed = [&](uint32_t i) {
        // Progress goes out at every 25th spectrum, but the request is asked for each one, so a
        // cancellation takes effect before the next spectrum is fed.
        if (progress != nullptr && i % kReportEvery == 0)
        {
            progress->Report(progressStart + progressSpan * static_cast<double>(i) / static_cast<double>(m));
        }
        return request == nullptr || request->Continue();
    };
    std::vector<double> fed;
    // Mode 0 feeds the spectra as they are and uses no weight. Mode 1 feeds the weighted residual
    // of the smoothing below, and mode 2 the spectrum plus that residual.
    if (mode == 0)
    {
        for (uint32_t i = 0; i < m; ++i)
        {
            if (!proceed(i))
            {
                return kCancelled;
            }
            read(i, fed);
            sink(fed, i);
        }
        return kSuccess;
    }
    if (m < 4)
    {
        // The mirrored window needs four spectra; the caller ensures them.
        return kSuccess;
    }
    // The window c0 .. c6 around spectrum i (c3), mirrored about spectrum 0
    // at the start and about spectrum m - 1 at the end. The kernel is the
    // identity minus three passes of the three-point moving average, so a
    // constant series feeds 0 for every length.
    std::array<std::vector<double>, 7> c;
    // Filled one step early, because the loop rotates before it uses the window. After the first
    // rotation c[0] to c[5] hold spectra 3, 2, 1, 0, 1, 2, and the loop reads spectrum 3 into
    // c[6].
    read(3, c[1]);
    read(2, c[2]);
    read(1, c[3]);
    read(0, c[4]);
    c[5] = c[3];
    c[6] = c[2];
    fed.assign(n, 0.0);
    const uint32_t end = m - 1;
    for (uint32_t i = 0; i < m; ++i)
    {
        if (!proceed(i))
        {
            return kCancelled;
        }
        // Shifts the window by one spectrum, so each step needs a single new read. The vector that
        // falls out at the front arrives in c[6] and is refilled.
        std::rotate(c.begin(), c.begin() + 1, c.end());
        const uint32_t ahead = i + 3;
        // Past the end the index is reflected: with 10 spectra, i = 8 wants 11 and reads 7, and i
        // = 9 wants 12 and reads 6. The furthest reflection is end - 3, which is why four spectra
        // are needed.
        read(ahead <= end ? ahead : 2 * end - ahead, c[6]);
        for (size_t p = 0; p < n; ++p)
        {
            // The factors 20, -1, -3, -6, -6, -3, -1 sum to 0. A lone value of 27 among zeros
            // gives 20 times the weight at its own spectrum and 6 times at its direct neighbours;
            // the absolute value makes dips count like peaks.
            const double residual = std::fabs(20.0 * c[3][p] - c[0][p] - 3.0 * c[1][p] - 6.0 * c[2][p] -
                                              6.0 * c[4][p] - 3.0 * c[5][p] - c[6][p]) *
                                    weight / 27.0;
            fed[p] = mode == 1 ? residual : c[3][p] + residual;
        }
        sink(fed, i);
    }
    return kSuccess;
}

void CSSPHierarchBaseLineImp::ComputeHierarchy(CSpectraSeqData& section, std::vector<std::vector<double>>& traces,
                                               std::vector<double>& positions, int32_t target, uint32_t mode,
                                               double weight, IRequest* request, IProgressEvent* progress,
                                               uint32_t* status, double progressStart, double progressSpan)
{
    PutStatus(status, kSuccess);
    uint32_t read = kSuccess;
    const std::vector<double> sequence = section.GetSeqAxis(&read);
    const size_t n = section.GetCommonAxis(&read).size();
    // positions is input and output: on entry it must be as long as the sequence is required to
    // be, on success it holds the node positions. As the target is at least 1, passing this check
    // means at least four spectra, as FeedSpectra needs. The sum is formed in 64 bits so that a
    // large target cannot overflow.
    const int64_t needed = static_cast<int64_t>(target) + 3;
    if (static_cast<int64_t>(positions.size()) < needed || static_cast<int64_t>(sequence.size()) < needed)
    {
        PutStatus(status, kTooFewSpectra);
        return;
    }
    const auto m = static_cast<uint32_t>(sequence.size());
    SPyramid pyramid(m, target);
    const uint32_t fed = FeedSpectra(section, mode, weight, request, progress, progressStart, progressSpan,
                                     [&](const std::vector<double>& values, uint32_t i) {
                                         // The last argument is 1 for the final spectrum only,
                                         // which tells the pyramid that no more will follow.
                                         FeedLevel(pyramid, 0, values, sequence[i], i + 1 == m ? 1u : 0u);
                                     });
    if (fed == kCancelled)
    {
        PutStatus(status, kCancelled);
        return;
    }
    const std::vector<std::vector<double>>& nodes = pyramid.m_TopValues;
    const size_t k = nodes.size();
    // For a small target the result is two nodes, at the first and last position. Each blends the
    // end node with its inner neighbour two to one: node values 3, 9, 6 give 5 and 7, and with
    // just two nodes 3 and 6 give 4 and 5.
    if (target < 3 && k >= 2)
    {
        positions = {pyramid.m_TopPositions.front(), pyramid.m_TopPositions.back()};
        traces.assign(n, std::vector<double>(2, 0.0));
        for (size_t p = 0; p < n; ++p)
        {
            traces[p][0] = (2.0 * nodes[0][p] + nodes[1][p]) / 3.0;
            traces[p][1] = (2.0 * nodes[k - 1][p] + nodes[k - 2][p]) / 3.0;
        }
        return;
    }
    positions = pyramid.m_TopPositions;
    // The pyramid stores one vector per node, the result one per common-axis point, so the values
    // are transposed here.
    traces.assign(n, std::vector<double>(k, 0.0));
    for (size_t node = 0; node < k; ++node)
    {
        for (size_t p = 0; p < n; ++p)
        {
            traces[p][node] = nodes[node][p];
        }
    }
}

bool CSSPHierarchBaseLineImp::RunSection(CSpectraSeqData& input, const std::vector<double>& sequence,
                                         uint32_t section, uint32_t sections, bool ranged, double low, double high,
                                         double width, int32_t target, uint32_t mode, double weight,
                                         IRequest* request, uint32_t& result, std::vector<double>& positions,
                                         std::vector<std::vector<double>>& joinedTraces,
                                         std::vector<double>& joinedAxis)
{
    const double share = 1.0 / static_cast<double>(sections);
    // Cores [a, a + width) cut the range without overlap; the last one runs
    // to the range's high end, inclusive.
    const bool lastSection = section + 1 == sections;
    const double a = low + static_cast<double>(section) * width;
    const double b = lastSection ? high : a + width;
    const double coreLow = std::max(a, low);
    const double coreHigh = std::min(b, high);

    // Range and progress receiver are set on this copy, so that the next section starts from the
    // input's own settings.
    CSpectraSeqData copy(input);
    if (m_pProgress)
    {
        // With four sections the share is 0.25, so the axis takes 0.05 and the pyramid 0.20 of the
        // whole, and the parts of all sections add up to 1.
        m_pProgress->NextRange(kAxisShare * share, 1.0);
        copy.SetProgressEvent(m_pProgress.get());
    }
    if (ranged)
    {
        // The margins are cut off at the ends of the whole range. For a range from 400 to 1400 and
        // a width of 500, section 1 has the core 900 to 1400 and the copy covers 894.5 to 1400.
        copy.SetRange(std::max(a - kSectionMargin, low), std::min(b + kSectionMargin, high));
    }
    uint32_t read = kSuccess;
    const std::vector<double> x = copy.GetCommonAxis(&read);
    uint32_t samplingMode = 0;
    double tolerance = 0.0;
    // Replaces the stored result with an empty one and returns false, which makes Process stop
    // without joining the sections already done.
    const auto cancel = [&]() {
        result = kCancelled;
        copy.GetSampling(&samplingMode, &tolerance);
        SetResult({}, {}, {}, samplingMode, tolerance);
        return false;
    };
    if (read == kCancelled)
    {
        return cancel();
    }
    if (read != kSuccess && result == kSuccess)
    {
        result = read;
    }
    std::vector<std::vector<double>> traces(x.size());
    // Has to be renewed for each section: the previous one left its few node positions here, and
    // ComputeHierarchy would take that short list for too few spectra.
    positions = sequence;
    IProgressEvent* progress = nullptr;
    if (m_pProgress)
    {
        // The pyramid reports through the same wrapper, after the axis, so
        // that the reports of all sections rise together.
        m_pProgress->NextRange((1.0 - kAxisShare) * share, 1.0);
        progress = m_pProgress.get();
    }
    uint32_t r = kSuccess;
    ComputeHierarchy(copy, traces, positions, target, mode, weight, request, progress, &r, 0.0, 1.0);
    if (r == kCancelled)
    {
        return cancel();
    }
    copy.GetSampling(&samplingMode, &tolerance);
    // The section adds nothing, but true lets the loop in Process go on with the next one.
    if (r != kSuccess)
    {
        if (result == kSuccess)
        {
            result = r;
        }
        return true;
    }
    if (!ranged)
    {
        const uint32_t set = SetResult(positions, x, traces, samplingMode, tolerance);
        if (set != kSuccess && result == kSuccess)
        {
            result = set;
        }
        return true;
    }
    for (size_t j = 0; j < x.size(); ++j)
    {
        // The core is half open, so a point exactly on a boundary, such as 900 between cores 400
        // to 900 and 900 to 1400, is taken by the upper section alone. Margin points are dropped.
        const bool inCore = x[j] >= coreLow && (x[j] < coreHigh || (lastSection && x[j] <= coreHigh));
        if (inCore)
        {
            joinedAxis.push_back(x[j]);
            joinedTraces.push_back(std::move(traces[j]));
        }
    }
    return true;
}

void CSSPHierarchBaseLineImp::Process(CSpectraSeqData& input, uint32_t* status)
{
    uint32_t result = kSuccess;
    // Stands outside the try block, so the input gets its request back on every way out, including
    // the early returns and a caught exception.
    CRequestRestore restore(input);
    try
    {
        // A receiver of an earlier run is not reported to again.
        m_pProgress.reset();
        // A parameter of another type makes this cast throw, which the handler below turns into
        // kExceptionInProcessor.
        const auto& parameter = dynamic_cast<const CHierarchBaseLineParameter&>(*m_pParameter);
        IRequest* request = nullptr;
        if (parameter.GetRequest(request) && request != nullptr)
        {
            input.SetRequest(request);
        }
        else
        {
            request = nullptr;
        }
        IProgressEvent* receiver = nullptr;
        if (parameter.GetProgressEvent(receiver) && receiver != nullptr)
        {
            m_pProgress = std::make_shared<CRecursiveProgress>(receiver);
        }

        uint32_t read = kSuccess;
        const std::vector<double> sequence = input.GetSeqAxis(&read);
        if (read != kSuccess)
        {
            result = read;
        }
        const auto m = static_cast<double>(sequence.size());

        int32_t target = 1;
        double option = 0.0;
        // The qualified call reads the base class's Option1, which sets the target; the
        // unqualified one further down reads the parameter's own option for the noise weight.
        if (parameter.CBaseLineParameter::GetOption1(option))
        {
            double p = FractionToPercent(option);
            // Limits the target when there would be fewer than 32 spectra for each unit of it.
            // With 640 spectra and p = 40 the ratio is 16, so p becomes 640 / 32 - 1 = 19. For
            // short sequences this can fall below 1, which the next step lifts to 1.
            if (p > 1.0 && m / p < 32.0)
            {
                p = m * 0.03125 - 1.0;
            }
            p = std::max(p, 1.0);
            target = static_cast<int32_t>(p + 0.5);
        }
        double own = 1.0;
        parameter.GetOption1(own);
        const double weight = own * kNoiseScale;
        uint32_t mode = 0;
        parameter.GetSeqMode(mode);
        if (mode > kHighestMode)
        {
            // Replaces a read failure noted earlier, and ends the run below before any section is
            // computed.
            result = kUnknownMode;
        }

        bool ranged = false;
        std::pair<double, double> range{0.0, 0.0};
        parameter.GetSectionRange(ranged, range);
        double width = kDefaultSectionWidth;
        bool widthSet = false;
        double givenWidth = 0.0;
        parameter.GetSectionWidth(widthSet, givenWidth);
        if (widthSet)
        {
            width = givenWidth;
        }
        uint32_t sections = 1;
        if (ranged && result != kUnknownMode)
        {
            // A span of 1000 and a width of 500 give trunc(1.978) + 1 = 2 sections. For spans of
            // at least 11 the last core ends up between 11 and width + 11 wide, so no tiny section
            // is left over.
            const double count = std::trunc((range.second - range.first - 11.0) / width) + 1.0;
            // The negated comparisons also reject NaN, and the upper bound keeps the conversion to
            // uint32_t within range.
            if (!(width > 0.0) || !std::isfinite(range.first) || !std::isfinite(range.second) || !(count >= 1.0) ||
                count > static_cast<double>(std::numeric_limits<uint32_t>::max()))
            {
                result = kNoSections;
            }
            else
            {
                sections = static_cast<uint32_t>(count);
            }
        }
        if (result == kUnknownMode || result == kNoSections)
        {
            PutStatus(status, result);
            return;
        }

        std::vector<double> positions = sequence;
        std::vector<double> joinedAxis;
        std::vector<std::vector<double>> joinedTraces;
        for (uint32_t s = 0; s < sections; ++s)
        {
            if (!RunSection(input, sequence, s, sections, ranged, range.first, range.second, width, target, mode,
                            weight, request, result, positions, joinedTraces, joinedAxis))
            {
                PutStatus(status, result);
                return;
            }
        }
        // The joined result takes the node positions left by the last section and is stored once,
        // after all sections have run.
        if (ranged)
        {
            uint32_t samplingMode = 0;
            double tolerance = 0.0;
            input.GetSampling(&samplingMode, &tolerance);
            const uint32_t set = SetResult(positions, joinedAxis, joinedTraces, samplingMode, tolerance);
            if (set != kSuccess && result == kSuccess)
            {
                result = set;
            }
        }
    }
    catch (...)
    {
        // Replaces any failure noted before the exception; the caller sees it through the status
        // and nothing is thrown on.
        result = kExceptionInProcessor;
    }
    PutStatus(status, result);
}

} // namespace KORU::QOR
