#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "host/hosting/AudioThread.h"
#include "host/validate/ValidationChecks.h"
#include "host/validate/Vst2Entry.h"
#include "platform/vst2/AEffectOpcodes.h"

// Hosts make instances on loader threads that end, set parameters on threads
// of their own and resume on their main thread: the latency they read at the
// resume is the one the last change gave, whichever thread made the instance.

namespace {

constexpr double kRate = 48000.0;
constexpr int kFrames = 256;
constexpr int kChannels = 2;
// "Oversampling" runs at 48 kHz as "None", "2X", "4X" or "Auto" (4X there);
// its filters delay by 5 samples, nothing without them.
constexpr int kChoices = 4;
constexpr int kOversamplingLatency = 5;

vst3::uint32 LatencyOfChoice(int choice)
{
    return choice == 0 ? 0u : static_cast<vst3::uint32>(kOversamplingLatency);
}

std::unique_ptr<PluginUnderTest> MakeOnAThreadThatEnds(ValidationContext& context)
{
    std::unique_ptr<PluginUnderTest> instance;
    std::exception_ptr failure;
    std::thread([&] {
        try
        {
            instance = std::make_unique<PluginUnderTest>(context.factory, context.loop);
        }
        catch (...)
        {
            failure = std::current_exception();
        }
    }).join();
    if (failure)
        std::rethrow_exception(failure);
    return instance;
}

// What a VST2 host that never idles hears: the resume's latency change, and
// whether anything came off the thread that resumes.
struct Vst2Hearing
{
    std::atomic<int> latencyChanges{0};
    std::atomic<int> offMainThread{0};
    std::thread::id mainThread;
};
Vst2Hearing gVst2Hearing;

vst2::VstIntPtr HearVst2(vst2::AEffect*, vst2::VstInt32 opcode, vst2::VstInt32, vst2::VstIntPtr, void*, float)
{
    if (std::this_thread::get_id() != gVst2Hearing.mainThread)
        gVst2Hearing.offMainThread.fetch_add(1);
    else if (opcode == vst2::audioMasterIOChanged)
        gVst2Hearing.latencyChanges.fetch_add(1);
    return 0;
}

vst2::VstIntPtr Dispatch(vst2::AEffect* effect, vst2::VstInt32 opcode, vst2::VstIntPtr value = 0, float opt = 0.0f,
                         vst2::VstInt32 index = 0, void* ptr = nullptr)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

// The index of the parameter the effect names so in its long names; -1 when
// none is.
int Vst2ParameterIndex(vst2::AEffect* effect, std::string_view name)
{
    for (int i = 0; i < effect->numParams; ++i)
    {
        vst2::VstParameterProperties properties;
        if (Dispatch(effect, vst2::effGetParameterProperties, 0, 0.0f, i, &properties) == 1 &&
            name == std::string_view(properties.label, strnlen(properties.label, sizeof properties.label)))
            return i;
    }
    return -1;
}

} // namespace

void CheckLatencyAtResume(ValidationContext& context)
{
    const std::string check = "latency current at resume, the instance made on a thread that ended";
    const std::unique_ptr<PluginUnderTest> instance = MakeOnAThreadThatEnds(context);
    if (!instance->Start(kRate, kChannels, kFrames))
    {
        context.report.Fail(check, "set-up refused");
        return;
    }
    HostedPlugin& plugin = instance->Plugin();
    const vst3::ParamID oversampling = ParameterId(plugin, "Oversampling");
    std::string faults;
    for (const int choice : {0, 1, 0, 3, 0, 2})
    {
        // Set on a host thread of its own between blocks.
        RunOnAudioThread(context.loop, [&] {
            vst3::ParameterChanges changes;
            changes.AddPoint(oversampling, 0, static_cast<double>(choice) / (kChoices - 1));
            instance->Process(0, &changes);
        });
        instance->Stop();
        if (!instance->Start(kRate, kChannels, kFrames))
        {
            context.report.Fail(check, "set-up refused at resume");
            return;
        }
        if (plugin.Latency() != LatencyOfChoice(choice))
            faults += (faults.empty() ? "" : ", ") + ("choice " + std::to_string(choice) + ": " +
                                                      std::to_string(plugin.Latency()) + " samples");
    }
    context.Tally(*instance);
    faults.empty() ? context.report.Pass(check, "each change made on another thread is current when the host resumes")
                   : context.report.Fail(check, faults);
}

void CheckVst2LatencyAtResume(ValidationContext& context)
{
    // Only a module with a VST2 entry is driven as a VST2 host does.
    const Vst2Entry entry(context.modulePath);
    if (entry.Get() == nullptr)
        return;
    const std::string check = "VST2 latency at resume, for a host that never idles";
    gVst2Hearing.mainThread = std::this_thread::get_id();
    vst2::AEffect* effect = nullptr;
    std::thread([&] {
        effect = entry.Get()(HearVst2);
        if (effect != nullptr)
            Dispatch(effect, vst2::effOpen);
    }).join();
    // Opening is the making thread's call.
    gVst2Hearing.offMainThread.store(0);
    const int oversampling = effect != nullptr ? Vst2ParameterIndex(effect, "Oversampling") : -1;
    if (oversampling < 0)
    {
        if (effect != nullptr)
            Dispatch(effect, vst2::effClose);
        context.report.Fail(check, "no instance with \"Oversampling\" to test");
        return;
    }
    Dispatch(effect, vst2::effSetSampleRate, 0, static_cast<float>(kRate));
    Dispatch(effect, vst2::effSetBlockSize, kFrames);
    Dispatch(effect, vst2::effMainsChanged, 1);
    std::string faults;
    for (const int choice : {0, 3, 0})
    {
        gVst2Hearing.latencyChanges.store(0);
        std::thread([&] {
            effect->setParameter(effect, oversampling, static_cast<float>(choice) / (kChoices - 1));
        }).join();
        Dispatch(effect, vst2::effMainsChanged, 0);
        Dispatch(effect, vst2::effMainsChanged, 1);
        if (effect->initialDelay != static_cast<int>(LatencyOfChoice(choice)) ||
            gVst2Hearing.latencyChanges.load() != 1)
            faults += (faults.empty() ? "" : ", ") +
                      ("choice " + std::to_string(choice) + ": initialDelay " + std::to_string(effect->initialDelay) +
                       " after " + std::to_string(gVst2Hearing.latencyChanges.load()) + " announcements");
    }
    if (const int off = gVst2Hearing.offMainThread.load(); off > 0)
        faults += (faults.empty() ? "" : ", ") + std::to_string(off) + " host calls off the main thread";
    Dispatch(effect, vst2::effClose);
    faults.empty() ? context.report.Pass(check, "initialDelay is current when the resume returns, announced once, "
                                                "from the main thread")
                   : context.report.Fail(check, faults);
}
