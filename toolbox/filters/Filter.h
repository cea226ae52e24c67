// The one public entry to every spectrum filter of the toolbox. A handle is
// made with a filter type id; the factory makes the implementation, which
// creates its own default parameter and result. The caller may hand over a
// parameter of the filter's class (the filter keeps a clone), runs the
// filter on x and y, and copies the result out into a result object of the
// matching class.
//
// The handle shields its caller from exceptions: whatever escapes the
// implementation, or a missing implementation, ends as status 1900. It
// keeps the type id it was given and the status of its last constructor,
// SetParameter, Filter or FilterWithData; GetResult leaves that status.
//
// The handle owns its implementation exclusively and is neither copyable
// (the implementation has no clone) nor movable (filters that run inner
// filters hold them in place); Clone makes a new handle of the same filter
// with the same parameter.
#pragma once

#include "toolbox/core/Parameter.h"
#include "toolbox/filters/FilterBaseImp.h"
#include "toolbox/filters/FilterResults.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

// The handle was made without a parameter: the filter works with the
// default parameter it made for itself.
inline constexpr uint32_t kFilterWithoutParameter = 1901;

class CFilter
{
public:
    // Status 1901 (the factory's 1900 for a failed creation shows at the
    // first operation).
    explicit CFilter(uint32_t typeId);
    // SetParameter with the parameter; the handle's status is what it wrote.
    CFilter(uint32_t typeId, const CParameter& parameter, uint32_t* status);
    CFilter(const CFilter&) = delete;
    CFilter& operator=(const CFilter&) = delete;
    CFilter(CFilter&&) = delete;
    CFilter& operator=(CFilter&&) = delete;
    ~CFilter();

    // The implementation's parameter check: 1 when accepted (the filter
    // holds a clone), else its family's refusal with the old parameter kept.
    void SetParameter(const CParameter& parameter, uint32_t* status);
    void Filter(const std::vector<double>* x, std::vector<double>* y, uint32_t* status);
    // Filter with a per-call spectrum data parameter (type id 43).
    void FilterWithData(const std::vector<double>* x, std::vector<double>* y, const CParameter& spectrumData,
                        uint32_t* status);
    // The same with spectrum data that the filter may write back to (the
    // sequence calibration operation hands each spectrum's new calibration
    // back); other filters only read it.
    void FilterWithData(const std::vector<double>* x, std::vector<double>* y, CParameter& spectrumData,
                        uint32_t* status);
    // A run that may change x too (the data reduction, which drops points of
    // x and y); for every other filter Filter, or FilterWithData when
    // spectrum data are given.
    void FilterAxis(std::vector<double>* x, std::vector<double>* y, uint32_t* status,
                    const CParameter* spectrumData = nullptr);
    // 1 when the result was copied into `result`; 0 (1961 for the
    // condensation result) when its class differs, `result` untouched.
    void GetResult(CBaseFilterResult& result, uint32_t* status);

    // A new handle of this type id holding a clone of this filter's
    // parameter (the filter's own default when it was given none). The
    // filter's result and running state are not copied. Exceptions of the
    // allocation pass.
    std::unique_ptr<CFilter> Clone() const;

    uint32_t GetStatus() const { return m_nStatus; }
    uint32_t GetTypeId() const { return m_nTypeId; }
    bool HasImplementation() const { return m_pImp != nullptr; }

private:
    // The factory: the implementation of the type id, or none (status 1900)
    // when its row is missing or its creation throws.
    void CreateImplementation();
    // Runs `call` on the implementation; an exception or a missing
    // implementation writes 1900. With `keep` the handle's status is then
    // the value written.
    template <class Call> void Run(uint32_t* status, bool keep, Call call);

    std::unique_ptr<CFilterBaseImp> m_pImp;
    uint32_t m_nTypeId;
    uint32_t m_nStatus = 1;
};

} // namespace KORU::QOR
