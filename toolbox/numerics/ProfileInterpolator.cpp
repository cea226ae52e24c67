#include "toolbox/numerics/ProfileInterpolator.h"

#include <algorithm>
#include <cmath>

namespace KORU::QOR
{

namespace
{

// The own-table forms without a table behave as the explicit forms on an
// empty table: zeros throughout.
const std::vector<double>& TableOrEmpty(const std::unique_ptr<std::vector<double>>& table)
{
    static const std::vector<double> kEmpty;
    return table ? *table : kEmpty;
}

// Position k plus the fraction of the way from t[k] to t[k + 1]; a step of
// at most 1e-8 counts as flat and gives k.
double FractionalPosition(const std::vector<double>& t, size_t k, double value)
{
    const double step = t[k + 1] - t[k];
    if (std::fabs(step) <= 1e-8)
    {
        return static_cast<double>(k);
    }
    const double kd = static_cast<double>(k);
    return ((value - t[k]) * (kd + 1.0) + (t[k + 1] - value) * kd) / step;
}

uint32_t RoundPosition(double position)
{
    if (!(position >= 0.0))
    {
        return 0;
    }
    const double k = std::trunc(position);
    const auto rounded = static_cast<uint32_t>(k);
    return position - k > 0.5 ? rounded + 1 : rounded;
}

} // namespace

CProfileInterpolator::CProfileInterpolator(uint32_t mode) : m_nMode(mode) {}

CProfileInterpolator::CProfileInterpolator(const std::vector<double>& table, uint32_t mode)
    : m_nMode(mode), m_pTable(std::make_unique<std::vector<double>>(table))
{
}

CProfileInterpolator::CProfileInterpolator(const CProfileInterpolator& other)
    : m_nMode(other.m_nMode),
      m_pTable(other.m_pTable ? std::make_unique<std::vector<double>>(*other.m_pTable) : nullptr)
{
}

CProfileInterpolator& CProfileInterpolator::operator=(const CProfileInterpolator& other)
{
    if (this != &other)
    {
        // The copy is made before anything changes, so that a failed
        // allocation leaves the object as it was.
        auto table = other.m_pTable ? std::make_unique<std::vector<double>>(*other.m_pTable) : nullptr;
        m_pTable = std::move(table);
        m_nMode = other.m_nMode;
    }
    return *this;
}

CProfileInterpolator::~CProfileInterpolator() = default;

void CProfileInterpolator::SetTable(const std::vector<double>& table)
{
    m_pTable = std::make_unique<std::vector<double>>(table);
}

double CProfileInterpolator::GetValue(const std::vector<double>& t, double position)
{
    if (!(position >= 0.0) || t.empty())
    {
        return 0.0;
    }
    const size_t n = t.size();
    // The small bias sends positions just below an integer to it.
    const double biased = position + 1e-8;
    if (!(biased < static_cast<double>(n - 1)))
    {
        return t[n - 1];
    }
    const auto i = static_cast<size_t>(biased);
    const double f = position - static_cast<double>(i);
    return (1.0 - f) * t[i] + f * t[i + 1];
}

double CProfileInterpolator::GetValue(const std::vector<double>& t, uint32_t position)
{
    return GetValue(t, static_cast<double>(position));
}

double CProfileInterpolator::GetValue(double position) const
{
    return GetValue(TableOrEmpty(m_pTable), position);
}

double CProfileInterpolator::GetValue(uint32_t position) const
{
    return GetValue(TableOrEmpty(m_pTable), position);
}

double CProfileInterpolator::GetIndex(const std::vector<double>& t, double value, double hint)
{
    const size_t n = t.size();
    if (n < 2 || !(value > t[0]))
    {
        return 0.0;
    }
    if (value >= t[n - 1])
    {
        return static_cast<double>(n - 1);
    }
    // A hint at or below -1 (as an unsigned number: beyond the table) starts
    // at the top.
    size_t k = n - 1;
    if (hint > -1.0 && hint < static_cast<double>(n - 1))
    {
        k = static_cast<size_t>(std::max(0.0, std::trunc(hint)));
    }
    while (k > 0 && value < t[k])
    {
        --k;
    }
    while (k < n - 2 && value > t[k + 1])
    {
        ++k;
    }
    // Only a table out of order (or holding NaN) can leave k at the top.
    k = std::min(k, n - 2);
    return FractionalPosition(t, k, value);
}

double CProfileInterpolator::GetIndex(double value, double hint) const
{
    return GetIndex(TableOrEmpty(m_pTable), value, hint);
}

uint32_t CProfileInterpolator::GetRoundedIndex(const std::vector<double>& t, double value, uint32_t hint)
{
    return RoundPosition(GetIndex(t, value, static_cast<double>(hint)));
}

uint32_t CProfileInterpolator::GetRoundedIndex(double value, uint32_t hint) const
{
    return GetRoundedIndex(TableOrEmpty(m_pTable), value, hint);
}

void CProfileInterpolator::GetValues(const std::vector<double>& t, const std::vector<double>& positions,
                                     std::vector<double>& out)
{
    out.resize(positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
    {
        out[i] = GetValue(t, positions[i]);
    }
}

void CProfileInterpolator::GetValues(const std::vector<double>& t, const std::vector<uint32_t>& positions,
                                     std::vector<double>& out)
{
    out.resize(positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
    {
        out[i] = GetValue(t, positions[i]);
    }
}

void CProfileInterpolator::GetValues(const std::vector<double>& positions, std::vector<double>& out) const
{
    GetValues(TableOrEmpty(m_pTable), positions, out);
}

void CProfileInterpolator::GetValues(const std::vector<uint32_t>& positions, std::vector<double>& out) const
{
    GetValues(TableOrEmpty(m_pTable), positions, out);
}

void CProfileInterpolator::GetRoundedIndices(const std::vector<double>& t, const std::vector<double>& values,
                                             std::vector<uint32_t>& out)
{
    out.resize(values.size());
    uint32_t hint = 0;
    for (size_t i = 0; i < values.size(); ++i)
    {
        out[i] = GetRoundedIndex(t, values[i], hint);
        hint = out[i];
    }
}

void CProfileInterpolator::GetRoundedIndices(const std::vector<double>& values, std::vector<uint32_t>& out) const
{
    GetRoundedIndices(TableOrEmpty(m_pTable), values, out);
}

void CProfileInterpolator::GetIndices(const std::vector<double>& t, const std::vector<double>& values,
                                      std::vector<double>& out)
{
    const size_t m = values.size();
    const size_t n = t.size();
    out.resize(m);
    if (m == 0)
    {
        return;
    }
    if (n < 2)
    {
        std::fill(out.begin(), out.end(), 0.0);
        return;
    }
    out[0] = GetIndex(t, values[0], -1.0);
    // The interval each search starts from: the previous result truncated,
    // at most the last interval (the previous result can be n - 1 while
    // this value lies inside the table, when values are out of order). It
    // is carried as an integer so that the next search need not wait for
    // the division of this one.
    size_t k = static_cast<size_t>(std::min(out[0], static_cast<double>(n - 2)));
    for (size_t i = 1; i < m; ++i)
    {
        const double v = values[i];
        if (!(v > t[0]))
        {
            out[i] = 0.0;
            k = 0;
            continue;
        }
        if (v >= t[n - 1])
        {
            out[i] = static_cast<double>(n - 1);
            k = n - 2;
            continue;
        }
        while (k < n - 2 && v > t[k + 1])
        {
            ++k;
        }
        const double step = t[k + 1] - t[k];
        const double position = step > 1e-8 ? static_cast<double>(k) + (v - t[k]) / step : static_cast<double>(k);
        out[i] = position;
        // A fraction that rounds up to the next knot starts the next search
        // there, as its truncation would.
        if (position >= static_cast<double>(k + 1) && k < n - 2)
        {
            ++k;
        }
    }
}

void CProfileInterpolator::GetIndices(const std::vector<double>& values, std::vector<double>& out) const
{
    GetIndices(TableOrEmpty(m_pTable), values, out);
}

} // namespace KORU::QOR
