#pragma once

#include "platform/vst3/FUnknown.h"
#include "platform/vst3/Types.h"

namespace vst3 {

// What a module tells the host about its maker.
struct PFactoryInfo
{
    enum FactoryFlags : int32
    {
        kNoFlags = 0,
        kClassesDiscardable = 1 << 0,
        kLicenseCheck = 1 << 1,
        kComponentNonDiscardable = 1 << 3,
        kUnicode = 1 << 4,
    };
    static constexpr int kNameSize = 64;
    static constexpr int kURLSize = 256;
    static constexpr int kEmailSize = 128;

    char8 vendor[kNameSize];
    char8 url[kURLSize];
    char8 email[kEmailSize];
    int32 flags;
};

// The basic description of one class a module can create.
struct PClassInfo
{
    static constexpr int32 kManyInstances = 0x7FFFFFFF;
    static constexpr int kCategorySize = 32;
    static constexpr int kNameSize = 64;

    TUID cid;
    int32 cardinality;
    char8 category[kCategorySize];
    char8 name[kNameSize];
};

// The extended description: flags, sub-categories and versions.
struct PClassInfo2
{
    static constexpr int kCategorySize = 32;
    static constexpr int kNameSize = 64;
    static constexpr int kSubCategoriesSize = 128;
    static constexpr int kVendorSize = 64;
    static constexpr int kVersionSize = 64;

    TUID cid;
    int32 cardinality;
    char8 category[kCategorySize];
    char8 name[kNameSize];
    uint32 classFlags;
    char8 subCategories[kSubCategoriesSize];
    char8 vendor[kVendorSize];
    char8 version[kVersionSize];
    char8 sdkVersion[kVersionSize];
};

// Class flags of PClassInfo2.
enum ComponentFlags : uint32
{
    kDistributable = 1 << 0,
    kSimpleModeSupported = 1 << 1,
};

inline constexpr char8 kVstAudioEffectClass[] = "Audio Module Class";

// The object a module's GetPluginFactory entry answers.
class IPluginFactory : public FUnknown
{
public:
    static constexpr TUID iid = MakeClassId(0x5642A8E0, 0x2B3F4C61, 0x8E0D13F7, 0x00000002);

    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 countClasses() = 0;
    virtual tresult getClassInfo(int32 index, PClassInfo* info) = 0;
    // Creates an instance of class `cid` and answers its interface `interfaceId`.
    virtual tresult createInstance(const TUID& cid, const TUID& interfaceId, void** object) = 0;

protected:
    ~IPluginFactory() = default;
};

class IPluginFactory2 : public IPluginFactory
{
public:
    static constexpr TUID iid = MakeClassId(0x5642A8E0, 0x2B3F4C61, 0x8E0D13F7, 0x00000003);

    virtual tresult getClassInfo2(int32 index, PClassInfo2* info) = 0;

protected:
    ~IPluginFactory2() = default;
};

// The type of the module entry a host looks up by name.
using GetFactoryProc = IPluginFactory* (*)();
inline constexpr char kGetFactoryProcName[] = "GetPluginFactory";

} // namespace vst3
