// Parameters of the WISP-2 finder (type id 49), which runs the deisotoping
// engine: the finder-parameter base, the periodic table and the building
// blocks of the isotope patterns, a width definition and the engine's
// optional numbers and switches. Validate completes every unset value with a
// default that depends on the kind of spectrum the calibration reports.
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
class IIsotopePatternsContainer;

// A peak width: a kind, which the deisotoping engine interprets, and a
// value; both 0 when made.
template <class T> class WidthDefinition
{
public:
    WidthDefinition() = default;
    WidthDefinition(int32_t kind, T value) : m_nKind(kind), m_Value(value) {}
    WidthDefinition(const WidthDefinition&) = default;
    virtual ~WidthDefinition() = default;
    virtual WidthDefinition& operator=(const WidthDefinition& other)
    {
        if (this != &other)
        {
            m_nKind = other.m_nKind;
            m_Value = other.m_Value;
        }
        return *this;
    }

    int32_t GetKind() const { return m_nKind; }
    T GetValue() const { return m_Value; }
    void SetKind(int32_t kind) { m_nKind = kind; }
    void SetValue(T value) { m_Value = value; }

private:
    int32_t m_nKind = 0;
    T m_Value = T();
};

using IsotopePatternsContainerPtr = std::shared_ptr<IIsotopePatternsContainer>;

class CWisp2Parameter : public CBaseFinderParameter
{
public:
    static constexpr uint32_t kTypeId = 49;

    // The formula of the average building block that Validate puts first
    // in an unset building-block list.
    static constexpr const char* kDefaultBuildingBlock = "C 4.9384 N 1.3577 O 1.4773 S 0.0417 H 7.7583";

    // Every own value unset; no periodic table.
    CWisp2Parameter();
    // A default-made object and the field-wise copy of the other: a copy has
    // a periodic table of its own, the process-wide built-in table, not the
    // other's.
    CWisp2Parameter(const CWisp2Parameter& other);
    // A plain member-wise copy of every value and flag, the periodic table
    // shared.
    CWisp2Parameter& operator=(const CWisp2Parameter& other);

    uint32_t GetType() const override { return kTypeId; }
    std::unique_ptr<CParameter> Clone() const override;
    // Reset, then from another WISP-2 parameter set the field-wise copy,
    // from other finder parameters the base part only.
    void Assign(const CBaseFinderParameter& other) override;
    // The base reset and every own flag cleared; options 2 to 5, switches
    // 21, 22 and 24 and the optional switch hold 0. The periodic table stays.
    void Reset() override;

    // Completes every unset value; false without calibration (nothing
    // changed) and for a calibration of mode 5 (no calibration), after
    // switch 24 and option 25 were completed.
    bool Validate();

    // The periodic table the engine uses; false when there is none.
    void SetPeriodicTable(std::shared_ptr<const CPerioTab> table) { m_pPeriodicTable = std::move(table); }
    bool GetPeriodicTable(std::shared_ptr<const CPerioTab>& out) const;

    // The caller's isotope-pattern container, not owned: when it points to a
    // non-empty pointer, the engine uses that container for its patterns.
    void SetOption1(IsotopePatternsContainerPtr* container) { m_Values.option1.Set(container); }
    bool GetOption1(IsotopePatternsContainerPtr*& out) const { return m_Values.option1.Get(out); }
    // The caller's cancel request, not owned: the engine leaves its main
    // loop when it answers false.
    void SetOption2(IRequest* request) { m_Values.option2.Set(request); }
    bool GetOption2(IRequest*& out) const { return m_Values.option2.Get(out); }
    // Three 64-bit values that only Validate reads (whether they are set).
    void SetOption3(uint64_t value) { m_Values.option3.Set(value); }
    bool GetOption3(uint64_t& out) const { return m_Values.option3.Get(out); }
    void SetOption4(uint64_t value) { m_Values.option4.Set(value); }
    bool GetOption4(uint64_t& out) const { return m_Values.option4.Get(out); }
    void SetOption5(uint64_t value) { m_Values.option5.Set(value); }
    bool GetOption5(uint64_t& out) const { return m_Values.option5.Get(out); }

    void SetBuildingBlockStrings(std::vector<std::string> value)
    {
        m_Values.buildingBlocks.Set(std::move(value));
    }
    bool GetBuildingBlockStrings(std::vector<std::string>& out) const
    {
        return m_Values.buildingBlocks.Get(out);
    }
    void SetPairList(std::vector<double> value) { m_Values.pairList.Set(std::move(value)); }
    bool GetPairList(std::vector<double>& out) const { return m_Values.pairList.Get(out); }
    void SetOption8Vector(std::vector<double> value) { m_Values.option8.Set(std::move(value)); }
    bool GetOption8Vector(std::vector<double>& out) const { return m_Values.option8.Get(out); }

