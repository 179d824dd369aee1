/*
 * Tests the VST3 entry points: the factory from GetPluginFactory, its class record, its reference
 * counting, including when several threads ask for it or release it at once, and instances made
 * through it. The Vst3Instance fixture creates, queries and initializes an instance the way a host
 * does. Its tests cover the parameter list and the value text, the layout of the state stream,
 * which streams setState refuses without changing anything, refused processing set-ups, and a
 * state thread running alongside an audio thread. FieldText checks that the fixed character fields
 * of the factory and class records are zero-padded after their text.
 */
#include "formats/vst3/Vst3Factory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/vst3/IAudioProcessor.h"
#include "platform/vst3/IComponent.h"
#include "platform/vst3/IEditController.h"
#include "platform/vst3/IPtr.h"
#include "platform/vst3/MemoryStream.h"
#include "platform/vst3/ParameterChanges.h"
#include "platform/vst3/Utf16.h"

namespace {

using vst3::IPtr;

// A character field: its text, and nothing but zeros behind it.
template <size_t N> std::string FieldText(const char (&field)[N])
{
    // strnlen stops at N, so a field filled to the end with no terminator still reads. With "abc"
    // in char[8], bytes 3 to 7 must all be zero.
    const size_t length = strnlen(field, N);
    for (size_t i = length; i < N; ++i)
        EXPECT_EQ(field[i], 0) << "byte " << i << " behind \"" << std::string(field, length) << "\"";
    return std::string(field, length);
}

IPtr<vst3::IPluginFactory> Factory()
{
    // Adopt takes over the reference GetPluginFactory adds, so the IPtr's release balances it.
    return IPtr<vst3::IPluginFactory>::Adopt(GetPluginFactory());
}

TEST(Vst3Factory, ClassIdInThisPlatformsByteOrder)
{
    // Vst3ClassUid must equal this sixteen-byte table exactly.
    const vst3::TUID expected = {0xF2, 0xAE, 0xE7, 0x0D, 0x00, 0xDE, 0x4F, 0x4E,
                                 'Z',  'v',  'l',  'r',  'y',  '0',  'w',  'N'};
    EXPECT_EQ(Vst3ClassUid, expected);
}

TEST(Vst3Factory, OneClassWithThePluginsRecord)
{
    // The class record with subcategories and version comes only through IPluginFactory2, so the
    // factory must answer that query.
    auto factory = IPtr<vst3::IPluginFactory2>::Query(Factory().get());
    ASSERT_TRUE(factory);
    vst3::PFactoryInfo factoryInfo{};
    ASSERT_EQ(factory->getFactoryInfo(&factoryInfo), vst3::kResultOk);
    EXPECT_EQ(FieldText(factoryInfo.vendor), "Zelvar");
    EXPECT_EQ(FieldText(factoryInfo.url), "");
    EXPECT_EQ(FieldText(factoryInfo.email), "");
    EXPECT_EQ(factoryInfo.flags, 16);

    // Exactly one class; getClassInfo and getClassInfo2 for it must agree on id and name.
    ASSERT_EQ(factory->countClasses(), 1);
    vst3::PClassInfo2 info{};
    ASSERT_EQ(factory->getClassInfo2(0, &info), vst3::kResultOk);
    EXPECT_EQ(info.cid, Vst3ClassUid);
    EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
    EXPECT_EQ(FieldText(info.category), "Audio Module Class");
    EXPECT_EQ(FieldText(info.name), "Vellumbra");
    EXPECT_EQ(info.classFlags, 2u);
    EXPECT_EQ(FieldText(info.subCategories), "Fx|Dynamics");
    EXPECT_EQ(FieldText(info.vendor), "");
    EXPECT_EQ(FieldText(info.version), "1.0.1");
    EXPECT_EQ(FieldText(info.sdkVersion), "VST 3.7.7");

    vst3::PClassInfo basic{};
    ASSERT_EQ(factory->getClassInfo(0, &basic), vst3::kResultOk);
    EXPECT_EQ(basic.cid, Vst3ClassUid);
    EXPECT_EQ(FieldText(basic.name), "Vellumbra");
}

// Each GetPluginFactory call adds a reference to the one live factory. Trace: two calls make 2,
// addRef makes 3, and three releases go 2, 1, 0. After that, asking again gives a factory counted
// from 1 that still creates instances.
TEST(Vst3Factory, OneFactoryWhileHeldAFreshOneAfterTheLastRelease)
{
    vst3::IPluginFactory* first = GetPluginFactory();
    vst3::IPluginFactory* second = GetPluginFactory();
    EXPECT_EQ(first, second);
    // Two references from the two calls, one more now.
    EXPECT_EQ(first->addRef(), 3u);
    EXPECT_EQ(first->release(), 2u);
    EXPECT_EQ(second->release(), 1u);
    EXPECT_EQ(first->release(), 0u);

    auto again = Factory();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->addRef(), 2u); // a new count: this factory has one holder
    again->release();
    EXPECT_EQ(again->countClasses(), 1);
    void* object = nullptr;
    // The created component comes with a reference of its own, which the test releases.
    ASSERT_EQ(again->createInstance(Vst3ClassUid, vst3::IComponent::iid, &object), vst3::kResultOk);
    static_cast<vst3::IComponent*>(object)->release();
}

