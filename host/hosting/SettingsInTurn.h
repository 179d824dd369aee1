#pragma once

#include "host/hosting/HostedPlugin.h"
#include "host/hosting/RunLoop.h"

// Sets up and starts processing, then applies the settings the plug-in
// holds one after another, as a user moving the controls: each reaches the
// controller on the main thread and the processor with a call of its own on
// the audio thread before the next is made, so what one setting makes of the
// others (the gain compensation) follows the order given. When this returns,
// what the plug-in made of them (a new latency) has reached the host: one
// main-thread call of the plug-in's brings it. Throws HostError as
// HostedPlugin::StartProcessing does.
void StartProcessingWithSettings(RunLoop& loop, HostedPlugin& plugin, double sampleRate, int channels,
                                 int maxBlockSize);
