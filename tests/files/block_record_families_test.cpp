// A type's block-type records are read and written through the family its
// behaviour record names. The reader and writer used to pick them by the
// block's kind, so a type whose record named a family got none unless the
// file module learned its kind as well.
#include <string>

#include "file_test_support.h"
#include "files/block_record_families.h"
#include "model/blocks.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/catalogue.h"
#include "model/model_state.h"
#include "model/node.h"

namespace dvx {
namespace {

using BlockRecordFamilies = test::FileTest;

TEST_F(BlockRecordFamilies, EveryFamilyARecordNamesIsRegistered) {
    int named = 0;
    auto check = [&](const BlockType* type) {
        if (!isCreatableType(type)) return;
        const char* key = blockBehavior(type).file.family;
        ASSERT_NE(key, nullptr) << type->name;
        EXPECT_TRUE(hasBlockRecordFamily(key)) << type->name << ": " << key;
        ++named;
    };
    for (int i = 0; i < kMainCatalogueSize; ++i) check(&mainCatalogue()[i]);
    for (int i = 0; i < vectorCatalogueSize(); ++i) check(&vectorCatalogue()[i]);
    check(&compoundBlockType());
    EXPECT_GT(named, 80);
    EXPECT_FALSE(hasBlockRecordFamily("no such family"));
}

// "sign" given the comment's records in its behaviour record only: it
// writes its text as a C record and reads one back into its text, where
// before the record was kept verbatim and written back as read.
TEST_F(BlockRecordFamilies, ATypeRegisteredFromItsOwnFileOnlyGetsItsRecords) {
    const std::string file = test::fileHeader() + "N.1=\"sign\"*1x1\r\nC=\"from the file\"\r\n";

    ASSERT_EQ(load(file), 1);
    Node* kept = static_cast<Node*>(globalNodes().items[globalNodes().curSize - 1]);
    ASSERT_STREQ(kept->blockType->name, "sign");
    EXPECT_EQ(kept->name, nullptr);
    EXPECT_NE(saved().find("C=\"from the file\"\r\n"), std::string::npos);
    clearDiagram();

    const BlockBehavior saved_ = blockBehavior(findBlockType("sign"));
    BlockBehavior own = saved_;
    own.file = {"comment"};
    ASSERT_TRUE(registerBlockBehavior("sign", own));
    ASSERT_EQ(load(file), 1);
    Node* read = static_cast<Node*>(globalNodes().items[globalNodes().curSize - 1]);
    ASSERT_NE(read->name, nullptr);
    EXPECT_STREQ(read->name, "from the file");
    setBlockName(read, "written");
    const std::string text = saved();
    EXPECT_NE(text.find("C=\"written\"\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("from the file"), std::string::npos) << text;
    ASSERT_TRUE(registerBlockBehavior("sign", saved_));
}

}  // namespace
}  // namespace dvx
