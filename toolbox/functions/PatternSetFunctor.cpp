#include "toolbox/functions/PatternSetFunctor.h"

#include "toolbox/functions/FunctorLeastSquares.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace KORU::QOR
{

namespace
{

constexpr double kProfileFloor = 1e-12;

} // namespace

CEMGaussPatternFunctorImp::CEMGaussPatternFunctorImp(const std::vector<CPatternFunctor*>& patterns, uint32_t mode)
    : m_nPatterns(patterns.size()), m_nMode(mode), m_Products(m_nPatterns, m_nPatterns),
      m_vRhs(m_nPatterns, 0.0), m_vPatterns(patterns)
{
    MarkAllPatternsDirty();
}

void CEMGaussPatternFunctorImp::MarkAllPatternsDirty()
{
    ListAll(m_vDirty, m_nPatterns);
}

void CEMGaussPatternFunctorImp::UpdateEffectiveParameters()
{
    m_vEffective.resize(m_vFactors.size());
    for (size_t i = 0; i < m_nPatterns && 2 * i + 1 < m_vFactors.size(); ++i) {
        m_vEffective[2 * i] = m_vReference[2 * i] + 0.1 * m_vFactors[2 * i];
        m_vEffective[2 * i + 1] = m_vReference[2 * i + 1] * m_vFactors[2 * i + 1];
        if (m_vPatterns[i])
            m_vPatterns[i]->ShiftTo(m_vEffective[2 * i]);
    }
}

uint32_t CEMGaussPatternFunctorImp::SetParameters(const std::vector<double>& in)
{
    if (in.size() < 2 * m_nPatterns)
        return 0;
    m_vReference = in;
    m_vFactors.assign(in.size(), 0.0);
    for (size_t i = 0; i < m_nPatterns; ++i)
        m_vFactors[2 * i + 1] = 1.2;
    UpdateEffectiveParameters();
    return static_cast<uint32_t>(m_vFactors.size());
}

void CEMGaussPatternFunctorImp::GetFreeParameters(std::vector<double>& out)
{
    if (m_nMode == 1) {
        out = m_vFactors;
    } else if (m_nMode == 2 || m_nMode == 3) {
        out.assign(m_nPatterns, 0.0);
        for (size_t i = 0; i < m_nPatterns && 2 * i < m_vFactors.size(); ++i)
            out[i] = m_vFactors[2 * i];
    }
}

uint32_t CEMGaussPatternFunctorImp::SetFreeParameters(const std::vector<double>& in)
{
    if (m_vFactors.size() < 2 * m_nPatterns)
        return 0;
    if (m_nMode == 1) {
        if (in.size() != m_vFactors.size())
            return 0;
        m_vFactors = in;
    } else if (m_nMode == 2) {
        if (in.size() < m_nPatterns)
            return 0;
        for (size_t i = 0; i < m_nPatterns; ++i)
            m_vFactors[2 * i] = in[i];
    }
    UpdateEffectiveParameters();
    return static_cast<uint32_t>(in.size());
}

double CEMGaussPatternFunctorImp::Value(double x)
{
    double v = 0.0;
    for (size_t i = 0; i < m_nPatterns && 2 * i + 1 < m_vEffective.size(); ++i)
        if (m_vPatterns[i])
            v += m_vPatterns[i]->Value(x) * m_vEffective[2 * i + 1];
    return v;
}

bool CEMGaussPatternFunctorImp::Window(const CPatternFunctor& pattern, size_t m, size_t& lo, size_t& hi)
{
    if (m == 0)
        return false;
    const double start = std::trunc(pattern.GetFirstParameter() + 0.5);
    if (!(start < static_cast<double>(m)))
        return false;
    lo = start > 0.0 ? static_cast<size_t>(start) : 0;
    const double end = std::trunc(pattern.GetSecondParameter() + 0.5);
    hi = m - 1;
    if (end >= 0.0 && end < static_cast<double>(m - 1))
        hi = static_cast<size_t>(end);
    hi = std::max(hi, lo);
    return true;
}

int32_t CEMGaussPatternFunctorImp::Residuals(const std::vector<double>& x, std::vector<double>& y, int32_t mode)
{
    if (y.size() < x.size() || m_vEffective.size() < 2 * m_nPatterns)
        return kNotFitted;
    const uint32_t used = mode >= 1 ? static_cast<uint32_t>(mode) : m_nMode;
    try {
        if (used != 1)
            return ResidualsOnWindows(x, y);
        std::vector<double> profile;
        for (size_t k = 0; k < x.size(); ++k)
            y[k] = -y[k];
        for (size_t i = 0; i < m_nPatterns; ++i) {
            if (!m_vPatterns[i])
                continue;
            m_vPatterns[i]->Values(x, profile);
            const double w = m_vEffective[2 * i + 1];
            for (size_t k = 0; k < x.size() && k < profile.size(); ++k)
                y[k] += profile[k] * w;
        }
        return kFitted;
    } catch (const std::bad_alloc&) {
        // A profile may be half made: the next call makes them all anew.
        m_vProfileSources.clear();
        m_vSpareSources.clear();
        m_vPairs.clear();
        m_vRhsSlots.clear();
        return kNotFitted;
    }
}

int32_t CEMGaussPatternFunctorImp::ResidualsOnWindows(const std::vector<double>& x, std::vector<double>& y)
{
    const size_t m = x.size();
    const size_t n = m_nPatterns;
    m_vLo.resize(n);
    m_vHi.resize(n);
    m_vHasWindow.resize(n);
    m_vWindowProfiles.resize(n);
    m_vProfileSources.resize(n);
    m_vSpareProfiles.resize(n);
    m_vSpareSources.resize(n);
    std::vector<bool> listed(n, false);
    for (const int32_t j : m_vDirty)
        if (j >= 0 && static_cast<size_t>(j) < n) {
            listed[static_cast<size_t>(j)] = true;
            // A pattern marked dirty may have changed in what no source
            // records: neither kept profile stands for it any more.
            m_vProfileSources[static_cast<size_t>(j)].made = false;
            m_vSpareSources[static_cast<size_t>(j)].made = false;
        }
    m_vDirty.clear();
    const bool sameGrid = x == m_vProfileGrid;
    if (!sameGrid)
        m_vProfileGrid = x;
    // Whether a kept profile was made from the pattern as it is now.
    const auto current = [this](const SProfileSource& source, size_t j) {
        const CPatternFunctor* pattern = m_vPatterns[j];
        return source.made &&
               !(pattern && (source.positions != pattern->GetPositions() ||
                             source.lower != pattern->GetFirstParameter() ||
                             source.upper != pattern->GetSecondParameter())) &&
               source.weight == m_vReference[2 * j + 1];
    };
    // Patterns whose spare profile is the one they need now: it is taken
    // back, and the products with it are formed again below.
    std::vector<bool> restored(n, false);
    for (size_t j = 0; j < n; ++j) {
        if (sameGrid && current(m_vProfileSources[j], j))
            continue;
        listed[j] = true;
        std::swap(m_vProfileSources[j], m_vSpareSources[j]);
        std::swap(m_vWindowProfiles[j], m_vSpareProfiles[j]);
        restored[j] = sameGrid && current(m_vProfileSources[j], j);
    }
    // Kept profiles are made on the grid of the evaluation that made them:
    // on a new grid none stands for a pattern any more.
    if (!sameGrid)
        for (SProfileSource& spare : m_vSpareSources)
            spare.made = false;
    std::vector<double> window;
    for (size_t j = 0; j < n; ++j) {
        if (!listed[j])
            continue;
        if (restored[j]) {
            m_vHasWindow[j] = m_vPatterns[j] && Window(*m_vPatterns[j], m, m_vLo[j], m_vHi[j]);
            continue;
        }
        SProfileSource& source = m_vProfileSources[j];
        source.made = true;
        source.id = ++m_nLastProfileId;
        source.weight = m_vReference[2 * j + 1];
        if (m_vPatterns[j]) {
            source.positions = m_vPatterns[j]->GetPositions();
            source.lower = m_vPatterns[j]->GetFirstParameter();
            source.upper = m_vPatterns[j]->GetSecondParameter();
        }
        auto& w = m_vWindowProfiles[j];
        w.clear();
        source.first = 0;
        source.end = 0;
        m_vHasWindow[j] = m_vPatterns[j] && Window(*m_vPatterns[j], m, m_vLo[j], m_vHi[j]);
        if (!m_vHasWindow[j])
            continue;
        const auto first = x.begin() + static_cast<std::ptrdiff_t>(m_vLo[j]);
        window.assign(first, x.begin() + static_cast<std::ptrdiff_t>(m_vHi[j] + 1));
        m_vPatterns[j]->Values(window, w);
        w.resize(window.size(), 0.0);
        for (double& v : w)
            v *= m_vReference[2 * j + 1];
        size_t lo = 0;
        while (lo < w.size() && !(w[lo] > kProfileFloor))
            ++lo;
        size_t end = w.size();
        while (end > lo && !(w[end - 1] > kProfileFloor))
            --end;
        source.first = lo;
        source.end = end;
    }

    // Every product that involves a listed pattern, over the grid points both
    // windows hold and where both profiles exceed the floor. A product is
    // kept with the ids of the two profiles it was formed of, in two slots
    // per pair: one pattern of the pair taken back to its spare profile finds
    // its product with the other one there.
    m_vPairs.resize(n * n);
    // A right-hand side is kept the same way, with the id of its profile,
    // as long as the measurements stay the same bit for bit.
    m_vRhsSlots.resize(n);
    if (m_vRhsMeasurements.size() != m ||
        (m != 0 && std::memcmp(m_vRhsMeasurements.data(), y.data(), m * sizeof(double)) != 0)) {
        m_vRhsMeasurements.assign(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(m));
        std::fill(m_vRhsSlots.begin(), m_vRhsSlots.end(), SRhsSlots{});
    }
    for (size_t r = 0; r < n; ++r) {
        const auto& wr = m_vWindowProfiles[r];
        SRhsSlots& kept = m_vRhsSlots[r];
        const uint64_t id = m_vProfileSources[r].id;
        if (kept.spareId == id) {
            std::swap(kept.currentId, kept.spareId);
            std::swap(kept.currentValue, kept.spareValue);
        }
        if (kept.currentId == id) {
            m_vRhs[r] = kept.currentValue;
        } else {
            const SProfileSource& support = m_vProfileSources[r];
            double rhs = 0.0;
            for (size_t k = support.first; k < support.end && k < wr.size(); ++k)
                if (wr[k] > kProfileFloor)
                    rhs += y[m_vLo[r] + k] * wr[k];
            m_vRhs[r] = rhs;
            kept.spareId = kept.currentId;
            kept.spareValue = kept.currentValue;
            kept.currentId = id;
            kept.currentValue = rhs;
        }
        for (size_t c = r; c < n; ++c) {
            if (!listed[r] && !listed[c])
                continue;
            SPairProducts& pair = m_vPairs[r * n + c];
            const uint64_t idR = m_vProfileSources[r].id;
            const uint64_t idC = m_vProfileSources[c].id;
            if (pair.spare.first == idR && pair.spare.second == idC) {
                std::swap(pair.current, pair.spare);
                std::swap(pair.currentValue, pair.spareValue);
            }
            if (pair.current.first == idR && pair.current.second == idC) {
                m_Products(r, c) = pair.currentValue;
                continue;
            }
            const auto& wc = m_vWindowProfiles[c];
            double s = 0.0;
            const SProfileSource& supportR = m_vProfileSources[r];
            const SProfileSource& supportC = m_vProfileSources[c];
            if (supportR.first < supportR.end && supportC.first < supportC.end && supportR.end <= wr.size() &&
                supportC.end <= wc.size()) {
                // Over the grid points where both supports meet: a term
                // outside either adds nothing. Within, a term whose profiles
                // do not both exceed the floor adds +0, which leaves the sum
                // (never -0) as it is; it spares an unpredictable branch.
                const size_t from = std::max(m_vLo[r] + supportR.first, m_vLo[c] + supportC.first);
                const size_t to = std::min(m_vLo[r] + supportR.end, m_vLo[c] + supportC.end);
                const double* a = wr.data() + (from - m_vLo[r]);
                const double* b = wc.data() + (from - m_vLo[c]);
                for (size_t g = 0; from + g < to; ++g) {
                    const double p = a[g] * b[g];
                    s += ((a[g] > kProfileFloor) & (b[g] > kProfileFloor)) ? p : 0.0;
                }
            }
            m_Products(r, c) = s;
            pair.spare = pair.current;
            pair.spareValue = pair.currentValue;
            pair.current = {idR, idC};
            pair.currentValue = s;
        }
    }

    std::vector<double> weights;
    const int info = m_Solver.Solve(m_Products, m_vRhs, false, weights);
    for (size_t i = 0; i < n; ++i) {
        m_vFactors[2 * i + 1] = weights[i];
        m_vEffective[2 * i + 1] = m_vReference[2 * i + 1] * weights[i];
    }
    for (size_t k = 0; k < m; ++k)
        y[k] = -y[k];
    for (size_t i = 0; i < n; ++i) {
        const auto& w = m_vWindowProfiles[i];
        const double factor = m_vFactors[2 * i + 1];
        for (size_t k = 0; k < w.size(); ++k)
            y[m_vLo[i] + k] += w[k] * factor;
    }
    return info == 0 ? kFitted : kNotFitted;
}

} // namespace KORU::QOR
