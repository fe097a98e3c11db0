/*
 * Checks how the store catalogue reads its XML and picks the entry on sale, using small documents
 * written into each test. Load turns the item elements into a tree, where a nested item is the
 * next tier of the one around it. FindItem then searches that tree by name and by the amount the
 * player holds, and gives null when nothing applies. The tests cover the limits between tiers, the
 * order of the search, the values of missing attributes and the prices that keep an entry out.
 */
#include <gtest/gtest.h>

#include <string>

#include <pugixml.hpp>

#include "game/data/store.h"

namespace {

class StoreTest : public ::testing::Test {
protected:
    void Load(const char* xml) {
        ASSERT_TRUE(document.load_string(xml));
        ASSERT_TRUE(store.Load(document.document_element()));
    }

    pugi::xml_document document;
    KCStore store;
};

TEST_F(StoreTest, EntryAppliesWhileTheAmountIsBelowItsValue) {
    Load(
        R"(<store><item name="life" price="10" value="5"/><item name="hint" price="3" value="2" endless="yes"/></store>)");
    // The limit itself is excluded: with value 5 the entry applies for 0 to 4 and is gone at 5.
    for (int amount = 0; amount <= 4; ++amount) EXPECT_NE(store.FindItem("life", amount), nullptr) << amount;
    EXPECT_EQ(store.FindItem("life", 5), nullptr);
    EXPECT_EQ(store.FindItem("life", 9), nullptr);
    // Endless applies whatever the player holds, below or far above its value.
    for (int amount : {-3, 0, 2, 1000}) EXPECT_NE(store.FindItem("hint", amount), nullptr) << amount;
    // Names compare with their case, so "Life" finds nothing.
    EXPECT_EQ(store.FindItem("Life", 0), nullptr);
}

TEST_F(StoreTest, NestedTiersTakeOverWhenTheOuterLimitIsReached) {
    Load(R"(<store>
        <item name="life" price="300" value="3"><item name="life" price="600" value="6"/></item>
    </store>)");
    const KCStoreItem* outer = store.Items().at(0).get();
    const KCStoreItem* nested = outer->Items().at(0).get();
    const struct {
        int amount;
        const KCStoreItem* expected;
    } cases[] = {{0, outer}, {2, outer}, {3, nested}, {5, nested}, {6, nullptr}, {7, nullptr}};
    // Compares pointers, since both tiers share the name. Below 3 the outer one applies, from 3 to
    // 5 the nested one takes over, and from 6 on neither does.
    for (const auto& c : cases) EXPECT_EQ(store.FindItem("life", c.amount), c.expected) << c.amount;
}

TEST_F(StoreTest, ANameOnlyNestedEntriesCarryIsFoundAndFileOrderDecides) {
    Load(R"(<store>
        <item name="pack" price="1" value="1"><item name="secret" price="7" value="1"/></item>
        <item name="secret" price="9" value="1"/>
    </store>)");
    const KCStoreItem* found = store.FindItem("secret", 0);
    ASSERT_NE(found, nullptr);
    // Both entries named "secret" apply at 0, so only the order decides. The search goes into
    // "pack" before moving on to the next top entry, and so meets the price 7 before the 9. It
    // also enters "pack" although that name doesn't match.
    EXPECT_EQ(found->GetConst("price").GetInt(), 7);
}

TEST_F(StoreTest, EntryPropertiesAndTheirMissingForms) {
    Load(
        R"(<store><item name="error" price="120" annotation="shop_txt_error" image="data/share/image/gui e.png"
                           value="4" endless="0"/><item/></store>)");
    ASSERT_EQ(store.Items().size(), 2u);
    const KCStoreItem& full = *store.Items()[0];
    EXPECT_EQ(full.GetConst("name").GetString(), "error");
    EXPECT_EQ(full.GetConst("price").GetInt(), 120);
    // One property reads as a number or as text, so the same key serves both.
    EXPECT_EQ(full.GetConst("price").GetString(), "120");
    EXPECT_EQ(full.GetConst("annotation").GetString(), "shop_txt_error");
    EXPECT_EQ(full.GetConst("image").GetString(), "data/share/image/gui e.png");
    EXPECT_EQ(full.GetConst("value").GetInt(), 4);
    EXPECT_EQ(full.GetConst("endless").GetInt(), 0);

    const KCStoreItem& empty = *store.Items()[1];
    for (const char* key : {"name", "price", "annotation", "image", "value"}) {
        // A missing attribute still leaves its key behind, with an empty text that reads as 0.
        // Callers needn't ask whether the key is there.
        ASSERT_TRUE(empty.Has(key)) << key;
        EXPECT_EQ(empty.GetConst(key).GetString(), "") << key;
        EXPECT_EQ(empty.GetConst(key).GetInt(), 0) << key;
    }
    EXPECT_EQ(empty.GetConst("endless").GetInt(), 0);
    // Value 0 and not endless: never applies.
    EXPECT_EQ(store.FindItem("", 0), nullptr);
}

TEST_F(StoreTest, EndlessFollowsTheXmlBooleanRule) {
    for (const char* text : {"1", "true", "True", "yes", "Y"}) {
        const std::string xml = std::string(R"(<item name="x" endless=")") + text + "\"/>";
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(xml.c_str()));
        // The accepted texts agree with pugixml's as_bool, where a first character of 1, t, T, y
        // or Y means true. Anything else, the empty text included, is false.
        EXPECT_EQ(KCStoreItem(doc.first_child()).GetConst("endless").GetInt(), 1) << text;
    }
    for (const char* text : {"0", "false", "no", ""}) {
        const std::string xml = std::string(R"(<item name="x" endless=")") + text + "\"/>";
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(xml.c_str()));
        EXPECT_EQ(KCStoreItem(doc.first_child()).GetConst("endless").GetInt(), 0) << text;
    }
}

