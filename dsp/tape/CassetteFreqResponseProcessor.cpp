/*
 * Keeps six tape models per channel, all designed together, and filters each block through the
 * pair that an atomic index picks. SelectTape maps a tape type and speed to that index. Process
 * reads the index once per block, filters one or two channels, then adds hiss at each chosen
 * model's level.
 */
#include "dsp/tape/CassetteFreqResponseProcessor.h"

#include "dsp/tape/TapeType.h"

#include <algorithm>

CassetteFreqResponseProcessor::CassetteFreqResponseProcessor()
{
    // Fills the table in the order SelectTape indexes it: for each tape type, low speed and then
    // high speed.
    for (int channel = 0; channel < kMaxChannels; ++channel)
    {
        models[0][channel] = &type1LowSpeed[channel];
        models[1][channel] = &type1HighSpeed[channel];
        models[2][channel] = &type2LowSpeed[channel];
        models[3][channel] = &type2HighSpeed[channel];
        models[4][channel] = &type4LowSpeed[channel];
        models[5][channel] = &type4HighSpeed[channel];
    }
}

void CassetteFreqResponseProcessor::SetSampleRate(int rate)
{
    for (auto& pair : models)
    {
        for (CassetteFreqResponse* model : pair)
            model->SetSampleRate(rate);
    }
}

void CassetteFreqResponseProcessor::ClearHistories()
{
    for (auto& pair : models)
    {
        for (CassetteFreqResponse* model : pair)
            model->ClearHistories();
    }
}

void CassetteFreqResponseProcessor::SelectTape(int tapeType, bool highSpeed)
{
    if (tapeType < kTapeTypeI || tapeType > kTapeTypeIV)
        return;
    // Type IV (2) at high speed gives 2 * 2 + 1 = 5, the type4HighSpeed pair; the range check
    // above keeps the index within 0..5.
    selectedModel.store(tapeType * 2 + (highSpeed ? 1 : 0));
}

void CassetteFreqResponseProcessor::SetChannels(int channels)
{
    // A request for 6 channels processes 2, and a negative one processes none.
    channelCount = std::clamp(channels, 0, kMaxChannels);
}

void CassetteFreqResponseProcessor::SetHissEnabled(bool on)
{
    hissEnabled.store(on);
}

void CassetteFreqResponseProcessor::Process(double** channels, int n)
{
    // Read once, so both channels of a block run the same tape.
    const int selection = selectedModel.load();
    // A zero or negative n returns here, just as when no tape is selected.
    if (selection == kNoSelection || n <= 0)
        return;
    const bool addHiss = hissEnabled.load();
    auto& selected = models[selection];
    // The channels' filters are independent of each other and of the hiss, so
    // a stereo block filters both channels in one pass before the hiss.
    if (channelCount == 2)
        CassetteFreqResponse::ProcessPair(*selected[0], *selected[1], channels[0], channels[1], n);
    else if (channelCount == 1)
        selected[0]->Process(channels[0], n);
    if (!addHiss)
        return;
    // Each channel gets hiss at its own model's level; with channelCount 0 nothing is filtered and
    // no hiss is added.
    for (int channel = 0; channel < channelCount; ++channel)
        hiss.AddHiss(channels[channel], n, selected[channel]->GetHissLevel());
}
