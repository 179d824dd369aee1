/*
 * Drives the module's VST2 entry directly and checks that program and bank chunks it refuses leave
 * it untouched. A source instance with random settings supplies real chunks. These are replaced by
 * random, mutated or cut bytes and offered to a target, while a twin made under the same seed gets
 * the same settings and every chunk the target took. After a refusal, the target's chunks must
 * match what they were before, and one short block of the test signal must come out of target and
 * twin the same. The pair is rebuilt after any output difference.
 */
#include <memory>
#include <string>
#include <vector>

#include "host/validate/StateMutations.h"
#include "host/validate/ValidationChecks.h"
#include "host/validate/Vst2Entry.h"
#include "platform/vst2/AEffectOpcodes.h"

// The VST2 form stores a program chunk or a bank of them, each behind its
// own header, and the host's bridge hands the plug-in neither (it passes
// states on as bare documents). So this check opens the module's VST2 entry
// itself and hands the chunks over as a VST2 host does.

namespace {

constexpr float kRate = 48000.0f;
constexpr int kFrames = 256;
// Frames processed after each refusal; only these samples are compared.
constexpr int kFramesAfterRefusal = 64;
constexpr int kChannels = 2;
// The framework's chunk header: magic and version, then the chunk.
constexpr size_t kHeaderSize = 8;

// The host callback answers every request from the plug-in with 0.
vst2::VstIntPtr AnswerNothing(vst2::AEffect*, vst2::VstInt32, vst2::VstInt32, vst2::VstIntPtr, void*, float)
{
    return 0;
}

// One VST2 instance, opened, set up and switched on, fed the test signal.
class Vst2Instance
{
public:
    explicit Vst2Instance(vst2::VstPluginMainProc entry) : effect(entry(AnswerNothing))
    {
        // A null effect or a wrong magic number leaves effect null, which Opened reports, and the
        // destructor then skips effClose.
        if (effect == nullptr || effect->magic != vst2::kEffectMagic)
        {
            effect = nullptr;
            return;
        }
        Dispatch(vst2::effOpen);
        Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, kRate);
        Dispatch(vst2::effSetBlockSize, 0, kFrames);
        Dispatch(vst2::effMainsChanged, 0, 1);
        for (int c = 0; c < kChannels; ++c)
        {
            inputs.emplace_back(kFrames);
            outputs.emplace_back(kFrames);
            inputPointers.push_back(inputs.back().data());
            outputPointers.push_back(outputs.back().data());
        }
    }
    ~Vst2Instance()
    {
        if (effect != nullptr)
            Dispatch(vst2::effClose);
    }
    Vst2Instance(const Vst2Instance&) = delete;
    Vst2Instance& operator=(const Vst2Instance&) = delete;

    // Needs at least two inputs, since Process fills kChannels input buffers.
    bool Opened() const { return effect != nullptr && effect->numInputs >= kChannels; }
    int Parameters() const { return effect->numParams; }
    void SetParameter(int index, float value) { effect->setParameter(effect, index, value); }

    StateBytes Chunk(bool bank)
    {
        void* data = nullptr;
        // Index 0 asks for the bank chunk and 1 for the program chunk; the plug-in points data at
        // its own buffer and returns the size.
        const vst2::VstIntPtr size = Dispatch(vst2::effGetChunk, bank ? 0 : 1, 0, &data);
        // A size of zero or less, or no buffer, gives an empty chunk.
        if (size <= 0 || data == nullptr)
            return {};
        const auto* bytes = static_cast<const uint8_t*>(data);
        return StateBytes(bytes, bytes + size);
    }
    // True when the plug-in took the chunk.
    bool SetChunk(bool bank, StateBytes bytes)
    {
        // Only a return of exactly 1 counts as taken.
        return Dispatch(vst2::effSetChunk, bank ? 0 : 1, static_cast<vst2::VstIntPtr>(bytes.size()),
                        bytes.data()) == 1;
    }

    // One block of the test signal; appends the output to render.
    void Process(int frames, Render& render)
    {
        for (int c = 0; c < kChannels; ++c)
            for (int k = 0; k < frames; ++k)
                inputs[static_cast<size_t>(c)][static_cast<size_t>(k)] = 0.5 * TestSignal(frame + k, c, kRate);
        frame += frames;
        effect->processDoubleReplacing(effect, inputPointers.data(), outputPointers.data(), frames);
        // Sized on first use; each call appends frames samples to both channels.
        render.channels.resize(kChannels);
        for (int c = 0; c < kChannels; ++c)
            render.channels[static_cast<size_t>(c)].insert(render.channels[static_cast<size_t>(c)].end(),
                                                           outputs[static_cast<size_t>(c)].begin(),
                                                           outputs[static_cast<size_t>(c)].begin() + frames);
    }

private:
    vst2::VstIntPtr Dispatch(vst2::VstInt32 opcode, vst2::VstInt32 index = 0, vst2::VstIntPtr value = 0,
                             void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    vst2::AEffect* effect;
    int64_t frame = 0;
    std::vector<std::vector<double>> inputs;
    std::vector<std::vector<double>> outputs;
    std::vector<double*> inputPointers;
    std::vector<double*> outputPointers;
};

// A target and its like twin, which gets the same settings and the chunks
// the target takes, and nothing else.
struct Vst2Pair
{
    explicit Vst2Pair(vst2::VstPluginMainProc entry)
    {
        // Seeded before each instance is made, so both draw the same rand() values while being
        // created.
        SeedForLikeInstance();
        target = std::make_unique<Vst2Instance>(entry);
        SeedForLikeInstance();
        twin = std::make_unique<Vst2Instance>(entry);
    }
    bool Opened() const { return target->Opened() && twin->Opened(); }

