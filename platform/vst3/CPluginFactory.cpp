/*
 * Implements the module's factory: registered classes are kept in registration order with their
 * creator and context, described by index, and created by class id. The short description copies
 * only the id, cardinality, category and name from the full record. createInstance takes the first
 * entry whose id matches, calls its creator, asks the new object for the requested interface, then
 * drops the creator's reference.
 */
#include "platform/vst3/CPluginFactory.h"

#include <algorithm>
#include <cstring>

namespace vst3 {

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo(info) {}

void CPluginFactory::RegisterClass(const PClassInfo2& info, CreateFunction create, void* context)
{
    // Duplicate ids are not rejected; createInstance always reaches the earliest one.
    classes.push_back({info, create, context});
}

tresult CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (info == nullptr)
        return kInvalidArgument;
    *info = factoryInfo;
    return kResultOk;
}

int32 CPluginFactory::countClasses()
{
    return static_cast<int32>(classes.size());
}

tresult CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    // Bounded by countClasses, so any index is refused while nothing is registered.
    if (info == nullptr || index < 0 || index >= countClasses())
        return kInvalidArgument;
    const PClassInfo2& full = classes[static_cast<size_t>(index)].info;
    info->cid = full.cid;
    info->cardinality = full.cardinality;
    std::memcpy(info->category, full.category, sizeof info->category);
    std::memcpy(info->name, full.name, sizeof info->name);
    return kResultOk;
}

tresult CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    if (info == nullptr || index < 0 || index >= countClasses())
        return kInvalidArgument;
    *info = classes[static_cast<size_t>(index)].info;
    return kResultOk;
}

tresult CPluginFactory::createInstance(const TUID& cid, const TUID& interfaceId, void** object)
{
    if (object == nullptr)
        return kInvalidArgument;
    *object = nullptr;
    const auto found = std::find_if(classes.begin(), classes.end(),
                                    [&cid](const RegisteredClass& entry) { return entry.info.cid == cid; });
    if (found == classes.end())
        return kNoInterface;
    FUnknown* instance = found->create(found->context);
    if (instance == nullptr)
        return kResultFalse;
    // The query adds the host's reference; the creator's one goes away here.
    const tresult result = instance->queryInterface(interfaceId, object);
    instance->release();
    return result;
}

} // namespace vst3
