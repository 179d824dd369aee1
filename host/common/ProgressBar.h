#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

// A one-line progress bar redrawn in place on a terminal. Draws at most ten
// times a second and clears its line when finished.
class ProgressBar
{
public:
    ProgressBar(std::FILE* out, int64_t totalFrames, int sampleRate, bool enabled);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Whether a bar makes sense by default: a terminal, and a file long enough
    // to wait for.
    static bool WantedFor(std::FILE* out, int64_t totalFrames, int sampleRate);
    // Whether a bar is drawn and its line not ended: a message then needs a
    // line of its own. Safe in a signal handler.
    static bool LineOpen();

    void Update(int64_t framesDone);
    void Finish();

private:
    void Draw(int64_t framesDone);

    std::FILE* out;
    int64_t totalFrames;
    int sampleRate;
    bool enabled;
    bool drawn = false;
    std::chrono::steady_clock::time_point lastDraw{};
};
