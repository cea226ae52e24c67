// The results that filters leave beyond the changed y vector. A filter owns
// one result object; a caller gets a copy through the handle's GetResult by
// passing a result of the same class, which the filter's result fills with
// CopyTo. Result type ids: 6 baseline, 7 smoothing, 11 peak-list
// condensation, 13 feature extraction, 14 wavelet feature extraction.
#pragma once

#include "toolbox/core/Function.h"
#include "toolbox/core/Parameter.h"
#include "toolbox/core/parameters/OptionalValue.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace KORU::QOR
{

// Status of CopyTo into a result of another class.
inline constexpr uint32_t kResultClassDiffers = 0;
inline constexpr uint32_t kCondensationResultClassDiffers = 1961;
// GetFeature of a key that the map lacks.
inline constexpr uint32_t kFeatureNotFound = 3608;

class CBaseFilterResult : public CResult
{
public:
    // Resets the object and, when the source is of the same class, copies
    // its fields; returns the object. Nothing happens on self-assignment.
    virtual CBaseFilterResult& Assign(const CBaseFilterResult& source) = 0;
    virtual void Reset() {}
    // Status 1: the target is of this class, was reset and received this
    // object's fields. Otherwise the class's refusal (0; 1961 for the
    // condensation result) and the target is left untouched. A target of
    // another class is refused even when it answers the same type id.
    virtual void CopyTo(CBaseFilterResult& target, uint32_t* status) const = 0;

protected:
    CBaseFilterResult() = default;
    CBaseFilterResult(const CBaseFilterResult&) = default;
    CBaseFilterResult& operator=(const CBaseFilterResult&) = default;
};

// Type id, Assign and CopyTo of a result class T whose fields are copied by
// T::CopyFields.
template <class T, class Base, uint32_t TypeId, uint32_t Refusal = kResultClassDiffers>
class CFilterResultOf : public Base
{
public:
    static constexpr uint32_t kTypeId = TypeId;

    uint32_t GetType() const override { return TypeId; }
    CBaseFilterResult& Assign(const CBaseFilterResult& source) override
    {
        if (&source != this)
        {
            T& self = static_cast<T&>(*this);
            self.Reset();
            if (const T* same = SameClass(source))
            {
                self.CopyFields(*same);
            }
        }
        return *this;
    }
    void CopyTo(CBaseFilterResult& target, uint32_t* status) const override
    {
        T* same = SameClass(target);
        if (same == nullptr)
        {
            if (status != nullptr)
            {
                *status = Refusal;
            }
            return;
        }
        if (status != nullptr)
        {
            *status = 1;
        }
        if (same != this)
        {
            same->Reset();
            same->CopyFields(static_cast<const T&>(*this));
        }
    }

private:
    static T* SameClass(CBaseFilterResult& other)
    {
        auto* same = dynamic_cast<T*>(&other);
        return same != nullptr && other.GetType() == TypeId ? same : nullptr;
    }
    static const T* SameClass(const CBaseFilterResult& other)
    {
        const auto* same = dynamic_cast<const T*>(&other);
        return same != nullptr && other.GetType() == TypeId ? same : nullptr;
    }
};

class CBaseLineResult : public CFilterResultOf<CBaseLineResult, CBaseFilterResult, 6>
{
public:
    CBaseLineResult() = default;
    CBaseLineResult(const CBaseLineResult& other) : CFilterResultOf(other) { CopyFields(other); }
    CBaseLineResult& operator=(const CBaseLineResult& other)
    {
        Assign(other);
        return *this;
    }

    // Clears the seven flags; the values stay but are not reported.
    void Reset() override;
    // Each field's flag, and its value when set there.
    void CopyFields(const CBaseLineResult& other);

    bool GetTimeConstant(double& out) const { return m_TimeConstant.Get(out); }
    bool GetStartLevel(double& out) const { return m_StartLevel.Get(out); }
    bool GetStartStep(double& out) const { return m_StartStep.Get(out); }
    bool GetBaseLevel(double& out) const { return m_BaseLevel.Get(out); }
    bool GetLevel(double& out) const { return m_Level.Get(out); }
    bool GetBaselineFunction(CFunction& out) const { return m_BaselineFunction.Get(out); }
    bool GetNoiseFunction(CFunction& out) const { return m_NoiseFunction.Get(out); }
    void SetTimeConstant(double value) { m_TimeConstant.Set(value); }
    void SetStartLevel(double value) { m_StartLevel.Set(value); }
    void SetStartStep(double value) { m_StartStep.Set(value); }
    void SetBaseLevel(double value) { m_BaseLevel.Set(value); }
    void SetLevel(double value) { m_Level.Set(value); }
    void SetBaselineFunction(const CFunction& function) { m_BaselineFunction.Set(function); }
    void SetNoiseFunction(const CFunction& function) { m_NoiseFunction.Set(function); }
    void SetBaselineFunction(CFunction&& function) { m_BaselineFunction.Set(std::move(function)); }
    void SetNoiseFunction(CFunction&& function) { m_NoiseFunction.Set(std::move(function)); }
    // The noise function moved out (no copy of its support points) and
    // unset here; false, `out` untouched, when none is set.
    bool TakeNoiseFunction(CFunction& out) { return m_NoiseFunction.Take(out); }
    bool HasBaselineFunction() const { return m_BaselineFunction.IsSet(); }

private:
    COptionalValue<double> m_TimeConstant;
    COptionalValue<double> m_StartLevel;
    COptionalValue<double> m_StartStep;
    COptionalValue<double> m_BaseLevel;
    COptionalValue<double> m_Level;
    COptionalValue<CFunction> m_BaselineFunction;
    COptionalValue<CFunction> m_NoiseFunction;
};

class CSmoothingResult : public CFilterResultOf<CSmoothingResult, CBaseFilterResult, 7>
{
public:
    CSmoothingResult() = default;
    CSmoothingResult(const CSmoothingResult& other) : CFilterResultOf(other) { CopyFields(other); }
    CSmoothingResult& operator=(const CSmoothingResult& other)
    {
        Assign(other);
        return *this;
    }

    void Reset() override { m_Data.clear(); }
    void CopyFields(const CSmoothingResult& other) { m_Data = other.m_Data; }

    void GetData(std::vector<double>& out) const { out = m_Data; }
    void SetData(const std::vector<double>& data) { m_Data = data; }
    // The name the smoothing filters use for SetData.
    void SetValues(const std::vector<double>& data) { SetData(data); }

private:
    std::vector<double> m_Data;
};

class CFeatureExtractionResult : public CFilterResultOf<CFeatureExtractionResult, CBaseFilterResult, 13>
{
public:
    CFeatureExtractionResult() = default;
    CFeatureExtractionResult(const CFeatureExtractionResult& other) = default;
    CFeatureExtractionResult& operator=(const CFeatureExtractionResult&) = default;

    void CopyFields(const CFeatureExtractionResult&) {}
};

// One feature of the wavelet feature extraction; the result stores it
// without interpreting it.
struct tagWaveletFeature
{
    uint32_t m_Kind = 0; // 0 approximation coefficient, 1 detail coefficient
    double m_Intensity = 0.0;
    double m_Coefficient = 0.0;
    int32_t m_StartX = -1;
    int32_t m_EndX = -1;
    uint32_t m_Index = 0;
    uint32_t m_Level = 0;
    uint32_t m_Position = 0;

    bool operator==(const tagWaveletFeature&) const = default;
};

using WaveletFeatureMap = std::map<int32_t, tagWaveletFeature>;

// Reset keeps the vectors and the map; Assign from another wavelet result
// replaces them.
class CWaveletFeatureExtractionResult
    : public CFilterResultOf<CWaveletFeatureExtractionResult, CFeatureExtractionResult, 14>
{
public:
    CWaveletFeatureExtractionResult() = default;
    CWaveletFeatureExtractionResult(const CWaveletFeatureExtractionResult& other) : CFilterResultOf(other)
    {
        CopyFields(other);
    }
    CWaveletFeatureExtractionResult& operator=(const CWaveletFeatureExtractionResult& other)
    {
        Assign(other);
        return *this;
    }

    void CopyFields(const CWaveletFeatureExtractionResult& other);

    void GetValuesA(std::vector<double>& out) const { out = m_ValuesA; }
    void SetValuesA(const std::vector<double>& values) { m_ValuesA = values; }
    void GetValuesB(std::vector<double>& out) const { out = m_ValuesB; }
    void SetValuesB(const std::vector<double>& values) { m_ValuesB = values; }
    void GetFeatures(WaveletFeatureMap& out) const { out = m_Features; }
    void SetFeatures(const WaveletFeatureMap& features) { m_Features = features; }
    // 1 with the record copied out, or 3608 (out untouched) for a missing key.
    uint32_t GetFeature(int32_t key, tagWaveletFeature& out) const;

    // The names the wavelet feature extraction uses for the two vectors.
    void SetApproximation(const std::vector<double>& values) { SetValuesA(values); }
    void SetDetailValues(const std::vector<double>& values) { SetValuesB(values); }

private:
    std::vector<double> m_ValuesA;
    std::vector<double> m_ValuesB;
    WaveletFeatureMap m_Features;
};

class CPeaklistCondensationResult
    : public CFilterResultOf<CPeaklistCondensationResult, CBaseFilterResult, 11, kCondensationResultClassDiffers>
{
public:
    CPeaklistCondensationResult() = default;
    CPeaklistCondensationResult(const CPeaklistCondensationResult& other) : CFilterResultOf(other)
    {
        CopyFields(other);
    }
    CPeaklistCondensationResult& operator=(const CPeaklistCondensationResult& other)
    {
        Assign(other);
        return *this;
    }

    void Reset() override;
    void CopyFields(const CPeaklistCondensationResult& other);

    void SetValues1(const std::vector<double>& values) { m_Values1 = values; }
    void SetValues2(const std::vector<double>& values) { m_Values2 = values; }
    void SetValues3(const std::vector<double>& values) { m_Values3 = values; }
    void GetValues1(std::vector<double>& out) const { out = m_Values1; }
    void GetValues2(std::vector<double>& out) const { out = m_Values2; }
    void GetValues3(std::vector<double>& out) const { out = m_Values3; }
    // The names the condensation filter uses for the three vectors.
    void SetMasses(const std::vector<double>& values) { SetValues1(values); }
    void SetIntensities(const std::vector<double>& values) { SetValues2(values); }
    void SetFrequencies(const std::vector<double>& values) { SetValues3(values); }

private:
    std::vector<double> m_Values1;
    std::vector<double> m_Values2;
    std::vector<double> m_Values3;
};

} // namespace KORU::QOR
