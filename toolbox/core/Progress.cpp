/*
 * Turns a step's own progress into progress of the whole and passes it to the parent.
 */
#include "toolbox/core/Progress.h"

#include <algorithm>

namespace KORU::QOR
{

CRecursiveProgress::CRecursiveProgress(IProgressEvent* parent) : m_pParent(parent) {}

void CRecursiveProgress::NextRange(double span, double scale)
{
    // Must precede the span update: ranges of 0.3 and 0.7 start at 0 and 0.3.
    m_dOffset = std::min(m_dOffset + m_dSpan, 1.0);
    m_dSpan = span;
    m_dScale = scale;
    if (m_pParent)
    {
        m_pParent->Report(m_dOffset);
    }
}

void CRecursiveProgress::Report(double x)
{
    const double own = std::min(std::max(x * m_dScale, 0.0), 1.0);
    m_dCurrent = std::min(m_dSpan * own + m_dOffset, 1.0);
    if (m_pParent)
    {
        m_pParent->Report(m_dCurrent);
    }
}

} // namespace KORU::QOR
