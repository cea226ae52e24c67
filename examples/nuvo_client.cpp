// A client of the NUVO automation server that does what a script does: it
// creates "NUVO.MSAnalysis" by its ProgID, opens the analysis folder given
// on the command line and prints the analysis properties, the spectrum
// count and, per spectrum, its retention time, polarity, MS/MS stage,
// precursors, parameter count and first masses and intensities. Every call
// goes through IDispatch by name, as a script host makes it.
//
//   nuvo_client <analysis folder> [number of values per spectrum]
//
// The server must be registered first (koru_regsvr <path of the server
// library>). When a call fails the client prints the error description and
// exits with status 1; a usage error exits with status 2.
#include "platform/com/Bstr.h"
#include "platform/com/ComClient.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Interfaces.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace KORU::PLATFORM;

namespace
{

// A failed call: the member's name and the error description.
class CCallFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

std::string HexCode(HRESULT hr)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

// Owns the arguments of one call and frees them afterwards.
struct CArgumentList
{
    std::vector<VARIANT> values;
    ~CArgumentList()
    {
        for (VARIANT& value : values)
            VariantClear(&value);
    }
};

// Calls a member by name with the arguments in call order (which it frees);
// the result is returned. A failure throws with the description the server
// left.
CComVariant Call(IDispatch* object, const char* name, std::vector<VARIANT> arguments = {},
                 WORD flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET)
{
    const CArgumentList args{std::move(arguments)};
    const std::u16string wide = Utf8ToUtf16(name);
    LPOLESTR names[1] = {const_cast<LPOLESTR>(wide.c_str())};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr))
        throw CCallFailure(std::string(name) + ": no such member (" + HexCode(hr) + ")");

    // Invoke takes the arguments last to first.
    std::vector<VARIANT> reversed(args.values.rbegin(), args.values.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    CComVariant result;
    EXCEPINFO exception{};
    UINT argError = 0;
    hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &result, &exception, &argError);
    if (hr == DISP_E_EXCEPTION)
    {
        std::string description = Utf8FromBstr(exception.bstrDescription);
        const HRESULT code = exception.scode;
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        throw CCallFailure(std::string(name) + ": " + (description.empty() ? "failed" : description) + " (" +
                           HexCode(code) + ")");
    }
    if (FAILED(hr))
        throw CCallFailure(std::string(name) + ": call failed (" + HexCode(hr) + ")");
    return result;
}

