#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/HostTestFiles.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

class EditorCommands : public HostTestFiles
{
protected:
    // Runs the built program with the lines as standard input; answers its
    // exit status, with its output and errors kept in files.
    int RunProgram(const std::string& arguments, const std::string& input, const std::string& environment = "",
                   const std::string& module = VELLUMBRA_MODULE_PATH)
    {
        std::ofstream(PathFor("in.txt")) << input;
        const std::string command = environment + " " + VELLUMBRA_HOST_PATH + " --module " + module +
                                    " " + arguments + " <" + PathFor("in.txt") + " >" + PathFor("out.txt") + " 2>" +
                                    PathFor("err.txt");
        return WEXITSTATUS(std::system(command.c_str()));
    }
    std::vector<std::string> Out() { return Lines(ReadFile(PathFor("out.txt"))); }
    std::string Err() { return ReadFile(PathFor("err.txt")); }
};

// Script texts only: the meters of the idle tick come whenever it runs.
std::vector<std::string> WithoutMeters(const std::vector<std::string>& lines)
{
    std::vector<std::string> kept;
    for (const std::string& line : lines)
    {
        if (!line.starts_with("SCVFD("))
            kept.push_back(line);
    }
    return kept;
}

TEST_F(EditorCommands, BridgeWritesThePageAndSpeaksTheProtocolLineByLine)
{
    const std::string input = "values\n"
                              "loaded\n"
                              "{\"msg\":\"SPVFUI\",\"paramIdx\":10,\"value\":1}\n"
                              "{\"msg\":\"SAMFUI\",\"msgTag\":104,\"ctrlTag\":-1,\"data\":\"eyJhIjoxfQ==\"}\n"
                              "set 9 1\n"
                              "values\n"
                              "close\n"
                              "set 9 0\n"
                              "state\n";
    ASSERT_EQ(RunProgram("bridge --page " + PathFor("page.html") + " --set Routing=1", input), 0) << Err();

    const std::string page = ReadFile(PathFor("page.html"));
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
    EXPECT_TRUE(page.ends_with("</html>\n"));

    const std::vector<std::string> lines = WithoutMeters(Out());
    ASSERT_EQ(lines.size(), 1u + 16 + 16 + 1 + 1 + 1 + 1);
    EXPECT_EQ(lines[0], "// values [1.0,1.0,1.0,1.0,0.0,0.0,0.0,1000.0,0.0,0.0,0.0,0.0,3.0,1.0,1.0,0.0]");
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(lines[1 + i].starts_with("SCMFD(" + std::to_string(i) + ", -1, ")) << lines[1 + i];
    EXPECT_EQ(lines[17 + 14], "SPVFD(14, 1.000000)");
    EXPECT_TRUE(lines[33].starts_with("SAMFD(-2, ")) << lines[33];
    EXPECT_EQ(lines[34], "SPVFD(9, 1.000000)");
    EXPECT_EQ(lines[35], "// values [1.0,1.0,1.0,1.0,0.0,0.0,0.0,1000.0,0.0,1.0,2.0,0.0,3.0,1.0,1.0,0.0]");
    EXPECT_TRUE(lines[36].starts_with("// state {\"params\":[{\"name\":\"Mixer Enabled\",\"value\":1.0}")) << lines[36];
    // What the plug-in itself writes stays off the page's lines.
    EXPECT_THAT(Err(), HasSubstr("json: {\"a\":1}"));
}

TEST_F(EditorCommands, BridgeRunsTheIdleTimerInRealTime)
{
    // A second with the page loaded (counted from when the page is written,
    // whatever the start-up took), then a while with the editor closed.
    const std::string page = PathFor("page.html");
    const std::string command = "(echo loaded; while [ ! -s " + page + " ]; do sleep 0.05; done; sleep 1; echo close; " +
                                "sleep 0.3; echo values) | " + VELLUMBRA_HOST_PATH + " --module " +
                                VELLUMBRA_MODULE_PATH + " bridge --page " + page + " >" + PathFor("out.txt") + " 2>" +
                                PathFor("err.txt");
    ASSERT_EQ(WEXITSTATUS(std::system(command.c_str())), 0) << Err();
    const std::vector<std::string> lines = Out();
    // About twenty ticks of four meters each while open, none once closed.
    const auto meters = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("SCVFD(");
    });
    EXPECT_GE(meters, 4 * 10);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines.back().starts_with("// values ")) << lines.back();
    EXPECT_TRUE(lines[lines.size() - 2].starts_with("SCVFD(3, ")) << lines[lines.size() - 2];
    EXPECT_EQ(WithoutMeters(lines).size(), 34u);
}

TEST_F(EditorCommands, BridgeNeedsAPageAndNamesLinesItDoesNotKnow)
{
    EXPECT_EQ(RunProgram("bridge", ""), 2);
    EXPECT_THAT(Err(), HasSubstr("--page"));
    EXPECT_EQ(RunProgram("bridge --page " + PathFor("page.html"), "bogus\nset 9\n"), 0);
    EXPECT_THAT(Err(), HasSubstr("unknown line 'bogus'"));
    EXPECT_THAT(Err(), HasSubstr("unknown line 'set 9'"));
    EXPECT_TRUE(WithoutMeters(Out()).empty());
}