TEST_F(StoreTest, ReadingStartsAtTheFirstItemAndTakesEveryFollowingElement) {
    Load(
        R"(<store><title name="life" value="9"/><item name="a" value="1"/><offer name="b" value="1"/></store>)");
    // The title before the first item is skipped, but the offer after it is taken although it
    // isn't an item. Only the first entry is looked up by its element name.
    ASSERT_EQ(store.Items().size(), 2u);
    EXPECT_EQ(store.FindItem("life", 0), nullptr);
    EXPECT_NE(store.FindItem("b", 0), nullptr);
}

TEST_F(StoreTest, NoItemGivesAnEmptyCatalogueAndANullElementFails) {
    Load(R"(<store><other name="life" value="5"/></store>)");
    EXPECT_TRUE(store.Items().empty());
    EXPECT_EQ(store.FindItem("life", 0), nullptr);
    // A missing element is a failure, unlike an element without items, which loads as an empty
    // store.
    EXPECT_FALSE(store.Load(pugi::xml_node()));
}

// A negative price would pay the player for a purchase, a text would give the entry away.
TEST_F(StoreTest, EntriesWithANegativeOrNonNumericPriceAreLeftOut) {
    Load(R"(<store>
        <item name="a" price="-50" value="3"/>
        <item name="b" price="cheap" value="3"/>
        <item name="c" price="12abc" value="3"/>
        <item name="d" price="40" value="3"><item name="d" price="-1" value="6"/></item>
        <item name="e" price=" 7 " value="3"/>
        <item name="f" value="3"/>
        <item name="g" price="" value="3"/>
        <item name="h" price="  " value="3"/>
    </store>)");
    EXPECT_EQ(store.FindItem("a", 0), nullptr);
    EXPECT_EQ(store.FindItem("b", 0), nullptr);
    EXPECT_EQ(store.FindItem("c", 0), nullptr);
    ASSERT_NE(store.FindItem("d", 0), nullptr);
    // Only the nested tier is refused for its price. The outer "d" stays on sale below 3, and from
    // 3 on nothing takes over.
    EXPECT_EQ(store.FindItem("d", 3), nullptr);
    ASSERT_NE(store.FindItem("e", 0), nullptr);
    // Spaces around a number are allowed, so " 7 " is 7, while "12abc" is refused as a whole
    // rather than read as 12.
    EXPECT_EQ(store.FindItem("e", 0)->GetConst("price").GetInt(), 7);
    ASSERT_NE(store.FindItem("f", 0), nullptr);
    // Leaving the attribute out is accepted and means a price of 0, which sets it apart from the
    // empty texts below.
    EXPECT_EQ(store.FindItem("f", 0)->GetConst("price").GetInt(), 0);
    // A price written empty is a slip, not a gift.
    EXPECT_EQ(store.FindItem("g", 0), nullptr);
    EXPECT_EQ(store.FindItem("h", 0), nullptr);
}

}  // namespace