TEST(Vst3Factory, TwoThreadsAskingAtOnceGetOneFactory)
{
    for (int round = 0; round < 50; ++round)
    {
        // The latch lets both threads call at the same moment; fifty rounds give a race many
        // chances to show. Each call holds a reference, so the two releases count down 1 then 0.
        std::latch start(2);
        vst3::IPluginFactory* got[2] = {};
        auto ask = [&](int i) {
            start.arrive_and_wait();
            got[i] = GetPluginFactory();
        };
        std::thread first(ask, 0), second(ask, 1);
        first.join();
        second.join();
        ASSERT_EQ(got[0], got[1]);
        EXPECT_EQ(got[0]->release(), 1u);
        EXPECT_EQ(got[1]->release(), 0u);
    }
}

// One thread drops the last reference while another asks. The factory handed out must answer
// countClasses and be counted at 1, whether it is the old one or a new one.
TEST(Vst3Factory, AskingWhileTheLastReferenceGoesGivesAWorkingFactory)
{
    for (int round = 0; round < 50; ++round)
    {
        vst3::IPluginFactory* held = GetPluginFactory();
        std::latch start(2);
        std::thread releaser([&] {
            start.arrive_and_wait();
            held->release();
        });
        start.arrive_and_wait();
        auto asked = Factory();
        releaser.join();
        ASSERT_TRUE(asked);
        EXPECT_EQ(asked->countClasses(), 1);
        EXPECT_EQ(asked->addRef(), 2u) << "the factory handed out must be held by this caller alone";
        asked->release();
    }
}

// Queried for IAudioProcessor, the created object answers at its own address. The query adds a
// reference, so two releases bring the count to 0.
TEST(Vst3Factory, CreateFunctionAnswersTheProcessorInterface)
{
    vst3::FUnknown* instance = CreateVst3Instance(nullptr);
    void* processor = nullptr;
    ASSERT_EQ(instance->queryInterface(vst3::IAudioProcessor::iid, &processor), vst3::kResultOk);
    EXPECT_EQ(processor, static_cast<void*>(instance));
    static_cast<vst3::IAudioProcessor*>(processor)->release();
    EXPECT_EQ(instance->release(), 0u);
}

// An instance created through the factory, as a host creates it.
class Vst3Instance : public ::testing::Test
{
protected:
    // Adopt takes the reference that createInstance returns. The controller is queried from the
    // component, so one object serves both. The temporary factory is released at the end of its
    // statement while the instance remains.
    Vst3Instance()
    {
        void* object = nullptr;
        EXPECT_EQ(Factory()->createInstance(Vst3ClassUid, vst3::IComponent::iid, &object), vst3::kResultOk);
        component = IPtr<vst3::IComponent>::Adopt(static_cast<vst3::IComponent*>(object));
        controller = IPtr<vst3::IEditController>::Query(component.get());
        component->initialize(nullptr);
    }
    ~Vst3Instance() override { component->terminate(); }

    std::string Text(vst3::ParamID id, double normalized)
    {
        // Zero-filled first, so if the call writes nothing the text is empty.
        vst3::String128 text{};
        controller->getParamStringByValue(id, normalized, text);
        return vst3::String128ToUtf8(text);
    }

    IPtr<vst3::IComponent> component;
    IPtr<vst3::IEditController> controller;
};

