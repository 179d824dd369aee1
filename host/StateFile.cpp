#include "host/StateFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/HostError.h"

namespace {
// Far more than any state of this plug-in; keeps a wrong file from being
// read into memory whole.
constexpr std::uintmax_t kMaxStateBytes = 1 << 20;
} // namespace

std::vector<uint8_t> ReadStateFile(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw HostError("cannot read state file '" + path + "': no such file");
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        throw HostError("cannot read state file '" + path + "': " + error.message());
    // 1 << 20 bytes is one mebibyte.
    if (size > kMaxStateBytes)
        throw HostError("'" + path + "' is not a plug-in state: it is far too large");
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this a vector built from two iterators, not a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end is expected; a failure without it means the read stopped early.
    if (!in.eof() && in.fail())
        throw HostError("cannot read state file '" + path + "'");
    return bytes;
}

void WriteStateFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Truncating means a shorter state leaves none of the old file's bytes behind.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing before the check makes a failed final flush count as a failed write.
    out.close();
    if (!out)
        throw HostError("cannot write state file '" + path + "'");
}
