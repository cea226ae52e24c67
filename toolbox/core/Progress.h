// Cancellation and progress for long toolbox operations. The toolbox has no
// request or receiver of its own: callers supply them; CRecursiveProgress
// maps the progress of nested steps onto one receiver.
#pragma once

namespace KORU::QOR
{

class IRequest
{
public:
    virtual ~IRequest() = default;
    // True lets a long operation go on, false asks it to stop.
    virtual bool Continue() = 0;
};

class IProgressEvent
{
public:
    virtual ~IProgressEvent() = default;
    // The fraction done, 0 to 1.
    virtual void Report(double fraction) = 0;
};

// Progress of a sequence of steps, each given a span of the whole and a
// scale for its own reports. The parent is not owned and may be null.
class CRecursiveProgress : public IProgressEvent
{
public:
    explicit CRecursiveProgress(IProgressEvent* parent);

    // offset := min(offset + the previous span, 1); span and scale := the
    // arguments; the offset is reported to the parent.
    void NextRange(double span, double scale);
    // current := min(span * clamp(x * scale, 0, 1) + offset, 1), reported to
    // the parent.
    void Report(double x) override;

    double GetCurrent() const { return m_dCurrent; }

private:
    IProgressEvent* m_pParent;
    double m_dSpan = 0.0;
    double m_dScale = 1.0;
    double m_dOffset = 0.0;
    double m_dCurrent = 0.0;
};

} // namespace KORU::QOR
