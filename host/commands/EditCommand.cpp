#include "host/commands/EditCommand.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <unistd.h>

#include <array>

#include "host/common/HostError.h"
#include "host/hosting/HostedEditor.h"
#include "host/common/PendingFile.h"
#include "host/commands/RealTimePlayer.h"
#include "host/hosting/SettingsInTurn.h"
#include "host/states/StateFile.h"
#include "platform/webview/gtk/GtkWebView.h"

namespace {

// How often the window's loop looks for due timers of the run loop.
constexpr guint kTimerCheckMs = 5;

gboolean FireDueTimers(gpointer loop)
{
    static_cast<RunLoop*>(loop)->FireDueTimers();
    return G_SOURCE_CONTINUE;
}

// The editor's window: the view follows the window's size, and closing the
// window removes the view and ends the loop.
struct EditorWindow
{
    GtkWidget* window = nullptr;
    HostedEditor* editor = nullptr;
    int width = 0;
    int height = 0;

    static gboolean Configured(GtkWidget*, GdkEventConfigure* event, gpointer self)
    {
        auto* w = static_cast<EditorWindow*>(self);
        if (event->width != w->width || event->height != w->height)
        {
            w->width = event->width;
            w->height = event->height;
            w->editor->Resized(w->width, w->height);
        }
        return FALSE;
    }

    static gboolean CloseRequested(GtkWidget*, GdkEvent*, gpointer self)
    {
        static_cast<EditorWindow*>(self)->editor->Close();
        gtk_main_quit();
        return TRUE; // destroyed after the loop
    }
};

// The signals that end a session from outside, as closing its window does.
constexpr std::array kEndingSignals = {SIGINT, SIGTERM, SIGHUP};
// Where the signal handler puts the signal's number for the window's loop.
volatile sig_atomic_t signalPipe = -1;

void NoteEndingSignal(int number)
{
    const char byte = static_cast<char>(number);
    if (write(signalPipe, &byte, 1) < 0)
    {
        // The pipe is full: a signal is waiting to be taken already.
    }
}

// While it lives, an ending signal closes the editor and ends the window's
// loop instead of the program; the earlier handlers come back after.
class EndingSignals
{
public:
    explicit EndingSignals(HostedEditor& editor) : editor(editor)
    {
        if (pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        signalPipe = ends[1];
        watch = g_unix_fd_add(ends[0], G_IO_IN, &EndingSignals::Taken, this);
        for (size_t k = 0; k < kEndingSignals.size(); ++k)
        {
            // A signal the caller ignores (nohup, a background job) stays ignored.
            if (sigaction(kEndingSignals[k], nullptr, &earlier[k]) != 0 || earlier[k].sa_handler == SIG_IGN)
                continue;
            struct sigaction action = {};
            action.sa_handler = NoteEndingSignal;
            sigemptyset(&action.sa_mask);
            sigaction(kEndingSignals[k], &action, nullptr);
            installed[k] = true;
        }
    }
    ~EndingSignals()
    {
        for (size_t k = 0; k < kEndingSignals.size(); ++k)
        {
            if (installed[k])
                sigaction(kEndingSignals[k], &earlier[k], nullptr);
        }
        if (watch != 0)
            g_source_remove(watch);
        signalPipe = -1;
        for (const int end : ends)
        {
            if (end >= 0)
                close(end);
        }
    }
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

    // The signal that ended the session; 0 when the window was closed.
    int Received() const { return received; }

private:
    static gboolean Taken(gint descriptor, GIOCondition, gpointer self)
    {
        auto* signals = static_cast<EndingSignals*>(self);
        char number = 0;
        if (read(descriptor, &number, 1) == 1 && signals->received == 0)
        {
            signals->received = number;
            signals->editor.Close();
            gtk_main_quit();
        }
        return G_SOURCE_CONTINUE;
    }

    HostedEditor& editor;
    std::array<int, 2> ends = {-1, -1};
    guint watch = 0;
    std::array<struct sigaction, kEndingSignals.size()> earlier{};
    std::array<bool, kEndingSignals.size()> installed{};
    int received = 0;
};

} // namespace

int RunEditCommand(const HostOptions& options, RunLoop& loop, HostedPlugin& plugin, std::ostream& out)
{
    // Before the window opens: a session's edits must not meet a target that
    // cannot be written only when it ends.
    if (!options.stateToSave.empty())
        PendingFile::CheckWritable(options.stateToSave);
    if (!gtk_init_check(nullptr, nullptr))
    {
        throw HostError("no display is available: 'edit' opens a window (on a machine without one, "
                        "'bridge' shows the editor's page elsewhere)");
    }
    LoopSignal signal = LoadLoopSignal(options.inputPath);
    const int channels = static_cast<int>(signal.channels.size());
    StartProcessingWithSettings(loop, plugin, signal.sampleRate, channels, options.blockSize);
    RealTimePlayer player(plugin.Processor(), std::move(signal), options.blockSize);

    EditorWindow state;
    int ending = 0;
    state.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(state.window), plugin.Description().name.c_str());
    {
        webview::GtkWebViewFactory parent(state.window);
        HostedEditor editor(plugin.Controller(), [&state](int width, int height) {
            gtk_window_resize(GTK_WINDOW(state.window), width, height);
        });
        state.editor = &editor;
        editor.Size(state.width, state.height);
        gtk_window_set_default_size(GTK_WINDOW(state.window), state.width, state.height);
        // A view the host may not resize keeps the size it asks for; one it
        // may resize, within the sizes it takes.
        gtk_window_set_resizable(GTK_WINDOW(state.window), editor.CanResize());
        GdkGeometry limits{};
        editor.SizeLimits(limits.min_width, limits.min_height, limits.max_width, limits.max_height);
        gtk_window_set_geometry_hints(GTK_WINDOW(state.window), nullptr, &limits,
                                      static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
        g_signal_connect(state.window, "configure-event", G_CALLBACK(&EditorWindow::Configured), &state);
        g_signal_connect(state.window, "delete-event", G_CALLBACK(&EditorWindow::CloseRequested), &state);
        editor.Open(parent);
        gtk_widget_show_all(state.window);
        const guint timers = g_timeout_add(kTimerCheckMs, &FireDueTimers, &loop);
        {
            const EndingSignals signals(editor);
            gtk_main();
            ending = signals.Received();
        }
        g_source_remove(timers);
        editor.Close();
        g_signal_handlers_disconnect_by_data(state.window, &state);
    }
    gtk_widget_destroy(state.window);

    if (!options.stateToSave.empty())
    {
        WriteStateFileOrKeep(options.stateToSave, plugin.SaveState(), plugin.Bypassed());
        out << "wrote " << options.stateToSave << "\n";
    }
    return ending == 0 ? 0 : 128 + ending;
}
