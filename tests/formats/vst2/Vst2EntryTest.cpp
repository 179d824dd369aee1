/*
 * Loads the built VST2 module and creates effects through its exported entry points, passing a
 * recording host callback. It then drives each effect through the dispatcher, parameter and
 * process function pointers to check identity, texts, parameter properties, sample-rate
 * acceptance, rendering, editor sizing, chunk saving and loading, and latency reporting.
 * RecordingHost appends every host callback to the shared gHostCalls vector, so tests that inspect
 * host traffic clear it just before the step they check. The fixture keeps each created effect and
 * sends effClose to all of them at teardown; a test that closes one itself must drop it from that
 * list. CreateRunning opens an instance, then sets 48 kHz, a 256-frame block and mains on, in that
 * order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/vst2/AEffectOpcodes.h"
#include "platform/webview/RecordingWebView.h"
#include "tests/formats/LoadedModule.h"

namespace {

using vst2::AEffect;
using vst2::VstInt32;
using vst2::VstIntPtr;

// Header words that the chunk tests put before a state. The bank cases also use kVersion - 1 to
// build a header the plug-in reads as an older version.
constexpr uint32_t kMagic = 0x70666674;
constexpr uint32_t kVersion = 0x00010000;
// Parameter indices as the plug-in numbers them. They serve both getParameter/setParameter and the
// index argument of the text and property opcodes.
constexpr int kInputGain = 4;
constexpr int kOversampling = 12;
constexpr int kTapeType = 10;
constexpr int kOutputGain = 11;
constexpr int kGainCompensation = 13;

// One host callback as RecordingHost logs it. The brace list there fills the fields in the order
// opcode, index, opt, value, which is not the callback's own argument order.
struct HostCall
{
    VstInt32 opcode;
    VstInt32 index;
    float opt;
    VstIntPtr value = 0;
};
// Shared by every test and never cleared by the fixture, so any test that reads it clears it
// first.
std::vector<HostCall> gHostCalls;
// Product name that RecordingHost reports. A test that changes it must put it back, since later
// tests expect the tail size this name gets.
const char* gHostName = "Test Host";

// Host callback given to every entry point. It logs the call, copies gHostName into the plug-in's
// buffer when asked for the product string, and answers the vendor version query with a fixed
// nonzero number. Every other opcode gets 0.
VstIntPtr RecordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    gHostCalls.push_back({opcode, index, opt, value});
    if (opcode == vst2::audioMasterGetProductString && ptr != nullptr)
    {
        std::strcpy(static_cast<char*>(ptr), gHostName);
        return 1;
    }
    if (opcode == vst2::audioMasterGetVendorVersion)
        return 2024;
    return 0;
}

// Opcodes of the logged host calls, in the order they arrived.
std::vector<VstInt32> HostOpcodes()
{
    std::vector<VstInt32> opcodes;
    for (const HostCall& call : gHostCalls)
        opcodes.push_back(call.opcode);
    return opcodes;
}

// Calls the effect's dispatcher, with defaults covering the arguments most opcodes here leave
// unused.
VstIntPtr Dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                   float opt = 0.0f)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

// A gain document: the default one with "Input Gain" at 3 dB.
std::string DocumentWithInputGain3()
{
    // Replaces the first match only. kDefaultDocument must hold this exact text: otherwise find
    // returns npos and std::string::replace throws out_of_range.
    std::string document = kDefaultDocument;
    const std::string from = R"("Input Gain","value":0.0)";
    document.replace(document.find(from), from.size(), R"("Input Gain","value":3.0)");
    return document;
}

class Vst2EntryTest : public ::testing::Test
{
protected:
    // Closes every effect a test created, from either entry point. The destructor body runs before
    // the module member is destroyed, so the module is still loaded while this happens.
    ~Vst2EntryTest() override
    {
        for (AEffect* effect : made)
            Dispatch(effect, vst2::effClose);
    }

    AEffect* Create(const char* entry = "VSTPluginMain")
    {
        // Seeds the C generator so each creation starts from the same rand sequence.
        std::srand(1);
        // Looks up the exported entry by name, casts it to the VST2 main signature and calls it
        // with RecordingHost. The record is kept before any assertion runs, so teardown still
        // closes it.
        AEffect* effect = module.Entry<vst2::VstPluginMainProc>(entry)(RecordingHost);
        made.push_back(effect);
        return effect;
    }
    // Created, opened and set up as hosts do.
    AEffect* CreateRunning(const char* entry = "VSTPluginMain")
    {
        // Open first, then sample rate and block size, then mains on. The rendering test shows
        // that blocks render only after a set-up the plug-in accepted.
        AEffect* effect = Create(entry);
        Dispatch(effect, vst2::effOpen);
        Dispatch(effect, vst2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
        Dispatch(effect, vst2::effSetBlockSize, 0, 256);
        Dispatch(effect, vst2::effMainsChanged, 0, 1);
        return effect;
    }
    // Asks for the bank chunk (index 0) or the program chunk (index 1). The plug-in points data at
    // its own bytes and returns their size; the bytes are copied out so the vector stays valid
    // after later calls.
    static std::vector<uint8_t> Chunk(AEffect* effect, bool bank)
    {
        void* data = nullptr;
        const VstIntPtr size = Dispatch(effect, vst2::effGetChunk, bank ? 0 : 1, 0, &data);
        const auto* bytes = static_cast<const uint8_t*>(data);
        return std::vector<uint8_t>(bytes, bytes + size);
    }

    // Declared before made, so it is built first and destroyed last.
    LoadedModule module{VELLUMBRA_VST2_MODULE_PATH};
    std::vector<AEffect*> made;
};

TEST_F(Vst2EntryTest, BothEntriesGiveIndependentRecordsWithTheIdentity)
{
    // Both exported entries must build separate records and separate instances, each with the same
    // fixed identity fields and non-null process pointers.
    AEffect* fromPluginMain = Create("VSTPluginMain");
    AEffect* fromMain = Create("main");
    ASSERT_NE(fromPluginMain, nullptr);
    ASSERT_NE(fromMain, nullptr);
    EXPECT_NE(fromPluginMain, fromMain);
    EXPECT_NE(fromPluginMain->object, fromMain->object);
    for (AEffect* effect : {fromPluginMain, fromMain})
    {
        EXPECT_EQ(effect->magic, 0x56737450);
        EXPECT_EQ(effect->numPrograms, 1);
        EXPECT_EQ(effect->numParams, 16);
        EXPECT_EQ(effect->numInputs, 2);
        EXPECT_EQ(effect->numOutputs, 2);
        EXPECT_EQ(effect->flags, 0x1039);
        EXPECT_EQ(effect->initialDelay, 0);
        EXPECT_EQ(effect->ioRatio, 1.0f);
        EXPECT_EQ(effect->uniqueID, 0x7930774E);
        // The version checked here is the same number that effGetVendorVersion answers in
        // IdentityOpcodes.
        EXPECT_EQ(effect->version, 10001);
        EXPECT_NE(effect->object, nullptr);
        EXPECT_NE(effect->processReplacing, nullptr);
        EXPECT_NE(effect->processDoubleReplacing, nullptr);
    }
}

TEST_F(Vst2EntryTest, IdentityOpcodes)
{
    // Numeric and text identity queries on a running instance. The unknown opcodes 70 and 1000
    // must answer 0.
    AEffect* effect = CreateRunning();
    const struct
    {
        VstInt32 opcode;
        VstIntPtr answer;
    } cases[] = {
        {vst2::effGetPlugCategory, 1}, {vst2::effGetVendorVersion, 10001}, {vst2::effGetVstVersion, 2400},
        {vst2::effGetTailSize, 0},     {70, 0},                             {1000, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Dispatch(effect, c.opcode), c.answer) << "opcode " << c.opcode;

    const struct
    {
        VstInt32 opcode;
        const char* text;
    } texts[] = {
        {vst2::effGetEffectName, "Vellumbra"}, {vst2::effGetVendorString, "Zelvar"},
        {vst2::effGetProductString, "Vellumbra"}};
    for (const auto& t : texts)
    {
        // Zeroed and larger than any of these names, so only the plug-in's text decides the
        // result.
        char buffer[64] = {};
        EXPECT_EQ(Dispatch(effect, t.opcode, 0, 0, buffer), 1);
        EXPECT_STREQ(buffer, t.text);
    }
}

// The tail size depends on the product string that RecordingHost reports during effOpen: the
// default name gets 0, the second name gets 16777215.
TEST_F(Vst2EntryTest, TheTailFollowsTheHostItIdentifiedAtOpening)
{
    const struct
    {
        const char* host;
        VstIntPtr tail;
    } cases[] = {{"Test Host", 0}, {"Logic Pro X", 16777215}};
    for (const auto& c : cases)
    {
        // Set before CreateRunning, because the host is identified when the effect opens, not when
        // the tail is asked for.
        gHostName = c.host;
        AEffect* effect = CreateRunning();
        EXPECT_EQ(Dispatch(effect, vst2::effGetTailSize), c.tail) << c.host;
    }
    // Restored so later tests see the default host.
    gHostName = "Test Host";
}

TEST_F(Vst2EntryTest, NoAnswerOnceTheRecordHoldsNoInstance)
{
    // With object cleared, the dispatcher must answer 0 instead of reaching an instance. object is
    // put back afterwards so teardown's effClose reaches the instance.
    AEffect* effect = Create();
    void* object = effect->object;
    effect->object = nullptr;
    EXPECT_EQ(Dispatch(effect, vst2::effGetVendorVersion), 0);
    effect->object = object;
}

TEST_F(Vst2EntryTest, TextsStayWithinTheHostsBuffers)
{
    // Each text opcode must stop at the host's buffer size. An 8-byte name buffer, for example,
    // gets the 7 characters "Gain Co" and a terminator.
    AEffect* effect = CreateRunning();
    const struct
    {
        VstInt32 opcode;
        VstInt32 index;
        size_t bufferSize;
        const char* text;
    } cases[] = {
        {vst2::effGetParamName, kGainCompensation, 8, "Gain Co"},
        {vst2::effGetParamDisplay, kTapeType, 8, "Type I "},
        {vst2::effGetParamLabel, kInputGain, 8, "dB"},
        {vst2::effGetEffectName, 0, 32, "Vellumbra"},
        {vst2::effGetProgramNameIndexed, 0, 24, "Empty"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.opcode);
        char buffer[128];
        // Filled with 0x7F so that any byte written at or past bufferSize shows up in the loop
        // below.
        std::memset(buffer, 0x7F, sizeof buffer);
        Dispatch(effect, c.opcode, c.index, 0, buffer);
        EXPECT_STREQ(buffer, c.text);
        for (size_t k = c.bufferSize; k < sizeof buffer; ++k)
            ASSERT_EQ(buffer[k], 0x7F) << "written past the buffer at " << k;
    }
    // The properties label field is longer, so the full name fits there.
    vst2::VstParameterProperties properties;
    EXPECT_EQ(Dispatch(effect, vst2::effGetParameterProperties, kGainCompensation, 0, &properties), 1);
    EXPECT_STREQ(properties.label, "Gain Compensation");
}

TEST_F(Vst2EntryTest, ParameterPropertiesGiveNamesAndSteps)
{
    // Switch and stepped parameters report an integer range from 0 to maxInteger. Continuous input
    // gain reports only a float step: 0.1 / 60, about 0.00167 per step.
    AEffect* effect = CreateRunning();
    const struct
    {
        int param;
        VstInt32 flags;
        VstInt32 maxInteger;
        float stepFloat;
    } cases[] = {
        {0, vst2::kVstParameterIsSwitch | vst2::kVstParameterUsesIntegerMinMax | vst2::kVstParameterUsesIntStep, 1,
         0.0f},
        {kTapeType, vst2::kVstParameterUsesIntegerMinMax | vst2::kVstParameterUsesIntStep, 2, 0.0f},
        {kOversampling, vst2::kVstParameterUsesIntegerMinMax | vst2::kVstParameterUsesIntStep, 3, 0.0f},
        // 0.1 dB in a 60 dB range.
        {kInputGain, vst2::kVstParameterUsesFloatStep, 0, 0.1f / 60.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.param);
        vst2::VstParameterProperties properties;
        ASSERT_EQ(Dispatch(effect, vst2::effGetParameterProperties, c.param, 0, &properties), 1);
        EXPECT_EQ(properties.flags, c.flags);
        EXPECT_EQ(properties.minInteger, 0);
        EXPECT_EQ(properties.maxInteger, c.maxInteger);
        // stepInteger is 1 exactly in the integer-stepped cases, which are the ones with
        // maxInteger above 0.
        EXPECT_EQ(properties.stepInteger, c.maxInteger > 0 ? 1 : 0);
        EXPECT_FLOAT_EQ(properties.stepFloat, c.stepFloat);
    }
    vst2::VstParameterProperties properties;
    // Index 16 is one past numParams, so the query is refused.
    EXPECT_EQ(Dispatch(effect, vst2::effGetParameterProperties, 16, 0, &properties), 0);
}

// What hosts ask to show and read any value without setting it.
TEST_F(Vst2EntryTest, TextsOfAnyValueAndValuesOfTextsLeaveTheParameterAlone)
{
    AEffect* effect = CreateRunning();
    const struct
    {
        int param;
        float normalized;
        const char* text;
    } shown[] = {
        {kTapeType, 1.0f, "Type IV (Metal)"}, {kTapeType, 0.5f, "Type II (Chrome)"}, {kInputGain, 0.75f, "15.0"},
        {kOversampling, 0.0f, "None"},        {0, 0.0f, "off"},
    };
    // The extension takes the parameter in value and the normalized value in opt, and answers
    // kVstExtensionAnswer. Tape type steps sit at 0, 0.5 and 1. Input gain at 0.75 is 0.75 × 60 −
    // 30 = 15 dB.
    for (const auto& c : shown)
    {
        SCOPED_TRACE(c.text);
        char buffer[vst2::kVstExtendedStrLen] = {};
        EXPECT_EQ(Dispatch(effect, vst2::effVendorSpecific, vst2::effGetParamDisplay, c.param, buffer, c.normalized),
                  vst2::kVstExtensionAnswer);
        EXPECT_STREQ(buffer, c.text);
    }
    const struct
    {
        int param;
        const char* text;
        VstIntPtr answer;
        const char* normalized;
    } read[] = {
        {kTapeType, "Type II (Chrome)", vst2::kVstExtensionAnswer, "0.5"},
        {kTapeType, "2", vst2::kVstExtensionAnswer, "1"},
        {kInputGain, "-15", vst2::kVstExtensionAnswer, "0.25"},
        {kInputGain, "loud", 0, "loud"},
    };
    // The reverse extension overwrites the buffer with the normalized value as text. "-15" dB
    // gives (−15 + 30) / 60 = 0.25, and the step number "2" gives 2 / 2 = 1. Text it can't read
    // answers 0 and leaves the buffer as it was.
    for (const auto& c : read)
    {
        SCOPED_TRACE(c.text);
        char buffer[vst2::kVstExtendedStrLen] = {};
        std::strcpy(buffer, c.text);
        EXPECT_EQ(Dispatch(effect, vst2::effVendorSpecific, vst2::effString2Parameter, c.param, buffer), c.answer);
        EXPECT_STREQ(buffer, c.normalized);
    }
    // Neither extension changed anything: tape type is still on its first step and input gain at 0
    // dB, which is halfway. An unknown sub-opcode answers 0.
    EXPECT_EQ(effect->getParameter(effect, kTapeType), 0.0f);
    EXPECT_EQ(effect->getParameter(effect, kInputGain), 0.5f);
    EXPECT_EQ(Dispatch(effect, vst2::effVendorSpecific, 12345, kTapeType, nullptr), 0);
}

TEST_F(Vst2EntryTest, TheTextCallSetsWhatItNames)
{
    // Unlike the extension, effString2Parameter sets the parameter it names. A null buffer still
    // answers 1.
    AEffect* effect = CreateRunning();
    EXPECT_EQ(Dispatch(effect, vst2::effString2Parameter, kTapeType, 0, nullptr), 1);
    char metal[] = "Type IV (Metal)";
    EXPECT_EQ(Dispatch(effect, vst2::effString2Parameter, kTapeType, 0, metal), 1);
    EXPECT_EQ(effect->getParameter(effect, kTapeType), 1.0f);
    // -30 dB is the bottom of the gain range, so the parameter reads 0.0.
    char gain[] = "-30";
    EXPECT_EQ(Dispatch(effect, vst2::effString2Parameter, kInputGain, 0, gain), 1);
    EXPECT_EQ(effect->getParameter(effect, kInputGain), 0.0f);
    // An unknown step name answers 0, and the Metal step set earlier stays.
    char wrong[] = "Type V";
    EXPECT_EQ(Dispatch(effect, vst2::effString2Parameter, kTapeType, 0, wrong), 0);
    EXPECT_EQ(effect->getParameter(effect, kTapeType), 1.0f);
}

// The plug-in runs from 8 kHz to 768 kHz: the host hears whether a rate was taken.
TEST_F(Vst2EntryTest, SettingUpAnswersWhetherThePlugInTookTheRate)
{
    AEffect* effect = Create();
    Dispatch(effect, vst2::effOpen);
    const struct
    {
        float rate;
        VstIntPtr answer;
    } cases[] = {{48000.0f, 1}, {7999.0f, 0}, {8000.0f, 1}, {768001.0f, 0}, {0.0f, 0}, {44100.0f, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(Dispatch(effect, vst2::effSetSampleRate, 0, 0, nullptr, c.rate), c.answer) << c.rate;
}

// Blocks render only after a set-up the plug-in took, and not after one it
// refused until it takes another: replacing outputs are silent meanwhile,
// accumulating ones untouched.
TEST_F(Vst2EntryTest, NothingRendersUnlessThePluginTookTheLastSetUp)
{
    AEffect* effect = Create();
    Dispatch(effect, vst2::effOpen);
    const struct
    {
        const char* name;
        float rate;
        bool renders;
    } steps[] = {
        {"refused before any set-up", 4000.0f, false},
        {"taken", 48000.0f, true},
        {"refused after a taken one", 7999.0f, false},
        {"taken again", 44100.0f, true},
    };
    // Outputs are prefilled with 9, so samples the plug-in never wrote stand apart from written
    // silence.
    constexpr int kFrames = 256;
    std::vector<float> in(kFrames);
    std::vector<double> inDouble(kFrames);
    // A 0.5-amplitude sine. Over 256 frames on two channels its energy comes to about 64, far
    // above the threshold of 1.
    for (int k = 0; k < kFrames; ++k)
        inDouble[k] = in[k] = 0.5f * std::sin(0.05f * static_cast<float>(k));
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        // Mains off before each set-up and on after it, as hosts do, so every step is a fresh
        // set-up.
        Dispatch(effect, vst2::effMainsChanged, 0, 0);
        Dispatch(effect, vst2::effSetSampleRate, 0, 0, nullptr, step.rate);
        Dispatch(effect, vst2::effSetBlockSize, 0, kFrames);
        Dispatch(effect, vst2::effMainsChanged, 0, 1);

        std::vector<float> left(in), right(in), outLeft(kFrames, 9.0f), outRight(kFrames, 9.0f);
        float* inputs[] = {left.data(), right.data()};
        float* outputs[] = {outLeft.data(), outRight.data()};
        effect->processReplacing(effect, inputs, outputs, kFrames);
        double energy = 0.0;
        for (int k = 0; k < kFrames; ++k)
        {
            energy += outLeft[k] * outLeft[k] + outRight[k] * outRight[k];
            // A replacing call that doesn't render must write exact zeros, not leave the 9s.
            if (!step.renders)
            {
                ASSERT_EQ(outLeft[k], 0.0f) << k;
            }
        }
        EXPECT_EQ(energy > 1.0, step.renders) << energy;

        std::vector<double> leftDouble(inDouble), outDouble(kFrames, 9.0), outRightDouble(kFrames, 9.0);
        // The left input feeds both channels. Only the left output is checked for all zeros.
        double* doubleInputs[] = {leftDouble.data(), leftDouble.data()};
        double* doubleOutputs[] = {outDouble.data(), outRightDouble.data()};
        effect->processDoubleReplacing(effect, doubleInputs, doubleOutputs, kFrames);
        EXPECT_EQ(std::count(outDouble.begin(), outDouble.end(), 0.0) == kFrames, !step.renders);

        // Refilled with 9 so the accumulating call can be judged: every sample still 9 when it
        // doesn't render, some changed when it does.
        std::fill(outLeft.begin(), outLeft.end(), 9.0f);
        effect->process(effect, inputs, outputs, kFrames);
        EXPECT_EQ(std::count(outLeft.begin(), outLeft.end(), 9.0f) == kFrames, !step.renders);
    }
}

TEST_F(Vst2EntryTest, EditorRectangleIsTheEditorSize)
{
    AEffect* effect = Create();
    // The plug-in points rect at its own struct. The size is known before any opening: 800 by 600
    // from the origin.
    vst2::ERect* rect = nullptr;
    EXPECT_EQ(Dispatch(effect, vst2::effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 600);
    EXPECT_EQ(rect->right, 800);
}

TEST_F(Vst2EntryTest, OpeningIdentifiesTheHostByProductAndVersionAndAsksForIdleCalls)
{
    AEffect* effect = Create();
    // Cleared after Create so that only the calls made during effOpen are left.
    gHostCalls.clear();
    Dispatch(effect, vst2::effOpen);
    // The initialisation pass between them tells the host what it changed.
    const std::vector<VstInt32> opcodes = HostOpcodes();
    ASSERT_GE(opcodes.size(), 3u);
    EXPECT_EQ(opcodes[0], vst2::audioMasterGetProductString);
    EXPECT_EQ(opcodes[1], vst2::audioMasterGetVendorVersion);
    EXPECT_EQ(opcodes.back(), vst2::audioMasterNeedIdle);
}

TEST_F(Vst2EntryTest, TheEditorOpensInTheHostsWindowAndAsksForTheSizeItTakes)
{
    AEffect* effect = CreateRunning();
    // Without a window the editor can't open, so the call answers 0.
    EXPECT_EQ(Dispatch(effect, vst2::effEditOpen, 0, 0, nullptr), 0);
    // A window at twice the usual resolution: the editor takes twice its size.
    webview::RecordingWebViewFactory window(192);
    gHostCalls.clear();
    ASSERT_EQ(Dispatch(effect, vst2::effEditOpen, 0, 0, &window), 1);
    // A second open while the editor is already open answers 0 and makes no second web view.
    EXPECT_EQ(Dispatch(effect, vst2::effEditOpen, 0, 0, &window), 0);
    ASSERT_EQ(window.Made(), 1u);
    EXPECT_EQ(window.Last().loadedPages.size(), 1u);
    ASSERT_FALSE(gHostCalls.empty());
    // The last host call asks for the scaled size, width in index and height in value: 800 × 600
    // doubled is 1600 × 1200, which the rect then reports as well.
    EXPECT_EQ(gHostCalls.back().opcode, vst2::audioMasterSizeWindow);
    EXPECT_EQ(gHostCalls.back().index, 1600);
    EXPECT_EQ(gHostCalls.back().value, 1200);
    vst2::ERect* rect = nullptr;
    ASSERT_EQ(Dispatch(effect, vst2::effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right, 1600);
    EXPECT_EQ(rect->bottom, 1200);

    // Closing the editor must destroy the web view it made.
    EXPECT_EQ(Dispatch(effect, vst2::effEditClose), 1);
    EXPECT_FALSE(window.IsLive(window.Last()));
    // Closing with the editor open leaves no web view behind either.
    ASSERT_EQ(Dispatch(effect, vst2::effEditOpen, 0, 0, &window), 1);
    Dispatch(effect, vst2::effClose);
    // Removed from made so teardown doesn't close this effect a second time.
    made.pop_back();
    EXPECT_FALSE(window.IsLive(window.Last()));
}

// On a window at twice the usual resolution every opening takes twice the
// editor's size, not twice the size the last opening took.
TEST_F(Vst2EntryTest, EveryOpeningAtAScaleTakesTheSameSize)
{
    AEffect* effect = CreateRunning();
    webview::RecordingWebViewFactory window(192);
    gHostCalls.clear();
    for (int opening = 0; opening < 3; ++opening)
    {
        SCOPED_TRACE(opening);
        ASSERT_EQ(Dispatch(effect, vst2::effEditOpen, 0, 0, &window), 1);
        vst2::ERect* rect = nullptr;
        ASSERT_EQ(Dispatch(effect, vst2::effEditGetRect, 0, 0, &rect), 1);
        EXPECT_EQ(rect->right, 1600);
        EXPECT_EQ(rect->bottom, 1200);
        // The web view keeps the unscaled width of 800 while the rect reports the doubled size.
        EXPECT_EQ(window.Last().bounds.front().width, 800);
        Dispatch(effect, vst2::effEditClose);
    }
    // Every size request logged across the three openings must ask for 1600 × 1200, never a size
    // doubled twice.
    for (const HostCall& call : gHostCalls)
    {
        if (call.opcode != vst2::audioMasterSizeWindow)
            continue;
        EXPECT_EQ(call.index, 1600);
        EXPECT_EQ(call.value, 1200);
    }
}

TEST_F(Vst2EntryTest, ARefusedBankChangesNothingItsNameIncluded)
{
    // Both refused banks carry a different name, "Warm". After each one the program name must
    // still be "Empty" and the saved bank must match the bytes taken before.
    AEffect* effect = CreateRunning();
    const std::vector<uint8_t> before = Chunk(effect, true);
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } refused[] = {
        {"document that does not parse",
         ChunkBytes().Word(kMagic).Word(kVersion).Word(4).Text("Warm").Byte(1).State("{\"params\":").bytes},
        {"state past the end",
         ChunkBytes().Word(kMagic).Word(kVersion).Word(4).Text("Warm").Byte(1).Word(100000).Text("{}").bytes},
    };
    for (const auto& r : refused)
    {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Dispatch(effect, vst2::effSetChunk, 0, static_cast<VstIntPtr>(r.bytes.size()),
                           const_cast<uint8_t*>(r.bytes.data())),
                  0);
        char name[24] = {};
        Dispatch(effect, vst2::effGetProgramName, 0, 0, name);
        EXPECT_STREQ(name, "Empty");
        EXPECT_EQ(Chunk(effect, true), before);
    }
}

TEST_F(Vst2EntryTest, TheOnePresetHoldsTheDefaultStateInBothChunks)
{
    // Saved right after creation, without opening. The program chunk is the two 4-byte header
    // words plus the state, 605 bytes in all. The bank adds a 4-byte name length, the 5-byte name
    // and the filled byte: 4 + 5 + 1 = 10 more, so 615.
    AEffect* effect = Create();
    char name[24] = {};
    Dispatch(effect, vst2::effGetProgramNameIndexed, 0, 0, name);
    EXPECT_STREQ(name, "Empty");

    const auto program = ChunkBytes().Word(kMagic).Word(kVersion).State(kDefaultDocument).bytes;
    EXPECT_EQ(program.size(), 605u);
    EXPECT_EQ(Chunk(effect, false), program);
    const auto bank =
        ChunkBytes().Word(kMagic).Word(kVersion).Word(5).Text("Empty").Byte(1).State(kDefaultDocument).bytes;
    EXPECT_EQ(bank.size(), 615u);
    EXPECT_EQ(Chunk(effect, true), bank);
}

TEST_F(Vst2EntryTest, ChunkReadingRules)
{
    // Accepted cases set input gain to 3 dB, which reads (3 + 30) / 60 = 0.55. Refused cases leave
    // 0 dB, which reads 0.5.
    const std::string gain3 = DocumentWithInputGain3();
    const auto bareState = ChunkBytes().State(gain3).bytes;
    // Bytes with no header are read as a bare state in either framing. A header with an older
    // version is read as a program even when handed over as a bank. Every length that runs past
    // the end is refused.
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool bank;
        VstIntPtr answer;
        double inputGainDb;
    } cases[] = {
        {"program with header", ChunkBytes().Word(kMagic).Word(kVersion).State(gain3).bytes, false, 1, 3.0},
        {"program without header", bareState, false, 1, 3.0},
        {"bare state handed as bank", bareState, true, 1, 3.0},
        {"magic alone", ChunkBytes().Word(kMagic).bytes, false, 0, 0.0},
        {"magic and three bytes", ChunkBytes().Word(kMagic).Byte(0).Byte(0).Byte(1).bytes, false, 0, 0.0},
        {"bank", ChunkBytes().Word(kMagic).Word(kVersion).Word(5).Text("Empty").Byte(1).State(gain3).bytes, true, 1,
         3.0},
        {"bank of an older version reads as a program",
         ChunkBytes().Word(kMagic).Word(kVersion - 1).State(gain3).bytes, true, 1, 3.0},
        {"bank slot name past the end", ChunkBytes().Word(kMagic).Word(kVersion).Word(500).Text("Empty").bytes,
         true, 0, 0.0},
        {"bank slot name longer than what follows it",
         ChunkBytes().Word(kMagic).Word(kVersion).Word(17).Text("Empty").bytes, true, 0, 0.0},
        {"bank slot without its filled byte", ChunkBytes().Word(kMagic).Word(kVersion).Word(5).Text("Empty").bytes,
         true, 0, 0.0},
        {"bank slot state past the end",
         ChunkBytes().Word(kMagic).Word(kVersion).Word(5).Text("Empty").Byte(1).Word(100000).Text(gain3).bytes, true,
         0, 0.0},
        {"program length past the end", ChunkBytes().Word(kMagic).Word(kVersion).Word(100000).Text(gain3).bytes,
         false, 0, 0.0},
        {"document that does not parse", ChunkBytes().Word(kMagic).Word(kVersion).State("{\"params\":").bytes, false,
         0, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh instance for each case, so a refused chunk is compared against the defaults and
        // not against the previous case.
        AEffect* effect = CreateRunning();
        EXPECT_EQ(Dispatch(effect, vst2::effSetChunk, c.bank ? 0 : 1, static_cast<VstIntPtr>(c.bytes.size()),
                           const_cast<uint8_t*>(c.bytes.data())),
                  c.answer);
        // "Input Gain" runs from -30 to 30 dB.
        EXPECT_FLOAT_EQ(effect->getParameter(effect, kInputGain), static_cast<float>((c.inputGainDb + 30.0) / 60.0));
    }
}

TEST_F(Vst2EntryTest, ABankWithAnEmptySlotLeavesItEmpty)
{
    AEffect* effect = CreateRunning();
    // A filled byte of 0 marks the slot empty, with no state after it. Saving gives back the same
    // 17 bytes: two header words, the name length, "None" and the 0.
    const auto bank = ChunkBytes().Word(kMagic).Word(kVersion).Word(4).Text("None").Byte(0).bytes;
    ASSERT_EQ(Dispatch(effect, vst2::effSetChunk, 0, static_cast<VstIntPtr>(bank.size()),
                       const_cast<uint8_t*>(bank.data())),
              1);
    EXPECT_EQ(Chunk(effect, true), bank);
}

// A refused state leaves the slot a bank left empty as it was, in every
// framing, and the next bank is the bank loaded.
TEST_F(Vst2EntryTest, ARefusedStateLeavesAnEmptySlotEmpty)
{
    const auto bank = ChunkBytes().Word(kMagic).Word(kVersion).Word(4).Text("Mine").Byte(0).bytes;
    ASSERT_EQ(bank.size(), 17u);
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool bank;
    } refused[] = {
        {"program chunk", ChunkBytes().Word(kMagic).Word(kVersion).State("{\"params\":").bytes, false},
        {"program chunk without header", ChunkBytes().State("[1,").bytes, false},
        {"bank of an older version", ChunkBytes().Word(kMagic).Word(kVersion - 1).State("{\"params\":").bytes, true},
        {"bank", ChunkBytes().Word(kMagic).Word(kVersion).Word(4).Text("Warm").Byte(1).State("{").bytes, true},
    };
    // Each framing gets its own instance, with the empty "Mine" bank loaded first. The refused
    // load must then keep both the name and the saved bank unchanged.
    for (const auto& r : refused)
    {
        SCOPED_TRACE(r.name);
        AEffect* effect = CreateRunning();
        ASSERT_EQ(Dispatch(effect, vst2::effSetChunk, 0, static_cast<VstIntPtr>(bank.size()),
                           const_cast<uint8_t*>(bank.data())),
                  1);
        EXPECT_EQ(Dispatch(effect, vst2::effSetChunk, r.bank ? 0 : 1, static_cast<VstIntPtr>(r.bytes.size()),
                           const_cast<uint8_t*>(r.bytes.data())),
                  0);
        char name[24] = {};
        Dispatch(effect, vst2::effGetProgramName, 0, 0, name);
        EXPECT_STREQ(name, "Mine");
        EXPECT_EQ(Chunk(effect, true), bank);
    }
}

// Restoring the program shows its values on the page, as reading a chunk does.
TEST_F(Vst2EntryTest, RestoringTheProgramSendsThePageEveryValue)
{
    AEffect* effect = CreateRunning();
    webview::RecordingWebViewFactory window;
    ASSERT_EQ(Dispatch(effect, vst2::effEditOpen, 0, 0, &window), 1);
    window.Last().FinishLoading();
    // With gain compensation on, "Output Gain" mirrors it at 0.2.
    effect->setParameter(effect, kInputGain, 0.8f);
    ASSERT_FLOAT_EQ(effect->getParameter(effect, kOutputGain), 0.2f);
    // Cleared so that only the scripts sent because of the program change are checked.
    window.Last().scripts.clear();

    // effSetProgram answers 0 here. What matters is what it sends to the page.
    EXPECT_EQ(Dispatch(effect, vst2::effSetProgram, 0, 0), 0);
    // The program holds the defaults: both gains at 0 dB, halfway.
    EXPECT_FLOAT_EQ(effect->getParameter(effect, kInputGain), 0.5f);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, kOutputGain), 0.5f);
    // Builds one expected call per parameter, with the value printed by %f to six decimals. Each
    // one must be among the scripts sent after the reset.
    std::vector<std::string> expected;
    for (int i = 0; i < effect->numParams; ++i)
    {
        char value[16];
        std::snprintf(value, sizeof value, "%f", static_cast<double>(effect->getParameter(effect, i)));
        expected.push_back("SPVFD(" + std::to_string(i) + ", " + value + ")");
    }
    EXPECT_THAT(window.Last().scripts, ::testing::IsSupersetOf(expected));
    EXPECT_THAT(window.Last().scripts, ::testing::Contains("SPVFD(4, 0.500000)"));
    EXPECT_THAT(window.Last().scripts, ::testing::Contains("SPVFD(11, 0.500000)"));
    Dispatch(effect, vst2::effEditClose);
}

TEST_F(Vst2EntryTest, ALoadedBankBecomesThePreset)
{
    AEffect* effect = CreateRunning();
    // Tape Type set to 2.0 in the state. The loaded bank is kept whole, so saving gives back
    // exactly the bytes loaded, the name "Warm" included.
    std::string metal = kDefaultDocument;
    const std::string from = R"("Tape Type","value":0.0)";
    metal.replace(metal.find(from), from.size(), R"("Tape Type","value":2.0)");
    const auto bank = ChunkBytes().Word(kMagic).Word(kVersion).Word(4).Text("Warm").Byte(1).State(metal).bytes;
    ASSERT_EQ(Dispatch(effect, vst2::effSetChunk, 0, static_cast<VstIntPtr>(bank.size()),
                       const_cast<uint8_t*>(bank.data())),
              1);
    EXPECT_EQ(Chunk(effect, true), bank);
}

TEST_F(Vst2EntryTest, HostParameterChangesAndTheLatencyTheyReport)
{
    AEffect* effect = CreateRunning();
    EXPECT_EQ(effect->initialDelay, 5); // "Auto" at 48 kHz is 4x
    gHostCalls.clear();
    // Oversampling moves to its first step, None, which adds no delay.
    effect->setParameter(effect, kOversampling, 0.0f);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, kOversampling), 0.0f);
    char text[8] = {};
    Dispatch(effect, vst2::effGetParamDisplay, kOversampling, 0, text);
    EXPECT_STREQ(text, "None");
    // setParameter may come on any thread: the host hears of the change at
    // its next main-thread call.
    EXPECT_EQ(effect->initialDelay, 5);
    // effIdle is a main-thread call: it applies the new delay and ends with audioMasterIOChanged
    // to the host.
    Dispatch(effect, vst2::effIdle);
    EXPECT_EQ(effect->initialDelay, 0);
    ASSERT_FALSE(gHostCalls.empty());
    EXPECT_EQ(gHostCalls.back().opcode, vst2::audioMasterIOChanged);

    // A stepped parameter takes the step nearest the host's value.
    effect->setParameter(effect, kOversampling, 0.5f);
    // 0.5 × 3 = 1.5, which goes to step 2 of 0..3, normalized 2 / 3.
    EXPECT_FLOAT_EQ(effect->getParameter(effect, kOversampling), 2.0f / 3.0f);
}

TEST_F(Vst2EntryTest, SingleAndDoublePrecisionGiveTheSameAudio)
{
    // Three fresh instances get the same input through the double, single and accumulating paths,
    // so each starts from the same state.
    constexpr int kFrames = 700; // longer than the host's block: processed in parts
    std::vector<double> in(kFrames);
    for (int k = 0; k < kFrames; ++k)
        in[k] = 0.5 * std::sin(0.05 * k);

    AEffect* doubles = CreateRunning();
    std::vector<double> left(in), right(in), outLeft(kFrames), outRight(kFrames);
    double* inputs[] = {left.data(), right.data()};
    double* outputs[] = {outLeft.data(), outRight.data()};
    doubles->processDoubleReplacing(doubles, inputs, outputs, kFrames);

    AEffect* singles = CreateRunning();
    std::vector<float> fLeft(in.begin(), in.end()), fRight(in.begin(), in.end());
    std::vector<float> fOutLeft(kFrames), fOutRight(kFrames);
    float* fInputs[] = {fLeft.data(), fRight.data()};
    float* fOutputs[] = {fOutLeft.data(), fOutRight.data()};
    singles->processReplacing(singles, fInputs, fOutputs, kFrames);

    AEffect* accumulating = CreateRunning();
    std::vector<float> aOutLeft(kFrames, 0.25f), aOutRight(kFrames, 0.25f);
    float* aOutputs[] = {aOutLeft.data(), aOutRight.data()};
    // Accumulating output adds onto the 0.25 already in the buffer, so each sample should come out
    // 0.25 higher than the replacing output.
    accumulating->process(accumulating, fInputs, aOutputs, kFrames);

    double energy = 0.0;
    for (int k = 0; k < kFrames; ++k)
    {
        energy += outLeft[k] * outLeft[k];
        EXPECT_NEAR(fOutLeft[k], outLeft[k], 1e-5) << k;
        EXPECT_NEAR(fOutRight[k], outRight[k], 1e-5) << k;
        EXPECT_NEAR(aOutLeft[k], 0.25 + outLeft[k], 1e-5) << k;
    }
    // Keeps the three paths from agreeing only because all of them produced silence.
    EXPECT_GT(energy, 1.0);
}

TEST_F(Vst2EntryTest, EachLoadedModuleKeepsItsOwnLinkArray)
{
    // Nothing process-wide is exported, so no two modules share one.
    for (const char* path : {VELLUMBRA_MODULE_PATH, VELLUMBRA_VST2_MODULE_PATH, VELLUMBRA_AAX_MODULE_PATH})
    {
        LoadedModule other(path);
        EXPECT_EQ(other.Symbol("LinkedParamValues"), nullptr) << path;
    }
}

} // namespace
