// Reading a whole analysis through the product server as a script does:
// the error information a successful Open left, the per-spectrum retention
// times of GetAnalysisData, and every spectrum's retention time, polarity,
// MS/MS stage, precursors and profile and line values, each call's result
// or its failure with the error information it left.
#pragma once

#include "tests/automation/com/ClientTestSupport.h"

#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace KORU::NUVOTEST
{

// One call through IDispatch: its result, or its failure with the error
// information it left.
struct CallRead
{
    HRESULT hr = S_OK;
    std::string error;
    std::vector<double> values;
    std::string text;

    bool operator==(const CallRead&) const = default;
};

inline CallRead CallRecorded(IDispatch* object, const std::string& name,
                             std::initializer_list<VARIANT> args = {})
{
    CArguments arguments(args);
    CComVariant result;
    CallRead read;
    read.hr = CallByName(object, name, arguments, &result);
    if (FAILED(read.hr))
    {
        read.error = TakeError().description;
    }
    else if (result.vt == VT_R8)
    {
        read.values = {result.dblVal};
    }
    else if (result.vt == VT_I4)
    {
        read.values = {static_cast<double>(result.lVal)};
    }
    else if (result.vt == VT_BSTR)
    {
        read.text = Utf16ToUtf8(result.bstrVal);
    }
    return read;
}

inline CallRead ReadMassesAndIntensities(IDispatch* spectrum, LONG type)
{
    CComVariant masses;
    CComVariant intensities;
    CallRead read =
        CallRecorded(spectrum, "GetMassIntensityValues", {I4(type), RefTo(&masses), RefTo(&intensities)});
    if (SUCCEEDED(read.hr))
    {
        EXPECT_EQ(masses.vt, VT_ARRAY | VT_R8);
        EXPECT_EQ(intensities.vt, VT_ARRAY | VT_R8);
        for (const double v : ArrayValues<double>(masses.parray))
            read.values.push_back(v);
        for (const double v : ArrayValues<double>(intensities.parray))
            read.values.push_back(v);
    }
    return read;
}

// The elements of a two-dimensional array of doubles, row by row.
inline std::vector<double> MatrixValues(SAFEARRAY* array)
{
    std::vector<double> values;
    if (array == nullptr || SafeArrayGetDim(array) != 2)
        return values;
    LONG rows = -1;
    LONG columns = -1;
    SafeArrayGetUBound(array, 1, &rows);
    SafeArrayGetUBound(array, 2, &columns);
    for (LONG r = 0; r <= rows; ++r)
    {
        for (LONG c = 0; c <= columns; ++c)
        {
            LONG index[2] = {r, c};
            double value = 0.0;
            SafeArrayGetElement(array, index, &value);
            values.push_back(value);
        }
    }
    return values;
}

// The precursor data of one of the two getters: the count, the modes and
// the masses.
inline CallRead ReadPrecursors(IDispatch* spectrum, const std::string& getter)
{
    CComVariant masses;
    CComVariant modes;
    CallRead read = CallRecorded(spectrum, getter, {RefTo(&masses), RefTo(&modes)});
    if (SUCCEEDED(read.hr))
    {
        EXPECT_EQ(modes.vt, VT_ARRAY | VT_I4);
        for (const LONG mode : ArrayValues<LONG>(modes.parray))
            read.values.push_back(mode);
        for (const double mass : MatrixValues(masses.parray))
            read.values.push_back(mass);
    }
    return read;
}

struct ServerSpectrum
{
    CallRead retentionTime;
    CallRead polarity;
    CallRead msmsStage;
    CallRead fragmentation;
    CallRead profile;
    CallRead line;

    // The calls that take the spectrum's summary, not its data.
    std::vector<const CallRead*> Summary() const
    {
        return {&retentionTime, &polarity, &msmsStage, &fragmentation};
    }
};

struct ServerRead
{
    HRESULT open = E_FAIL;
    std::string openError;
    CallRead name;
    // After a successful Open: whether the thread's error information was
    // set, and its text.
    bool errorAfterOpen = false;
    std::string errorTextAfterOpen;
    // GetAnalysisData("RetentionTime"); empty without quick information.
    std::vector<double> analysisRetentionTimes;
    LONG count = -1;
    std::vector<ServerSpectrum> spectra;
};

// Empty when the analysis has no such data (S_FALSE without quick
// information).
inline std::vector<double> AnalysisData(IDispatch* analysis, const std::string& name)
{
    CArguments arguments({Text(name)});
    CComVariant result;
    EXPECT_TRUE(SUCCEEDED(CallByName(analysis, "GetAnalysisData", arguments, &result))) << name;
    return result.vt == (VT_ARRAY | VT_R8) ? ArrayValues<double>(result.parray) : std::vector<double>();
}

inline ServerRead ReadThroughTheServer(const std::string& folder)
{
    ServerRead result;
    CComPtr<IMSAnalysis2> analysis;
    EXPECT_EQ(CreateInstanceByProgID(kProgIdMSAnalysis, IID_IMSAnalysis2, analysis.ReceiveVoid()), S_OK);
    if (!analysis)
        return result;
    SetErrorInfo(0, nullptr);
    const CallRead open = CallRecorded(analysis.Get(), "Open", {Text(folder)});
    result.open = open.hr;
    result.openError = open.error;
    if (FAILED(open.hr))
        return result;
    const CErrorDetails left = TakeError();
    result.errorAfterOpen = left.present;
    result.errorTextAfterOpen = left.description;
    result.analysisRetentionTimes = AnalysisData(analysis.Get(), "RetentionTime");
    result.name = CallRecorded(analysis.Get(), "AnalysisName");
    CArguments none({});
    CComVariant collection;
    EXPECT_EQ(CallByName(analysis.Get(), "MSSpectrumCollection", none, &collection), S_OK);
    EXPECT_EQ(collection.vt, VT_DISPATCH);
    if (collection.vt != VT_DISPATCH)
        return result;
    IDispatch* const spectra = collection.pdispVal;
    const CallRead count = CallRecorded(spectra, "Count");
    if (FAILED(count.hr) || count.values.empty())
        return result;
    result.count = static_cast<LONG>(count.values[0]);
    for (LONG s = 1; s <= result.count; ++s)
    {
        CArguments index({I4(s)});
        CComVariant item;
        EXPECT_EQ(CallByName(spectra, "Item", index, &item), S_OK);
        if (item.vt != VT_DISPATCH)
            continue;
        ServerSpectrum read;
        read.retentionTime = CallRecorded(item.pdispVal, "RetentionTime");
        read.polarity = CallRecorded(item.pdispVal, "Polarity");
        read.msmsStage = CallRecorded(item.pdispVal, "MSMSStage");
        read.fragmentation = ReadPrecursors(item.pdispVal, "GetFragmentationData");
        read.profile = ReadMassesAndIntensities(item.pdispVal, SpectrumType_Profile);
        read.line = ReadMassesAndIntensities(item.pdispVal, SpectrumType_Line);
        result.spectra.push_back(read);
    }
    return result;
}

// The damaged spectrum serves the summary the intact one serves.
inline void ExpectTheSummaryOfTheIntactSpectrum(const ServerSpectrum& actual, const ServerSpectrum& intact)
{
    const std::vector<const CallRead*> summary = actual.Summary();
    const std::vector<const CallRead*> wanted = intact.Summary();
    for (size_t k = 0; k < summary.size(); ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(wanted[k]->hr, S_OK) << wanted[k]->error;
        EXPECT_EQ(*summary[k], *wanted[k]) << summary[k]->error;
    }
}

// A data call fails with error information where its data are lost, and
// reads as in the intact analysis elsewhere.
inline void ExpectLostOrAsIntact(const CallRead& actual, const CallRead& intact, bool lost)
{
    if (lost)
    {
        EXPECT_EQ(actual.hr, E_FAIL);
        EXPECT_NE(actual.error, "");
    }
    else
    {
        EXPECT_EQ(actual, intact) << actual.error;
    }
}

// Every spectrum serves the retention time that GetAnalysisData lists for
// it.
inline void ExpectRetentionTimesOfTheAnalysisData(const ServerRead& read)
{
    ASSERT_EQ(read.analysisRetentionTimes.size(), read.spectra.size());
    for (size_t s = 0; s < read.spectra.size(); ++s)
    {
        SCOPED_TRACE(s);
        const CallRead& time = read.spectra[s].retentionTime;
        ASSERT_EQ(time.hr, S_OK) << time.error;
        EXPECT_EQ(time.values, std::vector<double>{read.analysisRetentionTimes[s]});
    }
}

inline std::string Described(const CallRead& read)
{
    std::string text = "hr " + std::to_string(read.hr) + " \"" + read.error + "\" " + read.text + " " +
                       std::to_string(read.values.size()) + " values";
    for (size_t i = 0; i < read.values.size() && i < 4; ++i)
    {
        text += " " + std::to_string(read.values[i]);
    }
    return text;
}

// Where two reads differ, empty when they do not.
inline std::string Difference(const ServerRead& a, const ServerRead& b)
{
    if (a.open != b.open || a.openError != b.openError)
    {
        return "open: " + std::to_string(a.open) + " \"" + a.openError + "\" against " +
               std::to_string(b.open) + " \"" + b.openError + "\"";
    }
    if (!(a.name == b.name))
    {
        return "name: " + Described(a.name) + " against " + Described(b.name);
    }
    if (a.count != b.count || a.spectra.size() != b.spectra.size())
    {
        return "count: " + std::to_string(a.count) + " against " + std::to_string(b.count);
    }
    for (size_t s = 0; s < a.spectra.size(); ++s)
    {
        const ServerSpectrum& x = a.spectra[s];
        const ServerSpectrum& y = b.spectra[s];
        const std::pair<const char*, std::pair<const CallRead*, const CallRead*>> parts[] = {
            {"retention time", {&x.retentionTime, &y.retentionTime}},
            {"polarity", {&x.polarity, &y.polarity}},
            {"MS/MS stage", {&x.msmsStage, &y.msmsStage}},
            {"fragmentation", {&x.fragmentation, &y.fragmentation}},
            {"profile", {&x.profile, &y.profile}},
            {"line", {&x.line, &y.line}}};
        for (const auto& [part, reads] : parts)
        {
            if (!(*reads.first == *reads.second))
            {
                return "spectrum " + std::to_string(s + 1) + " " + part + ": " + Described(*reads.first) +
                       " against " + Described(*reads.second);
            }
        }
    }
    return {};
}

inline bool SameRead(const ServerRead& a, const ServerRead& b)
{
    return Difference(a, b).empty();
}

// Runs body(t) on the given number of threads at once, t = 0 .. threads - 1.
inline void OnEveryThread(size_t threads, const std::function<void(size_t)>& body)
{
    std::vector<std::thread> running;
    for (size_t t = 0; t < threads; ++t)
    {
        running.emplace_back(body, t);
    }
    for (std::thread& thread : running)
    {
        thread.join();
    }
}

// Reads every folder alone, then on the given number of threads at once,
// thread t reading folders[t % n] rounds times, so that several threads
// share each folder while the others read theirs: every read must be the
// read alone, a failure with the same error included. The reads alone are
// handed back.
inline std::vector<ServerRead> ExpectThreadsReadWhatOneThreadReads(const std::vector<std::string>& folders,
                                                                   size_t threads, int rounds)
{
    std::vector<ServerRead> alone;
    for (const std::string& folder : folders)
    {
        alone.push_back(ReadThroughTheServer(folder));
    }
    std::vector<ServerRead> reads(threads);
    std::vector<int> round(threads, 0);
    OnEveryThread(threads,
                  [&](size_t t)
                  {
                      for (; round[t] < rounds; ++round[t])
                      {
                          reads[t] = ReadThroughTheServer(folders[t % folders.size()]);
                          if (!SameRead(reads[t], alone[t % folders.size()]))
                          {
                              return;
                          }
                      }
                  });
    for (size_t t = 0; t < threads; ++t)
    {
        EXPECT_EQ(Difference(reads[t], alone[t % folders.size()]), "")
            << "thread " << t << " on " << folders[t % folders.size()] << ", round " << round[t];
    }
    return alone;
}

} // namespace KORU::NUVOTEST
