#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/audiofiles/AudioFileReader.h"
#include "host/hosting/HostedPlugin.h"
#include "host/forms/PluginModule.h"
#include "host/audiofiles/AudioFileWriter.h"
#include "host/states/StateFile.h"
#include "tests/host/HostTestFiles.h"

namespace {

struct Form
{
    const char* name;
    const char* module;
    size_t defaultStateSize; // the framing around the 593-byte default document
};

const Form kForms[] = {
    {"VST3", VELLUMBRA_MODULE_PATH, 4 + 593 + 4},
    {"VST2", VELLUMBRA_VST2_MODULE_PATH, 8 + 4 + 5 + 1 + 4 + 593},
    {"AAX", VELLUMBRA_AAX_MODULE_PATH, 4 + 593},
};

// The document inside any of the framings: behind the first length word
// whose text starts with '{'.
nlohmann::json DocumentOf(const std::vector<uint8_t>& bytes)
{
    for (size_t at = 0; at + 5 <= bytes.size(); ++at)
    {
        const uint32_t length = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                static_cast<uint32_t>(bytes[at + 3]) << 24;
        if (bytes[at + 4] == '{' && at + 4 + length <= bytes.size())
            return nlohmann::json::parse(bytes.begin() + static_cast<long>(at) + 4,
                                         bytes.begin() + static_cast<long>(at + 4 + length));
    }
    return {};
}

class FormatsTest : public HostTestFiles
{
protected:
    // The platform generator is shared by the whole process: each instance
    // starts from the same point, as in a fresh host.
    static Outcome RunWith(const Form& form, std::vector<std::string> arguments)
    {
        std::srand(1);
        arguments.insert(arguments.end(), {"--module", form.module});
        return Run(arguments);
    }
};

TEST_F(FormatsTest, EachFormStoresTheDefaultDocumentInItsFraming)
{
    for (const Form& form : kForms)
    {
        SCOPED_TRACE(form.name);
        ASSERT_EQ(RunWith(form, {"save-state", PathFor("state.bin")}).status, 0);
        EXPECT_EQ(ReadStateFile(PathFor("state.bin")).size(), form.defaultStateSize);
    }
}

TEST_F(FormatsTest, EachFormReadsTheStateTheOthersSave)
{
    const std::vector<std::string> settings = {"--set", "Tape Type=Type II (Chrome)", "--set", "Input Gain=4.5",
                                               "--set", "Routing=Tape > EQ"};
    auto arguments = settings;
    arguments.insert(arguments.end(), {"save-state", PathFor("set.bin")});
    ASSERT_EQ(RunWith(kForms[0], arguments).status, 0);
    const nlohmann::json expected = DocumentOf(ReadStateFile(PathFor("set.bin")));
    ASSERT_EQ(expected["params"][4]["value"], 4.5);

    for (const Form& saver : kForms)
    {
        const std::string saved = PathFor(std::string(saver.name) + ".bin");
        ASSERT_EQ(RunWith(saver, {"--load-state", PathFor("set.bin"), "save-state", saved}).status, 0);
        for (const Form& reader : kForms)
        {
            SCOPED_TRACE(std::string(saver.name) + " read by " + reader.name);
            const Outcome outcome = RunWith(reader, {"--load-state", saved, "save-state", PathFor("again.bin")});
            ASSERT_EQ(outcome.status, 0) << outcome.err;
            EXPECT_EQ(DocumentOf(ReadStateFile(PathFor("again.bin"))), expected);
        }
    }
}

TEST_F(FormatsTest, TheThreeFormsRenderTheSameAudioInStereoAndMonoWhateverTheBlock)
{
    ASSERT_EQ(Run({"generate", PathFor("in.wav"), "--seconds", "1"}).status, 0);
    // Single-precision samples in and out: what AAX hands over in single
    // precision is then the same as what the others compute in double.
    const std::vector<std::vector<double>> stereo = ReadAudio(PathFor("in.wav"));
    WriteAudio(PathFor("in-2.wav"), 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, stereo);
    WriteAudio(PathFor("in-1.wav"), 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, {stereo[0]});
    // The same settings for all three: VST2 and AAX know their parameters
    // only by normalised values, so they come as a state. Hiss stays on: a
    // form that ran two channels for one would add the second channel's
    // noise to the first.
    ASSERT_EQ(RunWith(kForms[0], {"--set", "Input Gain=6", "--set", "Oversampling=2X", "save-state",
                                  PathFor("settings.bin")})
                  .status,
              0);
    // Each form processes the host's block whole: the hiss follows the
    // blocks, so a form that cut them up would sound different.
    for (const auto& [channels, block] : {std::pair{2u, "512"}, std::pair{1u, "512"}, std::pair{2u, "2048"}})
    {
        SCOPED_TRACE(std::to_string(channels) + " channels, blocks of " + block);
        const std::string in = PathFor("in-" + std::to_string(channels) + ".wav");
        // Samples, not file bytes: a float file's peak chunk carries the time
        // of writing.
        std::vector<std::vector<std::vector<double>>> outputs;
        for (const Form& form : kForms)
        {
            const std::string out = PathFor(std::string(form.name) + ".wav");
            const Outcome outcome =
                RunWith(form, {"--load-state", PathFor("settings.bin"), "render", in, out, "--block", block});
            ASSERT_EQ(outcome.status, 0) << outcome.err;
            outputs.push_back(ReadAudio(out));
        }
        ASSERT_EQ(outputs[0].size(), channels);
        ASSERT_EQ(outputs[0][0].size(), 48000u);
        EXPECT_TRUE(outputs[1] == outputs[0]) << "VST2 differs from VST3";
        EXPECT_TRUE(outputs[2] == outputs[0]) << "AAX differs from VST3";
    }
}

} // namespace

