/*
 * Collects parameter changes into one queue per parameter id, kept in first-use order, with each
 * queue's points sorted by sample offset. The host fills it with AddPoint, and the plug-in reads
 * it through the interface methods.
 */
#include "platform/vst3/ParameterChanges.h"

#include <algorithm>

namespace vst3 {

void ParameterChanges::AddPoint(ParamID id, int32 sampleOffset, ParamValue value)
{
    // The search by id is linear. A new id appends a queue, which may move the vector and
    // invalidate pointers earlier returned by getParameterData; Clear invalidates them as well.
    auto queue =
        std::find_if(queues.begin(), queues.end(), [id](Queue& q) { return q.getParameterId() == id; });
    if (queue == queues.end())
        queue = queues.insert(queues.end(), Queue(id));
    queue->AddPoint(sampleOffset, value);
}

void ParameterChanges::Clear()
{
    queues.clear();
}

tresult ParameterChanges::queryInterface(const TUID& interfaceId, void** object)
{
    return QueryInterfaceOf<IParameterChanges>(this, interfaceId, object);
}

int32 ParameterChanges::getParameterCount()
{
    return static_cast<int32>(queues.size());
}

IParamValueQueue* ParameterChanges::getParameterData(int32 index)
{
    if (index < 0 || index >= getParameterCount())
        return nullptr;
    return &queues[static_cast<size_t>(index)];
}

void ParameterChanges::Queue::AddPoint(int32 sampleOffset, ParamValue value)
{
    // Points stay in offset order; a point at an existing offset replaces it.
    auto at = std::lower_bound(points.begin(), points.end(), sampleOffset,
                               [](const Point& p, int32 offset) { return p.sampleOffset < offset; });
    // With points at offsets 0 and 32, adding 16 inserts between them, while adding 32 again only
    // overwrites that point's value.
    if (at != points.end() && at->sampleOffset == sampleOffset)
    {
        at->value = value;
    }
    else
    {
        points.insert(at, {sampleOffset, value});
    }
}

tresult ParameterChanges::Queue::queryInterface(const TUID& interfaceId, void** object)
{
    return QueryInterfaceOf<IParamValueQueue>(this, interfaceId, object);
}

tresult ParameterChanges::Queue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
    // An out-of-range index leaves both outputs untouched.
    if (index < 0 || index >= getPointCount())
        return kInvalidArgument;
    sampleOffset = points[static_cast<size_t>(index)].sampleOffset;
    value = points[static_cast<size_t>(index)].value;
    return kResultOk;
}

} // namespace vst3
