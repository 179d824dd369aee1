/*
 * Checks the byte sizes, offsets and constants of the factory and class records. A change to any
 * field's width or order fails one of these checks.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "platform/vst3/IPluginFactory.h"

namespace vst3 {
namespace {

// Hosts read these records field by field, so sizes and offsets are fixed.
TEST(RecordLayoutTest, FactoryInfo)
{
    EXPECT_EQ(sizeof(PFactoryInfo::vendor), 64u);
    EXPECT_EQ(sizeof(PFactoryInfo::url), 256u);
    EXPECT_EQ(sizeof(PFactoryInfo::email), 128u);
    // The three text fields take 64+256+128=448 bytes, so flags starts there. The total of 452
    // leaves flags 4 bytes.
    EXPECT_EQ(offsetof(PFactoryInfo, flags), 448u);
    EXPECT_EQ(sizeof(PFactoryInfo), 452u);
    EXPECT_EQ(PFactoryInfo::kUnicode, 16);
}

TEST(RecordLayoutTest, ClassInfo)
{
    // The 16-byte class id comes first. Category spans 20 to 52, and the 64-byte name ends the
    // record at 116.
    EXPECT_EQ(offsetof(PClassInfo, cardinality), 16u);
    EXPECT_EQ(offsetof(PClassInfo, category), 20u);
    EXPECT_EQ(offsetof(PClassInfo, name), 52u);
    EXPECT_EQ(sizeof(PClassInfo), 116u);
}

TEST(RecordLayoutTest, ClassInfo2)
{
    struct Field
    {
        const char* name;
        size_t offset;
        size_t size;
    };
    const Field fields[] = {
        {"cid", offsetof(PClassInfo2, cid), 16},
        {"cardinality", offsetof(PClassInfo2, cardinality), 4},
        {"category", offsetof(PClassInfo2, category), 32},
        {"name", offsetof(PClassInfo2, name), 64},
        {"classFlags", offsetof(PClassInfo2, classFlags), 4},
        {"subCategories", offsetof(PClassInfo2, subCategories), 128},
        {"vendor", offsetof(PClassInfo2, vendor), 64},
        {"version", offsetof(PClassInfo2, version), 64},
        {"sdkVersion", offsetof(PClassInfo2, sdkVersion), 64},
    };
    // Every field follows its predecessor without padding.
    size_t expectedOffset = 0;
    // The sizes add up to 16+4+32+64+4+128+64+64+64=440, which matches the total size checked
    // below.
    for (const Field& field : fields)
    {
        EXPECT_EQ(field.offset, expectedOffset) << field.name;
        expectedOffset += field.size;
    }
    EXPECT_EQ(sizeof(PClassInfo2), 440u);
    EXPECT_EQ(kSimpleModeSupported, 2u);
    EXPECT_EQ(PClassInfo::kManyInstances, 0x7FFFFFFF);
}

} // namespace
} // namespace vst3
