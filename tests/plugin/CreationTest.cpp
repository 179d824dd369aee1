#include <barrier>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "plugin/CreatePluginInstance.h"
#include "tests/plugin/PluginTestHost.h"

// The AddressSanitizer build looks at the heap for leaks when a test ends.
#if defined(__SANITIZE_ADDRESS__)
#define VELLUMBRA_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELLUMBRA_LEAK_CHECKER 1
#endif
#endif

namespace {

using namespace plugin_test;

#ifdef VELLUMBRA_LEAK_CHECKER
constexpr bool kLeakCheckerRuns = true;
#else
constexpr bool kLeakCheckerRuns = false;
#endif

// The value rand() returns after `skip` draws from seed.
int RandAfter(unsigned seed, int skip)
{
    std::srand(seed);
    for (int i = 0; i < skip; ++i)
        std::rand();
    return std::rand();
}

Block ProcessSignal(Vellumbra& plugin)
{
    plugin.SetHostNotifier(nullptr);
    plugin.Initialise("Test Host");
    plugin.PrepareProcessing(48000.0, 256);
    Block input = TestSignal(256);
    Block output = Silence(256);
    double* in[] = {input[0].data(), input[1].data()};
    double* out[] = {output[0].data(), output[1].data()};
    for (int block = 0; block < 4; ++block)
        plugin.ProcessHostBlock(in, out, 256, 2);
    return output;
}

TEST(Creation, EachInstanceTakesTwelveValuesOfRand)
{
    const int thirteenth = RandAfter(4711, 12);
    const int twentyFifth = RandAfter(4711, 24);

    std::srand(4711);
    auto first = CreatePluginInstance(iplug::InstanceInfo());
    EXPECT_EQ(std::rand(), thirteenth);

    // Initialising, preparing and processing draw nothing.
    std::srand(4711);
    auto second = CreatePluginInstance(iplug::InstanceInfo());
    ProcessSignal(*second);
    auto third = CreatePluginInstance(iplug::InstanceInfo());
    EXPECT_EQ(std::rand(), twentyFifth);
}

TEST(Creation, InstancesCreatedOnTwoThreadsAtOnceAreBuiltOneAfterTheOther)
{
    // References built one after the other: the first takes draws 1-12, the
    // second 13-24. The desk channels' detune makes their outputs differ.
    std::srand(99);
    auto firstReference = CreatePluginInstance(iplug::InstanceInfo());
    auto secondReference = CreatePluginInstance(iplug::InstanceInfo());
    const Block firstOutput = ProcessSignal(*firstReference);
    const Block secondOutput = ProcessSignal(*secondReference);
    ASSERT_NE(firstOutput, secondOutput);

    for (int attempt = 0; attempt < 20; ++attempt)
    {
        std::srand(99);
        std::unique_ptr<Vellumbra> a, b;
        std::barrier start(2);
        std::thread threadA([&] {
            start.arrive_and_wait();
            a = CreatePluginInstance(iplug::InstanceInfo());
        });
        std::thread threadB([&] {
            start.arrive_and_wait();
            b = CreatePluginInstance(iplug::InstanceInfo());
        });
        threadA.join();
        threadB.join();

        // Each took twelve consecutive values: one matches each reference.
        const Block outputA = ProcessSignal(*a);
        const Block outputB = ProcessSignal(*b);
        const bool aFirst = outputA == firstOutput && outputB == secondOutput;
        const bool bFirst = outputB == firstOutput && outputA == secondOutput;
        ASSERT_TRUE(aFirst || bFirst) << "attempt " << attempt;
    }
}

TEST(Creation, ManyInstancesCreatedAndDestroyedLeaveNothingBehind)
{
    // Nothing here looks at the heap: the AddressSanitizer build's leak
    // checker does, when the program ends, and reports any block an
    // instance left behind. Elsewhere this would only take time.
    if (!kLeakCheckerRuns)
        GTEST_SKIP() << "only the AddressSanitizer build checks for leaks";
    for (int i = 0; i < 40; ++i)
    {
        TestInstance t(44100.0, 128);
        t.Edit(kOversampling, i % 3);
        t.Process(TestSignal(128), 1 + i % 2);
        t.Process(TestSignal(128));
    }
}

} // namespace
