// Conversion between fractional positions in a table of ascending values
// (retention times or axis values of the samples of a sequence) and the
// values, by linear interpolation. Every operation exists in a form that
// uses the object's own table (zeros throughout when it has none) and one
// that takes a table argument and ignores the object's own.
//
// Out-of-range input is clamped (position 0 below the table, n - 1 above
// it); no status is reported.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CProfileInterpolator
{
public:
    // The mode is kept and copied; no operation consults it.
    explicit CProfileInterpolator(uint32_t mode = 0);
    CProfileInterpolator(const std::vector<double>& table, uint32_t mode);
    CProfileInterpolator(const CProfileInterpolator& other);
    CProfileInterpolator& operator=(const CProfileInterpolator& other);
    ~CProfileInterpolator();

    void SetTable(const std::vector<double>& table);

    // Linear interpolation at a position; 0 below position 0, for NaN and for
    // an empty table (not t[0]); t[n - 1] at and beyond the last position.
    double GetValue(double position) const;
    double GetValue(uint32_t position) const;
    static double GetValue(const std::vector<double>& table, double position);
    static double GetValue(const std::vector<double>& table, uint32_t position);

    // Fractional position of a value in an ascending table, searched from
    // the position of the hint (a negative hint starts at the top). 0 for a
    // table of fewer than two entries, at or below t[0] and for NaN; n - 1
    // at or above t[n - 1]. On a flat interval the interval's start.
    double GetIndex(double value, double hint) const;
    static double GetIndex(const std::vector<double>& table, double value, double hint);

    // GetIndex rounded to the nearest position, an exact half rounding down.
    uint32_t GetRoundedIndex(double value, uint32_t hint) const;
    static uint32_t GetRoundedIndex(const std::vector<double>& table, double value, uint32_t hint);

    void GetValues(const std::vector<double>& positions, std::vector<double>& out) const;
    void GetValues(const std::vector<uint32_t>& positions, std::vector<double>& out) const;
    static void GetValues(const std::vector<double>& table, const std::vector<double>& positions,
                          std::vector<double>& out);
    static void GetValues(const std::vector<double>& table, const std::vector<uint32_t>& positions,
                          std::vector<double>& out);

    // Rounded positions, each searched from the previous one's result.
    void GetRoundedIndices(const std::vector<double>& values, std::vector<uint32_t>& out) const;
    static void GetRoundedIndices(const std::vector<double>& table, const std::vector<double>& values,
                                  std::vector<uint32_t>& out);

    // Fractional positions of ascending values: the search for each value
    // starts at the previous one's interval and only moves up, so that a
    // value below its predecessor is measured from the predecessor's
    // interval.
    void GetIndices(const std::vector<double>& values, std::vector<double>& out) const;
    static void GetIndices(const std::vector<double>& table, const std::vector<double>& values,
                           std::vector<double>& out);

    uint32_t GetMode() const { return m_nMode; }

private:
    uint32_t m_nMode;
    std::unique_ptr<std::vector<double>> m_pTable;
};

} // namespace KORU::QOR
