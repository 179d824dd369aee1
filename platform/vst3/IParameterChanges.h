#pragma once

#include "platform/vst3/FUnknown.h"

namespace vst3 {

// The changes of one parameter within a block: points of (sample offset,
// normalised value) in ascending offset order.
class IParamValueQueue : public FUnknown
{
public:
    static constexpr TUID iid = MakeClassId(0x5642A8E0, 0x2B3F4C61, 0x8E0D13F7, 0x00000030);

    virtual ParamID getParameterId() = 0;
    virtual int32 getPointCount() = 0;
    virtual tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;

protected:
    ~IParamValueQueue() = default;
};

// Every parameter change that belongs to one process call.
class IParameterChanges : public FUnknown
{
public:
    static constexpr TUID iid = MakeClassId(0x5642A8E0, 0x2B3F4C61, 0x8E0D13F7, 0x00000031);

    virtual int32 getParameterCount() = 0;
    virtual IParamValueQueue* getParameterData(int32 index) = 0;

protected:
    ~IParameterChanges() = default;
};

} // namespace vst3