// Every form answers with the plain values and the state document.
TEST_F(EditorCommands, BridgeAnswersValuesAndStateAlikeInEveryForm)
{
    for (const char* module : {VELLUMBRA_MODULE_PATH, VELLUMBRA_VST2_MODULE_PATH, VELLUMBRA_AAX_MODULE_PATH})
    {
        SCOPED_TRACE(module);
        ASSERT_EQ(RunProgram("bridge --page " + PathFor("page.html") + " --set Routing=1", "values\nstate\n", "",
                             module),
                  0)
            << Err();
        const std::vector<std::string> lines = WithoutMeters(Out());
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "// values [1.0,1.0,1.0,1.0,0.0,0.0,0.0,1000.0,0.0,0.0,0.0,0.0,3.0,1.0,1.0,0.0]");
        EXPECT_TRUE(lines[1].starts_with("// state {\"params\":[{\"name\":\"Mixer Enabled\",\"value\":1.0}")) << lines[1];
        EXPECT_TRUE(lines[1].ends_with("],\"version\":\"1.0.1\"}")) << lines[1];
    }
}

TEST_F(EditorCommands, BridgeFailsWhenThePageCannotBeWritten)
{
    EXPECT_EQ(RunProgram("bridge --page " + PathFor("nodir/page.html"), "values\n"), 1);
    EXPECT_EQ(Lines(Err()).size(), 1u) << Err();
    EXPECT_THAT(Err(), HasSubstr(PathFor("nodir/page.html")));
    EXPECT_TRUE(WithoutMeters(Out()).empty());
}

TEST_F(EditorCommands, EditSaysWhenThereIsNoDisplay)
{
    EXPECT_EQ(RunProgram("edit", "", "env -u DISPLAY -u WAYLAND_DISPLAY"), 1);
    EXPECT_THAT(Err(), HasSubstr("no display is available"));
}

