#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/host/HostTestFiles.h"

// A state file gets one answer whichever form reads it: taken by all three,
// or refused by all three in the same words.

namespace {

using Bytes = std::vector<uint8_t>;

struct Form
{
    const char* name;
    const char* module;
};

const Form kForms[] = {
    {"VST3", VELLUMBRA_MODULE_PATH},
    {"VST2", VELLUMBRA_VST2_MODULE_PATH},
    {"AAX", VELLUMBRA_AAX_MODULE_PATH},
};

// The little-endian 32-bit word the framings store lengths and the bypass in.
Bytes Word(uint32_t word)
{
    return {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word >> 16),
            static_cast<uint8_t>(word >> 24)};
}

Bytes Joined(const Bytes& front, const Bytes& back)
{
    Bytes bytes(front.size() + back.size());
    std::copy(back.begin(), back.end(), std::copy(front.begin(), front.end(), bytes.begin()));
    return bytes;
}

Bytes Bare(const std::string& document)
{
    return Joined(Word(static_cast<uint32_t>(document.size())), Bytes(document.begin(), document.end()));
}

Bytes Vst3(const std::string& document)
{
    return Joined(Bare(document), Word(0));
}

Bytes Vst2Program(const std::string& document)
{
    return Joined(Joined({'t', 'f', 'f', 'p'}, Word(1)), Bare(document));
}

// One element that names no parameter and carries arrays nested far deeper
// than the stack of a copy that recursed per level could hold.
std::string DeepDocument()
{
    constexpr size_t kDepth = 200000;
    return R"({"params":[{"name":"Nothing","deep":)" + std::string(kDepth, '[') + std::string(kDepth, ']') + "}]}";
}

const std::string kTwice = R"({"params":[{"name":"Tape Type","value":2.0},{"name":"Tape Type","value":1.0}]})";

class StateFormsTest : public HostTestFiles
{
protected:
    std::string Write(const std::string& name, const Bytes& bytes) const
    {
        const std::string path = PathFor(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Loads the state in every form and saves it again; every form must
    // give the same status and the same first line of errors.
    void ExpectOneAnswer(const std::string& path, int status, const std::string& message)
    {
        for (const Form& form : kForms)
        {
            SCOPED_TRACE(std::string(form.name) + " reading " + path);
            const Outcome outcome =
                Run({"save-state", PathFor("again.json"), "--load-state", path, "--module", form.module});
            EXPECT_EQ(outcome.status, status) << outcome.err;
            EXPECT_EQ(outcome.err, message.empty() ? "" : "vellumbra-host: " + message + "\n");
        }
    }
};

TEST_F(StateFormsTest, ADeeplyNestedStateIsRefusedInEveryFraming)
{
    const std::string deep = DeepDocument();
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"deep.state", Vst3(deep)},
        {"deep.fxp", Vst2Program(deep)},
        {"deep.aax", Bare(deep)},
        {"deep-framed.json", Vst3(deep)},
    };
    for (const Case& c : cases)
    {
        const std::string path = Write(c.name, c.bytes);
        ExpectOneAnswer(path, 1, "state file '" + path + "' nests its values more than 64 levels deep; a state has 3");
    }
}

// A number beyond any double is no valid JSON number for a reader that
// keeps doubles: refused, in whichever framing it comes, as a bare document
// holding it is.
TEST_F(StateFormsTest, ANumberNoDoubleHoldsIsRefusedInEveryFraming)
{
    const std::string huge = R"({"params":[{"name":"Input Gain","value":3.1e308071}],"version":"1.0.1"})";
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"huge.state", Vst3(huge)},
        {"huge.fxp", Vst2Program(huge)},
        {"huge.aax", Bare(huge)},
    };
    for (const Case& c : cases)
    {
        const std::string path = Write(c.name, c.bytes);
        ExpectOneAnswer(path, 1,
                        "'" + path +
                            "' is not a state of Vellumbra: its document is not valid JSON: number overflow parsing "
                            "'3.1e308071'");
    }
}

TEST_F(StateFormsTest, AParameterNamedTwiceTakesItsLaterValueInEveryForm)
{
    std::ofstream(PathFor("twice.json")) << kTwice;
    for (const Form& form : kForms)
    {
        SCOPED_TRACE(form.name);
        const Outcome outcome =
            Run({"save-state", PathFor("again.json"), "--load-state", PathFor("twice.json"), "--module", form.module});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        std::ifstream in(PathFor("again.json"));
        const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(saved.find(R"({"name":"Tape Type","value":1.0})"), std::string::npos) << saved;
    }
}

TEST_F(StateFormsTest, AFramingThatDoesNotAddUpIsRefusedInEveryFormSayingWhere)
{
    const uint32_t size = static_cast<uint32_t>(kTwice.size());
    Bytes longer = Vst3(kTwice);
    longer[0] += 1;
    Bytes cutBypass = Vst3(kTwice);
    cutBypass.resize(cutBypass.size() - 2);
    Bytes trailing = Vst3(kTwice);
    trailing.push_back(0);
    Bytes beyond = Vst3(kTwice);
    beyond[0] += 9;
    struct Case
    {
        const char* name;
        Bytes bytes;
        std::string fault;
    };
    const Case cases[] = {
        {"longer.state", longer,
         "the 3 bytes behind its document (from byte " + std::to_string(4 + size + 2) +
             ") are too few for a bypass word, which has 4"},
        {"cut-bypass.state", cutBypass,
         "the 2 bytes behind its document (from byte " + std::to_string(4 + size + 1) +
             ") are too few for a bypass word, which has 4"},
        {"trailing.state", trailing,
         "the 5 bytes behind its document (from byte " + std::to_string(4 + size + 1) +
             ") are more than a bypass word, which has 4"},
        {"beyond.state", beyond,
         "its length word (bytes 1-4) says " + std::to_string(size + 9) + " bytes of document, " +
             std::to_string(size + 4) + " follow"},
        {"empty.state", {}, "it is empty"},
        {"short.state", {1, 0}, "its 2 bytes are too few for a length word, which has 4"},
    };
    for (const Case& c : cases)
    {
        const std::string path = Write(c.name, c.bytes);
        ExpectOneAnswer(path, 1, "'" + path + "' is not a state of Vellumbra: " + c.fault);
    }
}

// A name from a file is shown, not obeyed: its control characters are
// escaped as JSON writes them, so the warning stays one line and the
// terminal takes no commands from it.
TEST_F(StateFormsTest, AnUnknownNameIsEchoedWithItsControlCharactersEscaped)
{
    std::ofstream(PathFor("controls.json")) << R"({"params":[{"name":"Tape\u001b[2J\rType\n","value":1}]})";
    const Outcome outcome =
        Run({"save-state", PathFor("again.json"), "--load-state", PathFor("controls.json"), "--module", kForms[0].module});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "vellumbra-host: warning: '" + PathFor("controls.json") +
                               R"(' gives a value for "Tape\u001b[2J\rType\n", which is no parameter of Vellumbra; )"
                               "it was ignored\n");
}

} // namespace
