#pragma once

#include <vector>

#include "platform/vst3/IParameterChanges.h"

namespace vst3 {

// The host's list of parameter changes for one process call. The host owns
// it by value; the reference count only satisfies the interface.
class ParameterChanges : public IParameterChanges
{
public:
    // Adds a point to the parameter's queue, creating the queue on first use.
    void AddPoint(ParamID id, int32 sampleOffset, ParamValue value);
    void Clear();

    tresult queryInterface(const TUID& interfaceId, void** object) override;
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }

    int32 getParameterCount() override;
    IParamValueQueue* getParameterData(int32 index) override;

private:
    class Queue final : public IParamValueQueue
    {
    public:
        explicit Queue(ParamID id) : id(id) {}
        void AddPoint(int32 sampleOffset, ParamValue value);

        tresult queryInterface(const TUID& interfaceId, void** object) override;
        uint32 addRef() override { return 1; }
        uint32 release() override { return 1; }

        ParamID getParameterId() override { return id; }
        int32 getPointCount() override { return static_cast<int32>(points.size()); }
        tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) override;

    private:
        struct Point
        {
            int32 sampleOffset;
            ParamValue value;
        };
        ParamID id;
        std::vector<Point> points;
    };

    std::vector<Queue> queues;
};

} // namespace vst3
