// Binomial and multinomial coefficients from one table of binomial
// coefficients shared by the whole process: the cluster elements of the
// isotope cluster tree and the isotopomer combinations of the isotope
// cluster take their multiplicities from it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CPascalTriangle
{
public:
    // The number of rows of the process-wide triangle: every coefficient a
    // cluster element of at most 1012 atoms and 16 isotopes needs.
    static constexpr uint32_t kSharedRows = 1028;

    explicit CPascalTriangle(uint32_t rows);

    // The process-wide triangle, built once on first use (thread-safe) and
    // never changed afterwards.
    static std::shared_ptr<const CPascalTriangle> GetSharedInstance();

    // C(n, k): exact special cases, the table inside it, the log-gamma route
    // beyond it (0.0 when that fails).
    double Binomial(uint64_t n, uint64_t k) const;
    // n! / (c0! c1! ...); 0.0 when the counts do not sum to n.
    double Multinomial(uint64_t n, const std::vector<uint64_t>& counts) const;

    uint64_t GetRowCount() const { return m_vRows.size(); }

private:
    std::vector<std::vector<double>> m_vRows;
};

} // namespace KORU::QOR
