// The store catalogue, trophies, leaderboard ids and ad setup read through the repository by the
// resource ids the edition names.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/platform/repository.h"
#include "game/data/ads.h"
#include "game/data/leaderboards.h"
#include "game/data/store.h"
#include "game/data/trophy.h"
#include "pack_fixture.h"

namespace {

using gamedata_test::FatalErrorCatcher;
using gamedata_test::WriteResource;

// Serves both as the folder the test files are written to and as the name of the resource group
// that is mounted. Ids are this text, a space and the file name.
const char* const kGroup = "data/share/main/other";

// Reads in binary so that the bytes are copied unchanged. A file that cannot be opened gives an
// empty string, which then shows up as a failed load in the test.
std::string ShippedFile(const std::string& name) {
    std::ifstream in(std::string(KES_SOURCE_DIR) + "/Resources/data/share/main/other/" + name,
                     std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class CatalogueResources : public gamedata_test::PackFixture {
protected:
    // Call this after the files are written, since the group is read from disk. The ASSERT leaves
    // only this helper, so the test body goes on even if mounting fails.
    void Mount() { ASSERT_EQ(KES::LoadResources(kGroup), 1); }
    // Returns -1 for an unknown id, so a missing record is not mistaken for one that is mounted
    // and has no references left.
    int RefCount(const std::string& id) const {
        const KES::KS_RESOURCE* record = repo->Find(id);
        return record ? record->refCount : -1;
    }
};

TEST_F(CatalogueResources, TheShippedFilesLoadByTheirEditionIds) {
    for (const char* file : {"store.xml", "trophies.xml", "leaderboards.xml", "ad.xml"})
        WriteResource(std::string(kGroup) + "/" + file, ShippedFile(file));
    Mount();

    KCTrophyManager trophies;
    ASSERT_TRUE(trophies.Load("data/share/main/other trophies.xml"));
    EXPECT_EQ(trophies.Trophies().size(), 21u);
    EXPECT_NE(trophies.FindTrophy("achievements_txt_alltrophies_name"), nullptr);
    EXPECT_EQ(RefCount("data/share/main/other trophies.xml"), 0);

    KCLeaderboards boards;
    FatalErrorCatcher fatal;
    ASSERT_TRUE(boards.Load("data/share/main/other leaderboards.xml"));
    EXPECT_EQ(fatal.ExitCode(), 0);
    EXPECT_FALSE(boards.GetId("Score").empty());
    EXPECT_EQ(RefCount("data/share/main/other leaderboards.xml"), 0);

    // As the loader reads them: the store from the document's first element, the ads from "ad".
    pugi::xml_document* store = KES::AcquireXmlResource("data/share/main/other store.xml");
    ASSERT_NE(store, nullptr);
    KCStore catalogue;
    // The store and the ads take an element, not an id, so the test holds the document itself: the
    // element is used before the release, and each acquire has its own release.
    EXPECT_TRUE(catalogue.Load(store->document_element()));
    EXPECT_NE(catalogue.FindItem("refill_hint", 0), nullptr);
    KES::ReleaseXmlResource(store);

    pugi::xml_document* ad = KES::AcquireXmlResource("data/share/main/other ad.xml");
    ASSERT_NE(ad, nullptr);
    KCAdManager ads;
    EXPECT_TRUE(ads.Load(ad->child("ad")));
    EXPECT_EQ(ads.GetWrapper(AD_ADMOB), nullptr);
    KES::ReleaseXmlResource(ad);
}

// Covers three inputs: an id that is not mounted, a well-formed document with another root
// element, and a document with unclosed elements.
TEST_F(CatalogueResources, AMissingOrElementlessTrophyFileGivesNoTrophiesAndNoFatalError) {
    WriteResource(std::string(kGroup) + "/other.xml", "<achievements><trophy name=\"x\"/></achievements>");
    WriteResource(std::string(kGroup) + "/broken.xml", "<trophies><trophy name=\"x\">");
    Mount();
    FatalErrorCatcher fatal;
    for (const char* id : {"data/share/main/other missing.xml", "data/share/main/other other.xml",
                           "data/share/main/other broken.xml"}) {
        KCTrophyManager trophies;
        EXPECT_FALSE(trophies.Load(id)) << id;
        EXPECT_TRUE(trophies.Trophies().empty()) << id;
    }
    EXPECT_EQ(fatal.ExitCode(), 0);
    // The document that parsed but was rejected must have its reference given back as well.
    EXPECT_EQ(RefCount("data/share/main/other other.xml"), 0);
}

// No leaderboards file is written, so the first id is missing and the second is cut off inside a
// tag. Unlike trophies, both end in exit code -1. The catcher is made anew for each id, so one
// result cannot pass for the next.
TEST_F(CatalogueResources, AMissingOrBrokenLeaderboardFileIsFatal) {
    WriteResource(std::string(kGroup) + "/broken.xml", "<leaderboards><board name=\"Score\"");
    Mount();
    for (const char* id : {"data/share/main/other leaderboards.xml", "data/share/main/other broken.xml"}) {
        FatalErrorCatcher fatal;
        KCLeaderboards boards;
        EXPECT_FALSE(boards.Load(id)) << id;
        EXPECT_EQ(fatal.ExitCode(), -1) << id;
        EXPECT_TRUE(boards.Ids().empty());
    }
}

}  // namespace
