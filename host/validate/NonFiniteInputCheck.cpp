/*
 * Feeds one non-finite sample into one of two like instances while the other gets 0 in the same
 * place. This is done for each poison value at each oversampling choice. The check then runs on
 * and requires the treated output to stay finite and to match the untouched one sample for sample.
 * Each failing pairing adds a fault line, and the report concludes once over all nine.
 */
#include <limits>
#include <string>
#include <vector>

#include "host/validate/LikeInstances.h"
#include "host/validate/ValidationChecks.h"

namespace {

constexpr double kRate = 48000.0;
constexpr int kFrames = 256;
constexpr int kBlocksBefore = 10;
constexpr int kBlocksAfter = 48;

struct Poison
{
    const char* name;
    double value;
};

const Poison kPoisons[] = {
    {"NaN", std::numeric_limits<double>::quiet_NaN()},
    {"+infinity", std::numeric_limits<double>::infinity()},
    {"-infinity", -std::numeric_limits<double>::infinity()},
};

struct Choice
{
    const char* name;
    double normalized;
};

const Choice kOversampling[] = {{"none", 0.0}, {"2X", 1.0 / 3.0}, {"4X", 2.0 / 3.0}};

} // namespace

void CheckNonFiniteInput(ValidationContext& context)
{
    const std::string check = "non-finite input";
    std::vector<std::string> faults;
    int poisonIndex = 0;
    for (const Poison& poison : kPoisons)
        for (const Choice& oversampling : kOversampling)
        {
            const std::string name = std::string(poison.name) + " at oversampling " + oversampling.name;
            LikeInstances pair(context, {{"Oversampling", oversampling.normalized}}, kRate, 2, kFrames);
            if (!pair.Started())
            {
                faults.push_back(name + ": set-up refused");
                continue;
            }
            // Ten blocks of signal come first, so the filters hold state when the sample arrives;
            // the poisoned block therefore starts at frame 2560.
            pair.Run(kBlocksBefore, kFrames, 0.5);
            // One sample anywhere in the block, in the left channel, the
            // right or each: not finite in one instance, 0 in the other.
            const int frame = (37 + 83 * poisonIndex) % kFrames;
            // Fill writes both inputs, and the loop below overwrites only the chosen frame. That
            // frame is (37 + 83 × index) mod 256, giving 37, 120, 203, 30 and so on. The index
            // counts pairings in order, so index mod 3 is the oversampling's place: "none" poisons
            // the left channel, "2X" the right and "4X" both.
            pair.Fill(kFrames, 0.5);
            for (int channel = 0; channel < 2; ++channel)
                if (poisonIndex % 3 == channel || poisonIndex % 3 == 2)
                {
                    pair.Treated().Input(channel)[static_cast<size_t>(frame)] = poison.value;
                    pair.Untouched().Input(channel)[static_cast<size_t>(frame)] = 0.0;
                }
            ++poisonIndex;
            pair.Process(kFrames);
            bool finite = pair.Treated().OutputFinite(kFrames);
            for (int block = 0; block < kBlocksAfter; ++block)
            {
                pair.Fill(kFrames, 0.5);
                pair.Process(kFrames);
                finite = finite && pair.Treated().OutputFinite(kFrames);
            }
            pair.Tally(context);
            // Finiteness is checked on the treated output only, and a non-finite output is
            // reported alone, since it would also differ.
            if (!finite)
                faults.push_back(name + ": output not finite");
            else if (const std::optional<size_t> at = pair.FirstDifference())
                faults.push_back(name + ": output differs from 0 in its place from frame " + std::to_string(*at) +
                                 " (the sample was frame " + std::to_string(kBlocksBefore * kFrames + frame) + ")");
        }
    context.report.Conclude(check, faults,
                            "a NaN or infinite sample in either channel or both gives, sample for sample, the "
                            "output of 0 in its place, at every oversampling");
}
