#pragma once

#include <functional>

#include "host/hosting/RunLoop.h"

// Runs `work` on an audio thread of the host's own while the calling thread,
// the host's main thread, serves the run loop, as hosts do. Returns when the
// work is done, throwing what it threw.
void RunOnAudioThread(RunLoop& loop, const std::function<void()>& work);