TEST_F(EditorCommands, EditRefusesATargetItCannotWriteBeforeItLooksForADisplay)
{
    std::ofstream(PathFor("plain-file")) << "a file, not a folder";
    ASSERT_EQ(mkfifo(PathFor("pipe").c_str(), 0600), 0);
    struct Case
    {
        std::string target;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {PathFor("no/such/folder/s.state"),
         1,
         "cannot write '" + PathFor("no/such/folder/s.state") + "': no such file or directory"},
        {PathFor("plain-file/s.json"), 1, "cannot write '" + PathFor("plain-file/s.json") + "': not a directory"},
        {directory.string(), 2, "'" + directory.string() + "' is a folder; --save-state wants a file name"},
        // A pipe is written only at the end: the check does not wait for its reader.
        {PathFor("pipe"), 1, "no display is available"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(RunProgram("edit --save-state " + c.target, "", "env -u DISPLAY -u WAYLAND_DISPLAY"), c.status);
        EXPECT_THAT(Lines(Err()), ElementsAre(::testing::StartsWith("vellumbra-host: " + c.message)));
        EXPECT_TRUE(Out().empty());
    }
}

// An X server of the test's own: Xvfb picks a free display and says which
// once it takes clients. Ended with the test.
class OwnDisplay
{
public:
    OwnDisplay()
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        const std::string fd = std::to_string(ready[1]);
        server = fork();
        if (server == 0)
        {
            close(ready[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        char text[16] = {};
        for (size_t got = 0; got + 1 < sizeof text;)
        {
            const ssize_t count = read(ready[0], text + got, sizeof text - 1 - got);
            if (count <= 0 || std::memchr(text, '\n', got + static_cast<size_t>(count)) != nullptr)
                break;
            got += static_cast<size_t>(count);
        }
        close(ready[0]);
        if (text[0] >= '0' && text[0] <= '9')
            name = std::string(":").append(text, std::strcspn(text, "\n"));
    }
    ~OwnDisplay()
    {
        if (server <= 0)
            return;
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    // ":N", or empty when no server started.
    std::string name;

private:
    pid_t server = -1;
};

// Sets an environment variable for the test's span.
class Setting
{
public:
    Setting(const char* name, const std::string& value) : name(name)
    {
        const char* before = std::getenv(name);
        if (before != nullptr)
            earlier = before;
        hadOne = before != nullptr;
        setenv(name, value.c_str(), 1);
    }
    ~Setting()
    {
        if (hadOne)
            setenv(name, earlier.c_str(), 1);
        else
            unsetenv(name);
    }
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

private:
    const char* name;
    std::string earlier;
    bool hadOne = false;
};

// The editor's window once it shows; null before.
GtkWindow* ShownEditorWindow()
{
    GList* windows = gtk_window_list_toplevels();
    GtkWindow* shown = nullptr;
    for (GList* window = windows; window != nullptr; window = window->next)
    {
        const char* title = gtk_window_get_title(GTK_WINDOW(window->data));
        if (title != nullptr && std::string(title) == "Vellumbra" && gtk_widget_get_mapped(GTK_WIDGET(window->data)))
            shown = GTK_WINDOW(window->data);
    }
    g_list_free(windows);
    return shown;
}

// The editor's window in this process, on a display of the tests' own: one
// for the whole run, as GTK keeps the display it first opened.
struct OwnWindowing
{
    static bool Ready()
    {
        static const OwnWindowing windowing;
        EXPECT_FALSE(windowing.display.name.empty()) << "Xvfb is needed (tools/setup installs it)";
        return !windowing.display.name.empty() && gtk_init_check(nullptr, nullptr);
    }

    const OwnDisplay display;
    const Setting x11{"DISPLAY", display.name};
    const Setting x11Only{"GDK_BACKEND", "x11"};
};

// Once the editor's window shows, does `beforeClose` and closes the window
// as its close button would.
gboolean CloseOnceShown(gpointer beforeClose)
{
    GtkWindow* shown = ShownEditorWindow();
    if (shown == nullptr)
        return G_SOURCE_CONTINUE;
    (*static_cast<std::function<void()>*>(beforeClose))();
    gtk_window_close(shown);
    return G_SOURCE_REMOVE;
}

// Once the editor's window shows, sends the process a signal, as Ctrl-C or
// kill would.
gboolean SignalOnceShown(gpointer number)
{
    if (ShownEditorWindow() == nullptr)
        return G_SOURCE_CONTINUE;
    kill(getpid(), *static_cast<int*>(number));
    return G_SOURCE_REMOVE;
}

// Ctrl-C or kill ends the session as closing the window does: the state is
// written, and the status is the signal's, as the shell gives it.
TEST_F(EditorCommands, EditEndedByASignalWritesTheStateAsClosingTheWindowDoes)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the system's web view is not built with the sanitizers";
#else
    ASSERT_TRUE(OwnWindowing::Ready());
    for (int number : {SIGINT, SIGTERM, SIGHUP})
    {
        SCOPED_TRACE(number);
        const std::string target = PathFor("session-" + std::to_string(number) + ".json");
        g_timeout_add(20, &SignalOnceShown, &number);
        std::ostringstream out, err;
        const int status = RunHost({"edit", "--module", VELLUMBRA_MODULE_PATH, "--set", "Tape Type=2",
                                    "--save-state", target},
                                   out, err);
        EXPECT_EQ(status, 128 + number) << err.str();
        EXPECT_EQ(out.str(), "wrote " + target + "\n");
        EXPECT_THAT(ReadFile(target), HasSubstr("\n    {\"name\":\"Tape Type\",\"value\":2.0},\n"));
    }
#endif
}

// The editor's window on a display of the test's own, in this process: the
// target checked before the window opens can still fail when it closes, and
// then the session's state is kept where the message says.
TEST_F(EditorCommands, EditKeepsTheSessionsStateWhenItsTargetFailsAtClose)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the system's web view is not built with the sanitizers";
#else
    ASSERT_TRUE(OwnWindowing::Ready());
    const Setting temporary("TMPDIR", directory.string());

    struct Case
    {
        std::string target;
        bool removeFolderWhileOpen;
        int status;
    };
    const Case cases[] = {
        {PathFor("session/kept.json"), false, 0},
        {PathFor("session/lost.json"), true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        std::filesystem::create_directories(PathFor("session"));
        std::function<void()> beforeClose = [&] {
            if (c.removeFolderWhileOpen)
                std::filesystem::remove_all(PathFor("session"));
        };
        g_timeout_add(20, &CloseOnceShown, &beforeClose);
        std::ostringstream out, err;
        const int status = RunHost({"edit", "--module", VELLUMBRA_MODULE_PATH, "--set", "Tape Type=2",
                                    "--save-state", c.target},
                                   out, err);
        EXPECT_EQ(status, c.status) << err.str();
        std::string saved = c.target;
        if (c.status == 0)
        {
            EXPECT_EQ(out.str(), "wrote " + c.target + "\n");
            EXPECT_EQ(err.str(), "");
        }
        else
        {
            // One line naming the failure and where the state is.
            const std::string prefix = "vellumbra-host: cannot write '" + c.target +
                                       "': no such file or directory; no output was written, an earlier file of "
                                       "that name is unchanged; the state is kept in '" + PathFor("vellumbra-lost-");
            ASSERT_EQ(err.str().rfind(prefix, 0), 0u) << err.str();
            ASSERT_TRUE(err.str().ends_with(".json'\n")) << err.str();
            saved = err.str().substr(prefix.size() - PathFor("vellumbra-lost-").size());
            saved.resize(saved.size() - 2);
            EXPECT_FALSE(std::filesystem::exists(c.target));
        }
        EXPECT_THAT(ReadFile(saved), HasSubstr("\n    {\"name\":\"Tape Type\",\"value\":2.0},\n")) << saved;
    }
#endif
}

} // namespace