namespace {

TEST_F(FormatsTest, EachFormSavesAndReadsTheBareDocument)
{
    ASSERT_EQ(RunWith(kForms[0], {"--set", "Input Gain=4.5", "save-state", PathFor("set.bin")}).status, 0);
    const nlohmann::json expected = DocumentOf(ReadStateFile(PathFor("set.bin")));
    for (const Form& form : kForms)
    {
        SCOPED_TRACE(form.name);
        const std::string json = PathFor(std::string(form.name) + ".json");
        ASSERT_EQ(RunWith(form, {"--load-state", PathFor("set.bin"), "save-state", json}).status, 0);
        nlohmann::json document = nlohmann::json::parse(std::ifstream(json));
        EXPECT_EQ(document["bypass"], false);
        document.erase("bypass");
        EXPECT_EQ(document, expected);
        ASSERT_EQ(RunWith(form, {"--load-state", json, "save-state", PathFor("again.bin")}).status, 0);
        EXPECT_EQ(DocumentOf(ReadStateFile(PathFor("again.bin"))), expected);
    }
}

} // namespace

namespace {

// The parameter rows of `info`, by id, each cell as the header places it,
// the flags (how a host lists the parameter) last. Then the value texts, by
// parameter name.
std::map<std::string, std::vector<std::string>> InfoCells(const std::string& info)
{
    std::istringstream lines(info);
    std::string line;
    while (std::getline(lines, line) && line.find("id  name") == std::string::npos)
    {
    }
    std::vector<size_t> starts = {0};
    for (const char* column : {"name", "value", "default", "range", "unit", "dec", "steps", "flags"})
        starts.push_back(line.find(std::string("  ") + column) + 2);
    std::map<std::string, std::vector<std::string>> cells;
    auto trimmed = [](std::string text) {
        text.erase(text.find_last_not_of(' ') + 1);
        return text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
    };
    while (std::getline(lines, line) && !line.empty())
    {
        std::vector<std::string> row;
        for (size_t c = 0; c + 1 < starts.size(); ++c)
            row.push_back(trimmed(line.substr(starts[c], starts[c + 1] - starts[c])));
        row.push_back(trimmed(line.substr(starts.back())));
        cells[row[0]] = row;
    }
    while (std::getline(lines, line))
    {
        if (line.size() > 22)
            cells[trimmed(line.substr(0, 22))] = {trimmed(line.substr(22))};
    }
    cells.erase("65536"); // the VST3 form's own "Bypass"
    cells.erase("Bypass");
    return cells;
}

TEST_F(FormatsTest, InfoShowsTheSameParametersInEveryForm)
{
    const Outcome vst3 = RunWith(kForms[0], {"info"});
    ASSERT_EQ(vst3.status, 0);
    const auto expected = InfoCells(vst3.out);
    ASSERT_EQ(expected.size(), 16u + 10u);
    EXPECT_EQ(expected.at("10")[4], "Type I (Normal) .. Type IV (Metal)");
    EXPECT_EQ(expected.at("4")[4], "-30.0 dB .. 30.0 dB");
    EXPECT_EQ(expected.at("12")[7], "3");
    // The four enumerations are lists; the switches are not.
    for (const char* id : {"9", "10", "12", "14"})
        EXPECT_EQ(expected.at(id)[8], "automate list") << id;
    EXPECT_EQ(expected.at("0")[8], "automate");
    for (const Form& form : {kForms[1], kForms[2]})
    {
        SCOPED_TRACE(form.name);
        const Outcome outcome = RunWith(form, {"info"});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(InfoCells(outcome.out), expected);
    }
}

// Every way of naming a value sets the same value in every form.
TEST_F(FormatsTest, EveryFormTakesTheSameSettings)
{
    const struct
    {
        const char* setting;
        int index;
        double value; // as the state document holds it
    } cases[] = {
        {"Tape Type=1", 10, 1.0},
        {"Tape Type=Type IV (Metal)", 10, 2.0},
        {"tape type=type ii (chrome)", 10, 1.0},
        {"Oversampling=4X", 12, 2.0},
        {"Oversampling=0", 12, 0.0},
        {"Mixer Hiss=off", 2, 0.0},
        {"Tape Speed=HighSpeed", 9, 1.0},
        {"Routing=Tape > EQ", 14, 1.0},
        {"Gain Compensation=0", 13, 0.0},
        {"Input Gain=-3", 4, -3.0},
        {"Input Gain=6.0 dB", 4, 6.0},
        {"Peak Frequency=2000 Hz", 7, 2000.0},
        {"Low Shelf Gain=-15", 8, -15.0},
        {"Input Gain=+3", 4, 3.0},
        {"Tape Type=+1", 10, 1.0},
        {"Peak Frequency=+2000 Hz", 7, 2000.0},
        {"Input Gain =3", 4, 3.0},
        {" Input Gain\t= 3 ", 4, 3.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.setting);
        for (const Form& form : kForms)
        {
            SCOPED_TRACE(form.name);
            const Outcome outcome = RunWith(form, {"--set", c.setting, "save-state", PathFor("set.json")});
            ASSERT_EQ(outcome.status, 0) << outcome.err;
            const nlohmann::json document = nlohmann::json::parse(std::ifstream(PathFor("set.json")));
            // VST2 hands values over in single precision: a continuous value
            // can move in its seventh digit there.
            const double tolerance = std::string(form.name) == "VST2" ? 1e-4 * std::max(1.0, std::fabs(c.value)) : 1e-9;
            EXPECT_NEAR(document["params"][c.index]["value"].get<double>(), c.value, tolerance);
        }
    }
}

// Settings apply in the order given, one after another, as a user moves
// the controls: with "Gain Compensation" on, each change of "Input Gain"
// sets "Output Gain" to its mirror, and only then.
TEST_F(FormatsTest, EveryFormAppliesSettingsInTheOrderGiven)
{
    const struct
    {
        std::vector<const char*> settings;
        double inputGain;
        double outputGain;
        double compensation;
    } cases[] = {
        {{"Input Gain=6", "Gain Compensation=off"}, 6.0, -6.0, 0.0},
        {{"Gain Compensation=off", "Input Gain=6"}, 6.0, 0.0, 0.0},
        {{"Input Gain=6", "Gain Compensation=off", "Input Gain=3"}, 3.0, -6.0, 0.0},
        {{"Output Gain=2", "Input Gain=-4"}, -4.0, 4.0, 1.0},
        {{"Input Gain=-4", "Output Gain=2"}, -4.0, 2.0, 1.0},
        {{"Gain Compensation=off", "Input Gain=5", "Gain Compensation=on"}, 5.0, -5.0, 1.0},
        {{"Input Gain=5", "Input Gain=-2", "Gain Compensation=off", "Output Gain=1"}, -2.0, 1.0, 0.0},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> arguments;
        for (const char* setting : c.settings)
            arguments.insert(arguments.end(), {"--set", setting});
        SCOPED_TRACE(::testing::PrintToString(arguments));
        arguments.insert(arguments.end(), {"save-state", PathFor("set.json")});
        for (const Form& form : kForms)
        {
            SCOPED_TRACE(form.name);
            const Outcome outcome = RunWith(form, arguments);
            ASSERT_EQ(outcome.status, 0) << outcome.err;
            const nlohmann::json params = nlohmann::json::parse(std::ifstream(PathFor("set.json")))["params"];
            EXPECT_NEAR(params[4]["value"].get<double>(), c.inputGain, 1e-4);
            EXPECT_NEAR(params[11]["value"].get<double>(), c.outputGain, 1e-4);
            EXPECT_EQ(params[13]["value"].get<double>(), c.compensation);
        }
    }
}

// A setting that changes the latency, made with --set, is known to the
// render before it starts in every form: with desk and tape off the output
// lines up with the input (and is the input itself without oversampling).
TEST_F(FormatsTest, EveryFormRendersInLineWithTheLatencyItsSettingsGive)
{
    ASSERT_EQ(Run({"generate", PathFor("in.wav"), "--seconds", "0.5", "--format", "float"}).status, 0);
    const std::vector<std::vector<double>> input = ReadAudio(PathFor("in.wav"));
    for (const char* oversampling : {"None", "2X", "4X"})
    {
        SCOPED_TRACE(oversampling);
        std::vector<std::vector<std::vector<double>>> outputs;
        for (const Form& form : kForms)
        {
            SCOPED_TRACE(form.name);
            const Outcome outcome =
                RunWith(form, {"--set", std::string("Oversampling=") + oversampling, "--set", "Mixer Enabled=off",
                               "--set", "Tape Enabled=off", "render", PathFor("in.wav"), PathFor("out.wav")});
            ASSERT_EQ(outcome.status, 0) << outcome.err;
            outputs.push_back(ReadAudio(PathFor("out.wav")));
        }
        EXPECT_TRUE(outputs[1] == outputs[0]) << "VST2 differs from VST3";
        EXPECT_TRUE(outputs[2] == outputs[0]) << "AAX differs from VST3";
        if (std::string_view(oversampling) == "None")
        {
            EXPECT_TRUE(outputs[0] == input);
        }
    }
}

TEST_F(FormatsTest, EveryFormRefusesTheSameSettingsWithTheSameWords)
{
    for (const char* setting : {"Tape Type=3", "Tape Type=Type III", "Input Gain=31", "Input Gain=loud",
                                "Oversampling=8X", "Peak Frequency=100 Hz",
                                "Input Gain=+-3", "Input Gain=++3", "Input Gain=+"})
    {
        SCOPED_TRACE(setting);
        const Outcome vst3 = RunWith(kForms[0], {"--set", setting, "save-state", PathFor("set.json")});
        EXPECT_NE(vst3.status, 0);
        EXPECT_NE(vst3.err.find("is not a value of"), std::string::npos) << vst3.err;
        for (const Form& form : {kForms[1], kForms[2]})
        {
            const Outcome outcome = RunWith(form, {"--set", setting, "save-state", PathFor("set.json")});
            EXPECT_EQ(outcome.status, vst3.status) << form.name;
            EXPECT_EQ(outcome.err, vst3.err) << form.name;
        }
    }
}

} // namespace

