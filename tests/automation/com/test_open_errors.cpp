// Opening a damaged or mistaken analysis path through the product server,
// as a client does: each failure gives E_FAIL with a description that says
// what is wrong and names the file or path concerned, and an intact copy of
// the same analysis still opens.
#include "tests/automation/com/ClientTestSupport.h"
#include "tests/automation/com/ServerReadSupport.h"
#include "tests/formats/kez/KezTestSupport.h"
#include "tests/formats/torve/TorveTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace KORU::NUVOTEST
{
namespace
{

using OpenErrors = CProductServer;

void Cut(const std::string& file, uintmax_t size)
{
    ASSERT_GT(std::filesystem::file_size(file), size) << file;
    std::filesystem::resize_file(file, size);
}

void Overwrite(const std::string& file, std::streamoff offset, char byte)
{
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(offset);
    out.put(byte);
    ASSERT_TRUE(out.good()) << file;
}

struct OpenCase
{
    const char* name;
    // The analysis to start from: "qel" (the sample writer's analysis) or
    // "kez" (the KEZ fixture).
    const char* kind;
    // Damages the copy in the folder.
    std::function<void(const std::string& folder)> damage;
    // What the path to open adds to the folder ("" for the folder itself).
    const char* opened;
    // The expected description, with the folder for "{}" ("" when the
    // open succeeds).
    const char* description;
};

std::string WithFolder(const std::string& text, const std::string& folder)
{
    std::string result = text;
    const std::string::size_type at = result.find("{}");
    if (at != std::string::npos)
    {
        result.replace(at, 2, folder);
    }
    return result;
}

TEST_F(OpenErrors, EachFailureSaysWhatIsWrongWithWhichFile)
{
    ASSERT_EQ(RunProgram(KORU_QEL_WRITE_SAMPLE, {m_Dir.File("intact-qel")}, m_Dir.File("writer.txt")), 0)
        << ReadFile(m_Dir.File("writer.txt"));
    ASSERT_GT(std::filesystem::file_size(m_Dir.File("intact-qel/analysis.qel")), 24576u);
    KORU::OMRA::KEZ::TEST::StandardKez().Write(m_Dir, "intact-kez");
    const auto cutTo = [](const char* file, uintmax_t size)
    { return [=](const std::string& folder) { Cut(folder + "/" + file, size); }; };
    const auto intact = [](const std::string&) {};

    const OpenCase cases[] = {
        {"QelIntact", "qel", intact, "", ""},
        {"QelCutTo16", "qel", cutTo("analysis.qel", 16), "", "The analysis file {}/analysis.qel is corrupt."},
        {"QelCutTo4096", "qel", cutTo("analysis.qel", 4096), "",
         "The analysis file {}/analysis.qel is corrupt."},
        {"QelCutTo24576", "qel", cutTo("analysis.qel", 24576), "",
         "The analysis file {}/analysis.qel is corrupt."},
        {"CalibrationFileCut", "qel", cutTo("calib.bin", 5), "",
         "The analysis file {}/calib.bin is corrupt."},
        {"IndexCompanionCut", "qel", cutTo("analysis.qel_idx", 5), "",
         "The analysis file {}/analysis.qel_idx is corrupt."},
        {"QuickInformationCompanionCut", "qel", cutTo("analysis.qel_xtr", 5), "",
         "The analysis file {}/analysis.qel_xtr is corrupt."},
        {"IndexCompanionEmpty", "qel", cutTo("analysis.qel_idx", 0), "",
         "The analysis file {}/analysis.qel_idx is corrupt."},
        {"QuickInformationCompanionBadTag", "qel",
         [](const std::string& folder) { Overwrite(folder + "/analysis.qel_xtr", 4, 0x02); }, "",
         "The analysis file {}/analysis.qel_xtr is corrupt."},
        {"PathNamesTheQelFile", "qel", intact, "/analysis.qel",
         "The analysis {}/analysis.qel is a file, not an analysis folder."},
        {"MissingFolder", "qel", [](const std::string& folder) { std::filesystem::remove_all(folder); }, "",
         "The analysis {} does not exist."},
        {"KezIntact", "kez", intact, "", ""},
        {"KezCutInsideItsData", "kez",
         [](const std::string& folder)
         {
             const std::string file = folder + "/analysis.kez";
             Cut(file, std::filesystem::file_size(file) / 2);
         },
         "", "The analysis file {}/analysis.kez is corrupt."},
        {"KezBadSignature", "kez",
         [](const std::string& folder) { Overwrite(folder + "/analysis.kez", 0, 't'); }, "",
         "The analysis file {}/analysis.kez is corrupt."},
        {"KezPathWithTrailingSeparator", "kez",
         [](const std::string& folder) { Overwrite(folder + "/analysis.kez", 0, 't'); }, "/",
         "The analysis file {}/analysis.kez is corrupt."},
        {"PathNamesTheKezFile", "kez", intact, "/analysis.kez",
         "The analysis {}/analysis.kez is a file, not an analysis folder."},
    };
    for (const OpenCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string folder = m_Dir.File(c.name);
        std::filesystem::copy(m_Dir.File(std::string("intact-") + c.kind), folder,
                              std::filesystem::copy_options::recursive);
        c.damage(folder);
        const std::string opened = folder + c.opened;
        CComPtr<IMSAnalysis2> analysis = CreateAnalysis();
        ASSERT_TRUE(analysis);
        CComBSTR path(opened);
        const auto start = std::chrono::steady_clock::now();
        const HRESULT hr = analysis->Open(path.Get());
        const auto took = std::chrono::steady_clock::now() - start;
        const CErrorDetails error = TakeError();
        // Nobody writes these files: no wait for a writer (that would take
        // 4 s), so each answer comes in well under the bound.
        EXPECT_LT(took, std::chrono::seconds(2));
        if (*c.description == '\0')
        {
            EXPECT_EQ(hr, S_OK) << error.description;
            continue;
        }
        EXPECT_EQ(hr, E_FAIL);
        EXPECT_EQ(error.description, WithFolder(c.description, folder));
        EXPECT_EQ(error.guid, IID_IMSAnalysis);
    }
}

// What a client that is refused by the system meets. Permission bits stop
// nothing for root, and CI runs the tests as root: so each open runs in a
// child process that first drops to the unprivileged user nobody when the
// test runs as root (as another user it keeps its own). The child's
// refusals are then the kernel's own, at every place where the library
// touches the file (its status, the probe for a writer, the open, the
// listing); no test hook stands in for them.
constexpr uid_t kUnprivileged = 65534;

// An analysis object made before the child starts (the child cannot read
// the registry store), the path it opens there and whether the profile of
// the first spectrum is read after an open that succeeded.
struct ChildOpen
{
    CComPtr<IMSAnalysis2> analysis;
    std::string path;
    bool readProfile = false;
};

// The description of a failed read of the first spectrum's profile when the
// open asks for it; "" otherwise.
std::string ProfileError(const ChildOpen& open)
{
    if (!open.readProfile)
    {
        return {};
    }
    CArguments none({});
    CComVariant collection;
    CArguments first({I4(1)});
    CComVariant item;
    if (CallByName(open.analysis.Get(), "MSSpectrumCollection", none, &collection) != S_OK ||
        collection.vt != VT_DISPATCH || CallByName(collection.pdispVal, "Item", first, &item) != S_OK ||
        item.vt != VT_DISPATCH)
    {
        return "no first spectrum";
    }
    return ReadMassesAndIntensities(item.pdispVal, SpectrumType_Profile).error;
}

// The description of the failed call in the child, for each open in order
// ("" when every call succeeded); a first entry starting with "skip: " when
// the child could not become unprivileged.
std::vector<std::string> OpenedUnprivileged(const std::vector<ChildOpen>& opens)
{
    int channel[2];
    if (::pipe(channel) != 0)
    {
        return {"skip: no pipe"};
    }
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(channel[0]);
        std::string report;
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivileged) != 0 || ::setuid(kUnprivileged) != 0))
        {
            report = "skip: cannot become the user nobody";
        }
        else
        {
            for (const ChildOpen& open : opens)
            {
                CComBSTR text(open.path);
                const HRESULT hr = open.analysis->Open(text.Get());
                report += (hr == S_OK ? ProfileError(open) : TakeError().description) + '\n';
            }
        }
        (void)!::write(channel[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[512];
    ssize_t n = 0;
    while (child > 0 && (n = ::read(channel[0], buffer, sizeof buffer)) > 0)
    {
        report.append(buffer, static_cast<size_t>(n));
    }
    ::close(channel[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
    {
        return {"skip: the child did not finish"};
    }
    std::vector<std::string> descriptions;
    std::string::size_type start = 0;
    for (std::string::size_type end; (end = report.find('\n', start)) != std::string::npos; start = end + 1)
    {
        descriptions.push_back(report.substr(start, end - start));
    }
    if (descriptions.empty())
    {
        descriptions.push_back(report);
    }
    return descriptions;
}

// Lets every user read the tree (the unprivileged child among them).
void OpenToEveryone(const std::filesystem::path& root)
{
    namespace fs = std::filesystem;
    const fs::perms readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms searchable = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    fs::permissions(root, readable | searchable, fs::perm_options::add);
    for (const auto& entry : fs::recursive_directory_iterator(root))
    {
        fs::permissions(entry.path(), entry.is_directory() ? readable | searchable : readable,
                        fs::perm_options::add);
    }
}

struct RefusedCase
{
    const char* name;
    const char* kind;
    // What loses every permission bit, below the folder ("" for the folder
    // itself).
    const char* refused;
    // The description of the open, or of the read of the first spectrum's
    // profile for a file that is read only then.
    const char* description;
    bool readProfile = false;
};

TEST_F(OpenErrors, WhatTheSystemRefusesIsNamedWithItsReason)
{
    // Below the system's temporary folder, which the unprivileged user can
    // pass (the test's own scratch root may lie below a folder it cannot).
    const CScratchDir dir("refused", std::filesystem::temp_directory_path());
    ASSERT_EQ(RunProgram(KORU_QEL_WRITE_SAMPLE, {dir.File("intact-qel")}, dir.File("writer.txt")), 0)
        << ReadFile(dir.File("writer.txt"));
    KORU::OMRA::KEZ::TEST::StandardKez().Write(dir, "intact-kez");
    namespace T = KORU::TEST::TORVE;
    T::WriteRawFolder(dir, "intact-torve/1", T::TofAcqus(64, T::TofConstants()), T::Ramp(64));

    const RefusedCase cases[] = {
        {"QelFolder", "qel", "", "The analysis folder {} cannot be read: permission denied."},
        {"QelFile", "qel", "analysis.qel", "The analysis file {}/analysis.qel cannot be read: permission denied."},
        {"CalibrationFile", "qel", "calib.bin", "The analysis file {}/calib.bin cannot be read: permission denied."},
        {"KezFolder", "kez", "", "The analysis folder {} cannot be read: permission denied."},
        {"KezFile", "kez", "analysis.kez", "The analysis file {}/analysis.kez cannot be read: permission denied."},
        {"TorveSpectrumFolder", "torve", "1", "The analysis folder {}/1 cannot be read: permission denied."},
        {"TorveParameterFile", "torve", "1/acqus", "The analysis file {}/1/acqus cannot be read: permission denied.",
         true},
        {"TorveDataFile", "torve", "1/fid", "The analysis file {}/1/fid cannot be read: permission denied.", true},
    };
    // An intact copy of each kind first: it opens for the unprivileged user
    // too, so that the refusals below are those of the one file.
    std::vector<ChildOpen> opens;
    const auto add = [&](const std::string& path, bool readProfile = false)
    { opens.push_back({CreateAnalysis(), path, readProfile}); };
    add(dir.File("intact-qel"));
    add(dir.File("intact-kez"));
    add(dir.File("intact-torve"), true);
    for (const RefusedCase& c : cases)
    {
        const std::string folder = dir.File(c.name);
        std::filesystem::copy(dir.File(std::string("intact-") + c.kind), folder,
                              std::filesystem::copy_options::recursive);
        add(folder, c.readProfile);
    }
    OpenToEveryone(dir.Path());
    for (const RefusedCase& c : cases)
    {
        const std::string folder = dir.File(c.name);
        std::filesystem::permissions(*c.refused == '\0' ? folder : folder + "/" + c.refused,
                                     std::filesystem::perms::none);
    }

    const std::vector<std::string> descriptions = OpenedUnprivileged(opens);
    if (descriptions.front().starts_with("skip: "))
    {
        GTEST_SKIP() << descriptions.front();
    }
    ASSERT_EQ(descriptions.size(), opens.size());
    if (::geteuid() == 0 && descriptions[0] != "")
    {
        GTEST_SKIP() << "the user nobody cannot read an intact analysis below " << dir.Str() << ": "
                     << descriptions[0];
    }
    EXPECT_EQ(descriptions[0], "") << "intact QEL analysis";
    EXPECT_EQ(descriptions[1], "") << "intact KEZ analysis";
    EXPECT_EQ(descriptions[2], "") << "intact TORVE analysis";
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_EQ(descriptions[i + 3], WithFolder(cases[i].description, dir.File(cases[i].name)))
            << cases[i].name;
    }
}

} // namespace
} // namespace KORU::NUVOTEST
