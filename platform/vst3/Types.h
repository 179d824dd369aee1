#pragma once

#include <array>
#include <cstdint>

// Basic types and result codes shared by every interface of the VST3-shaped
// plug-in API.
namespace vst3 {

using int8 = std::int8_t;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;

using char8 = char;
using char16 = char16_t;
using TChar = char16;
using String128 = TChar[128];

using tresult = int32;
using TBool = uint8;

using ParamID = uint32;
using ParamValue = double;
using SampleRate = double;
using Sample64 = double;
using UnitID = int32;
using SpeakerArrangement = uint64;

// Result codes. kResultTrue and kResultOk are the same success value.
enum : tresult
{
    kResultOk = 0,
    kResultTrue = kResultOk,
    kResultFalse = 1,
    kInvalidArgument = 2,
    kNotImplemented = 3,
    kInternalError = 4,
    kNotInitialized = 5,
    kNoInterface = -1,
};

// A 16-byte interface or class identifier.
using TUID = std::array<uint8, 16>;

} // namespace vst3