TEST_F(Vst3Instance, SeventeenParametersBypassFirst)
{
    // Parameter 0 has id 65536 and every later index has id index-1, so for example "Input Gain"
    // at index 5 has id 4. Five entries (0, 10, 11, 13, 15) are lists, and every one can be
    // automated.
    ASSERT_EQ(controller->getParameterCount(), 17);
    const char* names[] = {
        "Bypass",          "Mixer Enabled", "Tape Enabled",      "Mixer Hiss",     "Tape Hiss",  "Input Gain",
        "High Shelf Gain", "Peak Gain",     "Peak Frequency",    "Low Shelf Gain", "Tape Speed", "Tape Type",
        "Output Gain",     "Oversampling",  "Gain Compensation", "Routing",        "Link"};
    const vst3::int32 steps[] = {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 2, 0, 3, 1, 1, 1};
    const char* units[] = {"", "", "", "", "", "dB", "dB", "dB", "Hz", "dB", "", "", "dB", "", "", "", ""};
    for (vst3::int32 index = 0; index < 17; ++index)
    {
        vst3::ParameterInfo info{};
        ASSERT_EQ(controller->getParameterInfo(index, info), vst3::kResultOk);
        EXPECT_EQ(info.id, index == 0 ? 65536u : static_cast<vst3::ParamID>(index - 1));
        EXPECT_EQ(vst3::String128ToUtf8(info.title), names[index]);
        EXPECT_EQ(vst3::String128ToUtf8(info.units), units[index]) << names[index];
        EXPECT_EQ(info.stepCount, steps[index]) << names[index];
        EXPECT_TRUE(info.flags & vst3::ParameterInfo::kCanAutomate) << names[index];
        const bool list = index == 0 || index == 10 || index == 11 || index == 13 || index == 15;
        EXPECT_EQ((info.flags & vst3::ParameterInfo::kIsList) != 0, list) << names[index];
    }
    vst3::ParameterInfo frequency{};
    controller->getParameterInfo(8, frequency);
    // Peak Frequency defaults to log(4)/log(20), about 0.463 normalized.
    EXPECT_DOUBLE_EQ(frequency.defaultNormalizedValue, std::log(4.0) / std::log(20.0));
}

TEST_F(Vst3Instance, ValuesShownAsAHostShowsThem)
{
    // Input Gain reads 0.0 at 0.5 and 12.0 at 0.7. Oversampling, with 3 steps, shows 2X at 0.49
    // but 4X at 0.5, which places a step boundary between the two.
    EXPECT_EQ(Text(kInputGain, 0.5), "0.0");
    EXPECT_EQ(Text(kInputGain, 0.7), "12.0");
    EXPECT_EQ(Text(kPeakFrequency, 0.5), "1118");
    EXPECT_EQ(Text(kTapeSpeed, 0.0), "Low speed");
    EXPECT_EQ(Text(kTapeSpeed, 1.0), "HighSpeed");
    EXPECT_EQ(Text(kTapeType, 0.5), "Type II (Chrome)");
    EXPECT_EQ(Text(kOversampling, 0.5), "4X");
    EXPECT_EQ(Text(kOversampling, 0.49), "2X");
}

// Layout: a four-byte little-endian length, then the text, then a four-byte bypass word. 0x51,
// 0x02 gives 593 text bytes, and 4 + 593 + 4 = 601. With bypass off the last word is 0.
TEST_F(Vst3Instance, DefaultStateStreamIs601Bytes)
{
    auto stream = IPtr<vst3::MemoryStream>::Adopt(new vst3::MemoryStream());
    ASSERT_EQ(component->getState(stream.get()), vst3::kResultOk);
    const std::vector<vst3::uint8>& bytes = stream->Bytes();
    ASSERT_EQ(bytes.size(), 601u);
    EXPECT_THAT(std::vector<vst3::uint8>(bytes.begin(), bytes.begin() + 4),
                ::testing::ElementsAre(0x51, 0x02, 0, 0));
    EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 14), R"({"params":)");
    EXPECT_THAT(std::vector<vst3::uint8>(bytes.end() - 4, bytes.end()), ::testing::ElementsAre(0, 0, 0, 0));
}

