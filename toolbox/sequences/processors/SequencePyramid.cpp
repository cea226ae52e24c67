// The pyramid of the hierarchical sequence baseline: its plan, its rings
// and the two operations that move entries through it.
#include "toolbox/sequences/processors/HierarchBaseLineProc.h"

#include "toolbox/core/Routines.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace KORU::QOR
{

namespace
{

using SLevel = CSSPHierarchBaseLineImp::SLevel;

// Below this the fourth powers of two differences count as no difference.
constexpr double kFlat = 1e-12;
// A stage output more than ten times the previous one in magnitude is
// halved. Magnitudes, so that a series below 0 passes as one above 0 does
// (a constant -2 would otherwise be halved at every stage, since -2 lies
// above ten times -2).
constexpr double kRiseLimit = 10.0;

// T0 := T1, T1 := T2, T2 := T3, T3 := position.
void Shift(SLevel& level, double position)
{
    auto& t = level.m_Positions;
    t[0] = t[1];
    t[1] = t[2];
    t[2] = t[3];
    t[3] = position;
}

// The level's output (R2 slot 0 + slot 2) / 4 + slot 1 / 2 goes to the next
// level at the oldest position; the newest output becomes slot 0.
void Emit(CSSPHierarchBaseLineImp::SPyramid& pyramid, size_t level, uint32_t last)
{
    SLevel& state = pyramid.m_Levels[level];
    CSSPHierarchBaseLineImp::SRing& r = state.m_Second;
    const std::vector<double>& q0 = r[0];
    const std::vector<double>& q1 = r[1];
    const std::vector<double>& q2 = r[2];
    const size_t count = std::min({q0.size(), q1.size(), q2.size()});
    state.m_Output.assign(q0.size(), 0.0);
    for (size_t p = 0; p < count; ++p)
    {
        state.m_Output[p] = (q0[p] + q2[p]) * 0.25 + q1[p] * 0.5;
    }
    CSSPHierarchBaseLineImp::FeedLevel(pyramid, level + 1, state.m_Output, state.m_Positions[0], last);
    r.Exchange(0, 2);
    state.m_nSecondFill = 1;
}

} // namespace

void CSSPHierarchBaseLineImp::SRing::Rotate()
{
    std::rotate(m_Slots.begin(), m_Slots.begin() + 1, m_Slots.end());
}

void CSSPHierarchBaseLineImp::SRing::Exchange(size_t a, size_t b)
{
    std::swap(m_Slots[a], m_Slots[b]);
}

CSSPHierarchBaseLineImp::SPyramid::SPyramid(uint32_t entries, int32_t target)
{
    for (const SPyramidLevelPlan& plan : PlanPyramidLevels(entries, target))
    {
        SLevel level;
        level.m_nEven = plan.even;
        level.m_nHalf = plan.half;
        level.m_nKept = plan.kept;
        m_Levels.push_back(std::move(level));
    }
    m_nTop = m_Levels.size() - 1;
}

void CSSPHierarchBaseLineImp::SmoothStage(SRing& in, SRing& out, uint32_t mode, uint32_t& count)
{
    // The previous output keeps its vector while the slots move below.
    const std::vector<double>* previous = count > 0 ? out.At(count - 1) : nullptr;
    std::vector<double>* target = nullptr;
    bool mirror = false;
    if (mode == 2)
    {
        // A full second ring is emptied by its level before the next stage;
        // the clamp only keeps a broken stream inside the ring.
        target = out.At(std::min<uint32_t>(count, 2));
        count = std::min<uint32_t>(count + 1, 3);
    }
    else if (count == 0)
    {
        target = out.At(0);
        count = 1;
    }
    else if (count == 1)
    {
        out.Exchange(0, 1);
        count = 3;
        target = out.At(0);
        mirror = true;
    }
    else
    {
        out.Rotate();
        target = out.At(2);
    }
    const std::vector<double>& a = in[0];
    const std::vector<double>& b = in[1];
    const std::vector<double>& c = in[2];
    size_t points = std::min({a.size(), b.size(), c.size()});
    if (previous != nullptr)
    {
        points = std::min(points, previous->size());
    }
    std::vector<double>& o = *target;
    o.assign(a.size(), 0.0);
    for (size_t p = 0; p < points; ++p)
    {
        if (previous == nullptr)
        {
            o[p] = (a[p] + b[p]) * 0.5;
            continue;
        }
        const double prev = (*previous)[p];
        const double s1 = (a[p] - b[p]) * (a[p] - b[p]);
        const double s2 = (c[p] - b[p]) * (c[p] - b[p]);
        const double d1 = s1 * s1;
        const double d2 = s2 * s2;
        double v = 0.0;
        if (d1 <= kFlat && d2 <= kFlat)
        {
            v = (c[p] + prev) * 0.5;
        }
        else
        {
            v = (d2 * prev + d1 * c[p]) / (d1 + d2);
        }
        if (std::fabs(prev) * kRiseLimit < std::fabs(v))
        {
            v *= 0.5;
        }
        o[p] = v;
    }
    if (mirror)
    {
        // The ring reads (second, first, second) output: the start mirrored.
        out[2] = o;
    }
}

void CSSPHierarchBaseLineImp::FeedLevel(SPyramid& pyramid, size_t level, const std::vector<double>& values,
                                        double position, uint32_t last)
{
    if (level == pyramid.m_nTop)
    {
        pyramid.m_TopValues.push_back(values);
        pyramid.m_TopPositions.push_back(position);
        return;
    }
    SLevel& state = pyramid.m_Levels[level];
    SRing& entries = state.m_Entries;
    if (state.m_nEven == 1 && state.m_nReceived + 1 == state.m_nHalf)
    {
        // The first of the two middle entries of an even count waits to be
        // averaged with the second.
        entries.Rotate();
        entries[2] = values;
        Shift(state, position);
        ++state.m_nReceived;
        return;
    }
    std::vector<double> merged;
    const std::vector<double>* entry = &values;
    double t = position;
    if (state.m_nEven == 1 && state.m_nReceived == state.m_nHalf && state.m_nFill > 0)
    {
        const std::vector<double>& waiting = entries[state.m_nFill - 1];
        merged.assign(values.size(), 0.0);
        const size_t count = std::min(values.size(), waiting.size());
        for (size_t p = 0; p < count; ++p)
        {
            merged[p] = (values[p] + waiting[p]) * 0.5;
        }
        entry = &merged;
        t = (t + state.m_Positions[3]) * 0.5;
    }
    if (state.m_nFill == 0)
    {
        entries[0] = *entry;
        state.m_nFill = 1;
        state.m_Positions.fill(t);
    }
    else if (state.m_nFill == 1)
    {
        // (second, first, second): the start mirrored about the first entry.
        entries.Exchange(0, 1);
        entries[0] = *entry;
        entries[2] = *entry;
        state.m_nFill = 3;
        state.m_Positions.fill(state.m_Positions[0]);
    }
    else
    {
        entries.Rotate();
        entries[2] = *entry;
        Shift(state, t);
    }
    if (state.m_nFill == 3)
    {
        SmoothStage(entries, state.m_First, 1, state.m_nFirstFill);
        if (state.m_nFirstFill == 3)
        {
            SmoothStage(state.m_First, state.m_Second, 2, state.m_nSecondFill);
            if (state.m_nMirror == 1 && state.m_nSecondFill == 2)
            {
                state.m_Second[2] = state.m_Second[1];
                state.m_nSecondFill = 3;
                state.m_Second.Exchange(0, 1);
                state.m_nMirror = 0;
            }
            if (state.m_nSecondFill == 3)
            {
                Emit(pyramid, level, 0);
            }
            if (last == 1)
            {
                // Flush: mirror the entry ring about its end, then the first
                // stage, and hand on the level's last output with the flag.
                entries.Rotate();
                Shift(state, state.m_Positions[3]);
                SmoothStage(entries, state.m_First, 1, state.m_nFirstFill);
                SmoothStage(state.m_First, state.m_Second, 2, state.m_nSecondFill);
                if (state.m_nSecondFill == 3)
                {
                    Emit(pyramid, level, 0);
                }
                state.m_First.Rotate();
                state.m_First[2] = state.m_First[0];
                state.m_Positions[0] = state.m_Positions[3];
                SmoothStage(state.m_First, state.m_Second, 2, state.m_nSecondFill);
                if (state.m_nSecondFill < 3)
                {
                    state.m_Second[state.m_nSecondFill] = state.m_Second[0];
                    ++state.m_nSecondFill;
                }
                if (state.m_nSecondFill == 3)
                {
                    Emit(pyramid, level, 1);
                }
            }
        }
    }
    ++state.m_nReceived;
}

} // namespace KORU::QOR
