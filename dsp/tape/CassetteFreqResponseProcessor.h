#pragma once

#include "dsp/tape/CassetteType1HighSpeed.h"
#include "dsp/tape/CassetteType1LowSpeed.h"
#include "dsp/tape/CassetteType2HighSpeed.h"
#include "dsp/tape/CassetteType2LowSpeed.h"
#include "dsp/tape/CassetteType4HighSpeed.h"
#include "dsp/tape/CassetteType4LowSpeed.h"
#include "dsp/common/HissNoiseGenerator.h"

#include <array>
#include <atomic>

// The tape section's frequency response and hiss. Holds a left and a right
// instance of every tape model, all designed at the current rate, so that a
// change of tape type or speed from the main thread is a single atomic store
// the audio thread picks up at its next block.
class CassetteFreqResponseProcessor
{
public:
    CassetteFreqResponseProcessor();
    CassetteFreqResponseProcessor(const CassetteFreqResponseProcessor&) = delete;
    CassetteFreqResponseProcessor& operator=(const CassetteFreqResponseProcessor&) = delete;

    // Designs all twelve models for rate; filter histories are kept.
    void SetSampleRate(int rate);
    // Selects the models of a TapeType at low or high speed; any other tape
    // type keeps the current selection. Safe while a block is processed.
    void SelectTape(int tapeType, bool highSpeed);
    // Number of channels processed, limited to 0..2 (one left, one right model).
    void SetChannels(int channels);
    // Safe while a block is processed; takes effect at the next block.
    void SetHissEnabled(bool on);
    // Restarts every model's filters from silence; designs, selection and
    // the hiss sequence stay.
    void ClearHistories();
    // Runs each channel through its selected model, then adds tape hiss from one
    // generator shared by the channels (the right channel continues the left
    // channel's sequence). Until a tape is selected the audio passes unchanged.
    void Process(double** channels, int n);

private:
    static constexpr int kMaxChannels = 2;
    static constexpr int kModelCount = 6;
    static constexpr int kNoSelection = -1;

    CassetteType1LowSpeed type1LowSpeed[kMaxChannels];
    CassetteType1HighSpeed type1HighSpeed[kMaxChannels];
    CassetteType2LowSpeed type2LowSpeed[kMaxChannels];
    CassetteType2HighSpeed type2HighSpeed[kMaxChannels];
    CassetteType4LowSpeed type4LowSpeed[kMaxChannels];
    CassetteType4HighSpeed type4HighSpeed[kMaxChannels];
    // Indexed by tapeType * 2 + highSpeed, then channel.
    std::array<std::array<CassetteFreqResponse*, kMaxChannels>, kModelCount> models;
    std::atomic<int> selectedModel{kNoSelection};
    std::atomic<bool> hissEnabled{true};
    int channelCount = 2;
    HissNoiseGenerator hiss;
};
