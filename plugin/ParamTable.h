#pragma once

#include <array>
#include <span>

#include "platform/iplug/IParam.h"
#include "plugin/ParamIndex.h"

// How a parameter is declared on the framework's parameter object.
enum class ParamKind
{
    kBoolean,     // "off"/"on", stepped
    kEnumeration, // one text per value, stepped
    kGain,        // dB, linear, not quantised to its step
    kFrequency,   // Hz, exponential, not quantised to its step
};

struct ParamDefinition
{
    ParamKind kind;
    const char* name;
    double min;
    double max;
    double defaultValue;
    double step;
    int flags;
    std::span<const char* const> texts; // enumerations only
};

// The sixteen parameters in ParamIndex order, as hosts and the page see them.
extern const std::array<ParamDefinition, kNumParams> kParamTable;

// Declares param from its definition; it takes its default.
void DeclareParam(iplug::IParam& param, const ParamDefinition& definition);
