// The sequence calibration operation (filter type 20): it adds up the
// spectra fed to it one per call while it recalibrates them against drift.
// For every spectrum it finds peaks with the sum peak finder (finder type
// 4), thins them to one peak per cluster, merges the peak lists of all
// spectra so far (a type-19 filter, selector 3) to find the peaks that
// recur, and uses those (or the reference masses of its parameter) to
// recalibrate the sum of the earlier spectra and the new spectrum; the
// spectrum is then added to the sum with its weight (a type-19 filter,
// selector 2). The result is the summed (or, ResultMode 1 or 3, averaged)
// spectrum with its calibration and the reference masses.
//
// The caller's status is 1 unless a peak search reports otherwise (the
// later search wins) or the spectrum could not be added: the sum then
// stays as it was and the adding filter's status is reported. A
// recalibration that fails changes nothing. Run through CFilter's
// FilterWithData with writable spectrum data, the spectrum data receive the
// spectrum's new calibration. Empty spectra are ignored (status 1), spectra
// whose x and y differ in length too (status 1904).
#pragma once

#include "toolbox/core/parameters/CalibrationSetting.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/sequences/SequenceFilterBase.h"
#include "toolbox/sequences/SequenceParameters.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

class CReCalibration;

class CSpectraSeqOpCalibImp : public CSpectraSeqFilterImp
{
public:
    CSpectraSeqOpCalibImp();
    ~CSpectraSeqOpCalibImp() override;

    void FilterWithData(const std::vector<double>* x, std::vector<double>* y, const CParameter& data,
                        uint32_t* status) override;
    void FilterWithWritableData(const std::vector<double>* x, std::vector<double>* y, CParameter& data,
                                uint32_t* status) override;
    void GetResult(CBaseFilterResult& result, uint32_t* status) override;
    // Once: the merge filter with the parameter's tolerances and the
    // parameter's reference masses when ReferenceSource is 1.
    void Prepare(uint32_t* status) override;

    uint32_t GetCallCount() const { return m_nCalls; }
    const std::vector<double>& GetReferenceMasses() const { return m_ReferenceMasses; }
    // The mass at which the last spectrum's recalibration tolerance was
    // taken (1000.0 before the first call).
    double GetLastReferenceMass() const { return m_dLastReferenceMass; }

private:
    // The tolerances and peak-search values of the parameter, unset ones at
    // their defaults.
    struct Settings
    {
        double tolAbs = 0.2;
        double tolPpm = 0.0;
        bool hasPpm = false;
        double tolRecip = 0.0;
        bool hasRecip = false;
        double refine = 0.0;
        bool hasRefine = false;
        double width = 0.2;
        double resolution = 0.0;
        bool hasResolution = false;
        double threshold = 2.0;
        bool referencesGiven = false;
    };

    const CSpectraSeqOpCalibParameter& Parameter() const;
    Settings ReadSettings() const;
    // A type-19 parameter with the selector and sub-mode and the tolerances.
    static CSpectraSeqOpParameter SequenceParameter(uint32_t selector, const Settings& settings);
    // The engine set up for the reference mass m and the pass count.
    void Configure(CReCalibration& engine, const Settings& settings, double m, uint32_t passes,
                   bool second) const;
    static double Tolerance(const Settings& settings, double m);
    // The peaks of a spectrum, ascending in mass, through the sum finder;
    // the status is the finder's GetResult status.
    static void FindPeaks(const std::vector<double>& x, const std::vector<double>& y, const Settings& settings,
                          const TransformatorPtr& calibration, std::vector<double>& masses,
                          std::vector<double>& intensities, uint32_t* status);
    // Recalibrates the calibration through the peaks against the engine's
    // references; on success the positions are carried into the new
    // calibration, which replaces the old: true. A failure changes nothing.
    static bool Recalibrate(CReCalibration& engine, std::vector<double> peaks, TransformatorPtr& calibration,
                            std::vector<double>& positions);
    // The recurring peaks among the merged lists.
    void UpdateReferences(const Settings& settings, const std::vector<double>& masses,
                          const std::vector<double>& intensities);
    // Adds the spectrum to the sum; false (sum unchanged, status written)
    // when the adding filter failed.
    bool AddToSum(const std::vector<double>& x, const std::vector<double>& y, double weight,
                  const TransformatorPtr& calibration, const Settings& settings, uint32_t* status);
    void Run(const std::vector<double>* x, const std::vector<double>* y, const CParameter& data,
             CSpectrumDataParameter* writable, uint32_t* status);

    uint32_t m_nCalls = 0;
    std::unique_ptr<CFilter> m_pMerge;
    std::vector<double> m_ReferenceMasses;
    std::vector<double> m_PreviousPeaks;
    std::vector<double> m_SumX;
    std::vector<double> m_SumY;
    TransformatorPtr m_pSumCalibration;
    double m_dWeightSum = 0.0;
    double m_dLastReferenceMass = 1000.0;
};

} // namespace KORU::QOR
