// The Kite2 calibration from records, one record per parent mass P: a
// global polynomial G that corrects fragment masses normalised to parent
// mass 2465.0 (m x 2465 / P), a C0 polynomial (the constant term of the
// local polynomials as a polynomial in sqrt(P)) and one local polynomial
// per parent mass, time minus TKite as a polynomial in the square root of
// the corrected fragment mass. Every step can write a trace into the log
// stream of the first record.
#include "toolbox/calibration/CalibrateData.h"
#include "toolbox/calibration/Kite2CalibImp.h"
#include "toolbox/calibration/Kite2Fit.h"
#include "toolbox/numerics/PolynomialFit.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace KORU::QOR
{

namespace
{

using namespace CalibrationStatus;

// Fragments of this mass or less are not used.
constexpr double kSmallestFragment = 60.0;
// The parent mass to which fragment masses are normalised.
constexpr double kNormalParent = 2465.0;
// FindRanges widens the square-root range by this much at both ends: fragment masses from 100.0 to
// 2500.0 have roots 10 to 50 and give search bounds 5 to 55.
constexpr double kRootMargin = 5.0;
// Starts the running minima in FindRanges and serves as the "previous error" of the first global
// iteration, where the outlier cut is therefore 10 x 1000000.0 and in practice lets ordinary
// residuals through.
constexpr double kStartMinimum = 1000000.0;
constexpr uint32_t kGlobalIterations = 10;
constexpr double kOutlierFactor = 10.0;
// Half width, in mass units normalised to parent 2465.0, of the window in which G is inverted
// around the corrected mass. It presumes that the correction moves a mass by less than this.
constexpr double kGlobalInverseHalfWidth = 50.0;
constexpr double kSmallestRootParent = 1e-6;
constexpr uint32_t kC0Order = 2;
constexpr uint32_t kPolynomialType = 6;

// A fragment is used when its mass is above 60.0; a time that is not a
// number would make every polynomial of the fit NaN, so such a fragment is
// left out as well.
bool Usable(double mass, double time)
{
    return mass > kSmallestFragment && std::isfinite(time);
}

const char* const kPointHeader = "FragmentMass;TOF;CorrectedFragmentMass;TOF-TKite;sqrt(CorrectedFragmentMass);";

// A plain polynomial over [lo, hi], continued by its tangents outside.
CFunction Polynomial(double lo, double hi, const std::vector<double>& coefficients)
{
    uint32_t status = 0;
    return CFunction(kPolynomialType, {lo, hi}, coefficients, &status);
}

// Solves f(x) = y for x between lower and upper. Status and residual are dropped here, so callers
// work with the returned value alone.
double Inverse(const CFunction& f, double y, double lower, double upper)
{
    uint32_t status = 0;
    double residual = 0.0;
    return f.GetInverseValueInRange(y, lower, upper, &status, &residual);
}

// The trace: each item ends its own line; a value line holds values each
// followed by ";". Doubles are written as %g writes them.
class CTrace
{
public:
    // A null stream turns every method into a no-op, so the fit code calls the trace
    // unconditionally. Otherwise clear() lets a stream left in an error state accept output again,
    // and setting the flags to dec alone drops any fixed or scientific setting, which gives the %g
    // form with six digits.
    explicit CTrace(std::ostream* os) : m_os(os)
    {
        if (m_os != nullptr)
        {
            m_os->clear();
            m_flags = m_os->flags();
            m_precision = m_os->precision();
            m_os->flags(std::ios::dec);
            m_os->precision(6);
        }
    }
    // A copy would restore the saved stream format a second time from its own destructor, possibly
    // while the other object is still writing.
    CTrace(const CTrace&) = delete;
    CTrace& operator=(const CTrace&) = delete;
    ~CTrace()
    {
        if (m_os != nullptr)
        {
            m_os->flags(m_flags);
            m_os->precision(m_precision);
        }
    }

    // The items one after the other on one line.
    template <class... T> void Line(const T&... items)
    {
        // With no items the fold expression reduces to the stream itself, so Line() writes an
        // empty line.
        if (m_os != nullptr)
        {
            (*m_os << ... << items) << std::endl;
        }
    }
    void Values(const std::vector<double>& values)
    {
        if (m_os != nullptr)
        {
            for (double v : values)
            {
                *m_os << v << ';';
            }
            *m_os << std::endl;
        }
    }

private:
    // Not owned; the stream belongs to a calibration record and must outlive this object, whose
    // destructor still uses it.
    std::ostream* m_os;
    std::ios::fmtflags m_flags{};
    std::streamsize m_precision = 6;
};

// The fit's own copy of one record's data, so sorting and moving it leaves the caller's record
// objects alone.
struct CFitRecord
{
    std::vector<double> times;
    std::vector<double> masses;
    double parent = 0.0;
    double tKite = 0.0;
    // Equal numbers of times and masses and a parent mass above 0.0.
    bool takesPart = false;
};

// The points of one local fit: x is the square root of the corrected mass, y the time minus TKite.
// lo and hi are the extent of x and stay 0.0 when there is no point.
struct CPoints
{
    std::vector<double> x;
    std::vector<double> y;
    double lo = 0.0;
    double hi = 0.0;
};

// Performs one fit over a set of records. Run sorts them, finds the ranges, alternates between
// local and global fits and writes the result into the constants. LogError has a meaningful value
// after Run alone, because the statistical error is computed in its last step.
class CKite2FitRun
{
public:
    CKite2FitRun(std::vector<CFitRecord> records, const CKite2FitSettings& settings, std::ostream* log)
        : m_Records(std::move(records)), m_Settings(settings), m_Trace(log)
    {
    }

    void Run(CKite2CalibrationConstants& cc);
    void LogEnd(uint32_t status) { m_Trace.Line("KITE2 calibration Done. ErrorCode:", static_cast<int32_t>(status)); }
    void LogError() { m_Trace.Line("Statistical Error:", m_dStatisticalError); }

private:
    void SortByParentMass();
    void FindRanges();
    CPoints Points(const CFitRecord& record, const CFunction& g);
    // A null preset leaves coefficient 0 free; otherwise it is held at the pointed-to value.
    std::vector<double> FitLocal(const CPoints& points, uint32_t order, const double* preset);
    struct CLocalFit
    {
        CPoints points;
        std::vector<double> coefficients;
    };
    // The local fit of a record under g with its trace: the order, the
    // points (an empty line after them when blankAfterPoints), coefficient 0
    // held at c0(sqrt P) when c0 is given, then the title and the
    // coefficients.
    CLocalFit TracedLocalFit(const CFitRecord& record, const CFunction& g, uint32_t order, const CFunction* c0,
                             bool blankAfterPoints, const char* title);
    void LogParent(const CFitRecord& record)
    {
        m_Trace.Line("Parent;TKite;");
        m_Trace.Values({record.parent, record.tKite});
    }
    std::vector<double> EvalGlobalPolynomial(const CFunction* c0);
    void C0Step(const CFunction& g, CKite2CalibrationConstants& cc);

    std::vector<CFitRecord> m_Records;
    CKite2FitSettings m_Settings;
    CTrace m_Trace;
    // Range of normalised fragment masses over which G is defined. Outside it G continues along
    // its tangents.
    double m_dNormalLow = kStartMinimum;
    double m_dNormalHigh = 0.0;
    // Bounds, in square-root-of-mass units, between which the local polynomials are inverted.
    double m_dLower = 0.0;
    double m_dUpper = 0.0;
    CFunction m_C0;
    // Set by C0Step; from then on the final local fits take their coefficient 0 from m_C0.
    bool m_bC0 = false;
    double m_dStatisticalError = 0.0;
};

// Fixes the order of the local polynomials in the constants: ascending parent mass. Parents 3000,
// 1500, 2000 become 1500, 2000, 3000 in the first pass. The loop conditions add to the index
// instead of subtracting from the size, which would wrap around for an empty list.
void CKite2FitRun::SortByParentMass()
{
    // Neighbours are exchanged only when the first has the larger parent
    // mass, so records of equal parent mass keep their order.
    for (size_t pass = 0; pass + 1 < m_Records.size(); ++pass)
    {
        for (size_t i = 0; i + 1 < m_Records.size() - pass; ++i)
        {
            if (m_Records[i].parent > m_Records[i + 1].parent)
            {
                std::swap(m_Records[i], m_Records[i + 1]);
            }
        }
    }
}

void CKite2FitRun::FindRanges()
{
    double smallest = kStartMinimum;
    double largest = 0.0;
    for (const CFitRecord& r : m_Records)
    {
        // Written as a negation so that a NaN parent mass is skipped too; the division below needs
        // a positive one.
        if (!(r.parent > 0.0))
        {
            continue;
        }
        for (double m : r.masses)
        {
            // fmin and fmax return the other operand when one is NaN, so a NaN mass does not spoil
            // the range.
            smallest = std::fmin(smallest, m);
            largest = std::fmax(largest, m);
            const double normal = m * kNormalParent / r.parent;
            m_dNormalHigh = std::fmax(m_dNormalHigh, normal);
            if (m > kSmallestFragment)
            {
                m_dNormalLow = std::fmin(m_dNormalLow, normal);
            }
        }
    }
    m_dLower = std::sqrt(smallest) - kRootMargin;
    m_dUpper = std::sqrt(largest) + kRootMargin;
}

// Turns a record into fit points under the current G: the mass is normalised, corrected and scaled
// back. For mass 100.0, parent 1232.5 and G(200.0) = 199.8, the corrected mass is 99.9 and x is
// about 9.995. The record must have as many times as masses, since one index serves both lists.
CPoints CKite2FitRun::Points(const CFitRecord& r, const CFunction& g)
{
    CPoints p;
    for (size_t j = 0; j < r.masses.size(); ++j)
    {
        const double m = r.masses[j];
        const double t = r.times[j];
        if (!Usable(m, t))
        {
            continue;
        }
        const double c = g.GetValue(std::fabs(kNormalParent / r.parent * m), 1) * (r.parent / kNormalParent);
        // Keeps zero, negative and NaN results of the correction away from the square root and out
        // of the fit.
        if (!(c > 0.0))
        {
            continue;
        }
        const double x = std::sqrt(c);
        p.x.push_back(x);
        p.y.push_back(t - r.tKite);
        m_Trace.Values({m, t, c, t - r.tKite, x});
    }
    // Dereferencing min_element of an empty list would be undefined.
    if (!p.x.empty())
    {
        p.lo = *std::min_element(p.x.begin(), p.x.end());
        p.hi = *std::max_element(p.x.begin(), p.x.end());
    }
    return p;
}

std::vector<double> CKite2FitRun::FitLocal(const CPoints& points, uint32_t order, const double* preset)
{
    // Fewer points than the order needs lower the order to the number of
    // points minus one.
    const size_t n = points.x.size();
    // Order 4 with three points becomes 2, with one point 0. The result may therefore have fewer
    // coefficients than the requested order suggests.
    const uint32_t k = n > order ? order : (n == 0 ? 0 : static_cast<uint32_t>(n - 1));
    CPolynomialFit fit;
    fit.SetData(points.x, points.y, k);
    if (preset != nullptr)
    {
        fit.SetCoefficientMode(0, 0);
        fit.SetCoefficientValue(*preset, 0);
    }
    fit.Fit();
    std::vector<double> coefficients;
    fit.GetCoefficients(coefficients);
    return coefficients;
}

CKite2FitRun::CLocalFit CKite2FitRun::TracedLocalFit(const CFitRecord& r, const CFunction& g, uint32_t order,
                                                     const CFunction* c0, bool blankAfterPoints, const char* title)
{
    m_Trace.Line("Fitting local polynomial order:");
    m_Trace.Line(order);
    m_Trace.Line(kPointHeader);
    CLocalFit fit;
    // Points traces a value line for each point it accepts, so the header line has to be written
    // before this call.
    fit.points = Points(r, g);
    if (blankAfterPoints)
    {
        m_Trace.Line();
    }
    double preset = 0.0;
    if (c0 != nullptr)
    {
        // The C0 polynomial is a function of the square root of the parent mass, not of the mass
        // itself.
        preset = c0->GetValue(std::sqrt(r.parent), 1);
        m_Trace.Line("Presetting c(", 0u, ")=", preset);
    }
    fit.coefficients = FitLocal(fit.points, order, c0 != nullptr ? &preset : nullptr);
    m_Trace.Line(title);
    m_Trace.Values(fit.coefficients);
    return fit;
}

// Refines G in a fixed number of iterations. Each one fits the local polynomials to masses
// corrected by the current G, inverts them to get the mass that each time implies, and fits the
// deviation D of the true from the implied mass. The new G replaces the old one rather than being
// composed with it, because D is fitted against uncorrected masses. A non-null c0 holds the
// constant terms of the local fits.
std::vector<double> CKite2FitRun::EvalGlobalPolynomial(const CFunction* c0)
{
    std::vector<double> global = {0.0, 1.0};
    CFunction g = Polynomial(m_dNormalLow, m_dNormalHigh, global);
    double previous = kStartMinimum;
    m_Trace.Line("EvalGlobalPolynomial");
    for (uint32_t k = 0; k < kGlobalIterations; ++k)
    {
        m_Trace.Line("Loop:", k);
        std::vector<double> mass, massDiff, time, timeDiff;
        double sum = 0.0;
        for (const CFitRecord& r : m_Records)
        {
            LogParent(r);
            if (!r.takesPart)
            {
                continue;
            }
            const CLocalFit fit =
                TracedLocalFit(r, g, m_Settings.innerOrder, c0, true, "Local polynomial coefficients:");
            const CFunction local = Polynomial(fit.points.lo, fit.points.hi, fit.coefficients);
            // Scales times to the normal parent mass, for example by 2 for parent 616.25. It
            // enters just the two time columns of the trace, not the fit.
            const double w = std::sqrt(kNormalParent / r.parent);
            for (size_t j = 0; j < r.masses.size(); ++j)
            {
                const double m = r.masses[j];
                if (!Usable(m, r.times[j]))
                {
                    continue;
                }
                const double d = r.times[j] - r.tKite;
                const double normal = m * kNormalParent / r.parent;
                // s is the root of the mass that the local polynomial assigns to this time, so s *
                // s is compared with the known mass below.
                const double s = Inverse(local, d, m_dLower, m_dUpper);
                mass.push_back(normal);
                // For mass 100.0, parent 1232.5 and s * s = 99.9 the pair is (200.0, 0.2). G then
                // has to map 200.0 to 199.8, which is x minus D(x).
                massDiff.push_back((m - s * s) * kNormalParent / r.parent);
                time.push_back(w * d);
                timeDiff.push_back((local.GetValue(std::sqrt(std::fabs(m)), 1) - d) * w);
                const double q = s * s / r.parent * kNormalParent;
                // Takes the implied mass back through G, so the residual compares uncorrected
                // masses. G is still the one this iteration started with, and the error describes
                // that one.
                const double back = Inverse(g, q, q - kGlobalInverseHalfWidth, q + kGlobalInverseHalfWidth);
                const double e = normal - back;
                // The cut touches the error sum alone; the point's pair is already in the lists
                // and stays in the fit. A NaN residual fails the comparison and adds nothing.
                if (std::fabs(e) < kOutlierFactor * previous)
                {
                    sum += e * e;
                }
            }
        }
        const double error = mass.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(mass.size()));
        CPolynomialFit fit;
        fit.SetData(mass, massDiff, m_Settings.globalOrder);
        fit.Fit();
        std::vector<double> d;
        fit.GetCoefficients(d);
        // Without data the fit keeps no order; the correction is then 0.
        d.resize(static_cast<size_t>(m_Settings.globalOrder) + 1, 0.0);

        m_Trace.Line("Input Data for global polynomial order:");
        m_Trace.Line(m_Settings.globalOrder);
        m_Trace.Line("Global Polynomial is calculated from Mass and MassDiff.");
        m_Trace.Line("Mass;MassDiff;Time;TimeDiff;");
        for (size_t i = 0; i < mass.size(); ++i)
        {
            m_Trace.Values({mass[i], massDiff[i], time[i], timeDiff[i]});
        }
        m_Trace.Line("Error:", error, "ErrorOld:", previous);

        // The next iteration's outlier cut is ten times this error.
        previous = error;
        // G(x) = x - D(x).
        global.assign(d.size(), 0.0);
        // D(x) = 0.1 + 0.001x gives G(x) = -0.1 + 0.999x, once the identity term is added after
        // the loop.
        for (size_t i = 0; i < d.size(); ++i)
        {
            global[i] = -1.0 * d[i];
        }
        // Needs at least two coefficients, which holds because ReadKite2FitSettings raises a
        // global order of 0 to 1.
        global[1] += 1.0;
        m_Trace.Line("Global polynomial coefficients:");
        m_Trace.Values(global);
        g = Polynomial(m_dNormalLow, m_dNormalHigh, global);
    }
    m_Trace.Line("Global polynomial finished.");
    m_Trace.Line();
    m_Trace.Line();
    return global;
}

// Determines how the constant term of the local polynomials depends on the parent mass. Each
// participating record is fitted with coefficient 0 free, and the constant terms are then fitted
// against sqrt(P). The result goes into the constants and into m_C0, which later fits use as
// preset.
void CKite2FitRun::C0Step(const CFunction& g, CKite2CalibrationConstants& cc)
{
    m_Trace.Line();
    m_Trace.Line("CalculateC0Polynomial");
    m_Trace.Line("For each parent mass calculate a polynomial.");
    m_Trace.Line("Collect the C0 values of these polynomials.");
    const size_t n = m_Records.size();
    std::vector<double> rootParent(n, 0.0);
    std::vector<double> c0(n, 0.0);
    for (size_t i = 0; i < n; ++i)
    {
        const CFitRecord& r = m_Records[i];
        LogParent(r);
        if (!r.takesPart)
        {
            continue;
        }
        // front() requires a non-empty result, so a participating record must have yielded a
        // coefficient.
        c0[i] = TracedLocalFit(r, g, m_Settings.innerOrder, nullptr, false, "Local polynomial coefficients:")
                    .coefficients.front();
        rootParent[i] = std::sqrt(r.parent);
    }

    // The entries of records that did not take part (0.0, 0.0) are fitted
    // with the others.
    std::vector<double> coefficients(kC0Order + 1, 0.0);
    if (n >= 2)
    {
        CPolynomialFit fit;
        fit.SetData(rootParent, c0, kC0Order);
        // Holding the constant term at 0.0 makes the C0 polynomial pass through the origin.
        if (m_Settings.zeroIntercept)
        {
            fit.SetCoefficientMode(0, 0);
            fit.SetCoefficientValue(0.0, 0);
        }
        fit.Fit();
        fit.GetCoefficients(coefficients);
    }
    else if (n == 1 && rootParent[0] > kSmallestRootParent)
    {
        // One record determines a straight line through the origin: parent 2500.0 with constant
        // term 100.0 gives 100 / 50 = 2 for coefficient 1, and the polynomial returns 100.0 at
        // that parent. The threshold above keeps the divisor away from zero.
        coefficients[1] = c0[0] / rootParent[0];
    }

    m_Trace.Line("Fitting c0 polynomial from:");
    m_Trace.Line("ParentMass;sqrt(ParentMass);C0;");
    for (size_t i = 0; i < n; ++i)
    {
        m_Trace.Values({rootParent[i] * rootParent[i], rootParent[i], c0[i]});
    }
    m_Trace.Line("C0 polynomial order:");
    m_Trace.Line(kC0Order);
    m_Trace.Line("C0 polynomial coefficients:");
    m_Trace.Values(coefficients);
    m_Trace.Line();
    m_Trace.Line("C0 polynomial finished.");
    m_Trace.Line();
    m_Trace.Line();

    cc.c0Coefficients = coefficients;
    m_C0 = Polynomial(m_dLower, m_dUpper, coefficients);
    m_bC0 = true;
}

// The order of the steps matters: the C0 step needs masses corrected by a first G, and the second
// global pass needs the C0 polynomial to hold the constant terms. That second pass starts from the
// identity again, so the first G influences it through C0 alone. The final local fits come last
// and use the G that is stored.
void CKite2FitRun::Run(CKite2CalibrationConstants& cc)
{
    SortByParentMass();
    FindRanges();

    std::vector<double> global = {0.0, 1.0};
    if (m_Settings.globalFit)
    {
        m_Trace.Line("Compute global polynomial initially.");
        m_Trace.Line();
        global = EvalGlobalPolynomial(nullptr);
    }
    // When the C0 step is switched off, the list stays empty instead of keeping values from an
    // earlier calibration.
    cc.c0Coefficients.clear();
    if (m_Settings.c0Step)
    {
        C0Step(Polynomial(m_dNormalLow, m_dNormalHigh, global), cc);
        if (m_Settings.globalFit)
        {
            m_Trace.Line("Compute global polynomial again with C0 fixed.");
            m_Trace.Line();
            global = EvalGlobalPolynomial(&m_C0);
        }
    }

    m_Trace.Line("Now Computing local polynomials.");
    m_Trace.Line();
    if (m_Settings.keepGlobal)
    {
        m_Trace.Line("Take the global polynomial into account.");
        m_Trace.Line();
    }
    else
    {
        m_Trace.Line("Ignoring the global polynomial from here on.");
        m_Trace.Line();
        // Resets G to the identity but keeps its number of coefficients: {-0.1, 0.999} becomes {0,
        // 1}. A C0 polynomial already fitted with the corrected masses remains in use.
        global.assign(global.size(), 0.0);
        global[1] = 1.0;
    }
    const CFunction g = Polynomial(m_dNormalLow, m_dNormalHigh, global);
    // These are the same coefficients and range as in g, so the stored polynomial matches the one
    // used for the final local fits.
    cc.globalPolynomial.coefficients = global;
    cc.globalPolynomial.parentMass = kNormalParent;
    cc.globalPolynomial.aux1 = m_dNormalLow;
    cc.globalPolynomial.aux2 = m_dNormalHigh;
    // Slot i belongs to record i in sorted order.
    cc.localPolynomials.resize(m_Records.size());

    double sum = 0.0;
    size_t count = 0;
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        const CFitRecord& r = m_Records[i];
        m_Trace.Line();
        LogParent(r);
        if (!r.takesPart)
        {
            continue;
        }
        // The final order applies here, while the earlier passes use the inner order.
        const CLocalFit fit = TracedLocalFit(r, g, m_Settings.finalOrder, m_bC0 ? &m_C0 : nullptr, false,
                                             "Parent Polynomial coefficients:");
        CCalibPolynomial& local = cc.localPolynomials[i];
        local.coefficients = fit.coefficients;
        local.parentMass = r.parent;
        local.aux1 = fit.points.lo;
        local.aux2 = fit.points.hi;

        const CFunction l = Polynomial(fit.points.lo, fit.points.hi, fit.coefficients);
        for (size_t j = 0; j < r.masses.size(); ++j)
        {
            const double m = r.masses[j];
            if (!Usable(m, r.times[j]))
            {
                continue;
            }
            // Follows each time back to a normalised mass through the local polynomial and G. With
            // G the identity, mass 100.0, parent 1232.5 and s * s = 100.1 give q = 200.2 and a
            // residual of -0.2.
            const double s = Inverse(l, r.times[j] - r.tKite, m_dLower, m_dUpper);
            const double q = s * s / r.parent * kNormalParent;
            const double back = Inverse(g, q, q - kGlobalInverseHalfWidth, q + kGlobalInverseHalfWidth);
            const double residual = m * kNormalParent / r.parent - back;
            sum += residual * residual;
            ++count;
        }
    }
    // Root mean square residual in normalised mass units, without the outlier cut of the global
    // iterations.
    m_dStatisticalError = count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

} // namespace

