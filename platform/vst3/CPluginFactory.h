#pragma once

#include <vector>

#include "platform/vst3/IPluginFactory.h"
#include "platform/vst3/RefCount.h"

namespace vst3 {

// The module's factory: holds the maker's information and the registered
// classes, and creates instances of them on request. Deletes itself when the
// last reference is released.
class CPluginFactory : public IPluginFactory2
{
public:
    // Creates an instance and answers it with one reference held by the caller.
    using CreateFunction = FUnknown* (*)(void* context);

    explicit CPluginFactory(const PFactoryInfo& info);

    void RegisterClass(const PClassInfo2& info, CreateFunction create, void* context);

    tresult queryInterface(const TUID& interfaceId, void** object) override;
    uint32 addRef() override;
    uint32 release() override;

    tresult getFactoryInfo(PFactoryInfo* info) override;
    int32 countClasses() override;
    tresult getClassInfo(int32 index, PClassInfo* info) override;
    tresult createInstance(const TUID& cid, const TUID& interfaceId, void** object) override;
    tresult getClassInfo2(int32 index, PClassInfo2* info) override;

protected:
    virtual ~CPluginFactory() = default;

private:
    struct RegisteredClass
    {
        PClassInfo2 info;
        CreateFunction create;
        void* context;
    };

    RefCount references;
    PFactoryInfo factoryInfo;
    std::vector<RegisteredClass> classes;
};

} // namespace vst3
