// The statistics tables of expected peptide masses: for a nominal index k
// the expected mass is (corrections[k] x 1e-6 + spacing) x k + origin inside
// the table's index range, and k x spacing + origin outside it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class SwissStatData
{
public:
    SwissStatData();
    SwissStatData(const SwissStatData&) = default;
    SwissStatData& operator=(const SwissStatData&) = default;
    virtual ~SwissStatData() = default;

    // A new table of the same class with the same fields.
    virtual std::unique_ptr<SwissStatData> Clone() const;

    // The expected mass of the nominal index k.
    double ValueAt(int32_t k) const;
    // The nominal index of a mass: (m - origin) / spacing + 0.5 truncated
    // toward zero, saturated to the 32-bit range (0 for a mass that is not
    // a number).
    int32_t NominalIndex(double mass) const;
    // The expected mass of the nominal index of the mass.
    double ExpectedMass(double mass) const { return ValueAt(NominalIndex(mass)); }

    double origin = 0.0;
    double spacing = 1.00048;
    int32_t firstIndex = 100;
    int32_t lastIndex = 102;
    std::vector<int32_t> corrections;
};

// The peptide table over the nominal masses 60 to 5000.
class SwissStatRKData : public SwissStatData
{
public:
    SwissStatRKData();

    std::unique_ptr<SwissStatData> Clone() const override;
};

} // namespace KORU::QOR
