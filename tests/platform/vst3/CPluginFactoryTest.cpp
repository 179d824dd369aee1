/*
 * Tests CPluginFactory with one registered class, whose creator counts calls through its context
 * pointer and returns a new MemoryStream. It covers creation by class and interface id, failure
 * for an unknown class or interface, and class info by index. The fixture adopts the factory, so
 * its reference is released along with the fixture.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/vst3/CPluginFactory.h"
#include "platform/vst3/IBStream.h"
#include "platform/vst3/IPtr.h"
#include "platform/vst3/MemoryStream.h"

namespace vst3 {
namespace {

constexpr TUID kStreamClass = MakeClassId(1, 2, 3, 4);

FUnknown* CreateStream(void* context)
{
    // context is the fixture's created counter, given at registration.
    ++*static_cast<int*>(context);
    // The cast makes the returned FUnknown pointer the stream's IBStream base.
    return static_cast<IBStream*>(new MemoryStream());
}

PClassInfo2 StreamClassInfo()
{
    PClassInfo2 info{};
    info.cid = kStreamClass;
    info.cardinality = PClassInfo::kManyInstances;
    std::strcpy(info.category, "Stream");
    std::strcpy(info.name, "Memory");
    return info;
}

class CPluginFactoryTest : public ::testing::Test
{
protected:
    CPluginFactoryTest() : factory(IPtr<CPluginFactory>::Adopt(new CPluginFactory(PFactoryInfo{})))
    {
        factory->RegisterClass(StreamClassInfo(), CreateStream, &created);
    }

    int created = 0;
    IPtr<CPluginFactory> factory;
};

TEST_F(CPluginFactoryTest, CreatesRegisteredClassWithTheAskedInterface)
{
    void* object = nullptr;
    ASSERT_EQ(factory->createInstance(kStreamClass, IBStream::iid, &object), kResultOk);
    EXPECT_EQ(created, 1);
    // Adopt takes over the reference createInstance handed out without adding another.
    auto stream = IPtr<IBStream>::Adopt(static_cast<IBStream*>(object));
    // The host holds the only reference: one more and one less leaves one.
    EXPECT_EQ(stream->addRef(), 2u);
    EXPECT_EQ(stream->release(), 1u);
}

TEST_F(CPluginFactoryTest, UnknownClassOrInterfaceCreatesNothingUsable)
{
    // object starts non-null so the test can see it cleared on failure.
    void* object = &created;
    EXPECT_EQ(factory->createInstance(MakeClassId(9, 9, 9, 9), IBStream::iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(factory->createInstance(kStreamClass, IPluginFactory::iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
}

TEST_F(CPluginFactoryTest, ClassInfoByIndex)
{
    EXPECT_EQ(factory->countClasses(), 1);
    PClassInfo info{};
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
    EXPECT_STREQ(info.name, "Memory");
    EXPECT_EQ(info.cid, kStreamClass);
    // Index 1 is past the only class, and getClassInfo2 refuses -1 as well.
    EXPECT_EQ(factory->getClassInfo(1, &info), kInvalidArgument);
    PClassInfo2 info2{};
    EXPECT_EQ(factory->getClassInfo2(-1, &info2), kInvalidArgument);
}

} // namespace
} // namespace vst3