TEST_F(Vst3Instance, StreamWithoutTheBypassWordChangesNothingAndAnswersFailure)
{
    // With Input Gain at 0.75 and bypass on, the saved stream is 602 bytes and ends in the word 1.
    // Cutting that word makes setState fail and leaves the later values 0.5 and 0.0 untouched,
    // while the whole stream still applies bypass 1.
    controller->setParamNormalized(kInputGain, 0.75);
    controller->setParamNormalized(vst3::ParamID{65536}, 1.0);
    auto saved = IPtr<vst3::MemoryStream>::Adopt(new vst3::MemoryStream());
    ASSERT_EQ(component->getState(saved.get()), vst3::kResultOk);
    std::vector<vst3::uint8> bytes = saved->Bytes();
    ASSERT_EQ(bytes.size(), 602u);
    EXPECT_THAT(std::vector<vst3::uint8>(bytes.end() - 4, bytes.end()), ::testing::ElementsAre(1, 0, 0, 0));
    bytes.resize(bytes.size() - 4);

    controller->setParamNormalized(kInputGain, 0.5);
    controller->setParamNormalized(vst3::ParamID{65536}, 0.0);
    auto cut = IPtr<vst3::MemoryStream>::Adopt(new vst3::MemoryStream(bytes));
    EXPECT_EQ(component->setState(cut.get()), vst3::kResultFalse);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(kInputGain), 0.5);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(65536), 0.0);

    auto whole = IPtr<vst3::MemoryStream>::Adopt(new vst3::MemoryStream(saved->Bytes()));
    EXPECT_EQ(component->setState(whole.get()), vst3::kResultOk);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(65536), 1.0);
}

TEST_F(Vst3Instance, FramedDocumentThatFailsToReadAnswersFailureAndChangesNothing)
{
    // "Link" without a value makes the whole document unreadable, so even
    // "Input Gain" before it keeps its value, and the bypass word 1 is not
    // applied.
    const std::string text = R"({"params":[{"name":"Input Gain","value":6.0},{"name":"Link"}]})";
    // Only bytes[0] carries the length, which works because this text is shorter than 256 bytes;
    // the other three bytes of the little-endian word stay zero.
    std::vector<vst3::uint8> bytes(4 + text.size() + 4, 0); // length, text, bypass word 1
    bytes[0] = static_cast<vst3::uint8>(text.size());
    std::copy(text.begin(), text.end(), bytes.begin() + 4);
    bytes[4 + text.size()] = 1;

    auto stream = IPtr<vst3::MemoryStream>::Adopt(new vst3::MemoryStream(bytes));
    EXPECT_EQ(component->setState(stream.get()), vst3::kResultFalse);
    // 0.5 is the value Input Gain already had, so the 6.0 was never applied. Saving and restoring
    // afterwards still works, so the failed read left the instance usable.
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(kInputGain), 0.5);
    EXPECT_EQ(controller->getParamNormalized(vst3::ParamID{65536}), 0.0);

    auto saved = IPtr<vst3::MemoryStream>::Adopt(new vst3::MemoryStream());
    ASSERT_EQ(component->getState(saved.get()), vst3::kResultOk);
    auto whole = IPtr<vst3::MemoryStream>::Adopt(new vst3::MemoryStream(saved->Bytes()));
    EXPECT_EQ(component->setState(whole.get()), vst3::kResultOk);
}

TEST_F(Vst3Instance, SetUpAtARateThePluginCannotServeAnswersFailure)
{
    auto processor = IPtr<vst3::IAudioProcessor>::Query(component.get());
    // Both 1234.5678 Hz and 1e12 Hz are refused; with no set-up taken, process answers
    // kNotInitialized.
    vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample64, 128, 1234.5678};
    EXPECT_EQ(processor->setupProcessing(setup), vst3::kResultFalse);
    setup.sampleRate = 1e12;
    EXPECT_EQ(processor->setupProcessing(setup), vst3::kResultFalse);
    // Nothing was set up, so no block runs.
    vst3::ProcessData data;
    data.symbolicSampleSize = vst3::kSample64;
    EXPECT_EQ(processor->process(data), vst3::kNotInitialized);
}

