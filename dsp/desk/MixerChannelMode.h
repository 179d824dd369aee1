#pragma once

// Voicing of a desk channel's drive stage. Other values run the channel
// without trim and without a curve.
enum MixerChannelMode : int
{
    kMixerModeSoftClip = 0,        // trim, then the limited soft clip
    kMixerModeEmphasisedDrive = 1, // emphasised clip, trim, offset soft clip, +1.97 dB
    kMixerModeTableShaper = 2,     // trim; the table shaper's curves are not built
};
