#pragma once

#include <atomic>
#include <thread>

namespace iplug {

// Which thread, if any, is inside one of the host's main-thread entries of
// one instance now (set-up, suspend and resume, state, editor, idle, the
// page's messages, the editor's timer). Hosts call those only from their main
// (UI) thread, so being inside one is what makes a thread the main thread,
// whichever thread made the instance: hosts make instances on loader threads
// that end, and a thread's id is handed on. Entries nest (the host calls back
// into the plug-in from its callbacks). No thread-local storage: reading the
// mark allocates nothing on any thread.
class MainThreadMark
{
public:
    // False, and nothing marked, while another thread is inside.
    bool Enter()
    {
        const std::thread::id self = std::this_thread::get_id();
        std::thread::id none;
        if (thread.load() != self && !thread.compare_exchange_strong(none, self))
            return false;
        ++depth;
        return true;
    }
    // After an Enter that answered true, on its thread.
    void Leave()
    {
        if (--depth == 0)
            thread.store(std::thread::id());
    }
    bool IsInside() const { return thread.load() == std::this_thread::get_id(); }

private:
    std::atomic<std::thread::id> thread{};
    // Only the thread inside touches it.
    int depth = 0;
};

} // namespace iplug
