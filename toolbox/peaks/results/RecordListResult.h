// The per-record accessors of the results that keep their peaks as a vector
// of records (the peak list and the WISP result): copying a record, the
// property getters and setters and the column forms, written once over the
// record vector that the derived result names.
//
// `Derived` gives its records through RecordList() (both constnesses) and
// befriends this class; `Base` is the result it derives from, so the WISP
// result can sit on the peak list and still serve its own records.
#pragma once

#include "toolbox/peaks/results/PeakKeys.h"

#include <cstdint>
#include <vector>

namespace KORU::QOR
{

template <class Base, class Derived, class Record> class CRecordListResult : public Base
{
public:
    void CopyPeak(uint32_t from, uint32_t to) override;

    double GetMass(uint32_t position) const override { return GetRecordProperty(Records(), position, kMassProperty); }
    void SetMass(uint32_t position, double value) override
    {
        SetRecordProperty(Records(), position, kMassProperty, value);
    }
    double GetFwhm(uint32_t position) const override { return GetRecordProperty(Records(), position, kFwhmProperty); }
    void SetFwhm(uint32_t position, double value) override
    {
        SetRecordProperty(Records(), position, kFwhmProperty, value);
    }
    double GetAbsIntensity(uint32_t position) const override
    {
        return GetRecordProperty(Records(), position, kAbsIntensityProperty);
    }
    void SetAbsIntensity(uint32_t position, double value) override
    {
        SetRecordProperty(Records(), position, kAbsIntensityProperty, value);
    }
    double GetArea(uint32_t position) const override { return GetRecordProperty(Records(), position, kAreaProperty); }
    void SetArea(uint32_t position, double value) override
    {
        SetRecordProperty(Records(), position, kAreaProperty, value);
    }
    double GetSignalToNoise(uint32_t position) const override
    {
        return GetRecordProperty(Records(), position, kSignalToNoiseProperty);
    }
    void SetSignalToNoise(uint32_t position, double value) override
    {
        SetRecordProperty(Records(), position, kSignalToNoiseProperty, value);
    }

    // Empty (status 1) when the list is empty or its first record lacks the
    // property; otherwise every record's stored value, set or not.
    uint32_t GetMasses(std::vector<double>& out) const override
    {
        return GetRecordColumn(Records(), kMassProperty, out);
    }
    uint32_t GetFwhms(std::vector<double>& out) const override
    {
        return GetRecordColumn(Records(), kFwhmProperty, out);
    }
    uint32_t GetAbsIntensities(std::vector<double>& out) const override
    {
        return GetRecordColumn(Records(), kAbsIntensityProperty, out);
    }
    uint32_t GetAreas(std::vector<double>& out) const override
    {
        return GetRecordColumn(Records(), kAreaProperty, out);
    }
    uint32_t GetSignalToNoises(std::vector<double>& out) const override
    {
        return GetRecordColumn(Records(), kSignalToNoiseProperty, out);
    }
    // As many values as both hold, in position order; the flags stay.
    void SetMasses(const std::vector<double>& values) override { SetRecordColumn(Records(), kMassProperty, values); }
    void SetFwhms(const std::vector<double>& values) override { SetRecordColumn(Records(), kFwhmProperty, values); }
    void SetAbsIntensities(const std::vector<double>& values) override
    {
        SetRecordColumn(Records(), kAbsIntensityProperty, values);
    }
    void SetAreas(const std::vector<double>& values) override { SetRecordColumn(Records(), kAreaProperty, values); }
    void SetSignalToNoises(const std::vector<double>& values) override
    {
        SetRecordColumn(Records(), kSignalToNoiseProperty, values);
    }

protected:
    CRecordListResult() = default;
    CRecordListResult(const CRecordListResult&) = default;
    CRecordListResult& operator=(const CRecordListResult&) = default;
    ~CRecordListResult() override = default;

private:
    const std::vector<Record>& Records() const { return static_cast<const Derived&>(*this).RecordList(); }
    std::vector<Record>& Records() { return static_cast<Derived&>(*this).RecordList(); }
};

template <class Base, class Derived, class Record>
void CRecordListResult<Base, Derived, Record>::CopyPeak(uint32_t from, uint32_t to)
{
    std::vector<Record>& peaks = Records();
    if (from != to && from < peaks.size() && to < peaks.size())
    {
        peaks[to] = peaks[from];
    }
}

} // namespace KORU::QOR