// After a set-up the plug-in refused nothing runs, and the outputs are
// silent, until it takes another; so before any set-up.
TEST_F(Vst3Instance, NothingRunsUnlessThePluginTookTheLastSetUp)
{
    auto processor = IPtr<vst3::IAudioProcessor>::Query(component.get());
    vst3::SpeakerArrangement stereo = vst3::SpeakerArr::kStereo;
    ASSERT_EQ(processor->setBusArrangements(&stereo, 1, &stereo, 1), vst3::kResultTrue);
    const struct
    {
        const char* name;
        double rate;
        bool runs;
    } steps[] = {
        {"before any set-up", 0.0, false},
        {"taken", 48000.0, true},
        {"refused after a taken one", 4000.0, false},
        {"taken again", 44100.0, true},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        // A rate of 0 means no set-up call in this step; a refused set-up must stop blocks that
        // the taken one before it had allowed.
        if (step.rate > 0.0)
        {
            vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample64, 256, step.rate};
            EXPECT_EQ(processor->setupProcessing(setup) == vst3::kResultOk, step.runs);
        }
        // Outputs start at 9.0, so 256 zeros can only come from the plug-in clearing them; both
        // input channels share the sine.
        std::vector<double> left(256), right(256, 9.0), outRight(256, 9.0);
        for (size_t k = 0; k < left.size(); ++k)
            left[k] = 0.5 * std::sin(0.05 * static_cast<double>(k));
        double* inputs[] = {left.data(), left.data()};
        double* outputs[] = {right.data(), outRight.data()};
        vst3::AudioBusBuffers in;
        in.numChannels = 2;
        in.channelBuffers64 = inputs;
        vst3::AudioBusBuffers out;
        out.numChannels = 2;
        out.channelBuffers64 = outputs;
        vst3::ProcessData data;
        data.numSamples = 256;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
        EXPECT_EQ(processor->process(data) == vst3::kResultOk, step.runs);
        // The sine alone carries about 256 × 0.125 = 32 of energy, so a threshold of 1 separates
        // output that ran from silence.
        double energy = 0.0;
        for (double x : right)
            energy += x * x;
        EXPECT_EQ(energy > 1.0, step.runs) << energy;
        EXPECT_EQ(std::count(outRight.begin(), outRight.end(), 0.0) == 256, !step.runs);
    }
}

TEST_F(Vst3Instance, HostThreadsWorkWhileBlocksRun)
{
    auto processor = IPtr<vst3::IAudioProcessor>::Query(component.get());
    vst3::SpeakerArrangement stereo = vst3::SpeakerArr::kStereo;
    ASSERT_EQ(processor->setBusArrangements(&stereo, 1, &stereo, 1), vst3::kResultTrue);
    vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample64, 128, 48000.0};
    ASSERT_EQ(processor->setupProcessing(setup), vst3::kResultOk);
    component->setActive(true);
    processor->setProcessing(true);

    auto saved = IPtr<vst3::MemoryStream>::Adopt(new vst3::MemoryStream());
    ASSERT_EQ(component->getState(saved.get()), vst3::kResultOk);

    // The audio thread processes in place and runs 300 blocks. Input Gain cycles through 0.0 to
    // 0.9, and bypass flips every 25 blocks.
    std::thread audio([&] {
        std::vector<double> left(128, 0.25), right(128, -0.25);
        double* channels[] = {left.data(), right.data()};
        vst3::AudioBusBuffers bus;
        bus.numChannels = 2;
        bus.channelBuffers64 = channels;
        for (int block = 0; block < 300; ++block)
        {
            vst3::ParameterChanges changes;
            changes.AddPoint(kInputGain, 0, (block % 10) / 10.0);
            changes.AddPoint(65536, 0, block % 50 < 25 ? 0.0 : 1.0);
            vst3::ProcessData data;
            data.numSamples = 128;
            data.numInputs = data.numOutputs = 1;
            data.inputs = data.outputs = &bus;
            data.inputParameterChanges = &changes;
            processor->process(data);
        }
    });
    // Meanwhile the host thread saves state, sets a parameter, reads bypass and restores the
    // stream saved at the start; each save and restore must still succeed.
    for (int round = 0; round < 30; ++round)
    {
        auto stream = IPtr<vst3::MemoryStream>::Adopt(new vst3::MemoryStream());
        EXPECT_EQ(component->getState(stream.get()), vst3::kResultOk);
        controller->setParamNormalized(kPeakGain, round / 30.0);
        controller->getParamNormalized(65536);
        auto restore = IPtr<vst3::MemoryStream>::Adopt(new vst3::MemoryStream(saved->Bytes()));
        EXPECT_EQ(component->setState(restore.get()), vst3::kResultOk);
    }
    audio.join();
    // Shutdown runs in the reverse order of start-up: processing off, then deactivate.
    processor->setProcessing(false);
    component->setActive(false);
}

} // namespace