    void SetSpectrumClass(uint32_t value) { m_Values.spectrumClass.Set(value); }
    bool GetSpectrumClass(uint32_t& out) const { return m_Values.spectrumClass.Get(out); }
    void SetChargeLimit(uint32_t value) { m_Values.chargeLimit.Set(value); }
    bool GetChargeLimit(uint32_t& out) const { return m_Values.chargeLimit.Get(out); }
    void SetOption11(uint32_t value) { m_Values.option11.Set(value); }
    bool GetOption11(uint32_t& out) const { return m_Values.option11.Get(out); }
    void SetOption12(double value) { m_Values.option12.Set(value); }
    bool GetOption12(double& out) const { return m_Values.option12.Get(out); }
    void SetOption13(double value) { m_Values.option13.Set(value); }
    bool GetOption13(double& out) const { return m_Values.option13.Get(out); }
    void SetChargeCarrierMass(double value) { m_Values.chargeCarrierMass.Set(value); }
    bool GetChargeCarrierMass(double& out) const { return m_Values.chargeCarrierMass.Get(out); }
    void SetOption15(double value) { m_Values.option15.Set(value); }
    bool GetOption15(double& out) const { return m_Values.option15.Get(out); }
    // Assigned through the width definition's own assignment.
    void SetWidthDefinition(const WidthDefinition<double>& value);
    bool GetWidthDefinition(WidthDefinition<double>& out) const;
    void SetOption17(uint32_t value) { m_Values.option17.Set(value); }
    bool GetOption17(uint32_t& out) const { return m_Values.option17.Get(out); }
    void SetOptionalSwitch(bool value) { m_Values.optionalSwitch.Set(value); }
    bool GetOptionalSwitch(bool& out) const { return m_Values.optionalSwitch.Get(out); }
    void SetSwitch19(bool value) { m_Values.switch19.Set(value); }
    bool GetSwitch19(bool& out) const { return m_Values.switch19.Get(out); }
    void SetSwitch20(bool value) { m_Values.switch20.Set(value); }
    bool GetSwitch20(bool& out) const { return m_Values.switch20.Get(out); }
    void SetSwitch21(bool value) { m_Values.switch21.Set(value); }
    bool GetSwitch21(bool& out) const { return m_Values.switch21.Get(out); }
    void SetSwitch22(bool value) { m_Values.switch22.Set(value); }
    bool GetSwitch22(bool& out) const { return m_Values.switch22.Get(out); }
    void SetSwitch23(bool value) { m_Values.switch23.Set(value); }
    bool GetSwitch23(bool& out) const { return m_Values.switch23.Get(out); }
    void SetSwitch24(bool value) { m_Values.switch24.Set(value); }
    bool GetSwitch24(bool& out) const { return m_Values.switch24.Get(out); }
    void SetOption25(uint32_t value) { m_Values.option25.Set(value); }
    bool GetOption25(uint32_t& out) const { return m_Values.option25.Get(out); }
    // The least goodness of a deisotoping result (the engine takes 0.0 when
    // unset) and whether the main pass re-estimates the signal-to-noise
    // values of long isotope series (true when unset). Validate leaves both
    // as they are.
    void SetMinPatternQuality(double value) { m_Values.minPatternQuality.Set(value); }
    bool GetMinPatternQuality(double& out) const { return m_Values.minPatternQuality.Get(out); }
    void SetReestimateNoise(bool value) { m_Values.reestimateNoise.Set(value); }
    bool GetReestimateNoise(bool& out) const { return m_Values.reestimateNoise.Get(out); }

private:
    struct SValues
    {
        COptionalValue<IsotopePatternsContainerPtr*> option1;
        COptionalValue<IRequest*> option2;
        COptionalValue<uint64_t> option3;
        COptionalValue<uint64_t> option4;
        COptionalValue<uint64_t> option5;
        COptionalValue<std::vector<std::string>> buildingBlocks;
        COptionalValue<std::vector<double>> pairList;
        COptionalValue<std::vector<double>> option8;
        COptionalValue<uint32_t> spectrumClass;
        COptionalValue<uint32_t> chargeLimit;
        COptionalValue<uint32_t> option11;
        COptionalValue<double> option12;
        COptionalValue<double> option13;
        COptionalValue<double> chargeCarrierMass;
        COptionalValue<double> option15;
        COptionalValue<WidthDefinition<double>> widthDefinition;
        COptionalValue<uint32_t> option17;
        COptionalValue<bool> optionalSwitch;
        COptionalValue<bool> switch19;
        COptionalValue<bool> switch20;
        COptionalValue<bool> switch21;
        COptionalValue<bool> switch22;
        COptionalValue<bool> switch23;
        COptionalValue<bool> switch24;
        COptionalValue<uint32_t> option25;
        COptionalValue<double> minPatternQuality;
        COptionalValue<bool> reestimateNoise;
    };

    // The copy of the copy constructor and of the assignment slot: base
    // values, the built-in periodic table when this object has none, and
    // every own value the other marks set (option 2 becomes null when
    // unset), with every flag.
    void CopyFields(const CWisp2Parameter& other);
    // Steps of Validate by the spectrum class.
    void CompleteSpectrumClass(int32_t kind, bool& refused);

    SValues m_Values;
    std::shared_ptr<const CPerioTab> m_pPeriodicTable;
};

} // namespace KORU::QOR
