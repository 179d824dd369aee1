/*
 * Loads the built AAX module and drives it the way a host would. A recording object stands in for
 * every host interface of the description, logging each call as one text line so the whole
 * description can be compared with an expected list, and failing any lines it is told to fail. The
 * fixtures build on each other: registration collects the procedure pointers, the instance fixture
 * creates and initialises an effect against a recording controller, and the GUI fixture makes GUIs
 * from the second pointer. The tests then check the state chunk, rendering, the thread that host
 * notifications arrive on, and the GUI's life against recording web views.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/allocations/AllocationCounter.h"
#include "platform/aax/AAXRegistration.h"
#include "platform/aax/AAX_IEffectParameters.h"
#include "platform/webview/RecordingWebView.h"
#include "tests/HostThread.h"
#include "tests/formats/LoadedModule.h"

namespace {

using aax::AAX_Result;

// Tests compare results only against success, so all that matters here is that this value differs
// from it.
constexpr AAX_Result kFailure = -1;

// Records every call of a description as one line, and fails the calls it
// is told to fail.
class RecordingCollection final : public aax::AAX_ICollection,
                                  public aax::AAX_IEffectDescriptor,
                                  public aax::AAX_IComponentDescriptor,
                                  public aax::AAX_IHostServices
{
public:
    // failing holds exact call lines such as "AddComponent"; a call whose line matches is still
    // logged but returns kFailure. noDescriptor makes NewDescriptor hand back null.
    explicit RecordingCollection(std::set<std::string> failing = {}, bool noDescriptor = false)
        : failing(std::move(failing)), noDescriptor(noDescriptor)
    {
    }

    aax::AAX_IEffectDescriptor* NewDescriptor() override
    {
        calls.push_back("NewDescriptor");
        // One object implements every interface, so the descriptor handed out is this same
        // recorder and the descriptor's calls go into the same log.
        return noDescriptor ? nullptr : this;
    }
    AAX_Result AddEffect(const char* id, aax::AAX_IEffectDescriptor*) override
    {
        return Call("AddEffect " + std::string(id));
    }
    AAX_Result SetManufacturerName(const char* name) override
    {
        return Call("SetManufacturerName " + std::string(name));
    }
    AAX_Result AddPackageName(const char* name) override { return Call("AddPackageName " + std::string(name)); }
    AAX_Result SetPackageVersion(uint32_t version) override
    {
        return Call("SetPackageVersion " + std::to_string(version));
    }

    aax::AAX_IComponentDescriptor* NewComponentDescriptor() override
    {
        calls.push_back("NewComponentDescriptor");
        return this;
    }
    AAX_Result AddComponent(aax::AAX_IComponentDescriptor*) override { return Call("AddComponent"); }
    AAX_Result AddName(const char* name) override { return Call("AddName " + std::string(name)); }
    AAX_Result AddCategory(uint32_t category) override { return Call("AddCategory " + std::to_string(category)); }
    AAX_Result AddProcPtr(void* proc, aax::AAX_CProcPtrID id) override
    {
        // Pointers are kept in the order they were added: the fixtures take index 0 as the
        // effect-parameters factory and index 1 as the GUI factory, matching the expected
        // "AddProcPtr 0" and "AddProcPtr 1" lines.
        procs.push_back(proc);
        return Call("AddProcPtr " + std::to_string(id));
    }

    AAX_Result AddAudioIn(aax::AAX_EStemFormat format) override { return Call("AddAudioIn " + Hex(format)); }
    AAX_Result AddAudioOut(aax::AAX_EStemFormat format) override { return Call("AddAudioOut " + Hex(format)); }
    AAX_Result AddAuxOutputStem(const char* name, aax::AAX_EStemFormat) override
    {
        return Call("AddAuxOutputStem " + std::string(name));
    }
    AAX_Result AddSideChainIn() override { return Call("AddSideChainIn"); }
    AAX_Result AddMIDINode(aax::AAX_EMIDINodeType, const char* name, uint32_t) override
    {
        return Call("AddMIDINode " + std::string(name));
    }
    AAX_Result AddProperty(aax::AAX_EProperty property, aax::AAX_CPropertyValue value) override
    {
        // The property number is printed in decimal and its value as eight hex digits, which is
        // the form the expected lines below use.
        return Call("AddProperty " + std::to_string(property) + " " + Hex(value));
    }

    void HandleAssertFailure(const char*, int32_t, const char* note) override
    {
        // Assertion reports from the module are logged with their note, so a test can see that a
        // failed step was noticed; they never fail anything themselves.
        calls.push_back("assert " + std::string(note));
    }

    std::vector<std::string> calls;
    std::vector<void*> procs;

private:
    static std::string Hex(int32_t value)
    {
        char text[16];
        // Casting to unsigned prints a negative value as its two's-complement bits, and %08X pads
        // to eight digits, so 1 prints as 00000001.
        std::snprintf(text, sizeof text, "%08X", static_cast<uint32_t>(value));
        return text;
    }
    AAX_Result Call(const std::string& line)
    {
        // The line is logged before the failure is decided, so a call that fails still appears in
        // calls.
        calls.push_back(line);
        return failing.count(line) != 0 ? kFailure : aax::AAX_SUCCESS;
    }

    std::set<std::string> failing;
    bool noDescriptor;
};

// One component's calls: its stems, then its properties (manufacturer
// 'Zvlr', product 'y0wN', the two type ids, bypass, transport, no side
// chain, the framework's setting 0).
std::vector<std::string> ComponentCalls(const char* stem, const char* nativeId, const char* audioSuiteId)
{
    // Input and output take the same stem format, and properties follow in the numbered order 1 to
    // 8, because the comparison is element by element.
    return {"NewComponentDescriptor",
            std::string("AddAudioIn ") + stem,
            std::string("AddAudioOut ") + stem,
            "AddProperty 1 5A766C72",
            "AddProperty 2 7930774E",
            std::string("AddProperty 3 ") + nativeId,
            std::string("AddProperty 4 ") + audioSuiteId,
            "AddProperty 5 00000001",
            "AddProperty 6 00000001",
            "AddProperty 7 00000000",
            "AddProperty 8 00000000",
            "AddComponent"};
}

// The full sequence the module must produce: the effect's name, package and category, then the two
// components, then both procedure pointers and adding the effect, and last the maker's name and
// package version.
std::vector<std::string> FullDescription()
{
    std::vector<std::string> calls = {"NewDescriptor", "AddName Vellumbra", "AddPackageName Vellumbra",
                                      "AddCategory 2"};
    // The component with stem 00000001 comes first; swapping the two would fail the exact
    // comparison.
    for (const auto& part : {ComponentCalls("00000001", "49454631", "49454131"),
                             ComponentCalls("00010002", "49454632", "49454132")})
        calls.insert(calls.end(), part.begin(), part.end());
    calls.insert(calls.end(), {"AddProcPtr 0", "AddProcPtr 1", "AddEffect com.Zelvar.aax.Vellumbra",
                               "SetManufacturerName Zelvar", "SetPackageVersion 65537"});
    return calls;
}

class AaxDescriptionTest : public ::testing::Test
{
protected:
    AAX_Result Register(RecordingCollection& collection)
    {
        // Looks up the registration entry point and passes the recorder as both arguments, so
        // assertion reports land in the same log as the description calls.
        return module.Entry<aax::ACFRegisterPluginProc>(aax::kRegisterPluginProcName)(&collection, &collection);
    }

    // The module is opened for each test when the fixture is built and closed when the fixture is
    // destroyed.
    LoadedModule module{VELLUMBRA_AAX_MODULE_PATH};
};

TEST_F(AaxDescriptionTest, DescribesOneEffectWithTwoStemConfigurations)
{
    RecordingCollection collection;
    EXPECT_EQ(Register(collection), aax::AAX_SUCCESS);
    EXPECT_EQ(collection.calls, FullDescription());
}

TEST_F(AaxDescriptionTest, WithoutADescriptorNothingElseIsCalled)
{
    RecordingCollection collection({}, true);
    // Registration stops at the null descriptor with a specific error and makes no further calls.
    EXPECT_EQ(Register(collection), -20004);
    EXPECT_EQ(collection.calls, std::vector<std::string>{"NewDescriptor"});
}

TEST_F(AaxDescriptionTest, AFailedCallLeavesTheEffectOutButStillNamesTheMaker)
{
    // One failure in the component description, one at the effect's name and one at the last
    // procedure pointer; in each case the effect must be left out while the maker's name and
    // package version still come last.
    const char* failing[] = {"AddProcPtr 1", "AddName Vellumbra", "AddComponent"};
    for (const char* call : failing)
    {
        SCOPED_TRACE(call);
        RecordingCollection collection({call});
        EXPECT_NE(Register(collection), aax::AAX_SUCCESS);
        const auto& calls = collection.calls;
        auto has = [&](const std::string& line) { return std::find(calls.begin(), calls.end(), line) != calls.end(); };
        EXPECT_FALSE(has("AddEffect com.Zelvar.aax.Vellumbra"));
        EXPECT_TRUE(has("assert err == AAX_SUCCESS"));
        // At least two lines must exist before indexing from the back.
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[calls.size() - 2], "SetManufacturerName Zelvar");
        EXPECT_EQ(calls.back(), "SetPackageVersion 65537");
    }
}

// The controller of a test host at 48 kHz, recording what it is told.
class TestController final : public aax::AAX_IController
{
public:
    double GetSampleRate() const override { return sampleRate; }
    aax::AAX_IEffectParameters* GetEffectParameters() override { return parameters; }
    // Each notification is kept in a list of its own kind and as a line in heard, so tests can
    // check both what was sent and how kinds interleaved.
    void SetSignalLatency(int32_t samples) override
    {
        latencies.push_back(samples);
        Hear("latency " + std::to_string(samples));
    }
    void PostSetValueRequest(int32_t index, double) override
    {
        posted.push_back(index);
        Hear("set " + std::to_string(index));
    }
    void PostTouchRequest(int32_t index) override
    {
        touched.push_back(index);
        Hear("touch " + std::to_string(index));
    }
    void PostReleaseRequest(int32_t index) override
    {
        released.push_back(index);
        Hear("release " + std::to_string(index));
    }
    // Everything heard, in order, and how much of it came off this thread.
    void Hear(const std::string& what)
    {
        heard.push_back(what);
        // mainThread is captured at construction, so the "main" thread is the one that built this
        // controller.
        if (std::this_thread::get_id() != mainThread)
            offMainThread.fetch_add(1);
    }

    // Tests change this before calling Initialize to act as a host running at another rate.
    double sampleRate = 48000.0;
    aax::AAX_IEffectParameters* parameters = nullptr;
    std::vector<int32_t> touched;
    std::vector<int32_t> released;
    std::vector<int32_t> latencies;
    std::vector<int32_t> posted;
    std::vector<std::string> heard;
    const std::thread::id mainThread = std::this_thread::get_id();
    // Atomic because Hear can run on a worker thread while the test thread reads the count.
    std::atomic<int> offMainThread{0};
};

class AaxInstanceTest : public AaxDescriptionTest
{
protected:
    AaxInstanceTest()
    {
        // Registration fills collection.procs; at(0) throws if no pointer was added, rather than
        // calling through garbage.
        Register(collection);
        auto create = reinterpret_cast<aax::AAX_CreateEffectParametersProc>(collection.procs.at(0));
        // Seeded so any use of rand during creation repeats from run to run.
        std::srand(1);
        instance.reset(create());
        // Set before Initialize, so the controller can return this instance while initialisation
        // is still in progress.
        controller.parameters = instance.get();
        instance->Initialize(&controller);
    }
    ~AaxInstanceTest() override
    {
        // Uninitialize runs before the instance is destroyed, the order a host follows.
        instance->Uninitialize();
        instance.reset();
    }

    // Reads the chunk as a host does: size first, then a buffer of exactly that size.
    std::vector<uint8_t> Chunk()
    {
        uint32_t size = 0;
        EXPECT_EQ(instance->GetChunkSize(kChunkId, &size), aax::AAX_SUCCESS);
        std::vector<uint8_t> bytes(size);
        aax::AAX_SPlugInChunk chunk{kChunkId, static_cast<int32_t>(size), bytes.data()};
        EXPECT_EQ(instance->GetChunk(kChunkId, &chunk), aax::AAX_SUCCESS);
        return bytes;
    }
    bool Matches(const std::vector<uint8_t>& bytes)
    {
        // The const_cast only fits the bytes into the struct's non-const pointer field.
        const aax::AAX_SPlugInChunk chunk{kChunkId, static_cast<int32_t>(bytes.size()),
                                          const_cast<uint8_t*>(bytes.data())};
        // Starts false, so a call that fails without writing reads as "not equal".
        bool equal = false;
        EXPECT_EQ(instance->CompareActiveChunk(&chunk, &equal), aax::AAX_SUCCESS);
        return equal;
    }

    static constexpr aax::AAX_CTypeID kChunkId = 0x7930774E; // 'y0wN'
    RecordingCollection collection;
    TestController controller;
    std::unique_ptr<aax::AAX_IEffectParameters> instance;
};

TEST_F(AaxInstanceTest, TheOneChunkIsTheBareState)
{
    aax::AAX_CTypeID id = 0;
    EXPECT_EQ(instance->GetChunkIDFromIndex(0, &id), aax::AAX_SUCCESS);
    EXPECT_EQ(id, kChunkId);
    // Only index 0 exists; index 1 and an unknown chunk id each return their own error code.
    EXPECT_EQ(instance->GetChunkIDFromIndex(1, &id), -20006);
    uint32_t size = 0;
    EXPECT_EQ(instance->GetChunkSize(aax::FourCharTypeId("abcd"), &size), -20007);
    // The chunk is exactly a length word followed by the default document.
    EXPECT_EQ(Chunk(), ChunkBytes().State(kDefaultDocument).bytes);

    // Too little room: an error, and nothing written past it.
    std::vector<uint8_t> small(10, 0x7F);
    // The size field claims 8 bytes of a 10-byte buffer; bytes 8 and 9 keep their 0x7F fill only
    // if the plug-in keeps within the stated size.
    aax::AAX_SPlugInChunk chunk{kChunkId, 8, small.data()};
    EXPECT_NE(instance->GetChunk(kChunkId, &chunk), aax::AAX_SUCCESS);
    EXPECT_EQ(small[8], 0x7F);
    EXPECT_EQ(small[9], 0x7F);
}

TEST_F(AaxInstanceTest, ARejectedChunkFailsAndChangesNothing)
{
    // Valid JSON whose params member is a string, not a list; it must be rejected before any state
    // changes.
    const auto bytes = ChunkBytes().State(R"({"params":"not a list"})").bytes;
    const aax::AAX_SPlugInChunk chunk{kChunkId, static_cast<int32_t>(bytes.size()), const_cast<uint8_t*>(bytes.data())};
    EXPECT_NE(instance->SetChunk(kChunkId, &chunk), aax::AAX_SUCCESS);
    int32_t changes = -1;
    instance->GetNumberOfChanges(&changes);
    EXPECT_EQ(changes, 0);
    // Nothing is posted, so the host's copies of the values stay as they were.
    EXPECT_TRUE(controller.posted.empty());
    EXPECT_EQ(Chunk(), ChunkBytes().State(kDefaultDocument).bytes);
}

TEST_F(AaxInstanceTest, SettingAChunkAppliesItAndCountsAChange)
{
    std::string document = kDefaultDocument;
    const std::string from = R"("Input Gain","value":0.0)";
    // The default document must contain this exact text, or find returns npos and replace throws.
    document.replace(document.find(from), from.size(), R"("Input Gain","value":3.0)");
    const auto bytes = ChunkBytes().State(document).bytes;
    const aax::AAX_SPlugInChunk chunk{kChunkId, static_cast<int32_t>(bytes.size()), const_cast<uint8_t*>(bytes.data())};
    // A wrong chunk id is refused with an error, and the change count stays 0.
    EXPECT_EQ(instance->SetChunk(aax::FourCharTypeId("abcd"), &chunk), -20007);
    int32_t changes = -1;
    instance->GetNumberOfChanges(&changes);
    EXPECT_EQ(changes, 0);

    EXPECT_EQ(instance->SetChunk(kChunkId, &chunk), aax::AAX_SUCCESS);
    double inputGain = 0.0;
    instance->GetParameterNormalizedValue(4, &inputGain);
    // The test expects a value of 3.0 in the document to read back as 33/60 in normalised form.
    EXPECT_DOUBLE_EQ(inputGain, 33.0 / 60.0);
    instance->GetNumberOfChanges(&changes);
    EXPECT_EQ(changes, 1);
    // Every parameter's value goes back to the host, after the changes the
    // plug-in made itself on the way.
    ASSERT_GE(controller.posted.size(), 16u);
    // Only the last 16 posts are checked, so earlier posts from changes the plug-in made itself
    // are allowed; the last 16 must be indices 0 to 15 in order.
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(controller.posted[controller.posted.size() - 16 + static_cast<size_t>(i)], i);
}

TEST_F(AaxInstanceTest, CompareIndicatorComparesTheDocumentsValues)
{
    // Builds the default document with one parameter's value text replaced up to the next closing
    // brace, e.g. Input Gain's 0.0 becoming 0.000009.
    auto with = [](const std::string& name, const char* value) {
        std::string document = kDefaultDocument;
        const std::string from = "\"" + name + "\",\"value\":";
        const size_t at = document.find(from) + from.size();
        document.replace(at, document.find('}', at) - at, value);
        return ChunkBytes().State(document).bytes;
    };
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool equal;
    } cases[] = {
        {"the state just written", Chunk(), true},
        {"within 1e-5", with("Input Gain", "0.000009"), true},
        {"beyond 1e-5", with("Input Gain", "0.00002"), false},
        {"a value reading steps to the current one", with("Mixer Enabled", "0.7"), true},
        {"a value reading clamps to the current one", with("Oversampling", "7"), true},
        {"a value reading steps away from the current one", with("Mixer Enabled", "0.3"), false},
        {"not a document", ChunkBytes().State("not json").bytes, false},
        {"no parameters: nothing to change", ChunkBytes().State(R"({"version":"1.0.1"})").bytes, true},
        {"parameters that are no list", ChunkBytes().State(R"({"params":{}})").bytes, false},
        {"sixteen raw doubles", std::vector<uint8_t>(16 * 8, 0), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Matches(c.bytes), c.equal) << c.name;
}

TEST_F(AaxInstanceTest, InitialisationReportsTheLatencyAndRendersMonoAndStereo)
{
    ASSERT_FALSE(controller.latencies.empty());
    EXPECT_EQ(controller.latencies.back(), 5); // "Auto" at 48 kHz is 4x
    // In mono only the first output is written; the second keeps its 9.0 fill, which is how the
    // check tells one channel from two.
    for (int channels : {1, 2})
    {
        std::vector<float> left(256, 0.25f), right(256, 0.25f), outLeft(256, 9.0f), outRight(256, 9.0f);
        const float* inputs[] = {left.data(), right.data()};
        float* outputs[] = {outLeft.data(), outRight.data()};
        instance->RenderAudio(inputs, outputs, channels, 256);
        EXPECT_NE(outLeft[255], 9.0f);
        EXPECT_EQ(outRight[255] != 9.0f, channels == 2);
    }
}

// AAX announces no block size: the first block longer than any before is
// prepared for (a change of configuration), and from then on blocks up to
// that length render with no heap call on the audio thread.
TEST_F(AaxInstanceTest, LongBlocksRenderWithoutHeapCallsOnceTheirLengthWasSeen)
{
    // Sanitizer builds provide no allocation counts, so the test is skipped there rather than
    // failed.
    if (!CountedAllocations::Available())
        GTEST_SKIP() << "allocations are not counted in sanitizer builds";
    // Each length is longer than any before; it is rendered once outside the count as the
    // preparing block, then that same length and half of it must render with no heap call.
    for (int frames : {256, 3000, 8192, 20000})
    {
        std::vector<float> left(frames, 0.25f), right(frames, -0.25f), outLeft(frames, 9.0f), outRight(frames, 9.0f);
        const float* inputs[] = {left.data(), right.data()};
        float* outputs[] = {outLeft.data(), outRight.data()};
        instance->RenderAudio(inputs, outputs, 2, frames);
        for (const int again : {frames, frames / 2})
        {
            // Refilled before each counted block, so the finite, non-9.0 check proves every frame
            // given was written.
            std::fill(outLeft.begin(), outLeft.end(), 9.0f);
            const CountedAllocations counted;
            instance->RenderAudio(inputs, outputs, 2, again);
            EXPECT_EQ(counted.Count(), 0) << again;
            for (int k = 0; k < again; ++k)
                ASSERT_TRUE(std::isfinite(outLeft[k]) && outLeft[k] != 9.0f) << again;
        }
    }
}

// A block longer than any before, coming mid-stream, is processed as the
// blocks before it: the filters keep their history, so a decaying tail goes
// on through it as it does through blocks of the length prepared for.
TEST_F(AaxInstanceTest, ALongerBlockMidStreamKeepsTheTailOfTheBlocksBefore)
{
    // Hiss and gain compensation are zeroed so both runs hear only the impulse's response, with no
    // noise that could differ between them.
    constexpr int32_t kMixerHiss = 2;
    constexpr int32_t kTapeHiss = 3;
    constexpr int32_t kGainCompensation = 13;
    auto create = reinterpret_cast<aax::AAX_CreateEffectParametersProc>(collection.procs.at(0));
    // The same impulse, then silence in blocks of the given lengths.
    auto tail = [&](std::initializer_list<int> silentBlocks) {
        std::unique_ptr<aax::AAX_IEffectParameters> made(create());
        TestController host;
        host.parameters = made.get();
        EXPECT_EQ(made->Initialize(&host), aax::AAX_SUCCESS);
        for (const int32_t index : {kMixerHiss, kTapeHiss, kGainCompensation})
            made->SetParameterNormalizedValue(index, 0.0);
        std::vector<float> in(512, 0.0f), out(512, 0.0f);
        // The impulse sits near the end of its block, so most of its decay falls into the silent
        // blocks that follow.
        in[500] = 0.5f;
        const float* inputs[] = {in.data()};
        float* outputs[] = {out.data()};
        made->RenderAudio(inputs, outputs, 1, 512);
        std::vector<float> heard;
        for (const int frames : silentBlocks)
        {
            std::vector<float> silence(static_cast<size_t>(frames), 0.0f), sound(static_cast<size_t>(frames), 0.0f);
            const float* silentInputs[] = {silence.data()};
            float* soundOutputs[] = {sound.data()};
            made->RenderAudio(silentInputs, soundOutputs, 1, frames);
            heard.insert(heard.end(), sound.begin(), sound.end());
        }
        made->Uninitialize();
        return heard;
    };
    // Four blocks of a length already seen against one block longer than any before, both 16384
    // frames in total.
    const std::vector<float> prepared = tail({4096, 4096, 4096, 4096});
    const std::vector<float> longer = tail({16384});
    ASSERT_EQ(prepared.size(), longer.size());
    // The tail must still be audible at its start, so the comparison is not between two silences.
    ASSERT_GT(std::abs(prepared[0]), 1e-4f);
    for (size_t k = 0; k < prepared.size(); ++k)
        ASSERT_NEAR(longer[k], prepared[k], 2e-3f) << k;
}

// After a set-up the plug-in refused nothing renders, and the outputs are
// silent, until it takes another.
TEST_F(AaxInstanceTest, NothingRendersAfterARefusedSetUpUntilATakenOne)
{
    const struct
    {
        const char* name;
        double rate;
        bool renders;
    } steps[] = {{"taken at creation", 48000.0, true},
                 {"refused", 4000.0, false},
                 {"taken again", 44100.0, true}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        controller.sampleRate = step.rate;
        // Initialize is called again on the same instance, and its result decides whether audio
        // should come out.
        EXPECT_EQ(instance->Initialize(&controller) == aax::AAX_SUCCESS, step.renders);
        std::vector<float> left(256), outLeft(256, 9.0f), outRight(256, 9.0f);
        for (size_t k = 0; k < left.size(); ++k)
            left[k] = 0.5f * std::sin(0.05f * static_cast<float>(k));
        const float* inputs[] = {left.data(), left.data()};
        float* outputs[] = {outLeft.data(), outRight.data()};
        instance->RenderAudio(inputs, outputs, 2, 256);
        double energy = 0.0;
        for (float x : outLeft)
            energy += x * x;
        // An undisturbed 0.5-amplitude sine over 256 frames has energy of about 256 × 0.125 = 32,
        // so more than 1 shows signal passed; after a refusal the right output must be all zeros
        // rather than left at 9.0.
        EXPECT_EQ(energy > 1.0, step.renders) << energy;
        EXPECT_EQ(std::count(outRight.begin(), outRight.end(), 0.0f) == 256, !step.renders);
    }
}

TEST_F(AaxInstanceTest, RatesThePluginCannotServeAreRefused)
{
    // A non-integer rate, one just below 8000 and one just above 768000, each offered through a
    // fresh controller.
    for (double rate : {1234.5678, 7999.0, 768001.0})
    {
        TestController other;
        other.sampleRate = rate;
        EXPECT_NE(instance->Initialize(&other), aax::AAX_SUCCESS) << rate;
    }
}


// An instance made on the thread that later renders and sets parameters: the
// host hears of what follows on its main thread only, at its next call there
// of any kind (here the size of the state), not at a timer.
TEST_F(AaxInstanceTest, AnInstanceMadeOnTheAudioThreadTellsTheHostOnlyOnTheMainThread)
{
    constexpr int32_t kInputGain = 4;
    constexpr int32_t kOutputGain = 11;
    constexpr int32_t kOversampling = 12;
    constexpr int32_t kGainCompensation = 13;
    auto create = reinterpret_cast<aax::AAX_CreateEffectParametersProc>(collection.procs.at(0));
    HostThread audio;
    std::unique_ptr<aax::AAX_IEffectParameters> made;
    // The instance is created on the worker thread but initialised on this one, the test's main
    // thread.
    audio.Run([&] { made.reset(create()); });
    TestController host;
    host.parameters = made.get();
    ASSERT_EQ(made->Initialize(&host), aax::AAX_SUCCESS);
    // Cleared so only what the worker's calls cause is counted.
    host.heard.clear();
    audio.Run([&] {
        made->SetParameterNormalizedValue(kGainCompensation, 1.0);
        made->SetParameterNormalizedValue(kInputGain, 0.75);
        made->SetParameterNormalizedValue(kOversampling, 0.0);
        std::vector<float> left(256, 0.25f), right(256, 0.25f);
        const float* inputs[] = {left.data(), right.data()};
        float* outputs[] = {left.data(), right.data()};
        made->RenderAudio(inputs, outputs, 2, 256);
    });
    // While the worker runs, nothing reaches the host from that thread, and nothing has been
    // delivered on this one yet.
    EXPECT_EQ(host.offMainThread.load(), 0);
    EXPECT_TRUE(host.heard.empty());
    uint32_t size = 0;
    // Any call on the main thread, here the chunk size, delivers what was held back: latency 0
    // after oversampling was set to 0, and a post for output gain, which the worker never set
    // directly.
    made->GetChunkSize(kChunkId, &size);
    EXPECT_EQ(host.offMainThread.load(), 0);
    EXPECT_THAT(host.heard, ::testing::Contains("latency 0"));
    EXPECT_THAT(host.heard, ::testing::Contains("set " + std::to_string(kOutputGain)));
    made->Uninitialize();
}

} // namespace

namespace {

// The host's window for a GUI: it makes recording web views and records the
// sizes the GUI asks for.
class TestViewContainer final : public aax::AAX_IViewContainer
{
public:
    // The window pointer is the factory through which the GUI makes its web view.
    void* GetPtr() override { return &window; }
    aax::AAX_Result SetViewSize(int32_t width, int32_t height) override
    {
        requested.push_back({width, height});
        return aax::AAX_SUCCESS;
    }

    // 96 is the base resolution; tests set 192 to double it.
    webview::RecordingWebViewFactory window{96};
    std::vector<std::pair<int32_t, int32_t>> requested;
};

class AaxGuiTest : public AaxInstanceTest
{
protected:
    // Another instance, initialised with its own controller.
    std::unique_ptr<aax::AAX_IEffectParameters> MakeInstance(TestController& itsController)
    {
        // Uses the same factory as the fixture's instance, so both instances come from the one
        // loaded module but keep separate parameters.
        auto create = reinterpret_cast<aax::AAX_CreateEffectParametersProc>(collection.procs.at(0));
        std::unique_ptr<aax::AAX_IEffectParameters> made(create());
        itsController.parameters = made.get();
        EXPECT_EQ(made->Initialize(&itsController), aax::AAX_SUCCESS);
        return made;
    }
    std::unique_ptr<aax::AAX_IEffectGUI> MakeGui(aax::AAX_IController& guiController)
    {
        // The second procedure pointer is the GUI factory; the GUI reaches its instance through
        // the controller it is initialised with.
        auto create = reinterpret_cast<aax::AAX_CreateEffectGUIProc>(collection.procs.at(1));
        std::unique_ptr<aax::AAX_IEffectGUI> gui(create());
        EXPECT_EQ(gui->Initialize(&guiController), aax::AAX_SUCCESS);
        return gui;
    }
};

TEST_F(AaxGuiTest, TheGuiShowsItsOwnInstancesPageAndClosesIt)
{
    // Reseeded as the fixture was before making its own instance.
    std::srand(1);
    TestController otherController;
    std::unique_ptr<aax::AAX_IEffectParameters> other = MakeInstance(otherController);

    auto gui = MakeGui(controller);
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_EQ(gui->GetViewSize(&width, &height), aax::AAX_SUCCESS);
    // At the base resolution the editor is 800 by 600.
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);

    TestViewContainer container;
    ASSERT_EQ(gui->SetViewContainer(&container), aax::AAX_SUCCESS);
    // Last returns the view just made for this container; the page has loaded once but not
    // finished.
    webview::RecordingWebView& view = container.window.Last();
    EXPECT_EQ(view.loadedPages.size(), 1u);
    view.FinishLoading();
    // The number of scripts run once loading finishes; changing the page's set-up changes this
    // count.
    EXPECT_EQ(view.scripts.size(), 33u);

    // What the page sends reaches this instance, and only this one.
    view.PostMessage(R"({"msg":"BPCFUI","paramIdx":10})");
    view.PostMessage(R"({"msg":"SPVFUI","paramIdx":10,"value":1.0})");
    view.PostMessage(R"({"msg":"EPCFUI","paramIdx":10})");
    double mine = 0.0;
    double theirs = 0.0;
    instance->GetParameterNormalizedValue(10, &mine);
    other->GetParameterNormalizedValue(10, &theirs);
    EXPECT_EQ(mine, 1.0);
    EXPECT_EQ(theirs, 0.0);
    EXPECT_EQ(controller.touched, std::vector<int32_t>{10});
    EXPECT_EQ(controller.released, std::vector<int32_t>{10});
    EXPECT_EQ(controller.posted.back(), 10);
    EXPECT_TRUE(otherController.touched.empty());

    // The GUI's wake-ups drive the instance's timer: the meters arrive.
    const size_t before = view.scripts.size();
    // About 300 ms of wake-ups, each followed by a sleep, gives the instance's timer time to send
    // meter scripts.
    for (int i = 0; i < 30; ++i)
    {
        gui->TimerWakeup();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(view.scripts.size(), before);

    // Removing the container closes the view it held.
    ASSERT_EQ(gui->SetViewContainer(nullptr), aax::AAX_SUCCESS);
    EXPECT_FALSE(container.window.IsLive(view));
    other->Uninitialize();
}

TEST_F(AaxGuiTest, AnEditorThatResizesItselfAsksTheContainer)
{
    auto gui = MakeGui(controller);
    TestViewContainer container;
    container.window.dpi = 192;
    ASSERT_EQ(gui->SetViewContainer(&container), aax::AAX_SUCCESS);
    // At 192 dpi the GUI asks for its 800 by 600 doubled, once: 1600 by 1200.
    EXPECT_EQ(container.requested, (std::vector<std::pair<int32_t, int32_t>>{{1600, 1200}}));
    int32_t width = 0;
    int32_t height = 0;
    gui->GetViewSize(&width, &height);
    EXPECT_EQ(width, 1600);
    EXPECT_EQ(height, 1200);
    // A new container takes the view from the old one; the GUI going away
    // closes what it showed.
    TestViewContainer second;
    ASSERT_EQ(gui->SetViewContainer(&second), aax::AAX_SUCCESS);
    // Moving to a second container closes the view in the first and opens one in the second.
    EXPECT_FALSE(container.window.IsLive(container.window.Last()));
    EXPECT_TRUE(second.window.IsLive(second.window.Last()));
    gui.reset();
    EXPECT_FALSE(second.window.IsLive(second.window.Last()));
}

// On a window at twice the usual resolution every opening takes twice the
// editor's size, not twice the size the last opening took.
TEST_F(AaxGuiTest, EveryOpeningAtAScaleTakesTheSameSize)
{
    auto gui = MakeGui(controller);
    TestViewContainer container;
    container.window.dpi = 192;
    // Three openings in a row must each request 1600 by 1200; scaling a size that was already
    // scaled would give 3200 by 2400 on the second opening.
    for (int opening = 0; opening < 3; ++opening)
    {
        SCOPED_TRACE(opening);
        ASSERT_EQ(gui->SetViewContainer(&container), aax::AAX_SUCCESS);
        int32_t width = 0;
        int32_t height = 0;
        gui->GetViewSize(&width, &height);
        EXPECT_EQ(width, 1600);
        EXPECT_EQ(height, 1200);
        ASSERT_EQ(gui->SetViewContainer(nullptr), aax::AAX_SUCCESS);
    }
    for (const auto& size : container.requested)
        EXPECT_EQ(size, (std::pair<int32_t, int32_t>{1600, 1200}));
}

TEST_F(AaxGuiTest, AGuiAttachesOnlyToAnInstanceOfItsFramework)
{
    auto create = reinterpret_cast<aax::AAX_CreateEffectGUIProc>(collection.procs.at(1));
    std::unique_ptr<aax::AAX_IEffectGUI> gui(create());
    TestController foreign; // names no effect
    // The foreign controller has no effect parameters, so initialisation fails, as it does with no
    // controller at all; every later call then fails, and TimerWakeup returns the null-object
    // error.
    EXPECT_NE(gui->Initialize(&foreign), aax::AAX_SUCCESS);
    EXPECT_NE(gui->Initialize(nullptr), aax::AAX_SUCCESS);
    TestViewContainer container;
    EXPECT_NE(gui->SetViewContainer(&container), aax::AAX_SUCCESS);
    EXPECT_EQ(gui->TimerWakeup(), aax::AAX_ERROR_NULL_OBJECT);
}

// A host may delete the instance before its GUI object: the instance takes
// its editor down, and the GUI then does nothing and answers an error.
TEST_F(AaxGuiTest, AGuiThatOutlivesItsInstanceDoesNothing)
{
    const char* steps[] = {"view container removed", "timer wake-up", "view size asked", "GUI deleted"};
    for (const std::string step : steps)
    {
        SCOPED_TRACE(step);
        TestController firstController;
        std::unique_ptr<aax::AAX_IEffectParameters> first = MakeInstance(firstController);
        auto gui = MakeGui(firstController);
        TestViewContainer container;
        ASSERT_EQ(gui->SetViewContainer(&container), aax::AAX_SUCCESS);
        container.window.Last().FinishLoading();

        // The instance goes first; its teardown must close the view the GUI opened.
        first->Uninitialize();
        first.reset();
        EXPECT_FALSE(container.window.IsLive(container.window.Last()));
        if (step == "view container removed")
        {
            EXPECT_EQ(gui->SetViewContainer(nullptr), aax::AAX_ERROR_NULL_OBJECT);
        }
        if (step == "timer wake-up")
        {
            EXPECT_EQ(gui->TimerWakeup(), aax::AAX_ERROR_NULL_OBJECT);
        }
        if (step == "view size asked")
        {
            int32_t width = 0;
            int32_t height = 0;
            EXPECT_EQ(gui->GetViewSize(&width, &height), aax::AAX_ERROR_NULL_OBJECT);
        }
        // Whatever step ran, attaching again fails and makes no second view.
        EXPECT_NE(gui->SetViewContainer(&container), aax::AAX_SUCCESS);
        EXPECT_EQ(container.window.Made(), 1u);
        // The GUI is destroyed last and must not touch the instance that is already gone.
        gui.reset();
    }
}

} // namespace

namespace {

// The page's begin, value and end reach the host in that order, also for an
// instance a loader thread made.
TEST_F(AaxGuiTest, APageGestureReachesTheHostInTheOrderThePageSentIt)
{
    auto create = reinterpret_cast<aax::AAX_CreateEffectParametersProc>(collection.procs.at(0));
    std::unique_ptr<aax::AAX_IEffectParameters> made;
    // The instance is made on a short-lived thread that is joined before the instance is used.
    std::thread([&] { made.reset(create()); }).join();
    TestController host;
    host.parameters = made.get();
    ASSERT_EQ(made->Initialize(&host), aax::AAX_SUCCESS);
    auto gui = MakeGui(host);
    TestViewContainer container;
    ASSERT_EQ(gui->SetViewContainer(&container), aax::AAX_SUCCESS);
    webview::RecordingWebView& view = container.window.Last();
    view.FinishLoading();
    // Cleared so only the gesture's notifications are checked.
    host.heard.clear();
    view.PostMessage(R"({"msg":"BPCFUI","paramIdx":10})");
    view.PostMessage(R"({"msg":"SPVFUI","paramIdx":10,"value":1.0})");
    view.PostMessage(R"({"msg":"EPCFUI","paramIdx":10})");
    // Touch, set and release arrive in exactly the page's order, all on this thread.
    EXPECT_THAT(host.heard, ::testing::ElementsAre("touch 10", "set 10", "release 10"));
    EXPECT_EQ(host.offMainThread.load(), 0);
    gui->SetViewContainer(nullptr);
    made->Uninitialize();
}

} // namespace