VARIANT Long(LONG value)
{
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

VARIANT OutTo(VARIANT* target)
{
    VARIANT v{};
    v.vt = VT_BYREF | VT_VARIANT;
    v.pvarVal = target;
    return v;
}

VARIANT TextArgument(const std::string& text)
{
    VARIANT v{};
    v.vt = VT_BSTR;
    v.bstrVal = BstrFromUtf8(text);
    return v;
}

std::string AsText(const VARIANT& value)
{
    CComVariant copy;
    if (FAILED(VariantCopy(&copy, &value)) || FAILED(copy.ChangeType(VT_BSTR)))
        return "?";
    return Utf8FromBstr(copy.bstrVal);
}

IDispatch* AsDispatch(const CComVariant& value, const char* what)
{
    if (value.vt != VT_DISPATCH || value.pdispVal == nullptr)
        throw CCallFailure(std::string(what) + ": no object returned");
    return value.pdispVal;
}

// The elements of a VT_ARRAY of VT_R8 in a VARIANT (one dimension, or the
// first column of two).
std::vector<double> Doubles(const VARIANT& value)
{
    std::vector<double> values;
    if (value.vt != (VT_ARRAY | VT_R8) || value.parray == nullptr)
        return values;
    SAFEARRAY* array = value.parray;
    LONG lower = 0;
    LONG upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    const UINT dims = SafeArrayGetDim(array);
    LONG columnLower = 0;
    if (dims == 2)
    {
        LONG columnUpper = -1;
        SafeArrayGetLBound(array, 2, &columnLower);
        SafeArrayGetUBound(array, 2, &columnUpper);
        if (columnUpper < columnLower)
            return values;
    }
    for (LONG i = lower; i <= upper; ++i)
    {
        LONG index[2] = {i, columnLower};
        double element = 0.0;
        if (SUCCEEDED(SafeArrayGetElement(array, index, &element)))
            values.push_back(element);
    }
    return values;
}

std::string List(const std::vector<double>& values, size_t count)
{
    std::string text;
    for (size_t i = 0; i < values.size() && i < count; ++i)
    {
        char number[32];
        std::snprintf(number, sizeof number, "%s%.6g", i == 0 ? "" : " ", values[i]);
        text += number;
    }
    if (values.size() > count)
        text += " ...";
    return text;
}

void PrintSpectrum(IDispatch* spectrum, LONG number, size_t valueCount)
{
    const CComVariant retentionTime = Call(spectrum, "RetentionTime");
    const CComVariant polarity = Call(spectrum, "Polarity");
    const CComVariant stage = Call(spectrum, "MSMSStage");
    std::printf("spectrum %ld: retention time %s s, polarity %s, MS/MS stage %s\n", static_cast<long>(number),
                AsText(retentionTime).c_str(), AsText(polarity).c_str(), AsText(stage).c_str());

    CComVariant precursorMasses;
    CComVariant modes;
    const CComVariant precursorCount =
        Call(spectrum, "GetIsolationData", {OutTo(&precursorMasses), OutTo(&modes)});
    std::printf("  precursors: %s", AsText(precursorCount).c_str());
    const std::vector<double> precursors = Doubles(precursorMasses);
    if (!precursors.empty())
        std::printf(" (%s)", List(precursors, valueCount).c_str());
    std::printf("\n");

    const CComVariant parameters = Call(spectrum, "MSSpectrumParameterCollection");
    const CComVariant parameterCount = Call(AsDispatch(parameters, "MSSpectrumParameterCollection"), "Count");
    std::printf("  parameters: %s\n", AsText(parameterCount).c_str());

    // Line data when the spectrum has it, else profile data.
    const CComVariant hasLine = Call(spectrum, "HasSpecType", {Long(0)});
    const LONG type = hasLine.vt == VT_BOOL && hasLine.boolVal != VARIANT_FALSE ? 0 : 1;
    CComVariant masses;
    CComVariant intensities;
    const CComVariant points =
        Call(spectrum, "GetMassIntensityValues", {Long(type), OutTo(&masses), OutTo(&intensities)});
    std::printf("  %s data: %s points\n", type == 0 ? "line" : "profile", AsText(points).c_str());
    std::printf("    masses:      %s\n", List(Doubles(masses), valueCount).c_str());
    std::printf("    intensities: %s\n", List(Doubles(intensities), valueCount).c_str());
}

int Run(const std::string& folder, size_t valueCount)
{
    CComPtr<IDispatch> analysis;
    const HRESULT hr = CreateInstanceByProgID("NUVO.MSAnalysis", IID_IDispatch, analysis.ReceiveVoid());
    if (FAILED(hr))
        throw CCallFailure("cannot create NUVO.MSAnalysis (" + HexCode(hr) +
                           "); register the server with koru_regsvr first");

    Call(analysis.Get(), "Open", {TextArgument(folder)});
    for (const char* property :
         {"AnalysisName", "OperatorName", "AnalysisDateTimeIsoString", "SampleName", "MethodName",
          "InstrumentFamily", "InstrumentDescription", "AnalysisDescription"})
        std::printf("%s: %s\n", property, AsText(Call(analysis.Get(), property)).c_str());

    const CComVariant collection = Call(analysis.Get(), "MSSpectrumCollection");
    IDispatch* spectra = AsDispatch(collection, "MSSpectrumCollection");
    const CComVariant countValue = Call(spectra, "Count");
    const LONG count = countValue.vt == VT_I4 ? countValue.lVal : 0;
    std::printf("spectra: %ld\n", static_cast<long>(count));
    for (LONG number = 1; number <= count; ++number)
    {
        const CComVariant spectrum = Call(spectra, "Item", {Long(number)});
        PrintSpectrum(AsDispatch(spectrum, "Item"), number, valueCount);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3 || argv[1][0] == '\0')
    {
        std::fprintf(stderr, "usage: nuvo_client <analysis folder> [number of values per spectrum]\n");
        return 2;
    }
    size_t valueCount = 5;
    if (argc == 3)
    {
        char* end = nullptr;
        const unsigned long parsed = std::strtoul(argv[2], &end, 10);
        if (end == argv[2] || *end != '\0' || parsed == 0 || parsed > 1000000)
        {
            std::fprintf(stderr, "nuvo_client: the number of values must be between 1 and 1000000\n");
            return 2;
        }
        valueCount = parsed;
    }
    try
    {
        return Run(argv[1], valueCount);
    }
    catch (const CCallFailure& failure)
    {
        std::fprintf(stderr, "nuvo_client: %s\n", failure.what());
        return 1;
    }
    catch (const std::exception& failure)
    {
        std::fprintf(stderr, "nuvo_client: %s\n", failure.what());
        return 1;
    }
}
