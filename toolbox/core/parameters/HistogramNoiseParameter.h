// The histogram-noise settings: the second base of the median, top-hat and
// version-3 convex-hull baseline parameters.
#pragma once

#include "toolbox/core/parameters/OptionalValue.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

class CHistogramNoiseParameter
{
public:
    CHistogramNoiseParameter();
    virtual ~CHistogramNoiseParameter() = default;
    CHistogramNoiseParameter(const CHistogramNoiseParameter&) = default;
    CHistogramNoiseParameter& operator=(const CHistogramNoiseParameter&) = default;

    // Clears every flag and stores Option2 20, Option3 0.0, Option5 and
    // Option6 true, every other value false or 0, an empty vector and
    // preset mode 0.
    void Reset();

    // Stores the mode, then fills each option that has no value yet with
    // the mode's default (setting its flag). Returns true.
    bool SetPreset(int32_t mode);
    int32_t GetPreset() const { return m_nPreset; }

    void SetOption1(bool value) { m_Option1.Set(value); }
    void SetOption2(uint64_t value) { m_Option2.Set(value); }
    void SetOption3(double value) { m_Option3.Set(value); }
    void SetOptionVector(const std::vector<double>& value) { m_OptionVector.Set(value); }
    void SetOption4(bool value) { m_Option4.Set(value); }
    void SetOption5(bool value) { m_Option5.Set(value); }
    void SetOption6(bool value) { m_Option6.Set(value); }
    void SetOption7(bool value) { m_Option7.Set(value); }
    void SetOption8(bool value) { m_Option8.Set(value); }
    void SetOption9(bool value) { m_Option9.Set(value); }
    void SetOption10(uint32_t value) { m_Option10.Set(value); }
    void SetOption11(bool value) { m_Option11.Set(value); }
    void SetOption12(double value) { m_Option12.Set(value); }
    void SetOption13(uint32_t value) { m_Option13.Set(value); }

    // The flag; the value only when set.
    bool GetOption1(bool& out) const { return m_Option1.Get(out); }
    bool GetOption2(uint64_t& out) const { return m_Option2.Get(out); }
    bool GetOption3(double& out) const { return m_Option3.Get(out); }
    bool GetOption4(bool& out) const { return m_Option4.Get(out); }
    bool GetOptionVector(std::vector<double>& out) const { return m_OptionVector.Get(out); }
    bool GetOption10(uint32_t& out) const { return m_Option10.Get(out); }
    bool GetOption11(bool& out) const { return m_Option11.Get(out); }
    bool GetOption12(double& out) const { return m_Option12.Get(out); }
    bool GetOption13(uint32_t& out) const { return m_Option13.Get(out); }
    bool HasOption10() const { return m_Option10.IsSet(); }
    // The stored value, set or not.
    bool GetOption5() const { return m_Option5.Value(); }
    bool GetOption6() const { return m_Option6.Value(); }
    bool GetOption7() const { return m_Option7.Value(); }
    bool GetOption8() const { return m_Option8.Value(); }
    bool GetOption9() const { return m_Option9.Value(); }

private:
    COptionalValue<bool> m_Option1;
    COptionalValue<uint64_t> m_Option2;
    COptionalValue<double> m_Option3;
    COptionalValue<std::vector<double>> m_OptionVector;
    COptionalValue<bool> m_Option4;
    COptionalValue<bool> m_Option5;
    COptionalValue<bool> m_Option6;
    COptionalValue<bool> m_Option7;
    COptionalValue<bool> m_Option8;
    COptionalValue<bool> m_Option9;
    COptionalValue<uint32_t> m_Option10;
    int32_t m_nPreset = 0;
    COptionalValue<bool> m_Option11;
    COptionalValue<double> m_Option12;
    COptionalValue<uint32_t> m_Option13;
};

} // namespace KORU::QOR