namespace {

// A host's plain values: a list entry's position, a number in its unit; each
// form gives the same for the same normalised value, and back.
TEST(FormatsPlainValues, EveryFormMapsPlainAndNormalisedValuesAlike)
{
    const struct
    {
        vst3::ParamID id;
        double normalized;
        double plain;
    } cases[] = {
        {10, 0.5, 1.0},   // "Tape Type", the second entry
        {10, 1.0, 2.0},   {12, 1.0 / 3.0, 1.0}, // "Oversampling", "2X"
        {0, 1.0, 1.0},    // "Mixer Enabled", on
        {4, 0.75, 15.0},  // "Input Gain", -30 to 30 dB
        {7, 0.0, 250.0},  // "Peak Frequency", 250 to 5000 Hz
        {7, 1.0, 5000.0},
    };
    for (const Form& form : kForms)
    {
        SCOPED_TRACE(form.name);
        PluginModule module(form.module);
        HostedPlugin plugin(module.Factory());
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.id);
            EXPECT_NEAR(plugin.PlainValue(c.id, c.normalized), c.plain, 1e-9 * std::max(1.0, c.plain));
            EXPECT_NEAR(plugin.Normalized(c.id, c.plain), c.normalized, 1e-9);
        }
        // Between two entries of a list, the nearer one.
        EXPECT_EQ(plugin.PlainValue(10, 0.6), 1.0);
        EXPECT_EQ(plugin.PlainValue(12, 0.9), 3.0);
    }
}

