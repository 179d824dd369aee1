/*
 * Runs OfflineRenderer on in-memory audio with a processor that delays every channel by a fixed
 * number of frames and reports that delay as its latency. When the renderer drops the reported
 * latency from the front and feeds enough frames to flush it, the sink holds the input ramp
 * exactly, followed by zeros for the tail. The processor records each block size it is given, so
 * the test can also check that blocks are never empty or larger than the configured size. A second
 * test reads the input and output peaks that the renderer collects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/commands/OfflineRenderer.h"
#include "tests/host/MemoryAudio.h"

namespace {

// A processor that delays its input by a fixed number of frames and reports
// that as its latency, like a plug-in with a look-ahead.
class DelayProcessor : public vst3::IAudioProcessor
{
public:
    // Each channel gets a delay line of `delay` zeros; a delay of 0 leaves the lines empty and
    // process copies input to output.
    DelayProcessor(int channels, uint32_t delay)
        : lines(static_cast<size_t>(channels), std::vector<double>(delay))
    {
    }

    vst3::tresult queryInterface(const vst3::TUID&, void** object) override
    {
        *object = nullptr;
        return vst3::kNoInterface;
    }
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }
    vst3::tresult setBusArrangements(vst3::SpeakerArrangement*, vst3::int32, vst3::SpeakerArrangement*,
                                     vst3::int32) override
    {
        return vst3::kResultOk;
    }
    vst3::tresult canProcessSampleSize(vst3::int32) override { return vst3::kResultOk; }
    // Latency is the length of the first line, so at least one channel is required.
    vst3::uint32 getLatencySamples() override { return static_cast<vst3::uint32>(lines[0].size()); }
    vst3::tresult setupProcessing(vst3::ProcessSetup&) override { return vst3::kResultOk; }
    vst3::tresult setProcessing(vst3::TBool) override { return vst3::kResultOk; }
    vst3::uint32 getTailSamples() override { return 0; }

    vst3::tresult process(vst3::ProcessData& data) override
    {
        // Every block size is kept so the test can bound it between 1 and the configured block.
        blockSizes.push_back(data.numSamples);
        for (size_t channel = 0; channel < lines.size(); ++channel)
        {
            std::vector<double>& line = lines[channel];
            for (int frame = 0; frame < data.numSamples; ++frame)
            {
                const double in = data.inputs[0].channelBuffers64[channel][frame];
                double out = in;
                if (!line.empty())
                {
                    // The front of the line is the oldest sample; rotating left and storing the
                    // new one at the back gives output 0, 0, 0, x0 for inputs x0..x3 with a delay
                    // of 3.
                    out = line.front();
                    std::rotate(line.begin(), line.begin() + 1, line.end());
                    line.back() = in;
                }
                data.outputs[0].channelBuffers64[channel][frame] = out;
            }
        }
        return vst3::kResultOk;
    }

    std::vector<std::vector<double>> lines;
    std::vector<int> blockSizes;
};

std::vector<std::vector<double>> Ramp(int channels, int frames)
{
    std::vector<std::vector<double>> samples(static_cast<size_t>(channels),
                                             std::vector<double>(static_cast<size_t>(frames)));
    for (int channel = 0; channel < channels; ++channel)
    {
        for (int frame = 0; frame < frames; ++frame)
            samples[channel][frame] = (frame + 1) * (channel == 0 ? 1e-4 : -1e-4);
    }
    return samples;
}

TEST(OfflineRendererTest, OutputLinesUpWithTheInputAndCarriesTheTail)
{
    struct Case
    {
        int frames;
        int block;
        uint32_t latency;
        int64_t tail;
    };
    // The cases cover no latency, a block larger than the input (3 frames, block 512), an exact
    // single block, one-frame blocks, zero input frames with a tail, and a latency (300) larger
    // than the block (256).
    const Case cases[] = {
        {1000, 64, 0, 0}, {1000, 64, 5, 0}, {1000, 100, 5, 37}, {3, 512, 5, 0},
        {512, 512, 5, 0}, {700, 1, 3, 2},   {0, 64, 5, 10},     {1024, 256, 300, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "frames " << c.frames << " block " << c.block << " latency "
                                        << c.latency << " tail " << c.tail);
        DelayProcessor processor(2, c.latency);
        MemoryAudioSource source(Ramp(2, c.frames));
        MemoryAudioSink sink(2);
        OfflineRenderer renderer(processor, {2, c.block, c.latency, c.tail});
        const OfflineRenderer::Result result = renderer.Render(source, sink);

        EXPECT_EQ(result.inputFrames, c.frames);
        // The latency frames are not counted: the output holds exactly the input length plus the
        // tail.
        EXPECT_EQ(result.outputFrames, c.frames + c.tail);
        ASSERT_EQ(sink.Samples()[0].size(), static_cast<size_t>(c.frames + c.tail));
        const auto expected = Ramp(2, c.frames);
        for (int channel = 0; channel < 2; ++channel)
        {
            for (int frame = 0; frame < c.frames; ++frame)
            {
                ASSERT_EQ(sink.Samples()[channel][frame], expected[channel][frame]) << "frame " << frame;
            }
            for (int64_t frame = c.frames; frame < c.frames + c.tail; ++frame)
            {
                // After the compensated input, only the requested tail follows, and it must be
                // silent because this processor adds nothing of its own.
                ASSERT_EQ(sink.Samples()[channel][frame], 0.0) << "tail frame " << frame;
            }
        }
        for (int size : processor.blockSizes)
        {
            EXPECT_GT(size, 0);
            EXPECT_LE(size, c.block);
        }
    }
}

TEST(OfflineRendererTest, PeaksOfInputAndOutput)
{
    DelayProcessor processor(2, 5);
    MemoryAudioSource source(Ramp(2, 100));
    MemoryAudioSink sink(2);
    const auto result = OfflineRenderer(processor, {2, 32, 5, 0}).Render(source, sink);
    // The 100-frame ramp peaks at 100 x 1e-4 = 0.01, and the negative channel's peak magnitude is
    // also 0.01.
    EXPECT_DOUBLE_EQ(result.input.Peaks()[0], 0.01);
    EXPECT_DOUBLE_EQ(result.input.Peaks()[1], 0.01);
    // The output peak reaches 0.01 only if the renderer flushes the last input sample out of the
    // 5-frame delay.
    EXPECT_DOUBLE_EQ(result.output.Peaks()[0], 0.01);
}

} // namespace
