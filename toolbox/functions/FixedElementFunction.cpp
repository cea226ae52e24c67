/*
 * Represents sampled data either by one bar element per sample step or by a Haar expansion with an
 * added constant. Init checks the list sizes and builds points, geometry elements, function
 * elements and values together, tied to each other by index. Evaluation branches on the level
 * count: one level is searched with a single cursor, several are summed with one cursor per level.
 * The cursors change during evaluation, so even reading a value modifies the object.
 */
#include "toolbox/functions/FixedElementFunction.h"

#include "toolbox/core/BaseException.h"
#include "toolbox/functions/FixedElems.h"

#include <cmath>
#include <cstddef>

namespace KORU::QOR
{

namespace
{

const char* const kSource = "CFixedElementFunction";

} // namespace

CFixedElementFunction::CFixedElementFunction(uint32_t elemType) : m_nElemType(elemType) {}

// The cursors are left out on purpose of the list: they take their default initialisers, and the
// first level search of the copy sets its own up again.
CFixedElementFunction::CFixedElementFunction(const CFixedElementFunction& other)
    : CFunctionImp(other), m_nElemType(other.m_nElemType), m_vLevelStart(other.m_vLevelStart)
{
}

std::unique_ptr<IFunctionImp> CFixedElementFunction::Clone() const
{
    return std::make_unique<CFixedElementFunction>(*this);
}

void CFixedElementFunction::Init(const std::vector<double>& x, const std::vector<double>& y, uint32_t*)
{
    const bool haar = m_nElemType == 2;
    if (y.empty() || y.size() < x.size() || (haar && x.size() < 2))
    {
        throw EXCEPTION::CBaseException::MakeContainerEmpty(kSource, static_cast<uint32_t>(__LINE__));
    }
    if (haar)
    {
        CreateHaarElements(x, y);
    }
    else
    {
        CreateElements(x, y);
    }
}

bool CFixedElementFunction::SetValueList(const std::vector<double>& values)
{
    // The elements refer to values by index, so a list of another length would no longer match
    // them.
    if (values.size() != m_vValues.size())
    {
        return false;
    }
    m_vValues = values;
    return true;
}

void CFixedElementFunction::CreateElements(const std::vector<double>& x, const std::vector<double>& y)
{
    m_nLevels = 1;
    for (double v : x)
    {
        AddPoint(v);
    }
    m_vValues.push_back(y[0]);
    // Bar i - 1 joins points i - 1 and i, so n samples make n - 1 bars and a single sample makes
    // none. These indices count from zero and rely on the point and value lists being empty at the
    // start.
    for (uint32_t i = 1; i < x.size(); ++i)
    {
        const uint32_t e = AddGeomElem(std::make_unique<CBar1dElem>(i - 1, i));
        if (m_nElemType == 1)
        {
            AddFuncElem(std::make_unique<CConst1dElem>(e, i - 1));
        }
        else
        {
            AddFuncElem(std::make_unique<CLinear1dElem>(e, i - 1, i));
        }
        m_vValues.push_back(y[i]);
    }
}

void CFixedElementFunction::CreateHaarElements(const std::vector<double>& x, const std::vector<double>& y)
{
    const size_t n = x.size();
    std::vector<double> xs(x.begin(), x.end());
    std::vector<double> ys(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n));
    // Picks the smallest 2^L + 1 that holds all samples: n = 5 gives log2(3.5) + 1 = 2.8, so L = 2
    // and 5 points; n = 6 gives 3.17, so L = 3 and 9 points. Subtracting 1.5 keeps n = 2^L + 1
    // clear of a whole number, where rounding could tip the truncation.
    const auto levels = static_cast<uint32_t>(std::log(static_cast<double>(n) - 1.5) / std::log(2.0) + 1.0);
    const size_t count = (size_t{1} << levels) + 1;
    // Mirror the data about its last point up to the count.
    for (size_t k = 1; n + k <= count; ++k)
    {
        xs.push_back(2.0 * x[n - 1] - x[n - 1 - k]);
        ys.push_back(y[n - 1 - k]);
    }
    for (double v : xs)
    {
        AddPoint(v);
    }

