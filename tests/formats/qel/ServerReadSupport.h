// Reading a whole analysis through the product server as a script does:
// its name and every spectrum's retention time, polarity and profile and
// line values, each call's result or its failure with the error
// information it left; and the same reads on many threads at once, which
// must give what one thread reads alone. Nothing here is particular to a
// format.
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

struct ServerSpectrum
{
    CallRead retentionTime;
    CallRead polarity;
    CallRead profile;
    CallRead line;
};

struct ServerRead
{
    HRESULT open = E_FAIL;
    std::string openError;
    CallRead name;
    LONG count = -1;
    std::vector<ServerSpectrum> spectra;
};

inline ServerRead ReadThroughTheServer(const std::string& folder)
{
    ServerRead result;
    CComPtr<IMSAnalysis2> analysis;
    EXPECT_EQ(CreateInstanceByProgID(kProgIdMSAnalysis, IID_IMSAnalysis2, analysis.ReceiveVoid()), S_OK);
    if (!analysis)
        return result;
    const CallRead open = CallRecorded(analysis.Get(), "Open", {Text(folder)});
    result.open = open.hr;
    result.openError = open.error;
    if (FAILED(open.hr))
        return result;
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
        read.profile = ReadMassesAndIntensities(item.pdispVal, SpectrumType_Profile);
        read.line = ReadMassesAndIntensities(item.pdispVal, SpectrumType_Line);
        result.spectra.push_back(read);
    }
    return result;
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
