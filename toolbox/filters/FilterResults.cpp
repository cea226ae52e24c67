/*
 * Supplies the class-specific steps behind Assign and CopyTo, which call Reset and then CopyFields
 * on the receiving object. The copy constructors call CopyFields alone, on a fresh object.
 */
#include "toolbox/filters/FilterResults.h"

namespace KORU::QOR
{

void CBaseLineResult::Reset()
{
    m_TimeConstant.Clear();
    m_StartLevel.Clear();
    m_StartStep.Clear();
    m_BaseLevel.Clear();
    m_Level.Clear();
    m_BaselineFunction.Clear();
    m_NoiseFunction.Clear();
}

void CBaseLineResult::CopyFields(const CBaseLineResult& other)
{
    // A new field needs a line here and in Reset, or copies will lack it and resets will leave it
    // set.
    m_TimeConstant.CopySetFrom(other.m_TimeConstant);
    m_StartLevel.CopySetFrom(other.m_StartLevel);
    m_StartStep.CopySetFrom(other.m_StartStep);
    m_BaseLevel.CopySetFrom(other.m_BaseLevel);
    m_Level.CopySetFrom(other.m_Level);
    m_BaselineFunction.CopySetFrom(other.m_BaselineFunction);
    m_NoiseFunction.CopySetFrom(other.m_NoiseFunction);
}

void CWaveletFeatureExtractionResult::CopyFields(const CWaveletFeatureExtractionResult& other)
{
    // Whole containers are replaced, so no old entries survive although this class's inherited
    // Reset clears nothing.
    m_ValuesA = other.m_ValuesA;
    m_ValuesB = other.m_ValuesB;
    m_Features = other.m_Features;
}

uint32_t CWaveletFeatureExtractionResult::GetFeature(int32_t key, tagWaveletFeature& out) const
{
    const auto found = m_Features.find(key);
    if (found == m_Features.end())
    {
        return kFeatureNotFound;
    }
    out = found->second;
    return 1;
}

void CPeaklistCondensationResult::Reset()
{
    m_Values1.clear();
    m_Values2.clear();
    m_Values3.clear();
}

void CPeaklistCondensationResult::CopyFields(const CPeaklistCondensationResult& other)
{
    // The vectors are copied independently; nothing here requires equal lengths.
    m_Values1 = other.m_Values1;
    m_Values2 = other.m_Values2;
    m_Values3 = other.m_Values3;
}

} // namespace KORU::QOR
