// The analysis that the QEL writer makes with every payload kind it stores,
// for the seed corpora of the reader's fuzz entry and of the
// analysis-folder entry of the server.
//
// The analysis holds the instrument information, the analysis condition
// with values of every type, the meta information with parameter
// definitions and a reference calibrator (so "calib.bin" holds a
// calibration state), two segments with plain and keyed value tables (the
// keyed ones of every type), and spectra with scans of each stored value
// type (32-bit float, 64-bit float, signed and unsigned 32-bit integers),
// line spectra, MS/MS precursors and extensions whose quick-information
// items are an MS/MS record and parameter collections. The calibrations
// are the tests' own transformators unless the caller makes them: a reader
// that deserialises them with the library's factory needs the library's
// transformators.
#pragma once

#include "../QelObjectTestSupport.h"
#include "../WriterTestSupport.h"

#include "dataaccess/CalibrationInformationImpl.h"
#include "dataaccess/MsMsPrecursor.h"
#include "dataaccess/ParameterDefinitionEntryImpl.h"
#include "dataaccess/ParameterValueCollection.h"
#include "formats/qel/objects/AnalysisCondition.h"
#include "formats/qel/objects/AnalysisMetaInfo.h"
#include "formats/qel/objects/ExtensionData.h"
#include "formats/qel/objects/InstrumentInfo.h"
#include "formats/qel/writer/AnalysisWriter.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KORU::OMRA::QEL::TEST
{

// Makes the calibration of a spectrum (or of the reference calibrator)
// from an offset and a slope.
using SeedCalibration = std::function<CalibrationTransformatorPtr(double offset, double slope)>;

// The extension items that the quick information takes from a spectrum.
inline std::shared_ptr<CExtensionDataImpl> SeedExtension(uint32_t spectrum)
{
    auto extension = std::make_shared<CExtensionDataImpl>();
    EnhancedMSMSDataEx msms;
    msms.SetHeaderCode(2);
    msms.SetFirstPair({1, 2});
    msms.SetSecondPair({3, 4});
    EnhancedMSMSDataNode node;
    node.m_IsolationMode = 1;
    node.m_IsolationMasses = {609.28f, 2.0f};
    node.m_FragmentationMode = 128;
    node.m_FragmentationMasses = {609.28f};
    node.m_ThirdModeCode = 3;
    node.m_ThirdValues = {1.5f};
    msms.AddPrecursor(node);
    msms.SetFloatPairs({{1.0f, 2.0f}});
    extension->AddQuickInfoExtension(msms);
    ParameterValueCollectionEx<int> integers;
    integers.push_back({1, static_cast<int>(spectrum)});
    integers.push_back({7, 70});
    extension->AddQuickInfoExtension(integers);
    ParameterValueCollectionEx<double> reals;
    reals.push_back({2, 0.5 * static_cast<double>(spectrum)});
    extension->AddQuickInfoExtension(reals);
    ParameterValueCollectionEx<std::vector<double>> vectors;
    vectors.push_back({10, {1.0, 2.0, 3.0}});
    extension->AddQuickInfoExtension(vectors);
    // A stored item as well, which only the extension list holds.
    extension->AddExtension(reals);
    return extension;
}

inline std::shared_ptr<CSpectrumConditionImpl> SeedCondition(uint32_t spectrum, std::vector<float> precursors,
                                                             const SeedCalibration& calibration)
{
    auto condition = NewCondition();
    condition->SetCalibrationTransformator(
        calibration(10.0 * static_cast<double>(spectrum), 0.5 + static_cast<double>(spectrum)));
    condition->SetTimeStamp(1000 * (spectrum + 1));
    condition->SetPolarity(static_cast<uint8_t>(spectrum % 2));
    condition->SetAcquisitionKind(1);
    condition->SetScanMode(precursors.empty() ? 0 : 2);
    condition->SetConditionValue(1.5f * static_cast<float>(spectrum));
    if (!precursors.empty())
    {
        condition->SetPrecursorMasses(precursors);
    }
    condition->AddIntValues({{3, static_cast<int32_t>(spectrum)}});
    condition->AddDoubleValues({{4, 2.5}});
    condition->AddStringValues({{5, "spectrum"}});
    condition->AddDoubleVectorValues({{6, {1.0, 2.0}}});
    condition->AddIntVectorValues({{8, {1, 2, 3}}});
    condition->AddStringVectorValues({{9, {"a", "b"}}});
    return condition;
}

// Writes the analysis into the folder, its calibrations made by
// calibration; with a copyFolder the files are copied there while the
// writer is still open (before its in-file tables exist) and then the
// writer finishes.
inline void WriteSeedAnalysis(const std::string& folder, const std::string& copyFolder = {},
                              const SeedCalibration& calibration = MakeTestTransformator)
{
    WRITE::CAnalysisWriteImpl writer(0, folder, "analysis");
    auto info = std::make_shared<CInstrumentInfoImpl>();
    info->SetText1("TOF");
    info->SetText2("model X");
    info->SetText3("serial 9");
    info->SetNumber1(11);
    info->SetNumber2(12);
    writer.WriteInstrumentInfo(info);

    auto meta = std::make_shared<CAnalysisMetaInfoImpl>(1);
    ParameterDefinitionData<double> temperature(7, "Temperature");
    temperature.SetUnit("K");
    ParameterDefinitionData<std::vector<int>> peaks(8, "Peaks");
    peaks.SetDimension(3);
    meta->AddParameterDefinitions(
        {{7, std::make_shared<ParameterDefinitionEntryImpl<double>>(temperature)},
         {8, std::make_shared<ParameterDefinitionEntryImpl<std::vector<int>>>(peaks)}});
    auto reference = CreateCalibrationInformationCommon();
    reference->SetSpectrumTypeKey(SpectrumTypeKey(1, 2, 3, 4));
    reference->SetTransformator(calibration(5.0, 1.0));
    reference->SetText1("reference");
    meta->AddReferenceCalibrator(reference);
    writer.WriteAnalysisMetaInfo(meta);

    auto condition = std::make_shared<CAnalysisConditionImpl>();
    condition->AddIntValues({{1, 10}});
    condition->AddDoubleValues({{2, 0.25}});
    condition->AddStringValues({{3, "analysis"}});
    condition->AddDoubleVectorValues({{4, {1.0, 2.0}}});
    condition->AddIntVectorValues({{5, {4, 5}}});
    condition->AddStringVectorValues({{6, {"x", "y"}}});
    writer.WriteAnalysisCondition(condition);

    const SpectrumTypeKey key(1, 2, 3, 4);
    auto first = NewSegment();
    first->AddDoubleValues({{7, 300.0}});
    first->AddKeyedIntValues({{1, 2}}, key);
    first->AddKeyedDoubleVectorValues({{2, {0.5}}}, key);
    first->AddKeyedStringValues({{3, "keyed"}}, key);
    first->AddKeyedIntVectorValues({{4, {7, 8}}}, key);
    first->AddKeyedStringVectorValues({{5, {"k", "l"}}}, key);
    uint32_t ms = 0;
    writer.AddSegment(ms, first);
    auto second = NewSegment();
    second->AddStringVectorValues({{1, {"msms"}}});
    second->AddIntVectorValues({{2, {1}}});
    uint32_t msms = 0;
    writer.AddSegment(msms, second);

    uint32_t spectrum = 0;
    uint32_t scan = 0;
    uint32_t line = 0;
    uint32_t extension = 0;
    auto floats = NewScan({5.0f, 6.0f, 7.0f, 8.0f, 7.5f});
    writer.AddSpectrum(spectrum, scan, line, extension, ms, SeedCondition(0, {}, calibration), floats,
                       NewLine({10.0, 20.0, 30.0}, {1.0, 2.0, 3.0}), SeedExtension(0));
    auto doubles = std::make_shared<CScanSpectrumImpl>();
    doubles->SetIntensityData(std::vector<double>{1.25, 2.5, 3.75});
    writer.AddSpectrum(spectrum, scan, ms, SeedCondition(1, {}, calibration), doubles);
    auto integers = std::make_shared<CScanSpectrumImpl>();
    integers->SetIntensityData(std::vector<int32_t>{-3, 0, 7, 1000000});
    writer.AddSpectrum(spectrum, scan, extension, msms, SeedCondition(2, {609.28f}, calibration), integers,
                       SeedExtension(2));
    auto unsigneds = std::make_shared<CScanSpectrumImpl>();
    unsigneds->SetIntensityData(std::vector<uint32_t>{1, 2, 4000000000u});
    writer.AddSpectrum(spectrum, scan, line, msms, SeedCondition(3, {609.28f, 397.21f}, calibration),
                       unsigneds, NewLine({1.5, 2.5}, {9.0, 8.0}));
    writer.AddSpectrum(spectrum, line, msms, SeedCondition(4, {500.5f}, calibration),
                       NewLine({100.0}, {50.0}));
    if (!copyFolder.empty())
    {
        std::filesystem::copy(folder, copyFolder, std::filesystem::copy_options::recursive);
    }
    writer.Finish();
}

} // namespace KORU::OMRA::QEL::TEST
