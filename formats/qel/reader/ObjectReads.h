// Reading the container blocks of "analysis.qel" into their data objects:
// the instrument information, the analysis meta information, the analysis
// condition, the spectrum and segment conditions and the spectrum
// extension. The layouts walk the sub-blocks (a sub-block smaller than its
// head or reaching past its container is a content error) and read each
// kind; these reads add the object's lock and its finishing step.
//
// Each read takes the object's own recursive mutex for its run, after the
// reader's mutex. A failed read leaves the object partly filled; the reader
// drops it.
#pragma once

#include "dataaccess/FileAccessLOWSTDIO.h"
#include "formats/qel/objects/AnalysisCondition.h"
#include "formats/qel/objects/AnalysisMetaInfo.h"
#include "formats/qel/objects/ExtensionData.h"
#include "formats/qel/objects/InstrumentInfo.h"
#include "formats/qel/objects/SegmentCondition.h"
#include "formats/qel/objects/SpectrumCondition.h"
#include "formats/qel/reader/BlockFile.h"

#include <cstdint>

namespace KORU::OMRA::QEL
{

void ReadInstrumentInfo(const CFileAccessLOWSTDIO& file, uint64_t offset, CInstrumentInfoImpl& info);
void ReadAnalysisMetaInfo(const CFileAccessLOWSTDIO& file, uint64_t offset, CAnalysisMetaInfoImpl& metaInfo);
void ReadAnalysisCondition(const CFileAccessLOWSTDIO& file, uint64_t offset,
                           CAnalysisConditionImpl& condition);
// With a lookahead, the read of the condition keeps the first bytes of the
// block at next for it (see ReadBlockInto).
void ReadSpectrumCondition(const CFileAccessLOWSTDIO& file, uint64_t offset,
                           CSpectrumConditionImpl& condition, CBlockLookahead* lookahead = nullptr,
                           uint64_t next = 0);
// Also builds the segment's key indexes over its keyed tables.
void ReadSegmentCondition(const CFileAccessLOWSTDIO& file, uint64_t offset, CSegmentConditionImpl& segment);
void ReadSpectrumExtension(const CFileAccessLOWSTDIO& file, uint64_t offset, CExtensionDataImpl& extension);

} // namespace KORU::OMRA::QEL
