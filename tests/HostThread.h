#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A thread of a test host (a loader, an audio thread) that runs the calls it
// is given one at a time, each to its end before Run returns, and lives until
// the object goes: the instance a test makes on it keeps a live creator.
class HostThread
{
public:
    HostThread() : thread([this] { Serve(); }) {}
    ~HostThread()
    {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        thread.join();
    }
    HostThread(const HostThread&) = delete;
    HostThread& operator=(const HostThread&) = delete;

    void Run(std::function<void()> call)
    {
        std::unique_lock lock(mutex);
        work = std::move(call);
        changed.notify_all();
        changed.wait(lock, [this] { return !work; });
    }
    std::thread::id Id() const { return thread.get_id(); }

private:
    void Serve()
    {
        std::unique_lock lock(mutex);
        while (true)
        {
            changed.wait(lock, [this] { return stopping || work; });
            if (!work)
                return;
            lock.unlock();
            work();
            lock.lock();
            work = nullptr;
            changed.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> work;
    bool stopping = false;
    std::thread thread;
};