// Below 8 kHz and above 768 kHz the plug-in refuses the rate, and so every
// form's render, with the same words and status, leaving no output behind.
// The rate is written out in digits, as the user gave it.
TEST_F(FormatsTest, EachFormRefusesARateThePluginRefuses)
{
    for (const int rate : {1000, 4000, 7999, 768001, 1000000})
    {
        SCOPED_TRACE(rate);
        const std::string in = PathFor("in-" + std::to_string(rate) + ".wav");
        WriteAudio(in, rate, SF_FORMAT_WAV | SF_FORMAT_FLOAT, {std::vector<double>(rate / 10, 0.25)});
        std::vector<Outcome> outcomes;
        for (const Form& form : kForms)
        {
            SCOPED_TRACE(form.name);
            const std::string out = PathFor(std::string(form.name) + ".wav");
            outcomes.push_back(RunWith(form, {"render", in, out}));
            EXPECT_EQ(outcomes.back().status, 1);
            EXPECT_NE(outcomes.back().err.find("does not run at " + std::to_string(rate) + " Hz"), std::string::npos)
                << outcomes.back().err;
            EXPECT_FALSE(std::filesystem::exists(out));
        }
        EXPECT_EQ(outcomes[1].err, outcomes[0].err);
        EXPECT_EQ(outcomes[2].err, outcomes[0].err);
    }
}

} // namespace

