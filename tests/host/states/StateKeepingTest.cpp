// A state that exists nowhere else (an editing session's) is kept in a file
// of its own when its target cannot be written, and the message says where.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/common/HostError.h"
#include "host/states/StateFile.h"
#include "tests/host/HostTestFiles.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes. A file that cannot be opened gives an empty string.
std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Only names are collected, in the directory's order. The tests use only the count, emptiness, or
// the single entry.
std::vector<std::string> FilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// The message WriteStateFileOrKeep throws; nothing when it does not throw.
std::optional<std::string> FailureOf(const std::string& path, const std::vector<uint8_t>& state)
{
    // Only a HostError is caught. Any other exception propagates and fails the test.
    try
    {
        WriteStateFileOrKeep(path, state);
    }
    catch (const HostError& error)
    {
        return error.what();
    }
    return std::nullopt;
}

// The temporary folder and the working folder moved into the test's folder
// for the test's span.
class StateKeeping : public HostTestFiles
{
protected:
    // The members are initialized in declaration order. earlier is taken before the constructor
    // changes the working folder.
    StateKeeping() : temporary(directory / "tmp"), working(directory / "work"), earlier(fs::current_path())
    {
        // The previous TMPDIR is saved so the destructor can restore it, or unset it if there was
        // none.
        const char* tmpdir = std::getenv("TMPDIR");
        earlierTmpdir = tmpdir == nullptr ? std::nullopt : std::optional<std::string>(tmpdir);
        fs::create_directory(temporary);
        fs::create_directory(working);
        // With TMPDIR pointing into the test's own folder, kept files can be found and counted
        // there.
        setenv("TMPDIR", temporary.c_str(), 1);
        // Making work the current folder lets the fallback location be checked and confirmed
        // empty.
        fs::current_path(working);
        // A state as the plug-in saves it: the framed document, bypass on.
        EXPECT_EQ(Run({"save-state", PathFor("saved.state"), "--set", "Tape Type=2", "--set", "Bypass=on"}).status, 0);
        // The state is read back as the bytes WriteStateFileOrKeep is given in every test.
        state = ReadStateFile(PathFor("saved.state"));
    }
    // Undoes the constructor's changes to the working folder and TMPDIR, so later tests in the
    // process see them as before.
    ~StateKeeping() override
    {
        fs::current_path(earlier);
        if (earlierTmpdir)
            setenv("TMPDIR", earlierTmpdir->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    fs::path temporary;
    fs::path working;
    fs::path earlier;
    std::optional<std::string> earlierTmpdir;
    std::vector<uint8_t> state;
};

TEST_F(StateKeeping, AWritableTargetGetsTheStateAndNothingElseIsLeft)
{
    // On success nothing is thrown, and the target holds the same bytes as the saved state.
    EXPECT_EQ(FailureOf(PathFor("session.state"), state), std::nullopt);
    EXPECT_EQ(Contents(PathFor("session.state")), Contents(PathFor("saved.state")));
    EXPECT_TRUE(FilesIn(temporary).empty());
    // Both folders stay empty, so a successful write leaves no kept or temporary copy behind.
    EXPECT_TRUE(FilesIn(working).empty());
}

TEST_F(StateKeeping, AFailedTargetLeavesTheStateInTheTemporaryFolderInTheTargetsForm)
{
    // The same state, saved where it can be, gives the bytes each form holds.
    WriteStateFile(PathFor("expected.json"), state);
    struct Case
    {
        std::string target;
        std::string reason;
        std::string keptPattern; // the kept file's name
        std::string keptBytes;
    };
    // A plain file used as a parent folder makes the third target fail with "not a directory".
    std::ofstream(PathFor("plain-file")) << "a file, not a folder";
    // Each kept name is "vellumbra-", the target's stem, a dash and six word characters, followed
    // by the target's extension. The .json target keeps the JSON form, matching expected.json. The
    // other two keep the framed bytes, and the extensionless "take" keeps no extension.
    const Case cases[] = {
        {PathFor("gone/session.state"), "no such file or directory", R"(vellumbra-session-\w{6}\.state)",
         Contents(PathFor("saved.state"))},
        {PathFor("gone/session.json"), "no such file or directory", R"(vellumbra-session-\w{6}\.json)",
         Contents(PathFor("expected.json"))},
        {PathFor("plain-file/take"), "not a directory", R"(vellumbra-take-\w{6})", Contents(PathFor("saved.state"))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        const std::optional<std::string> failure = FailureOf(c.target, state);
        ASSERT_TRUE(failure.has_value());
        const std::string prefix = "cannot write '" + c.target + "': " + c.reason +
                                   "; no output was written, an earlier file of that name is unchanged; "
                                   "the state is kept in '" + temporary.string() + "/";
        // rfind with position 0 can only match at the start, so the result is 0 exactly when the
        // message begins with the prefix.
        ASSERT_EQ(failure->rfind(prefix, 0), 0u) << *failure;
        ASSERT_TRUE(failure->ends_with("'")) << *failure;
        // The kept name lies between the prefix and the closing quote, hence the length minus the
        // prefix minus one.
        const std::string kept = failure->substr(prefix.size(), failure->size() - prefix.size() - 1);
        EXPECT_TRUE(std::regex_match(kept, std::regex(c.keptPattern))) << kept;
        EXPECT_EQ(Contents(temporary / kept), c.keptBytes);
        // A later failure never overwrites a state kept before.
        const std::optional<std::string> again = FailureOf(c.target, state);
        ASSERT_TRUE(again.has_value());
        // The second message names a different kept file, and the first file's bytes are
        // unchanged.
        EXPECT_NE(*again, *failure);
        EXPECT_EQ(Contents(temporary / kept), c.keptBytes);
    }
    // Each of the three cases fails twice and leaves its own file, so six files are expected.
    EXPECT_EQ(FilesIn(temporary).size(), 2 * std::size(cases));
    EXPECT_TRUE(FilesIn(working).empty());
}

TEST_F(StateKeeping, WithoutATemporaryFolderTheWorkingFolderKeepsIt)
{
    // Pointing TMPDIR at a folder that does not exist makes the working folder the only place left
    // to keep the state.
    setenv("TMPDIR", PathFor("no-such-folder").c_str(), 1);
    const std::optional<std::string> failure = FailureOf(PathFor("gone/session.json"), state);
    ASSERT_TRUE(failure.has_value());
    const std::vector<std::string> kept = FilesIn(working);
    ASSERT_EQ(kept.size(), 1u);
    // The message ends with the full path of the one file in the working folder.
    EXPECT_TRUE(failure->ends_with("; the state is kept in '" + (working / kept[0]).string() + "'")) << *failure;
    // Reading the kept file back gives the same state, even though this JSON target keeps the
    // document form.
    EXPECT_EQ(ReadStateFile((working / kept[0]).string()), state);
}

TEST_F(StateKeeping, WhenNoFolderTakesItTheMessageSaysSo)
{
    setenv("TMPDIR", PathFor("no-such-folder").c_str(), 1);
    // The working folder removed under the process: nothing can be made in it.
    fs::remove(working);
    const std::optional<std::string> failure = FailureOf(PathFor("gone/session.json"), state);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(*failure, "cannot write '" + PathFor("gone/session.json") +
                            "': no such file or directory; no output was written, an earlier file of that name is "
                            "unchanged; the state could not be kept in the temporary or the working folder either");
    // Failing to keep the state does not create the working folder again.
    EXPECT_FALSE(fs::exists(working));
}

} // namespace
