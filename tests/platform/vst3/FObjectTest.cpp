#include <gtest/gtest.h>

#include "platform/vst3/CPluginFactory.h"
#include "platform/vst3/IBStream.h"

namespace vst3 {
namespace {

// The factory is the smallest concrete FObject that lists an interface another
// listed one extends (IPluginFactory under IPluginFactory2).
class WatchedFactory final : public CPluginFactory
{
public:
    explicit WatchedFactory(int& destroyed) : CPluginFactory(PFactoryInfo{}), destroyed(destroyed) {}

private:
    ~WatchedFactory() override { ++destroyed; }

    int& destroyed;
};

TEST(FObjectTest, QueryAnswersEveryListedInterfaceAndFUnknownOnly)
{
    int destroyed = 0;
    auto* factory = new WatchedFactory(destroyed);
    void* object = nullptr;
    ASSERT_EQ(factory->queryInterface(IPluginFactory2::iid, &object), kResultOk);
    EXPECT_EQ(object, static_cast<IPluginFactory2*>(factory));
    ASSERT_EQ(factory->queryInterface(IPluginFactory::iid, &object), kResultOk);
    EXPECT_EQ(object, static_cast<IPluginFactory*>(factory));
    ASSERT_EQ(factory->queryInterface(FUnknown::iid, &object), kResultOk);
    EXPECT_EQ(object, static_cast<FUnknown*>(static_cast<IPluginFactory2*>(factory)));
    object = factory;
    EXPECT_EQ(factory->queryInterface(IBStream::iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
    // The creator's reference and one per successful query.
    EXPECT_EQ(factory->addRef(), 5u);
    for (uint32 left = 4; left > 0; --left)
        EXPECT_EQ(factory->release(), left);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(factory->release(), 0u);
    EXPECT_EQ(destroyed, 1);
}

} // namespace
} // namespace vst3
