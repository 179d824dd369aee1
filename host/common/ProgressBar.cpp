/*
 * Draws a single terminal line of progress that Update redraws in place, at most once per redraw
 * interval, and that Finish erases. The file-level lineOpen flag is shared by every bar: Draw sets
 * it before printing and Finish clears it after erasing, so LineOpen can tell a signal handler
 * whether its message needs a new line first. The destructor calls Finish, so a bar still drawn is
 * erased when it goes out of scope.
 */
#include "host/common/ProgressBar.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>

namespace {
// Drawn on the audio thread, read in a signal handler on any.
std::atomic<bool> lineOpen{false};
// The flag is read from a signal handler, where only lock-free atomics may be touched, so the
// build stops if this one would need a lock.
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");
constexpr int kBarWidth = 40;
constexpr double kLongFileSeconds = 10.0;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
} // namespace

// totalFrames is raised to at least 1, so Draw's division stays finite even for an empty input.
ProgressBar::ProgressBar(std::FILE* out, int64_t totalFrames, int sampleRate, bool enabled)
    : out(out), totalFrames(std::max<int64_t>(totalFrames, 1)), sampleRate(sampleRate), enabled(enabled)
{
}

ProgressBar::~ProgressBar()
{
    Finish();
}

bool ProgressBar::LineOpen()
{
    return lineOpen.load();
}

bool ProgressBar::WantedFor(std::FILE* out, int64_t totalFrames, int sampleRate)
{
    // The sampleRate check guards the division; for example, 441000 frames at 44100 Hz is exactly
    // 10 s and qualifies.
    return isatty(fileno(out)) != 0 && sampleRate > 0 &&
           static_cast<double>(totalFrames) / sampleRate >= kLongFileSeconds;
}

void ProgressBar::Update(int64_t framesDone)
{
    if (!enabled)
        return;
    const auto now = std::chrono::steady_clock::now();
    // The first call always draws because drawn is still false; later calls within 100 ms of the
    // last draw return without drawing.
    if (drawn && now - lastDraw < kRedrawInterval)
        return;
    lastDraw = now;
    Draw(framesDone);
}

void ProgressBar::Draw(int64_t framesDone)
{
    const double fraction =
        std::clamp(static_cast<double>(framesDone) / static_cast<double>(totalFrames), 0.0, 1.0);
    // With a fraction of 0.5, 20 of the 40 cells are '#'. Truncation means the bar is full only at
    // exactly 100%.
    const int filled = static_cast<int>(fraction * kBarWidth);
    const std::string bar = std::string(static_cast<size_t>(filled), '#') +
                            std::string(static_cast<size_t>(kBarWidth - filled), '.');
    // Open before the bar shows: an interruption may come the moment it does.
    lineOpen.store(true);
    std::fprintf(out, "\r[%s] %3d%%  %.1f / %.1f s", bar.c_str(), static_cast<int>(fraction * 100.0),
                 static_cast<double>(framesDone) / sampleRate, static_cast<double>(totalFrames) / sampleRate);
    std::fflush(out);
    drawn = true;
}

void ProgressBar::Finish()
{
    if (!drawn)
        return;
    // Erase the bar so the summary line starts on a clean line.
    std::fprintf(out, "\r\033[K");
    std::fflush(out);
    drawn = false;
    lineOpen.store(false);
}