    m_nLevels = 0;
    uint32_t k = 0;
    for (size_t step = count - 1; step != 0; step /= 2)
    {
        m_vLevelStart.push_back(static_cast<uint32_t>(ElementCount()));
        ++m_nLevels;
        for (size_t pos = 0; pos < count - step; pos += step)
        {
            const auto p = static_cast<uint32_t>(pos);
            const auto s = static_cast<uint32_t>(step);
            // The middle point exists only for blocks of two or more steps; a single step has no
            // sample inside it.
            const uint32_t e = step > 1 ? AddGeomElem(std::make_unique<CBar1dElem>(p, p + s, p + s / 2))
                                        : AddGeomElem(std::make_unique<CBar1dElem>(p, p + 1));
            auto elem = std::make_unique<CHaar1dElem>(e, k);
            double c = 0.0;
            for (size_t j = pos; j < pos + step; ++j)
            {
                const double q1 = xs[j] + 0.25 * (xs[j + 1] - xs[j]);
                const double y1 = ys[j] + 0.25 * (ys[j + 1] - ys[j]);
                const double q3 = xs[j] + 0.75 * (xs[j + 1] - xs[j]);
                const double y3 = ys[j] + 0.75 * (ys[j + 1] - ys[j]);
                // Reads the basis through the geometry element just added, so that must come
                // first. With x = (0, 1), y = (2, 6) and a measure of 1, the interpolated values 3
                // and 5 give c = 0.5 * (3 - 5) = -1.
                c += 0.5 * (y1 * elem->GetParameterGradient(*this, q1, 1)[0] +
                            y3 * elem->GetParameterGradient(*this, q3, 1)[0]);
            }
            AddFuncElem(std::move(elem));
            m_vValues.push_back(c);
            ++k;
        }
    }
    // The constant gets a level of its own, so a Haar function has at least two levels and never
    // meets the one-level branch of GetValue.
    ++m_nLevels;
    m_vLevelStart.push_back(static_cast<uint32_t>(ElementCount()));
    const uint32_t e = AddGeomElem(std::make_unique<CBar1dElem>(0, static_cast<uint32_t>(count - 1)));
    auto constant = std::make_unique<CConst1dElem>(e, k);
    double c0 = 0.0;
    for (size_t j = 0; j + 1 < count; ++j)
    {
        c0 += 0.5 * (ys[j] + ys[j + 1]) * constant->GetParameterGradient(*this, 0.5 * (xs[j] + xs[j + 1]), 1)[0];
    }
    AddFuncElem(std::move(constant));
    m_vValues.push_back(c0);
}

double CFixedElementFunction::GetValue(double x, uint32_t option)
{
    if (m_nLevels == 1)
    {
        return FirstMatch(m_nFixedCursor, x, option);
    }
    if (m_nLevels == 0)
    {
        return 0.0;
    }
    return LevelSearch(x, option);
}

double CFixedElementFunction::LevelSearch(double x, uint32_t option)
{
    if (!m_bLevelCursorReady)
    {
        m_bLevelCursorReady = true;
        m_vLevelCursor = m_vLevelStart;
        m_vLevelCursor.resize(m_nLevels, 0);
    }
    double result = 0.0;
    // Runs from the constant through the finest blocks to the coarsest.
    for (uint32_t l = m_nLevels; l-- > 0;)
    {
        const uint32_t start = m_vLevelStart[l];
        const uint32_t count = l + 1 == m_nLevels ? 1 : m_vLevelStart[l + 1] - start;
        uint32_t cur = m_vLevelCursor[l];
        for (int tries = 0; tries < 2;)
        {
            if (ElementContains(cur, x))
            {
                result += ElementValue(cur, x, option);
                m_vLevelCursor[l] = cur;
                break;
            }
            // The first wrap allows one full pass from the level's start, the second gives up, and
            // the level then adds nothing and keeps its cursor. With elements 3 to 6, cursor 5 and
            // x in element 4, the order is 5, 6, 3, 4.
            if (++cur - start >= count)
            {
                ++tries;
                cur = start;
            }
        }
    }
    return result;
}

} // namespace KORU::QOR
