// How a sequence of spectra (for example the spectra of one chromatographic
// run) is offered to the toolbox: the read interfaces an access object
// implements, and CSpectraSeqAccess, the caching wrapper through which the
// sequence containers read it one spectrum at a time.
//
// Every operation returns a status, 1 for success (codes in
// SpectraSeqCodes.h). A spectrum has an x and a y list of equal length, a
// calibration (possibly empty) and a data kind: 1 profile, 2 line spectrum,
// 3 profile on one axis common to the whole sequence.
#pragma once

#include "objectmodel/ZopObject.h"
#include "objectmodel/wun/ICalibrationTransformator.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KORU::QOR
{

using SeqTransformatorPtr = Koru::ZOP::CZOPPtr<Koru::WUN::ICalibrationTransformator>;

// The argument of ILineSpectraSeqAccess::GetLineSpectrumRecord: a spectrum
// index, one further value that travels with the record unread, and lists 1
// to 5 of a line spectrum.
struct LineSpectrumRecord
{
    uint32_t m_nIndex = 0;
    int64_t m_nExtra = 0;
    std::vector<double> m_List1;
    std::vector<double> m_List2;
    std::vector<double> m_List3;
    std::vector<double> m_List4;
    std::vector<double> m_List5;
};

class ISpectraSeqAccess
{
public:
    virtual ~ISpectraSeqAccess() = 0;

    // One value per spectrum: the position of each along the sequence.
    virtual uint32_t GetSequenceAxis(std::vector<double>& axis) = 0;
    // The length of the sequence axis; the count is untouched on failure.
    virtual uint32_t GetNumberOfSpectra(uint32_t& count);
    virtual uint32_t GetSpectrum(uint32_t index, std::vector<double>& x, std::vector<double>& y);
    virtual uint32_t GetIntensities(uint32_t index, std::vector<double>& y);
    virtual uint32_t GetSpectrumWithCalibration(uint32_t index, std::vector<double>& x, std::vector<double>& y,
                                                SeqTransformatorPtr& calibration, uint32_t& kind) = 0;
    // Whether all spectra share one axis, one calibration and one kind,
    // judged from spectrum 0 and a sample of the others: every spectrum
    // when there are fewer than 40, else every (n / 20)-th. Axis values
    // agree when their relative difference is at most 1e-8 (absolute where
    // spectrum 0's value is within 1e-12 of 0). Two empty calibrations are
    // equal, an empty one and a held one are not. A failed read gives all
    // three false and 3011 (when it said 3011) or 3012.
    virtual uint32_t CheckConstancy(bool& sameAxis, bool& sameCalibration, bool& sameKind);

protected:
    ISpectraSeqAccess() = default;
    ISpectraSeqAccess(const ISpectraSeqAccess&) = default;
    ISpectraSeqAccess& operator=(const ISpectraSeqAccess&) = default;
};

class ILineSpectraSeqAccess : public ISpectraSeqAccess
{
public:
    virtual uint32_t GetLineSpectrum(uint32_t index, std::vector<double>& list1, std::vector<double>& list2,
                                     std::vector<double>& list3, std::vector<double>& list4,
                                     std::vector<double>& list5, std::vector<double>& list6);
    // Lists 1 to 5 of the spectrum the record's index names.
    virtual uint32_t GetLineSpectrumRecord(LineSpectrumRecord& record);
    virtual uint32_t GetLineSpectrumLists(uint32_t index, std::vector<double>& list1, std::vector<double>& list2,
                                          std::vector<double>& list3, std::vector<double>& list4,
                                          std::vector<double>& list5);
    virtual uint32_t GetLineSpectrumWithCalibration(uint32_t index, std::vector<double>& list1,
                                                    std::vector<double>& list2, std::vector<double>& list3,
                                                    std::vector<double>& list4, std::vector<double>& list5,
                                                    std::vector<double>& list6, SeqTransformatorPtr& calibration,
                                                    uint32_t& kind) = 0;
    virtual uint32_t GetLineSpectrumLists3To6(uint32_t index, std::vector<double>& list3,
                                              std::vector<double>& list4, std::vector<double>& list5,
                                              std::vector<double>& list6);
};

// The MS/MS information of a sequence. Its operations are not settled by
// this system; nothing implements or calls them.
class IMSMSInfoSeqAccess
{
public:
    virtual ~IMSMSInfoSeqAccess() = default;

protected:
    IMSMSInfoSeqAccess() = default;
    IMSMSInfoSeqAccess(const IMSMSInfoSeqAccess&) = default;
    IMSMSInfoSeqAccess& operator=(const IMSMSInfoSeqAccess&) = default;
};

class IMSnSpectraSeqAccess : public ISpectraSeqAccess, public IMSMSInfoSeqAccess
{
};

// Traces across the sequence: trace k holds one value per spectrum.
class IChromSeqAccess
{
public:
    virtual ~IChromSeqAccess() = default;
    // The x position of every trace.
    virtual uint32_t GetTraceMasses(std::vector<double>& masses) = 0;
    // x receives the sequence axis, y the values of trace k.
    virtual uint32_t GetTrace(uint32_t k, std::vector<double>& x, std::vector<double>& y) = 0;

protected:
    IChromSeqAccess() = default;
    IChromSeqAccess(const IChromSeqAccess&) = default;
    IChromSeqAccess& operator=(const IChromSeqAccess&) = default;
};

// An access object that can also take spectra back. The data of a spectrum
// is the writer's own type; the wrapper passes the pointer on unchanged.
class ISpectraSeqWrite
{
public:
    virtual ~ISpectraSeqWrite() = default;
    virtual uint32_t WriteSpectrum(uint32_t index, const void* data) = 0;

protected:
    ISpectraSeqWrite() = default;
    ISpectraSeqWrite(const ISpectraSeqWrite&) = default;
    ISpectraSeqWrite& operator=(const ISpectraSeqWrite&) = default;
};

// The caching wrapper over an access object: it holds the sequence axis,
// the three constancy flags and one spectrum, and fetches only what may
// change from one spectrum to the next (only intensities when the spectra
// share one axis; x and y when they share calibration and kind). It owns
// neither access object; both must outlive it.
//
// Status 3013 until Init, then 1 or the failure of Init, which every read
// returns from then on. Exceptions of the access pass to the caller; one
// during Init leaves 3016.
class CSpectraSeqAccess
{
public:
    CSpectraSeqAccess() = default;
    CSpectraSeqAccess(ISpectraSeqAccess* access, IChromSeqAccess* traceAccess);
    CSpectraSeqAccess(const CSpectraSeqAccess& other);
    CSpectraSeqAccess& operator=(const CSpectraSeqAccess& other);
    CSpectraSeqAccess(CSpectraSeqAccess&&) noexcept = default;
    CSpectraSeqAccess& operator=(CSpectraSeqAccess&&) noexcept = default;
    ~CSpectraSeqAccess();

    void SetAccess(ISpectraSeqAccess* access) { m_pAccess = access; }
    void SetTraceAccess(IChromSeqAccess* traceAccess) { m_pTraceAccess = traceAccess; }

    // Reads the sequence axis, the constancy flags (all false without the
    // check; same axis only with same kind) and the first spectrum that
    // reads. Once only: a second call returns the status.
    uint32_t Init(bool checkConstancy);

    // Makes spectrum i the held one with the cheapest call the flags allow;
    // none when it is held already. 3015 for an index beyond the sequence.
    // A failed read leaves no spectrum held: 3011 or 3012.
    uint32_t LoadSpectrum(uint32_t index);

    uint32_t GetNumberOfPoints(uint32_t index, uint32_t& count);
    uint32_t GetX(uint32_t index, std::vector<double>& x);
    uint32_t GetY(uint32_t index, std::vector<double>& y);
    uint32_t GetXY(uint32_t index, std::vector<double>& x, std::vector<double>& y);
    // The calibration as a clone.
    uint32_t GetSpectrum(uint32_t index, std::vector<double>& x, std::vector<double>& y,
                         SeqTransformatorPtr& calibration, uint32_t& kind);
    uint32_t GetDataKind(uint32_t index, uint32_t& kind);
    uint32_t GetCalibrationTransformator(uint32_t index, SeqTransformatorPtr& calibration);
    // The wrapper's own lists, valid until the next load; the load's status
    // goes to `status`.
    const std::vector<double>& GetXRef(uint32_t index, uint32_t& status);
    const std::vector<double>& GetYRef(uint32_t index, uint32_t& status);

    uint32_t GetNumberOfSpectra(uint32_t& count) const;
    uint32_t GetSequenceAxis(std::vector<double>& axis) const;
    uint32_t IsSameAxis(bool& out) const;
    uint32_t IsSameCalibration(bool& out) const;
    uint32_t IsSameKind(bool& out) const;
    uint32_t GetStatus() const { return m_nStatus; }

    // The values of point k of every spectrum, one per spectrum: through
    // the trace access when there is one, else element k of each spectrum's
    // intensities. 3017 when the spectra do not share one axis, 3018 for a
    // k beyond the held x list; a spectrum with no point k keeps 0.0 and
    // makes the result 3018.
    uint32_t GetTrace(uint32_t k, std::vector<double>& y);

    // The access's own ISpectraSeqWrite::WriteSpectrum, or 3011 when it has
    // none.
    uint32_t WriteSpectrum(uint32_t index, const void* data);

    // Copies of all fields (the calibration as a clone), over the same or
    // over other access objects.
    std::unique_ptr<CSpectraSeqAccess> Clone() const;
    std::unique_ptr<CSpectraSeqAccess> CloneWithAccess(ISpectraSeqAccess* access,
                                                       IChromSeqAccess* traceAccess) const;

    IChromSeqAccess* GetTraceAccess() const { return m_pTraceAccess; }

private:
    ISpectraSeqAccess* m_pAccess = nullptr;
    IChromSeqAccess* m_pTraceAccess = nullptr;
    bool m_bInitialised = false;
    std::vector<double> m_SequenceAxis;
    bool m_bSameAxis = false;
    bool m_bSameCalibration = false;
    bool m_bSameKind = false;
    // The held spectrum; false after a failed load.
    bool m_bHasCurrent = false;
    uint32_t m_nCurrent = 0;
    std::vector<double> m_X;
    std::vector<double> m_Y;
    SeqTransformatorPtr m_Calibration;
    uint32_t m_nDataKind = 0;
    uint32_t m_nStatus = 3013;
};

} // namespace KORU::QOR
