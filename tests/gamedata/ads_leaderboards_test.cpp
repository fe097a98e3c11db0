/*
 * Checks the leaderboard id table and the ad manager without a real ad network, using XML held in
 * the tests themselves. The manager tests begin with the default behaviour, where a known name
 * such as "admob" is refused, and go on to a subclass whose wrappers do start, which shows what a
 * successful registration keeps and how a repeat is treated. The last test works on the
 * process-wide manager, so it has to leave the delegate slot as it found it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "game/data/ads.h"
#include "game/data/leaderboards.h"

namespace {

TEST(Leaderboards, FirstIdOfANameWinsAndIncompleteNodesAreSkipped) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(R"(<leaderboards>
        <board name="Score" leaderboard_id="first"/>
        <board name="Score" leaderboard_id="second"/>
        <board name="Stars"/>
        <board leaderboard_id="orphan"/>
        <other name="Stars" leaderboard_id="stars.id"/>
    </leaderboards>)"));
    KCLeaderboards boards;
    boards.LoadXml(doc.document_element());
    EXPECT_EQ(boards.GetId("Score"), "first");
    // The "Stars" board without an id has not claimed the name, so the later node supplies it.
    // That node is an <other> element, which shows that the tag name is not checked.
    EXPECT_EQ(boards.GetId("Stars"), "stars.id");
    EXPECT_EQ(boards.GetId("Missing"), "");
    EXPECT_EQ(boards.GetId("score"), "");
    EXPECT_EQ(boards.Ids().size(), 2u);
}

TEST(AdProvider, NamesMapExactlyAndEverythingElseIsUnknown) {
    const struct {
        const char* name;
        KEAdProvider provider;
    } cases[] = {
        {"iad", AD_IAD},           {"iad_fs", AD_IAD_FS}, {"adcolony", AD_ADCOLONY}, {"flurry", AD_FLURRY},
        {"unityads", AD_UNITYADS}, {"AdMob", AD_UNKNOWN}, {"admob ", AD_UNKNOWN},    {"", AD_UNKNOWN},
    };
    // The comparison is case-sensitive and trims nothing, so "AdMob" and "admob " both end as
    // AD_UNKNOWN.
    for (const auto& c : cases) EXPECT_EQ(KCAdManager::ProviderFromName(c.name), c.provider) << c.name;
}

KCPropertyMap Settings(const std::string& name) {
    KCPropertyMap settings;
    settings.SetString("name", name);
    return settings;
}

TEST(AdManager, NoProviderRegistersOnThisPlatform) {
    KCAdManager manager;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(R"(<ad>
        <provider><param key="name" value="admob"/><param key="id" value="x"/></provider>
        <provider><param key="name" value="admob"/></provider>
        <provider><param key="name" value="AdMob"/></provider>
        <provider><param key="name" value="chartboost"/></provider>
    </ad>)"));
    // Load returns true although none of the four providers registers, and does so for a null node
    // as well, so its result does not tell whether a network is available.
    EXPECT_TRUE(manager.Load(doc.child("ad")));
    for (int p = 0; p <= AD_UNKNOWN; ++p)
        EXPECT_EQ(manager.GetWrapper(static_cast<KEAdProvider>(p)), nullptr) << p;
    EXPECT_FALSE(manager.AddProvider(Settings("admob")));
    EXPECT_TRUE(manager.Load(pugi::xml_node()));
}

TEST(AdManager, WrappersExistForTheNamedNetworksOnly) {
    KCAdManager manager;
    for (int p = AD_IAD; p <= AD_UNITYADS; ++p) {
        // CreateWrapper is called directly because a wrapper that fails to start is not kept by
        // AddProvider, and GetWrapper would give null.
        std::unique_ptr<KIAdWrapper> wrapper = manager.CreateWrapper(static_cast<KEAdProvider>(p));
        ASSERT_NE(wrapper, nullptr) << p;
        auto* test = dynamic_cast<KCAdWrapperTest*>(wrapper.get());
        ASSERT_NE(test, nullptr);
        EXPECT_EQ(test->Manager(), &manager);
        // It never initialises, and every request does nothing.
        EXPECT_FALSE(wrapper->Init(Settings("admob")));
        wrapper->ShowOfferwall();
        wrapper->RequestAd(AD_TYPE_FULLSCREEN, "start_game");
        wrapper->ShowAd(AD_TYPE_FULLSCREEN, "");
        wrapper->HideAd(AD_TYPE_BANNER, "");
        wrapper->ResetAd();
        wrapper->RequestOffer("");
        wrapper->ShowOffer("");
    }
    EXPECT_EQ(manager.CreateWrapper(static_cast<KEAdProvider>(12)), nullptr);
    EXPECT_EQ(manager.CreateWrapper(AD_UNKNOWN), nullptr);
}

// A network that starts, to show what registration does once one exists.
struct StartingWrapper : KCAdWrapperTest {
    explicit StartingWrapper(KCAdManager* manager, std::vector<std::string>* log)
        : KCAdWrapperTest(manager), log(log) {}
    bool Init(const KCPropertyMap& settings) override {
        log->push_back(settings.GetConst("name").GetString());
        return true;
    }
    // Borrowed from StartingManager, whose inits is destroyed before its KCAdManager base. Only
    // Init may write here, never a destructor.
    std::vector<std::string>* log;
};

struct StartingManager : KCAdManager {
    std::vector<std::string> inits;
    std::unique_ptr<KIAdWrapper> CreateWrapper(KEAdProvider provider) override {
        // "nobody" maps to AD_UNKNOWN, so it must get no wrapper here or it would register.
        if (provider == AD_UNKNOWN) return nullptr;
        return std::make_unique<StartingWrapper>(this, &inits);
    }
};

TEST(AdManager, ASecondSetupOfARegisteredNetworkIsRefusedBeforeItsWrapperIsMade) {
    StartingManager manager;
    EXPECT_TRUE(manager.AddProvider(Settings("admob")));
    KIAdWrapper* first = manager.GetWrapper(AD_ADMOB);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(manager.AddProvider(Settings("admob")));
    EXPECT_EQ(manager.GetWrapper(AD_ADMOB), first);
    EXPECT_FALSE(manager.AddProvider(Settings("nobody")));
    // The single entry shows that neither the repeated "admob" nor "nobody" got as far as Init.
    EXPECT_EQ(manager.inits, std::vector<std::string>{"admob"});
}

TEST(AdManager, OneProcessWideManagerWithADelegateSlot) {
    KCAdManager& manager = KCAdManager::Instance();
    EXPECT_EQ(&manager, &KCAdManager::Instance());
    EXPECT_EQ(manager.GetDelegate(), nullptr);
    struct Receiver : KIAdDelegate {
    } receiver;
    manager.SetDelegate(&receiver);
    EXPECT_EQ(manager.GetDelegate(), &receiver);
    // The default callbacks do nothing.
    KIAdDelegate& callbacks = receiver;
    callbacks.OnAdReward(10, 0);
    callbacks.OnAdOpened(AD_ADMOB);
    callbacks.OnAdHideBanners(AD_ADMOB);
    callbacks.OnAdClosed(AD_ADMOB);
    callbacks.OnAdStateChanged(AD_CHARTBOOST, 2, 0);
    callbacks.OnAdNotice(AD_ADMOB, 0, 0);
    callbacks.OnOfferWallAvailable(AD_SPONSORPAY, 0);
    callbacks.OnOfferNotice(AD_SPONSORPAY, 0);
    // The manager outlives this test while receiver is a local, so the slot is cleared to avoid a
    // dangling pointer.
    manager.SetDelegate(nullptr);
}

}  // namespace
