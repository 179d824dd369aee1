#include "host/EditCommand.h"

#include <gtk/gtk.h>

#include "host/HostError.h"
#include "host/HostedEditor.h"
#include "host/PendingFile.h"
#include "host/RealTimePlayer.h"
#include "host/SettingsInTurn.h"
#include "host/StateFile.h"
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

} // namespace

void RunEditCommand(const HostOptions& options, RunLoop& loop, HostedPlugin& plugin, std::ostream& out)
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
        gtk_main();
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
}
