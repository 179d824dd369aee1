/*
 * Runs the work on a new thread while the caller serves the run loop, then joins it and rethrows
 * any exception it caught on the caller's thread.
 */
#include "host/hosting/AudioThread.h"

#include <atomic>
#include <exception>
#include <thread>

void RunOnAudioThread(RunLoop& loop, const std::function<void()>& work)
{
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    std::thread audio([&] {
        try
        {
            work();
        }
        catch (...)
        {
            failure = std::current_exception();
        }
        // done is stored before Wake, so the woken loop's predicate sees it.
        done.store(true);
        loop.Wake();
    });
    loop.RunUntil([&done] { return done.load(); });
    audio.join();
    if (failure)
        std::rethrow_exception(failure);
}
