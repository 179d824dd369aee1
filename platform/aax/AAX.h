#pragma once

#include <cstdint>

namespace aax {

using AAX_Result = int32_t;
using AAX_CTypeID = uint32_t;
using AAX_CPropertyValue = int32_t;
using AAX_CProcPtrID = int32_t;

enum AAX_EError : AAX_Result
{
    AAX_SUCCESS = 0,
    AAX_ERROR_NULL_OBJECT = -20004,
    AAX_ERROR_INVALID_CHUNK_INDEX = -20006,
    AAX_ERROR_INVALID_CHUNK_ID = -20007,
    AAX_ERROR_INVALID_PARAMETER_INDEX = -20008,
    AAX_ERROR_CHUNK_TOO_SMALL = -20010,
    AAX_ERROR_UNKNOWN_EXCEPTION = -20014,
    AAX_ERROR_INVALID_STRING_CONVERSION = -20016,
};

// How a host presents a parameter, as its taper says: a continuous control,
// an off/on switch, or a list of its value texts.
enum AAX_EParameterType : int32_t
{
    AAX_eParameterType_Continuous = 0,
    AAX_eParameterType_Discrete = 1,
    AAX_eParameterType_Binary = 2,
};

// Channel layouts of a stem, named by their channel count.
enum AAX_EStemFormat : int32_t
{
    AAX_eStemFormat_Mono = 0x00000001,
    AAX_eStemFormat_Stereo = 0x00010002,
    AAX_eStemFormat_3Channels = 0x00020003,
    AAX_eStemFormat_4Channels = 0x000E0004,
    AAX_eStemFormat_5Channels = 0x00050005,
    AAX_eStemFormat_6Channels = 0x00060006,
    AAX_eStemFormat_7Channels = 0x000B0007,
    AAX_eStemFormat_8Channels = 0x000C0008,
    AAX_eStemFormat_9Channels = 0x00120009,
    AAX_eStemFormat_10Channels = 0x000D000A,
    AAX_eStemFormat_16Channels = 0x00130010,
    AAX_eStemFormat_None = static_cast<int32_t>(0xFF9C0000),
};

// The channel count a stem format carries (its low 16 bits).
constexpr int StemChannelCount(AAX_EStemFormat format)
{
    return format == AAX_eStemFormat_None ? 0 : static_cast<int>(format & 0xFFFF);
}

enum AAX_EPlugInCategory : uint32_t
{
    AAX_ePlugInCategory_Dynamics = 2,
};

enum AAX_EMIDINodeType : int32_t
{
    AAX_eMIDINodeType_LocalInput = 0,
    AAX_eMIDINodeType_LocalOutput = 1,
    AAX_eMIDINodeType_Global = 2,
};

// Properties of a component (one channel configuration of an effect).
enum AAX_EProperty : int32_t
{
    AAX_eProperty_ManufacturerID = 1,
    AAX_eProperty_ProductID = 2,
    AAX_eProperty_PlugInID_Native = 3,
    AAX_eProperty_PlugInID_AudioSuite = 4,
    AAX_eProperty_CanBypass = 5,
    AAX_eProperty_UsesTransport = 6,
    AAX_eProperty_SupportsSideChainInput = 7,
    // The framework's own last setting of a component.
    AAX_eProperty_FrameworkSetting = 8,
};

// Ids under which the create functions are registered.
enum AAX_EProcPtrID : AAX_CProcPtrID
{
    kAAX_ProcPtrID_Create_EffectParameters = 0,
    kAAX_ProcPtrID_Create_EffectGUI = 1,
};

// Packs four characters into a type id, the first in the most significant byte.
constexpr AAX_CTypeID FourCharTypeId(const char (&code)[5])
{
    return static_cast<AAX_CTypeID>(static_cast<unsigned char>(code[0])) << 24 |
           static_cast<AAX_CTypeID>(static_cast<unsigned char>(code[1])) << 16 |
           static_cast<AAX_CTypeID>(static_cast<unsigned char>(code[2])) << 8 |
           static_cast<AAX_CTypeID>(static_cast<unsigned char>(code[3]));
}

} // namespace aax