// Decodes the settings list by its length: {3} gives global and final order 3 with inner order 2,
// {1, 3} gives global and final order 1 with inner order 3, a third value sets the final order and
// a fourth the mode. An empty list or one of more than four values keeps the default orders and
// mode 0.
CKite2FitSettings ReadKite2FitSettings(const std::vector<int32_t>& s)
{
    CKite2FitSettings out;
    int32_t mode = 0;
    // A negative value wraps to a very large unsigned order. For the global order FitFromRecords
    // checks an upper limit; local orders are lowered to the number of points in FitLocal.
    const auto order = [](int32_t v) { return static_cast<uint32_t>(v); };
    switch (s.size())
    {
    case 1:
        out.globalOrder = order(s[0]);
        out.innerOrder = 2;
        out.finalOrder = order(s[0]);
        break;
    case 2:
    case 3:
    case 4:
        out.globalOrder = order(s[0]);
        out.innerOrder = order(s[1]);
        out.finalOrder = s.size() >= 3 ? order(s[2]) : order(s[0]);
        mode = s.size() == 4 ? s[3] : 0;
        break;
    default:
        break;
    }
    if (out.globalOrder == 0)
    {
        out.globalOrder = 1;
    }
    // Modes above 10 keep G for the final fits, and their last digit selects the steps: 13 keeps G
    // and acts as mode 3, 20 keeps G and acts as mode 0. Mode 10 itself does not keep G and
    // matches no case below.
    out.keepGlobal = mode > 10;
    if (mode > 10)
    {
        mode %= 10;
    }
    switch (mode)
    {
    case 1:
        out.globalFit = false;
        break;
    case 2:
        out.globalFit = false;
        out.zeroIntercept = false;
        break;
    case 3:
        out.globalFit = false;
        out.c0Step = false;
        break;
    case 4:
        out.zeroIntercept = false;
        break;
    case 5:
        out.c0Step = false;
        break;
    default:
        break;
    }
    return out;
}

