// Helpers of the tests that drive the server as a client program does:
// calls by name that must succeed, the masses and intensities of a
// spectrum through IDispatch, running a program (the example client, the
// registration tool) with its output into a file, and the client's form of
// a value list.
#pragma once

#include "tests/automation/com/NuvoTestSupport.h"

#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace KORU::NUVOTEST
{

// Calls the member by name, expecting S_OK; its result.
inline CComVariant Get(IDispatch* object, const std::string& name, std::initializer_list<VARIANT> args = {})
{
    CArguments arguments(args);
    CComVariant result;
    EXPECT_EQ(CallByName(object, name, arguments, &result), S_OK) << name << ": " << TakeError().description;
    return result;
}

inline IDispatch* AsDispatch(const CComVariant& value)
{
    EXPECT_EQ(value.vt, VT_DISPATCH);
    return value.vt == VT_DISPATCH ? value.pdispVal : nullptr;
}

// A text property; empty when it is no text.
inline std::string TextProperty(IDispatch* object, const std::string& name)
{
    const CComVariant value = Get(object, name);
    EXPECT_EQ(value.vt, VT_BSTR) << name;
    return value.vt == VT_BSTR ? Utf16ToUtf8(value.bstrVal) : std::string();
}

// Opens the folder in the analysis object; its spectrum collection (held by
// the returned value) and, in count, the number of its spectra (-1 when it
// gives none).
inline CComVariant OpenSpectra(IDispatch* analysis, const std::string& folder, LONG& count)
{
    Get(analysis, "Open", {Text(folder)});
    CComVariant collection = Get(analysis, "MSSpectrumCollection");
    count = -1;
    if (IDispatch* const spectra = AsDispatch(collection))
    {
        const CComVariant value = Get(spectra, "Count");
        EXPECT_EQ(value.vt, VT_I4);
        count = value.vt == VT_I4 ? value.lVal : -1;
    }
    return collection;
}

// Masses and intensities of one spectrum type through IDispatch.
inline void MassesAndIntensities(IDispatch* spectrum, LONG type, std::vector<double>& masses,
                                 std::vector<double>& intensities)
{
    CComVariant massArray;
    CComVariant intensityArray;
    const CComVariant count =
        Get(spectrum, "GetMassIntensityValues", {I4(type), RefTo(&massArray), RefTo(&intensityArray)});
    ASSERT_EQ(massArray.vt, VT_ARRAY | VT_R8);
    ASSERT_EQ(intensityArray.vt, VT_ARRAY | VT_R8);
    masses = ArrayValues<double>(massArray.parray);
    intensities = ArrayValues<double>(intensityArray.parray);
    ASSERT_EQ(count.vt, VT_I4);
    EXPECT_EQ(static_cast<size_t>(count.lVal), intensities.size());
}

// Runs the program and returns its exit status; its standard output and
// error go to the output file when one is named.
inline int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& output = {})
{
    std::vector<std::string> copies{program};
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (!output.empty())
    {
        ::posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#ifdef KORU_NUVO_SERVER
// The product server library, registered in a scratch registry store of
// each test.
inline CServerEntries& ProductServerEntries()
{
    static CServerEntries entries(RealPath(KORU_NUVO_SERVER));
    return entries;
}

class CProductServer : public CRegisteredServer
{
protected:
    CServerEntries& Server() override { return ProductServerEntries(); }
};
#endif

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The example client's form of a value list: the values with six
// significant digits, separated by blanks.
inline std::string Listed(const std::vector<double>& values)
{
    std::string text;
    for (size_t i = 0; i < values.size(); ++i)
    {
        char number[32];
        std::snprintf(number, sizeof number, "%s%.6g", i == 0 ? "" : " ", values[i]);
        text += number;
    }
    return text;
}

} // namespace KORU::NUVOTEST
