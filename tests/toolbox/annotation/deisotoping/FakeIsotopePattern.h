// A stand-in for the building-block patterns: peaks of fixed relative
// intensities one isotope step (1.00235 / |z|) apart, shifted so that the
// most intense lies on the asked mass (reference kind 3). Masses in the
// listed failure range answer status 3 with the pattern left empty.
#pragma once

#include "toolbox/chemistry/isotopes/IsotopePatternsContainer.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace KORU::QOR::Testing
{

class CFakeIsotopePattern : public IIsotopePattern
{
public:
    explicit CFakeIsotopePattern(std::vector<double> intensities, double step = 1.00235)
        : m_vIntensities(std::move(intensities)), m_dStep(step)
    {
    }

    void FailBetween(double low, double high)
    {
        m_dFailLow = low;
        m_dFailHigh = high;
    }

    uint32_t GetPatternType() const override { return 99; }

    uint32_t GetIsotopePattern(double mass, uint32_t /*kind*/, int32_t charge,
                               CIsotopePatternAttributes& pattern) const override
    {
        if (mass >= m_dFailLow && mass <= m_dFailHigh)
        {
            return 3;
        }
        const double z = charge == 0 ? 1.0 : static_cast<double>(std::abs(charge));
        const size_t apex = static_cast<size_t>(
            std::max_element(m_vIntensities.begin(), m_vIntensities.end()) - m_vIntensities.begin());
        std::vector<double> masses(m_vIntensities.size());
        for (size_t i = 0; i < masses.size(); ++i)
        {
            masses[i] = mass + (static_cast<double>(i) - static_cast<double>(apex)) * m_dStep / z;
        }
        pattern.SetMasses(masses);
        pattern.SetIntensities(m_vIntensities);
        pattern.SetReferenceMass0(masses.front());
        pattern.SetReferenceMass3(mass);
        return 0;
    }

private:
    std::vector<double> m_vIntensities;
    double m_dStep;
    double m_dFailLow = 1.0;
    double m_dFailHigh = 0.0;
};

inline std::shared_ptr<const IsotopePatternList> PatternsOf(std::shared_ptr<IIsotopePattern> pattern)
{
    auto list = std::make_shared<IsotopePatternList>();
    list->push_back(std::move(pattern));
    return list;
}

} // namespace KORU::QOR::Testing
