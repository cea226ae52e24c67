// The walk of an opened analysis that the fuzz entries share: everything a
// client of the data-access interfaces reads, as the format adapters serve
// it: meta information with every text and number, instrument information,
// acquisition parameters, segments and their value tables, calibration
// states and the spectra of one, the spectrum lists of every form, every
// spectrum's parameters (value lists, codes, precursors), its stored
// calibration made into a transformator and used on its raw axis, profile
// and line data with the line values A to D, and every column and record of
// the quick information. Each call may fail with the library's exceptions.
#pragma once

#include "dataaccess/CalibrationInformation.h"
#include "dataaccess/read/AcquiredData.h"
#include "dataaccess/read/MetaInfo.h"
#include "dataaccess/read/ParameterValues.h"
#include "dataaccess/read/QuickInfo.h"
#include "dataaccess/read/Spectrum.h"
#include "tests/support/FuzzSteps.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace KORU::TEST
{

namespace FUZZWALK
{

using namespace KORU::OMRA;

// Spectra walked per input, so that one run stays short.
constexpr size_t kSpectrumLimit = 16;

// Raw positions at most used with a spectrum's transformator.
constexpr int32_t kIndexLimit = 64;

// The six value tables of a collection: its own, or a segment's for one
// spectrum type.
struct ValueTables
{
    StringListValues textLists;
    DoubleListValues doubleLists;
    IntListValues intLists;
    StringValues texts;
    DoubleValues doubles;
    IntValues integers;
};

// Takes the plain value tables of anything that is a parameter collection: the walk passes the
// acquisition parameters, each segment and each spectrum's parameters through this overload. Each
// table is read in a step of its own, and the values are dropped on return, since only the reading
// matters here.
inline void TakeValues(READ::IParameterValueCollection& collection)
{
    // Made anew for each call, so the getters start from empty tables and not from those of the
    // collection walked before.
    ValueTables tables;
    FuzzStep([&] { collection.GetStringListValues(tables.textLists); });
    FuzzStep([&] { collection.GetDoubleListValues(tables.doubleLists); });
    FuzzStep([&] { collection.GetIntListValues(tables.intLists); });
    FuzzStep([&] { collection.GetStringValues(tables.texts); });
    FuzzStep([&] { collection.GetDoubleValues(tables.doubles); });
    FuzzStep([&] { collection.GetIntValues(tables.integers); });
}

// The value tables of a segment for one spectrum type.
inline void TakeValuesFor(READ::ISegment& segment, const SpectrumTypeKey& key)
{
    // A set of tables for this key alone; the values that TakeValues reads from the same segment
    // without a key are kept apart from these.
    ValueTables tables;
    FuzzStep([&] { segment.GetStringListValuesFor(tables.textLists, key); });
    FuzzStep([&] { segment.GetDoubleListValuesFor(tables.doubleLists, key); });
    FuzzStep([&] { segment.GetIntListValuesFor(tables.intLists, key); });
    FuzzStep([&] { segment.GetStringValuesFor(tables.texts, key); });
    FuzzStep([&] { segment.GetDoubleValuesFor(tables.doubles, key); });
    FuzzStep([&] { segment.GetIntValuesFor(tables.integers, key); });
}

// Reads the parameter keys and definitions first, then the single texts and numbers, then the
// format list and map. No result is looked at or compared; a getter is exercised by the call
// itself.
inline void TakeValues(READ::IAcquiredDataMetaInfo& meta)
{
    // One text and one number serve all the getters below, so from the second use on a getter may
    // receive a variable that still holds the value of an earlier one.
    std::string text;
    uint32_t number = 0;
    InstrumentFamilyRecord family;
    READ::ParameterKeyMap keys;
    READ::ParameterDefinitionMap definitions;
    std::vector<SpectrumTypeKey> formats;
    CalibrationInformationMap map;
    FuzzStep([&] { meta.GetParameterKeys(keys); });
    FuzzStep([&] { meta.GetParameterDefinitions(definitions); });
    FuzzStep([&] { meta.GetTimeStampsPerSecond(number); });
    FuzzStep([&] { meta.GetAnalysisName(text); });
    FuzzStep([&] { meta.GetOperatorName(text); });
    FuzzStep([&] { meta.GetAcquisitionDateTime(text); });
    FuzzStep([&] { meta.GetInstrumentFamily(family); });
    FuzzStep([&] { meta.GetInstrumentDescription(text); });
    FuzzStep([&] { meta.GetFormatText1(text); });
    FuzzStep([&] { meta.GetFormatNumber1(number); });
    FuzzStep([&] { meta.GetFormatText2(text); });
    FuzzStep([&] { meta.GetFormatText3(text); });
    FuzzStep([&] { meta.GetMethodName(text); });
    FuzzStep([&] { meta.GetSampleName(text); });
    FuzzStep([&] { meta.GetAnalysisDescription(text); });
    FuzzStep([&] { meta.GetFormatNumber2(number); });
    FuzzStep([&] { meta.GetFormatList(formats); });
    FuzzStep([&] { meta.GetFormatMap(map); });
}

// The stored calibration of a spectrum, used as a client uses it: masses of
// the first raw positions and the raw positions of masses.
inline void UseTransformator(const CalibrationTransformatorPtr& transformator, uint32_t points)
{
    // The pointer is still null when the spectrum's parameters delivered no calibration, and there
    // is then nothing to use.
    if (!transformator)
    {
        return;
    }
    // The last raw position to convert, at most 63: 1000 points give min(1000, 64) - 1 = 63, and
    // 10 points give 9. The cast to a signed type comes before the subtraction, so 0 points give
    // -1 and not a huge unsigned number.
    const int32_t last = static_cast<int32_t>(std::min<uint32_t>(points, kIndexLimit)) - 1;
    std::vector<double> masses;
    std::vector<double> raw;
    FuzzStep([&] { transformator->GetCalibrationTypeCode(); });
    FuzzStep([&] { transformator->GetCalibrationMode(); });
    FuzzStep([&] { transformator->GetIndexOffset(); });
    // The upper bound is raised to at least 1, so a spectrum with no points (last = -1) or a
    // single one (last = 0) still asks for the range 0 to 1.
    FuzzStep([&] { transformator->IndexRangeToMasses(0, std::max(last, 1), masses); });
    FuzzStep([&] { transformator->RawToMass(1.0); });
    // Takes the masses that IndexRangeToMasses has just filled, so it has to come after that step;
    // if that step stored none, this one runs on an empty vector. The calls with 1.0 and 100.0 use
    // fixed values and do not depend on it.
    FuzzStep([&] { transformator->MassesToRaw(masses, raw); });
    FuzzStep([&] { transformator->MassToIndex(100.0); });
}

// Fetches the three parts of a spectrum first (parameters, profile data, line data) and then walks
// each one that was delivered. A part whose pointer stays null is passed over without stopping the
// others.
inline void TakeValues(READ::IMSSpectrum& spectrum)
{
    std::shared_ptr<READ::IMSSpectrumParameter> parameter;
    std::shared_ptr<READ::IMSSpectrumRawData> raw;
    std::shared_ptr<READ::IMSSpectrumReducedData> line;
    uint32_t segment = 0;
    FuzzStep([&] { spectrum.GetSegmentIndex(segment); });
    FuzzStep([&] { spectrum.GetSpectrumParameter(parameter); });
    FuzzStep([&] { spectrum.GetRawData(raw); });
    FuzzStep([&] { spectrum.GetReducedData(line); });
    // Filled from the profile data and used further down to bound the raw positions tried on the
    // calibration. The profile block must therefore run before the parameter block; without
    // profile data the count stays 0 and UseTransformator falls back to its smallest range.
    uint32_t points = 0;
    if (raw)
    {
        FuzzTakeValues(*raw);
        FuzzStep([&] { raw->GetDataType(); });
        FuzzStep([&] { raw->GetPointCount(points); });
    }
    if (parameter)
    {
        TakeValues(*parameter);
        // Shared by the precursor masses and the four spectrum lists, each call receiving the
        // vector as the one before left it.
        std::vector<double> list;
        CalibrationTransformatorPtr transformator;
        SpectrumTypeKey key;
        uint32_t code = 0;
        double seconds = 0;
        FuzzStep([&] { parameter->GetPrecursorMasses(list); });
        FuzzStep([&] { parameter->GetCalibrationTransformator(transformator); });
        FuzzStep([&] { parameter->GetPolarity(code); });
        FuzzStep([&] { parameter->GetScanModeCode(code); });
        FuzzStep([&] { parameter->GetAcquisitionModeCode(code); });
        FuzzStep([&] { parameter->GetRetentionTime(seconds); });
        FuzzStep([&] { parameter->GetSpectrumKey(key); });
        FuzzStep([&] { parameter->GetSpectrumList1(list); });
        FuzzStep([&] { parameter->GetSpectrumList2(list); });
        FuzzStep([&] { parameter->GetSpectrumList3(list); });
        FuzzStep([&] { parameter->GetSpectrumList4(list); });
        // Called even when no calibration was delivered, as UseTransformator itself checks for
        // null.
        UseTransformator(transformator, points);
    }
    if (line)
    {
        FuzzTakeValues(*line);
        std::vector<double> values;
        double low = 0;
        double high = 0;
        uint32_t layout = 0;
        FuzzStep([&] { line->GetDataType(); });
        FuzzStep([&] { line->GetLineLayout(layout); });
        FuzzStep([&] { line->GetLineValuesA(values); });
        FuzzStep([&] { line->GetLineValuesB(values); });
        FuzzStep([&] { line->GetLineValuesC(values); });
        FuzzStep([&] { line->GetLineValuesD(values); });
        FuzzStep([&] { line->GetPositionRange(low, high); });
    }
}

// Reads the columns over all entries first, then the records entry by entry. The answers of the
// Has calls are not used: each column is asked for whether or not it is reported as present, so
// the getters also run for absent columns.
inline void TakeValues(READ::IQuickInfo& quick)
{
    std::vector<double> values;
    std::vector<int32_t> codes;
    std::vector<uint32_t> indexes;
    std::vector<READ::ValueInterval> intervals;
    std::vector<READ::MSPrecursorRecord> precursors;
    std::vector<CalibrationTransformatorPtr> calibrations;
    // Starts at 0, so if the count cannot be read the record loop below does not run at all, while
    // the columns are still read.
    uint32_t entries = 0;
    FuzzStep([&] { entries = quick.GetNumberOfEntries(); });
    FuzzStep([&] { quick.HasRetentionTimes(); });
    FuzzStep([&] { quick.GetRetentionTimes(values); });
    FuzzStep([&] { quick.HasSegmentIndexes(); });
    FuzzStep([&] { quick.GetSegmentIndexes(indexes); });
    FuzzStep([&] { quick.HasSpectrumKinds(); });
    FuzzStep([&] { quick.GetSpectrumKinds(indexes); });
    FuzzStep([&] { quick.HasMeasurementIntervals(); });
    FuzzStep([&] { quick.GetMeasurementIntervals(intervals); });
    FuzzStep([&] { quick.HasMZMeasurementIntervals(); });
    FuzzStep([&] { quick.GetMZMeasurementIntervals(intervals); });
    FuzzStep([&] { quick.HasFirstLineIntensities(); });
    FuzzStep([&] { quick.GetFirstLineIntensities(values); });
    FuzzStep([&] { quick.HasMaxIntensities(); });
    FuzzStep([&] { quick.GetMaxIntensities(values); });
    FuzzStep([&] { quick.HasSumIntensities(); });
    FuzzStep([&] { quick.GetSumIntensities(values); });
    FuzzStep([&] { quick.HasIonPolarities(); });
    FuzzStep([&] { quick.GetIonPolarities(codes); });
    FuzzStep([&] { quick.HasScanModes(); });
    FuzzStep([&] { quick.GetScanModes(codes); });
    FuzzStep([&] { quick.HasHighResolutionMasses(); });
    FuzzStep([&] { quick.GetHighResolutionMasses(values); });
    FuzzStep([&] { quick.HasMSLevels(); });
    FuzzStep([&] { quick.GetMSLevels(codes); });
    FuzzStep([&] { quick.HasMSPrecursors(); });
    FuzzStep([&] { quick.GetMSPrecursors(precursors); });
    FuzzStep([&] { quick.HasCalibrations(); });
    FuzzStep([&] { quick.GetCalibrations(calibrations); });
    FuzzStep([&] { quick.HasMsMsRecords(); });
    // Stops at the entry count or at 16, whichever comes first: 3 entries give the indexes 0 to 2,
    // and 40 entries give 0 to 15. The result of HasMsMsRecords does not gate the loop.
    for (uint32_t i = 0; i < entries && i < kSpectrumLimit; ++i)
    {
        // These are new for each record, whereas codes and values live outside the loop and arrive
        // with what the columns or the previous record left in them.
        int32_t code = 0;
        MsMsCodePair first{};
        MsMsCodePair second{};
        std::vector<std::vector<float>> masses;
        std::vector<MsMsFloatPair> pairs;
        FuzzStep([&] { quick.GetMsMsHeader(code, first, second, i); });
        FuzzStep([&] { quick.GetIsolationModes(codes, i); });
        FuzzStep([&] { quick.GetIsolationMasses(masses, i); });
        FuzzStep([&] { quick.GetFragmentationModes(codes, i); });
        FuzzStep([&] { quick.GetFragmentationMasses(masses, i); });
        FuzzStep([&] { quick.GetThirdModeCodes(codes, i); });
        FuzzStep([&] { quick.GetThirdValues(masses, i); });
        FuzzStep([&] { quick.GetFloatPairs(pairs, i); });
        // Each key is asked for as a vector, as a double and as an integer in turn, whatever type
        // it is stored with, so requests for a type that does not match are part of the walk.
        for (const int32_t key : {1, 2, 3})
        {
            double real = 0;
            int32_t integer = 0;
            FuzzStep([&] { quick.HasParameter(key); });
            FuzzStep([&] { quick.GetDoubleVectorParameter(values, key, i); });
            FuzzStep([&] { quick.GetDoubleParameter(real, key, i); });
            FuzzStep([&] { quick.GetIntParameter(integer, key, i); });
        }
    }
}

} // namespace FUZZWALK

// Walks the analysis from its general information over segments and spectra to the quick
// information, and refreshes it last. Three calls are made outside FuzzStep: GetMetaInfo,
// GetRetentionTimeIndex and GetSpectra. An exception from one of them leaves this function, and
// the rest of the walk is not run.
inline void FuzzWalkAcquiredData(KORU::OMRA::READ::IAcquiredData& analysis)
{
    using namespace FUZZWALK;
    // Written by both identifier calls below and used again much later, as the state asked of
    // GetSpectraOfCalibrationState.
    KORU::DRL::GENERIC::CGuid guid;
    FuzzStep([&] { analysis.GetAuxiliaryGuid(guid); });
    FuzzStep([&] { analysis.QueryAuxiliaryFlag(); });
    FuzzStep([&] { analysis.GetAnalysisGuid(guid); });
    FuzzStep([&] { analysis.GetAcquisitionKind(); });
    std::shared_ptr<READ::IAcquiredDataMetaInfo> meta;
    analysis.GetMetaInfo(meta);
    if (meta)
    {
        TakeValues(*meta);
    }
    std::shared_ptr<READ::IInstrumentInfo> instrument;
    FuzzStep([&] { analysis.GetInstrumentInfo(instrument); });
    if (instrument)
    {
        std::string text;
        uint32_t number = 0;
        FuzzStep([&] { instrument->GetText1(text); });
        FuzzStep([&] { instrument->GetText2(text); });
        FuzzStep([&] { instrument->GetText3(text); });
        FuzzStep([&] { instrument->GetNumber1(number); });
        FuzzStep([&] { instrument->GetNumber2(number); });
    }
    std::shared_ptr<READ::IAcquiredDataParameter> parameters;
    FuzzStep([&] { analysis.GetAcquiredDataParameter(parameters); });
    if (parameters)
    {
        TakeValues(*parameters);
    }
    READ::CalibrationStateList states;
    FuzzStep([&] { analysis.GetCalibrationStates(states); });
    READ::SegmentList segments;
    FuzzStep([&] { analysis.GetSegments(segments); });
    // Fills the same list as the call before it, so both ways to the segments are exercised, and
    // the loop runs over the list as this second call leaves it.
    FuzzStep([&] { analysis.GetSegmentList(segments); });
    // Bounded like the spectra: at most 16 segments with 4 spectrum types each, which makes at
    // most 16 x 4 x 6 = 384 table reads by type.
    for (size_t i = 0; i < segments.size() && i < kSpectrumLimit; ++i)
    {
        // An entry of the list may be null, and is skipped before it is dereferenced.
        if (!segments[i])
        {
            continue;
        }
        TakeValues(*segments[i]);
        std::vector<SpectrumTypeKey> keys;
        FuzzStep([&] { segments[i]->GetSegmentEntries(keys); });
        for (size_t k = 0; k < keys.size() && k < 4; ++k)
        {
            TakeValuesFor(*segments[i], keys[k]);
        }
    }
    FuzzStep([&] { analysis.IsAcquiring(); });
    READ::RetentionTimeIndex index;
    analysis.GetRetentionTimeIndex(index);
    std::map<uint32_t, KORU::DRL::GENERIC::CGuid> calibrators;
    FuzzStep([&] { analysis.GetSpectrumCalibrators(calibrators, 0, kSpectrumLimit); });
    READ::SpectrumList spectra;
    // The guid still holds what the identifier calls at the start left in it; it is not taken from
    // the states read above.
    FuzzStep([&] { analysis.GetSpectraOfCalibrationState(spectra, guid); });
    FuzzStep([&] { analysis.GetSpectraRange(spectra, 1, 2); });
    FuzzStep([&] { analysis.GetSpectraUpToCount(spectra); });
    // The last of four calls that fill this list, so the loop below walks the list as this call
    // leaves it. It has to stay directly before the loop: one of the narrower requests placed
    // after it could change which spectra are walked.
    analysis.GetSpectra(spectra);
    for (size_t i = 0; i < spectra.size() && i < kSpectrumLimit; ++i)
    {
        if (spectra[i])
        {
            TakeValues(*spectra[i]);
        }
    }
    std::shared_ptr<READ::IQuickInfo> quick;
    FuzzStep([&] { analysis.GetQuickInfo(quick); });
    if (quick)
    {
        TakeValues(*quick);
        // Comes after the columns and records have been taken; nothing is read from the quick
        // information afterwards.
        FuzzStep([&] { quick->Refresh(); });
    }
    // The spectrum table read once more, over the summaries gathered above.
    FuzzStep([&] { analysis.Refresh(); });
}

} // namespace KORU::TEST
