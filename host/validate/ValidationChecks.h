#pragma once

#include "host/validate/ValidationContext.h"

// The checks of `vellumbra-host validate`, each reporting one line; each
// runs in Validate.cpp's list, in the order given there.

// Audio: every rate from 8000 to 384000 Hz and odd ones processes to finite
// output, rates the plug-in cannot serve are refused; block sizes 1 to 8192
// and random ones, 0 frames included; every parameter fuzzed every block;
// silence in gives neither NaN, infinity nor subnormal numbers out, and costs
// no more than a signal (a lost flush of subnormal numbers shows as time);
// a NaN or infinite input sample gives what 0 in its place gives.
void CheckSampleRates(ValidationContext& context);
void CheckBlockSizes(ValidationContext& context);
void CheckParameterFuzz(ValidationContext& context);
void CheckSilence(ValidationContext& context);
void CheckSilenceCost(ValidationContext& context);
void CheckNonFiniteInput(ValidationContext& context);

// Every parameter's current value sent again, as automation and through the
// controller, changes no output sample.
void CheckParameterResend(ValidationContext& context);

// State: saved, restored and saved again byte for byte; random, mutated and
// cut states are taken whole or not at all: a refused one changes neither
// the state saved next nor a sample of the output. The VST2 form's program
// and bank chunks go through its own entry, as a VST2 host hands them over
// (no line for a module without that entry).
void CheckStateRoundTrip(ValidationContext& context);
void CheckStateFuzz(ValidationContext& context);
void CheckVst2Chunks(ValidationContext& context);

// Two instances processing at once on two threads give what each gives.
void CheckTwoThreads(ValidationContext& context);

// A latency change made on the audio thread reaches the host, through the
// run loop the host serves on its main thread.
void CheckLatencyReachesHost(ValidationContext& context);

// An instance made on a loader thread that has ended: a latency change made
// on another thread is current when the host resumes on its main thread, in
// every form, and in the VST2 form's initialDelay for a host that never idles
// (no line for a module without a VST2 entry).
void CheckLatencyAtResume(ValidationContext& context);
void CheckVst2LatencyAtResume(ValidationContext& context);

// The idle timer ticks on the main thread once per 50 ms (within 10%) of the
// wake-ups the host's run loop actually gave, with the editor open and
// without one: a loop made late by a busy machine owes fewer ticks.
void CheckIdleTimer(ValidationContext& context);

// A host's parameter changes made on another thread than the main thread,
// with the editor open: what follows from them (another parameter moved, the
// page told, the host told) reaches the page and the host on the main thread
// only, by the next tick, and nothing is allocated on the setting thread.
void CheckParameterThread(ValidationContext& context);

// No heap call in any block that any check above processed.
void CheckHeapCalls(ValidationContext& context);