    std::unique_ptr<Vst2Instance> target;
    std::unique_ptr<Vst2Instance> twin;
    Render targetRender;
    Render twinRender;
};

std::vector<float> RandomValues(int count, std::mt19937& random)
{
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    std::vector<float> values;
    for (int i = 0; i < count; ++i)
        values.push_back(value(random));
    return values;
}

void Apply(Vst2Instance& instance, const std::vector<float>& values)
{
    // A value's position is its parameter index.
    for (size_t i = 0; i < values.size(); ++i)
        instance.SetParameter(static_cast<int>(i), values[i]);
}

} // namespace

void CheckVst2Chunks(ValidationContext& context)
{
    // Only a module with a VST2 entry has these chunks; others get no line.
    const Vst2Entry entry(context.modulePath);
    if (entry.Get() == nullptr)
        return;
    const std::string check = "VST2 program and bank chunks";
    constexpr int kRandom = 100;
    constexpr int kMutated = 300;
    constexpr int kCut = 100;
    Vst2Instance source(entry.Get());
    // Held by pointer so it can be replaced after an output difference.
    auto pair = std::make_unique<Vst2Pair>(entry.Get());
    if (!source.Opened() || !pair->Opened())
    {
        context.report.Fail(check, "no stereo instance to test");
        return;
    }
    int accepted = 0;
    int chunksChanged = 0;
    int soundChanged = 0;
    // Indices 0 to 99 are random bytes (odd: wholly random; even: random behind the chunk's
    // header), 100 to 399 are mutated, and 400 to 499 are cuts with Cut indices 0 to 99. Each
    // index tries a program chunk, then a bank chunk.
    for (int i = 0; i < kRandom + kMutated + kCut; ++i)
    {
        for (const bool bank : {false, true})
        {
            // The source gets fresh random settings so each chunk differs, and the pair gets
            // another set so a chunk it took would show.
            Apply(source, RandomValues(source.Parameters(), context.random));
            const std::vector<float> values = RandomValues(source.Parameters(), context.random);
            Apply(*pair->target, values);
            Apply(*pair->twin, values);

            const StateBytes chunk = source.Chunk(bank);
            StateBytes bytes;
            if (i < kRandom)
                bytes = i % 2 ? RandomState(context.random) : RandomBehind(chunk, kHeaderSize, context.random);
            else if (i < kRandom + kMutated)
                bytes = Mutated(chunk, context.random);
            else
                bytes = Cut(chunk, i - kRandom - kMutated, context.random);

            // Both chunks are saved first, since a refused program chunk must leave the bank
            // unchanged too, and the other way round.
            const StateBytes bankBefore = pair->target->Chunk(true);
            const StateBytes programBefore = pair->target->Chunk(false);
            if (pair->target->SetChunk(bank, bytes))
            {
                ++accepted;
                // The twin takes whatever the target took, keeping the two alike; no output is
                // compared for a taken chunk.
                pair->twin->SetChunk(bank, bytes);
                continue;
            }
            if (pair->target->Chunk(true) != bankBefore || pair->target->Chunk(false) != programBefore)
                ++chunksChanged;
            // The length rendered before this refusal, where the comparison by FirstDifference
            // starts.
            const size_t refusedAt =
                pair->targetRender.channels.empty() ? 0 : pair->targetRender.channels.front().size();
            pair->target->Process(kFramesAfterRefusal, pair->targetRender);
            pair->twin->Process(kFramesAfterRefusal, pair->twinRender);
            if (FirstDifference(pair->targetRender, pair->twinRender, refusedAt))
            {
                ++soundChanged;
                // Afresh, so that every later chunk is judged on its own.
                pair = std::make_unique<Vst2Pair>(entry.Get());
            }
        }
    }
    // For example, 7 taken chunks give "100 random, 300 mutated and 100 cut of each (7 taken)".
    const std::string tried = std::to_string(kRandom) + " random, " + std::to_string(kMutated) + " mutated and " +
                              std::to_string(kCut) + " cut of each (" + std::to_string(accepted) + " taken)";
    if (chunksChanged == 0 && soundChanged == 0)
    {
        context.report.Pass(check, tried + ": the others changed neither chunk nor an output sample");
        return;
    }
    context.report.Fail(check, "of " + tried + ", refused ones changed the chunks " + std::to_string(chunksChanged) +
                                   " times and the output " + std::to_string(soundChanged) + " times");
}
