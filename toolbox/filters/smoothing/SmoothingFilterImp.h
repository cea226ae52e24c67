// The base of the smoothing and derivative filters: a CSmoothingResult as
// result (left empty by these filters, which change the intensities in
// place), parameters of another class refused with 1920, and a set-up step
// that runs after every accepted parameter.
//
// RegisterSmoothingFilters puts the filters of this folder in the filter
// factory's table (type ids 1, 2, 3, 9, 10, 11, 12, 13, 14, 15, 16, 17, 23,
// 24, 26, 27, 30; the factory serves 0, 34 and ids above 35 with row 1). One call
// does it; later calls change nothing.
#pragma once

#include "toolbox/filters/FilterBaseImp.h"

#include <cstdint>

namespace KORU::QOR
{

// The filters' refusal of their data or of a parameter value.
inline constexpr uint32_t kSmoothingBadInput = 1902;
// A missing vector.
inline constexpr uint32_t kSmoothingMissingVector = 1903;
// Input and output of different lengths, or a last index beyond them.
inline constexpr uint32_t kSmoothingBadRange = 1904;

class CSmoothingFilterImp : public CFilterBaseImp
{
public:
    // 1920 for a parameter of another class (the held one stays); else 1,
    // the filter keeps a clone and SetUp runs with the same status.
    void SetParameter(const CParameter& parameter, uint32_t* status) override;
    // Prepares the filter for its parameter; nothing here.
    virtual void SetUp(uint32_t* status);

protected:
    CSmoothingFilterImp();
};

void RegisterSmoothingFilters();

} // namespace KORU::QOR