namespace {

// The host bypasses the VST2 and AAX forms itself, as their hosts do: the
// same switch, the same state member and the same sound in every form.
class FormBypassTest : public FormatsTest
{
protected:
    // A framed state with every parameter at its default and this bypass word.
    std::string FramedWithBypassWord(uint32_t word)
    {
        EXPECT_EQ(RunWith(kForms[0], {"save-state", PathFor("default.state")}).status, 0);
        std::vector<uint8_t> bytes = ReadStateFile(PathFor("default.state"));
        for (size_t k = 0; k < 4; ++k)
            bytes[bytes.size() - 4 + k] = static_cast<uint8_t>(word >> (8 * k));
        const std::string path = PathFor("word.state");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    bool SavedBypass(const Form& form, std::vector<std::string> arguments)
    {
        arguments.insert(arguments.end(), {"save-state", PathFor("saved.json")});
        const Outcome outcome = RunWith(form, arguments);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return nlohmann::json::parse(std::ifstream(PathFor("saved.json")))["bypass"].get<bool>();
    }
};

TEST_F(FormBypassTest, EveryFormTakesAndSavesTheBypass)
{
    const std::string bypassedState = PathFor("bypassed.json");
    std::ofstream(bypassedState) << R"({"bypass": true, "params": [{"name": "Input Gain", "value": 6.0}]})";
    for (const Form& form : kForms)
    {
        SCOPED_TRACE(form.name);
        EXPECT_FALSE(SavedBypass(form, {}));
        EXPECT_TRUE(SavedBypass(form, {"--set", "Bypass=on"}));
        EXPECT_TRUE(SavedBypass(form, {"--load-state", bypassedState}));
        EXPECT_FALSE(SavedBypass(form, {"--load-state", bypassedState, "--set", "Bypass=off"}));
    }
}

// Any bypass word but 0 is on.
TEST_F(FormBypassTest, EveryNonZeroBypassWordIsOn)
{
    const struct
    {
        uint32_t word;
        bool on;
    } cases[] = {{0, false}, {1, true}, {2, true}, {0xFFFFFFFFu, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.word);
        const std::string framed = FramedWithBypassWord(c.word);
        for (const Form& form : kForms)
        {
            SCOPED_TRACE(form.name);
            EXPECT_EQ(SavedBypass(form, {"--load-state", framed}), c.on);
        }
    }
}

// Bypassed, every form renders the input itself, in line with it whatever
// latency the oversampling brings.
TEST_F(FormBypassTest, EveryFormBypassedRendersTheInput)
{
    ASSERT_EQ(Run({"generate", PathFor("in.wav"), "--seconds", "0.5", "--format", "float"}).status, 0);
    const std::vector<std::vector<double>> input = ReadAudio(PathFor("in.wav"));
    for (const char* oversampling : {"None", "4X"})
    {
        SCOPED_TRACE(oversampling);
        for (const Form& form : kForms)
        {
            SCOPED_TRACE(form.name);
            const Outcome outcome =
                RunWith(form, {"--set", std::string("Oversampling=") + oversampling, "--set", "Input Gain=12",
                               "--set", "Bypass=on", "render", PathFor("in.wav"), PathFor("out.wav"), "--block",
                               "100"});
            ASSERT_EQ(outcome.status, 0) << outcome.err;
            EXPECT_TRUE(ReadAudio(PathFor("out.wav")) == input);
        }
    }
}

// info lists the bypass switch alike in every form.
TEST_F(FormBypassTest, InfoListsTheBypassInEveryForm)
{
    auto bypassRow = [](const std::string& info) {
        const size_t at = info.find("\n65536 ");
        return at == std::string::npos ? std::string() : info.substr(at + 1, info.find('\n', at + 1) - at - 1);
    };
    const Outcome vst3 = RunWith(kForms[0], {"--set", "Bypass=on", "info"});
    ASSERT_EQ(vst3.status, 0) << vst3.err;
    ASSERT_NE(bypassRow(vst3.out), "");
    for (const Form& form : {kForms[1], kForms[2]})
    {
        SCOPED_TRACE(form.name);
        const Outcome outcome = RunWith(form, {"--set", "Bypass=on", "info"});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(bypassRow(outcome.out), bypassRow(vst3.out));
    }
}

} // namespace
