#pragma once

#include <memory>
#include <random>
#include <string>
#include <utility>

#include "host/hosting/RunLoop.h"
#include "host/validate/PluginUnderTest.h"
#include "host/validate/ValidationReport.h"
#include "platform/vst3/IPluginFactory.h"

// What every check works with: the module's path and factory, the report,
// the run loop that the validator's main thread serves while checks process
// on an audio thread, a seeded generator (every run draws the same values, so
// a failure can be replayed), and the heap-call tally of every block that any
// check processed, kept on the main thread once the blocks are done.
struct ValidationContext
{
    ValidationContext(std::string path, vst3::IPluginFactory& moduleFactory, ValidationReport& validationReport)
        : modulePath(std::move(path)), factory(moduleFactory), report(validationReport)
    {
    }

    const std::string modulePath;
    vst3::IPluginFactory& factory;
    ValidationReport& report;
    RunLoop loop;
    std::mt19937 random{20261212};

    // A new instance made right after the C library's generator is seeded
    // with the number every such instance gets: a plug-in that draws from
    // rand() while it is made draws the same values each time, so two of
    // these given the same settings and input give the same output.
    std::unique_ptr<PluginUnderTest> MakeLikeInstance();

    // Adds an instance's blocks and heap calls to the tally.
    void Tally(const PluginUnderTest& instance);
    long HeapCalls() const { return heapCalls; }
    long Blocks() const { return blocks; }

private:
    long heapCalls = 0;
    long blocks = 0;
};

// Seeds the C library's generator with the number every like instance is
// made after (ValidationContext::MakeLikeInstance).
void SeedForLikeInstance();

// The id of the parameter with this title; throws HostError when none has it.
vst3::ParamID ParameterId(const HostedPlugin& plugin, const std::string& title);
