#pragma once

#include <vector>

#include "platform/vst3/FObject.h"
#include "platform/vst3/IPluginFactory.h"

namespace vst3 {

// The module's factory: holds the maker's information and the registered
// classes, and creates instances of them on request. Deletes itself when the
// last reference is released.
class CPluginFactory : public FObject<IPluginFactory2, IPluginFactory>
{
public:
    // Creates an instance and answers it with one reference held by the caller.
    using CreateFunction = FUnknown* (*)(void* context);

    explicit CPluginFactory(const PFactoryInfo& info);

    void RegisterClass(const PClassInfo2& info, CreateFunction create, void* context);

    tresult getFactoryInfo(PFactoryInfo* info) override;
    int32 countClasses() override;
    tresult getClassInfo(int32 index, PClassInfo* info) override;
    tresult createInstance(const TUID& cid, const TUID& interfaceId, void** object) override;
    tresult getClassInfo2(int32 index, PClassInfo2* info) override;

protected:
    ~CPluginFactory() override = default;

private:
    struct RegisteredClass
    {
        PClassInfo2 info;
        CreateFunction create;
        void* context;
    };

    PFactoryInfo factoryInfo;
    std::vector<RegisteredClass> classes;
};

} // namespace vst3
