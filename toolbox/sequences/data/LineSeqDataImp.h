// The container of line spectra behind the sequence data front. Its common
// axis clusters the lines of all spectra: a line joins a cluster when it
// lies within the tolerance of the cluster's mean, else it opens a new one;
// the cluster means, in the order they were kept while clustering, are the
// common axis. Each spectrum shows the intensity of each of its lines at
// the line's cluster point and 0 elsewhere (the largest, when several of
// its lines share a cluster).
//
// The axis lists the means in the order of insertion; a mean that moves
// after its cluster was placed is not re-sorted, so the axis need not
// ascend strictly.
#pragma once

#include "toolbox/sequences/data/VariableSeqDataImp.h"

namespace KORU::QOR
{

class CVariableLineSSDImp : public CVariableSSDImp
{
public:
    CVariableLineSSDImp(CSpectraSeqAccess* cache, uint32_t samplingMode);

    std::unique_ptr<CSpectraSeqDataImp> Clone(CSpectraSeqAccess* cache) const override;

private:
    CVariableLineSSDImp(const CVariableLineSSDImp& other, CSpectraSeqAccess* cache);

    // One pass over all lines of all spectra; with a range set (not -1,
    // -1) only lines with low <= x <= high. Reports i / N and asks the
    // request every 500 spectra (3052 when it says stop: nothing built
    // stays). A spectrum whose reads fail or whose lists differ in length
    // keeps no intensities; its positions still take part.
    uint32_t BuildAxis() override;
    uint32_t FillBuffer(uint32_t index) override;

    // Every line of all spectra, spectrum by spectrum: the common-axis
    // point of the line and its intensity (0 for a spectrum without
    // intensities).
    std::vector<uint32_t> m_LineMap;
    std::vector<double> m_LineIntensity;
    // m_LineOffsets[i] is the first line of spectrum i; one more entry than
    // spectra once built.
    std::vector<uint32_t> m_LineOffsets{0};
};

} // namespace KORU::QOR