// Copies the usable records, runs the fit directly on m_cc and then installs and revalidates the
// constants. Both refusals come before the run, so they leave the constants as they were.
bool CKite2CalibImp::FitFromRecords(const std::vector<CBaseCalibrateData*>& records)
{
    // Only Kite2 records are read; a record that takes part without a
    // usable fragment gives no point to fit and is left out as well.
    CKite2CalibrateData* first = nullptr;
    std::vector<CFitRecord> kept;
    bool anyTakesPart = false;
    for (CBaseCalibrateData* record : records)
    {
        auto* kite2 = dynamic_cast<CKite2CalibrateData*>(record);
        if (kite2 == nullptr)
        {
            continue;
        }
        if (first == nullptr)
        {
            // The first Kite2 record supplies the fit settings and the trace stream for the whole
            // run, even if it is itself left out below.
            first = kite2;
        }
        CFitRecord r;
        kite2->GetRawPositions(r.times);
        kite2->GetReferenceMasses(r.masses);
        r.parent = kite2->GetParentMass();
        r.tKite = kite2->GetTKite();
        r.takesPart = r.times.size() == r.masses.size() && r.parent > 0.0;
        bool usable = false;
        // The takesPart test in the condition guarantees lists of equal length before times is
        // indexed. A record with unequal lists is kept without this check and still occupies a
        // slot in the fit.
        for (size_t j = 0; r.takesPart && j < r.masses.size(); ++j)
        {
            usable = usable || Usable(r.masses[j], r.times[j]);
        }
        if (r.takesPart && !usable)
        {
            continue;
        }
        anyTakesPart = anyTakesPart || r.takesPart;
        kept.push_back(std::move(r));
    }
    if (!anyTakesPart)
    {
        return false;
    }
    const CKite2FitSettings settings = ReadKite2FitSettings(first->GetFitSettings());
    if (settings.globalOrder > kLargestKite2GlobalOrder)
    {
        m_nStatus = kOutOfRange;
        return false;
    }

    // first cannot be null here, because a participating record was found.
    CKite2FitRun run(std::move(kept), settings, first->GetTraceEnabled() != 0 ? &first->GetTrace() : nullptr);
    run.Run(m_cc);

    m_cc.UpdateParentPolynomials();
    // The argument is a separate copy, so the constants being set do not alias the member they
    // come from.
    SetCalibConstants(CKite2CalibrationConstants(m_cc));
    Revalidate(false);
    // The flag depends on the status that Revalidate leaves, so it cannot be set any earlier.
    if (m_nStatus == kSuccess)
    {
        m_cc.polynomialsSet = 1;
    }
    // Logged after revalidation so that the trace shows the final status.
    run.LogEnd(m_nStatus);
    run.LogError();
    return true;
}

} // namespace KORU::QOR
