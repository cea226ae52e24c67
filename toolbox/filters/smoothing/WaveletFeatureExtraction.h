// The wavelet feature extraction (filter type id 27): decomposes the
// intensities with a wavelet transform and describes every coefficient as a
// feature (tagWaveletFeature): its level and position, its value, the x
// values at the start of its support and just after it, and the intensity in
// the middle of the support. The features, the detail values in a flat list
// (finest level first) and the coarsest approximation go into the filter's
// CWaveletFeatureExtractionResult.
//
// Parameter (CWaveletFeatureExtractionParameter): wavelet family (2,
// "Coiflet 4", when unset), padding mode (0 zeros, 1 the last value; 0) and
// levels (12), capped at ceil(log2 n). y is padded in place to the power of
// two and stays padded. A support that reaches the end of x has start and end
// x -1 and takes the intensity of the previous record (0 for the first). A
// detail position whose support starts inside the data is a feature, also
// when its support runs on into the padding.
//
// 1990 (result unchanged) for an unknown family or a failing decomposition
// (a padding mode other than 0 or 1); 1903 without y. An exception sets
// 1900 and is passed on.
#pragma once

#include "toolbox/filters/FilterBaseImp.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

inline constexpr uint32_t kWaveletFeatureRefused = 1990;

class CWaveletFeatureExtractionImp : public CFeatureExtractionFilterImp
{
public:
    CWaveletFeatureExtractionImp();
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status) override;
};

} // namespace KORU::QOR
