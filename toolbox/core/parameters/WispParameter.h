// Parameters of the WISP peak-annotation finder (type id 23).
#pragma once

#include "toolbox/core/Progress.h"
#include "toolbox/core/parameters/FinderParameter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KORU::QOR
{

class CPerioTab;

// The charge limit that the WISP and WISP-2 finders complete an unset one
// with, by the class of the spectrum: 1 for classes 4 and 10, 4 for 5, 7 and
// 8, 20 for 9, 2 for every other class.
uint32_t DefaultChargeLimitOfClass(uint32_t spectrumClass);

class CWispParameter : public CBaseFinderParameter
{
public:
    static constexpr uint32_t kTypeId = 23;

    CWispParameter();

    uint32_t GetType() const override { return kTypeId; }
    std::unique_ptr<CParameter> Clone() const override;
    // From another WISP parameter set everything (CopyFrom); from other
    // finder parameters the base part only.
    void Assign(const CBaseFinderParameter& other) override;
    // Clears every base and own flag and sets the base defaults.
    void Reset() override;
    // Copies every base and own value with its flag, the lists and vectors
    // included; keeps this object's periodic table.
    void CopyFrom(const CWispParameter& other);

    // Caller-owned vectors that receive the baseline, the noise and the
    // detection output; never deleted here.
    void SetExternalBaseline(std::vector<double>* out) { m_Values.externalBaseline.Set(out); }
    void SetExternalNoise(std::vector<double>* out) { m_Values.externalNoise.Set(out); }
    void SetExternalDetectionData(std::vector<double>* out) { m_Values.externalDetection.Set(out); }
    bool GetExternalBaseline(std::vector<double>*& out) const { return m_Values.externalBaseline.Get(out); }
    bool GetExternalNoise(std::vector<double>*& out) const { return m_Values.externalNoise.Get(out); }
    bool GetExternalDetectionData(std::vector<double>*& out) const { return m_Values.externalDetection.Get(out); }

    void SetBuildingBlockStrings(const std::vector<std::string>& value) { m_Values.buildingBlocks.Set(value); }
    bool GetBuildingBlockStrings(std::vector<std::string>& out) const { return m_Values.buildingBlocks.Get(out); }
    // Excluded mass intervals as consecutive (low, high) pairs. A list of
    // odd length is stored as given: the finder answers it with 408.
    void SetPairList(const std::vector<double>& pairs) { m_Values.pairList.Set(pairs); }
    bool GetExcludedMassIntervals(std::vector<double>& out) const { return m_Values.pairList.Get(out); }
    // Mass differences at which related peaks are expected.
    void SetMassDifferenceList(const std::vector<double>& value) { m_Values.massDifferences.Set(value); }
    bool GetMassDifferenceList(std::vector<double>& out) const { return m_Values.massDifferences.Get(out); }
    bool HasMassDifferenceList() const { return m_Values.massDifferences.IsSet(); }

    // The kind of spectrum (1 to 10), the annotation preset.
    void SetOption1(uint32_t value) { m_Values.option1.Set(value); }
    bool GetOption1(uint32_t& out) const { return m_Values.option1.Get(out); }
    void SetChargeLimit(int32_t value) { m_Values.chargeLimit.Set(value); }
    bool GetChargeLimit(int32_t& out) const { return m_Values.chargeLimit.Get(out); }
    void SetFromIndex(int32_t value) { m_Values.fromIndex.Set(value); }
    bool GetFromIndex(int32_t& out) const { return m_Values.fromIndex.Get(out); }
    void SetToIndex(uint32_t value) { m_Values.toIndex.Set(value); }
    bool GetToIndex(uint32_t& out) const { return m_Values.toIndex.Get(out); }
    void SetOption6(uint32_t value) { m_Values.option6.Set(value); }
    bool GetOption6(uint32_t& out) const { return m_Values.option6.Get(out); }
    // The highest charge an accepted record may have; Option10 is another
    // name of the same value.
    void SetMaxAcceptedCharge(uint32_t value) { m_Values.maxAcceptedCharge.Set(value); }
    bool GetMaxAcceptedCharge(uint32_t& out) const { return m_Values.maxAcceptedCharge.Get(out); }
    void SetOption10(uint32_t value) { SetMaxAcceptedCharge(value); }
    bool GetOption10(uint32_t& out) const { return GetMaxAcceptedCharge(out); }

    // The mass of the charge carrier.
    void SetOption2(double value) { m_Values.option2.Set(value); }
    bool GetOption2(double& out) const { return m_Values.option2.Get(out); }
    void SetOption4(double value) { m_Values.option4.Set(value); }
    bool GetOption4(double& out) const { return m_Values.option4.Get(out); }
    // The mass window of the downward walk of the workers of kinds 4 and
    // 10; Option13 is another name of the same value. The segment count of
    // the ab-initio baseline is SegmentFactor, not this value.
    void SetOption8(double value) { m_Values.option8.Set(value); }
    bool GetOption8(double& out) const { return m_Values.option8.Get(out); }
    void SetOption13(double value) { SetOption8(value); }
    bool GetOption13(double& out) const { return GetOption8(out); }
    void SetOption9(double value) { m_Values.option9.Set(value); }
    bool GetOption9(double& out) const { return m_Values.option9.Get(out); }
    // The real parameter of the building blocks' pattern calculators that
    // the finder hands to the WISP peak stage.
    void SetOption11(double value) { m_Values.option11.Set(value); }
    bool GetOption11(double& out) const { return m_Values.option11.Get(out); }
    void SetGoodnessThreshold(double value) { m_Values.goodnessThreshold.Set(value); }
    bool GetGoodnessThreshold(double& out) const { return m_Values.goodnessThreshold.Get(out); }
    // The number of baseline segments of the ab-initio stage, per 50.
    void SetSegmentFactor(double value) { m_Values.segmentFactor.Set(value); }
    bool GetSegmentFactor(double& out) const { return m_Values.segmentFactor.Get(out); }
    // The width at or above which the rating marks a record rejected;
    // Option12 is another name of the same value.
    void SetFwhmThreshold(double value) { m_Values.fwhmThreshold.Set(value); }
    bool GetFwhmThreshold(double& out) const { return m_Values.fwhmThreshold.Get(out); }
    void SetOption12(double value) { SetFwhmThreshold(value); }
    bool GetOption12(double& out) const { return GetFwhmThreshold(out); }

    // Removal of the records that the rating rejected.
    void SetOption3(bool value) { m_Values.option3.Set(value); }
    bool GetOption3(bool& out) const { return m_Values.option3.Get(out); }
    void SetOption5(bool value) { m_Values.option5.Set(value); }
    bool GetOption5(bool& out) const { return m_Values.option5.Get(out); }
    // The top-hat baseline of the ab-initio stage.
    void SetOption7(bool value) { m_Values.option7.Set(value); }
    bool GetOption7(bool& out) const { return m_Values.option7.Get(out); }
    void SetSmoothSpectrum(bool value) { m_Values.smoothSpectrum.Set(value); }
    bool GetSmoothSpectrum(bool& out) const { return m_Values.smoothSpectrum.Get(out); }
    // The switch that copies the stage vectors into the result.
    void SetKeepStageVectors(bool value) { m_Values.keepStageVectors.Set(value); }
    bool GetKeepStageVectors(bool& out) const { return m_Values.keepStageVectors.Get(out); }
    // For kinds 1 to 3, fit model 1 of the detection instead of 0; Option14
    // is another name of the same value.
    void SetDetectModeSwitch(bool value) { m_Values.detectModeSwitch.Set(value); }
    bool GetDetectModeSwitch(bool& out) const { return m_Values.detectModeSwitch.Get(out); }
    void SetOption14(bool value) { SetDetectModeSwitch(value); }
    bool GetOption14(bool& out) const { return GetDetectModeSwitch(out); }
    // A plain boolean: true selects the mean baseline of the ab-initio stage.
    void SetUseMeanBaseline(bool value) { m_Values.useMeanBaseline = value; }
    bool GetUseMeanBaseline() const { return m_Values.useMeanBaseline; }

    // An optional cancel request; not owned, nothing here sets it.
    void SetRequest(IRequest* request) { m_Values.request.Set(request); }
    bool GetRequest(IRequest*& out) const { return m_Values.request.Get(out); }

    // The periodic table the annotation uses: the process-wide built-in
    // table, shared by every parameter block made after the chemistry
    // library filled the table slot (RegisterPerioTabSource); empty before.
    const std::shared_ptr<const CPerioTab>& GetPerioTab() const { return m_pPerioTab; }

private:
    struct SValues
    {
        COptionalValue<std::vector<double>*> externalBaseline;
        COptionalValue<std::vector<double>*> externalNoise;
        COptionalValue<std::vector<double>*> externalDetection;
        COptionalValue<std::vector<std::string>> buildingBlocks;
        COptionalValue<std::vector<double>> pairList;
        COptionalValue<std::vector<double>> massDifferences;
        COptionalValue<uint32_t> option1;
        COptionalValue<int32_t> chargeLimit;
        COptionalValue<int32_t> fromIndex;
        COptionalValue<uint32_t> toIndex;
        COptionalValue<uint32_t> option6;
        COptionalValue<uint32_t> maxAcceptedCharge;
        COptionalValue<double> option2;
        COptionalValue<double> option4;
        COptionalValue<double> option8;
        COptionalValue<double> option9;
        COptionalValue<double> option11;
        COptionalValue<double> goodnessThreshold;
        COptionalValue<double> segmentFactor;
        COptionalValue<double> fwhmThreshold;
        COptionalValue<bool> option3;
        COptionalValue<bool> option5;
        COptionalValue<bool> option7;
        COptionalValue<bool> smoothSpectrum;
        COptionalValue<bool> keepStageVectors;
        COptionalValue<bool> detectModeSwitch;
        bool useMeanBaseline = false;
        COptionalValue<IRequest*> request;
    };

    SValues m_Values;
    std::shared_ptr<const CPerioTab> m_pPerioTab;
};

} // namespace KORU::QOR
