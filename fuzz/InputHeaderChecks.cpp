// libFuzzer target: arbitrary bytes opened by libsndfile as an input file,
// then checked as the host checks every input libsndfile opens: its log of
// the header against what the file holds, an Ogg file's pages. Faults
// inside libsndfile itself show here too.
#include <sndfile.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "host/audiofiles/InputHeaderChecks.h"

namespace {

struct MemoryFile
{
    const uint8_t* data;
    sf_count_t size;
    sf_count_t position = 0;
};

MemoryFile& FileOf(void* user)
{
    return *static_cast<MemoryFile*>(user);
}

sf_count_t Length(void* user)
{
    return FileOf(user).size;
}

sf_count_t Seek(sf_count_t offset, int whence, void* user)
{
    MemoryFile& file = FileOf(user);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file.position : file.size;
    // The reader may ask for any offset: kept within the file without overflow.
    file.position = offset > file.size - base ? file.size : offset < -base ? 0 : base + offset;
    return file.position;
}

sf_count_t Read(void* target, sf_count_t count, void* user)
{
    MemoryFile& file = FileOf(user);
    const sf_count_t got = std::clamp<sf_count_t>(count, 0, file.size - file.position);
    std::memcpy(target, file.data + file.position, static_cast<size_t>(got));
    file.position += got;
    return got;
}

sf_count_t Write(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t Tell(void* user)
{
    return FileOf(user).position;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream bytes(std::string(reinterpret_cast<const char*>(data), size));
    // An Ogg file skips libsndfile here: libvorbis, under it, leaks on every
    // file that breaks off in its headers, which fills the fuzzer's memory.
    // The checks take the length libsndfile gives, found or not.
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0)
    {
        SF_INFO ogg{};
        ogg.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        ogg.frames = size % 2 == 0 ? static_cast<sf_count_t>(size) : SF_COUNT_MAX;
        ogg.channels = 1;
        ogg.samplerate = 48000;
        InputHeaderFault("", ogg, bytes);
        return 0;
    }
    MemoryFile memory{data, static_cast<sf_count_t>(size)};
    SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (file == nullptr)
        return 0;
    // The host checks what libsndfile opens as other than MPEG audio, which
    // it reads with libmpg123.
    if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG && info.channels > 0 && info.samplerate > 0)
        InputHeaderFault(LibsndfileLog(file), info, bytes);
    sf_close(file);
    return 0;
}
