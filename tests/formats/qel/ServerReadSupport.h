// Reading a whole analysis through the product server as a script does:
// every spectrum's retention time, polarity and profile and line values,
// each call's result or its failure with the error information it left.
#pragma once

#include "tests/automation/com/ClientTestSupport.h"

#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

#include <gtest/gtest.h>

#include <string>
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

} // namespace KORU::NUVOTEST
