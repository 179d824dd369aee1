#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "host/states/StateFile.h"
#include "host/states/StateFraming.h"
#include "tests/DefaultStateDocument.h"
#include "tests/host/HostTestFiles.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The framings as each form's host stores them, built here byte by byte.
void PutWord(Bytes& bytes, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(word >> shift));
}

void PutText(Bytes& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// [length][document]: the AAX chunk, and the core of the others.
Bytes Bare(const std::string& document)
{
    Bytes bytes;
    PutWord(bytes, static_cast<uint32_t>(document.size()));
    PutText(bytes, document);
    return bytes;
}

Bytes Vst3(const std::string& document, uint32_t bypass)
{
    Bytes bytes = Bare(document);
    PutWord(bytes, bypass);
    return bytes;
}

// The VST2 chunk header: "tffp" and the chunk version.
Bytes Vst2Header()
{
    Bytes bytes;
    PutText(bytes, "tffp");
    PutWord(bytes, 1);
    return bytes;
}

Bytes Vst2Program(const std::string& document)
{
    Bytes bytes = Vst2Header();
    const Bytes bare = Bare(document);
    bytes.insert(bytes.end(), bare.begin(), bare.end());
    return bytes;
}

// A bank of preset slots: name length, name, filled flag, then the slot's
// [length][document] when filled.
Bytes Vst2Bank(const std::vector<std::string>& slotDocuments)
{
    Bytes bytes = Vst2Header();
    for (const std::string& document : slotDocuments)
    {
        PutWord(bytes, 5);
        PutText(bytes, "Empty");
        bytes.push_back(document.empty() ? 0 : 1);
        if (!document.empty())
        {
            const Bytes bare = Bare(document);
            bytes.insert(bytes.end(), bare.begin(), bare.end());
        }
    }
    return bytes;
}

Bytes WithoutLast(Bytes bytes, size_t count)
{
    bytes.resize(bytes.size() - count);
    return bytes;
}

TEST(StateFraming, EachFormsStateComesOutInTheVst3FramingWithTheBypassOff)
{
    const std::string other = R"({"params":[{"name":"Tape Type","value":2.0}]})";
    struct Case
    {
        const char* name;
        Bytes bytes;
        Bytes expected;
    };
    const Case cases[] = {
        {"VST3, bypass on", Vst3(kDefaultDocument, 1), Vst3(kDefaultDocument, 1)},
        {"AAX chunk", Bare(kDefaultDocument), Vst3(kDefaultDocument, 0)},
        {"VST2 program", Vst2Program(kDefaultDocument), Vst3(kDefaultDocument, 0)},
        {"VST2 bank", Vst2Bank({kDefaultDocument}), Vst3(kDefaultDocument, 0)},
        {"VST2 bank, first slot empty", Vst2Bank({"", other, kDefaultDocument}), Vst3(other, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AsVst3State(c.bytes), c.expected) << c.name;
}

TEST(StateFraming, ADocumentRunningPastTheEndLeavesTheBytesAsTheyAre)
{
    // Cut anywhere in the last four bytes of the document, where a length
    // check that forgot the length word itself would still find room.
    for (size_t cut = 1; cut <= 4; ++cut)
    {
        for (const Bytes& bytes : {WithoutLast(Bare(kDefaultDocument), cut),
                                   WithoutLast(Vst2Program(kDefaultDocument), cut),
                                   WithoutLast(Vst2Bank({kDefaultDocument}), cut)})
            EXPECT_EQ(AsVst3State(bytes), bytes) << "cut by " << cut;
    }
}

class StateFileFraming : public HostTestFiles
{
};

TEST_F(StateFileFraming, AFramedStateWhoseLengthReadsAsABraceStaysFramed)
{
    // A document of 123 + 256 bytes: its length word begins with 0x7B, '{',
    // as a bare document file would.
    std::string document = R"({"params":[{"name":"Tape Type","value":2.0}]})";
    document.insert(document.size() - 1, 123 + 256 - document.size(), ' ');
    const Bytes framed = Vst3(document, 1);
    ASSERT_EQ(framed[0], '{');
    const std::string path = PathFor("brace.state");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(framed.data()),
                                                static_cast<std::streamsize>(framed.size()));
    EXPECT_EQ(ReadStateFile(path), framed);
}

} // namespace
