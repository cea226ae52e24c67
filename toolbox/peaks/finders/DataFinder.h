// One spectrum for the standard peak search: positions (the x axis, usually
// masses, or the data indexes) and intensities with their smallest and
// largest value; the base of the search core CPeakFinder, which keeps two
// more of them for the first and the second derivative of its spectrum.
//
// The positions are never changed once set, so copies of a holder share
// them: the derivative holders that the search core makes from its
// spectrum (up to ten times over while it estimates a peak width) copy only
// the intensities, into buffers they keep.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CDataFinder
{
public:
    CDataFinder() = default;
    CDataFinder(const CDataFinder& other) = default;
    // Minimum, maximum, positions and intensities; the intensity buffer is
    // reused.
    CDataFinder& operator=(const CDataFinder& other);
    virtual ~CDataFinder() = default;

    // Empties positions and intensities; minimum and maximum stay.
    virtual void Clear();

    // One point per index that both vectors hold (the shorter length when
    // they differ); minimum and maximum of the intensities taken.
    void SetData(const std::vector<double>& positions, const std::vector<double>& intensities);
    // The positions become 0, 1, 2, ...
    void SetData(const std::vector<double>& intensities);

    // Replaces the intensities by their Savitzky-Golay first derivative of
    // half-width `width` (filter type 17) and takes their minimum and
    // maximum anew; the positions stay. A spectrum the filter refuses (one
    // shorter than the filter's window) gets a derivative of zeros, so that
    // the search finds no slope in it rather than taking the intensities for
    // their derivative.
    void Differentiate(int32_t width);

    // The index of the data point nearest to the position, by an integer
    // root search over increasing positions; a position at or below the
    // first point gives index 0 and the distance to it (0.0 within 2^-23),
    // one beyond the last point gives the last index and the distance to it,
    // and one inside gives 0.0. The search ends for every input, also for
    // positions that do not increase. No data: index 0, 0.0.
    double IndexOf(double position, int32_t* index) const;
    // (n - 1) / (last position - first position); 0.0 for fewer than two
    // points, equal end positions or a density that is not finite.
    double PointsPerUnit() const;
    // The first and the last position (0.0 each without data).
    void GetRange(double* first, double* last) const;
    // The skewness of the intensities (weights max(y, 0)) on the index axis
    // about `centre`; 1.0 without weight or spread.
    double IndexSkewness(double centre) const;
    // percent = intensity / largest intensity * 100; true.
    bool RelativeIntensity(double intensity, double* percent) const;

    size_t Size() const { return m_vIntensity.size(); }
    const std::vector<double>& Positions() const;
    const std::vector<double>& Intensities() const { return m_vIntensity; }
    double GetMinIntensity() const { return m_dMinIntensity; }
    double GetMaxIntensity() const { return m_dMaxIntensity; }

protected:
    // The intensities, for an owner that changes them in place (the
    // baseline removal of the search core); it keeps their count.
    std::vector<double>& MutableIntensities() { return m_vIntensity; }
    // Minimum and maximum of the intensities anew.
    void TakeExtremes();

    double m_dMinIntensity = 0.0;
    double m_dMaxIntensity = 0.0;
    std::vector<double> m_vIntensity;
    // Shared between copies; null for no positions.
    std::shared_ptr<const std::vector<double>> m_pPosition;
};

} // namespace KORU::QOR
