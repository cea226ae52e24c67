// The read interface of one opened analysis. Everything else of the
// analysis is reached from it: meta information, instrument information,
// acquisition parameters, the quick information, calibration states,
// segments and spectra.
#pragma once

#include "dataaccess/CalibrationState.h"
#include "dataaccess/read/MetaInfo.h"
#include "dataaccess/read/ParameterValues.h"
#include "dataaccess/read/QuickInfo.h"
#include "dataaccess/read/Spectrum.h"
#include "foundation/Guid.h"
#include "foundation/LazyList.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace KORU::OMRA::READ
{

// Kinds of a spectrum series (result of GetSpectra).
enum SpectrumSeriesKind : uint32_t
{
    SeriesSingleSpectrum = 1,
    SeriesWithoutRetentionTimes = 16,
    SeriesRetentionTime = 256,
    SeriesNone = 0xFFFFFFFFu
};

// Four values describing how the analysis was acquired; the second is 1
// for a single spectrum and 2 for several.
struct AcquisitionKind
{
    uint32_t m_First = 0;
    uint32_t m_Second = 0;
    uint32_t m_Third = 0;
    uint32_t m_Fourth = 0;
};

using SegmentList = std::vector<std::shared_ptr<ISegment>>;
// A reader may fill the places of its spectra when they are first asked
// for (see LazyList.h), so that listing a large analysis builds nothing
// per spectrum.
using SpectrumList = KORU::DRL::GENERIC::CLazyList<IMSSpectrum>;
using CalibrationStateList = std::vector<std::shared_ptr<ICalibrationStateMetaInfo>>;
// Retention time (seconds) to the position of the spectrum in the GetSpectra
// list; spectra with equal retention times keep one entry each.
using RetentionTimeIndex = std::multimap<double, uint32_t>;

class IAcquiredData
{
public:
    // Every format of this system gives the nil GUID.
    virtual uint32_t GetAuxiliaryGuid(KORU::DRL::GENERIC::CGuid& guid) = 0;
    virtual uint32_t QueryAuxiliaryFlag() = 0;
    // 2 when the analysis has an identifying GUID.
    virtual uint32_t GetAnalysisGuid(KORU::DRL::GENERIC::CGuid& guid) = 0;
    // True while an acquisition still writes the analysis.
    virtual bool IsAcquiring() = 0;
    // Re-reads what an ongoing acquisition has added.
    virtual uint32_t Refresh() = 0;
    virtual uint32_t GetMetaInfo(std::shared_ptr<IAcquiredDataMetaInfo>& metaInfo) = 0;
    virtual uint32_t GetInstrumentInfo(std::shared_ptr<IInstrumentInfo>& instrumentInfo) = 0;
    virtual uint32_t GetAcquiredDataParameter(std::shared_ptr<IAcquiredDataParameter>& parameter) = 0;
    virtual uint32_t GetQuickInfo(std::shared_ptr<IQuickInfo>& quickInfo) = 0;
    virtual uint32_t GetAuxiliaryObject(std::shared_ptr<void>& object) = 0;
    virtual uint32_t GetCalibrationStates(CalibrationStateList& states) = 0;
    // Empties the list and fills all segments; 2 when complete, 0 when there
    // are none or one could not be read.
    virtual uint32_t GetSegments(SegmentList& segments) = 0;
    virtual uint32_t GetSegmentList(SegmentList& segments) = 0;
    // Series kind; SeriesNone when the state is unknown.
    virtual uint32_t GetSpectraOfCalibrationState(SpectrumList& spectra,
                                                  const KORU::DRL::GENERIC::CGuid& state) = 0;
    // All spectra in reader order; the result is the series kind.
    virtual uint32_t GetSpectra(SpectrumList& spectra) = 0;
    virtual uint32_t GetSpectraRange(SpectrumList& spectra, uint32_t first, uint32_t count) = 0;
    // Extends the list up to the current spectrum count.
    virtual uint32_t GetSpectraUpToCount(SpectrumList& spectra) = 0;
    // 2 when filled.
    virtual uint32_t GetRetentionTimeIndex(RetentionTimeIndex& index) = 0;
    virtual uint32_t GetSpectrumCalibrators(std::map<uint32_t, KORU::DRL::GENERIC::CGuid>& calibrators,
                                            uint32_t first, uint32_t count) = 0;
    virtual AcquisitionKind GetAcquisitionKind() = 0;
    virtual ~IAcquiredData() = default;

    // Opens the analysis at the path with the reader registered for its
    // kind (see CreatorRegistry.h).
    static std::shared_ptr<IAcquiredData> Open(const std::string& path);
};

} // namespace KORU::OMRA::READ
