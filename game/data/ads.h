#pragma once
// The ad interface: one wrapper per ad network, registered only when it initialises, and the
// callbacks a network gives the game. No ad network exists on this platform: the only wrapper
// refuses to initialise, so none registers and every ad request of the game finds no wrapper.
#include <map>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "engine/core/property_map.h"

// Ad networks by the "name" of their setup (exact letter case). No name gives 6.
enum KEAdProvider : int {
    AD_IAD = 0,
    AD_IAD_FS = 1,
    AD_ADMOB = 2,
    AD_CHARTBOOST = 3,
    AD_ADBUDDIZ = 4,
    AD_ADCOLONY = 5,
    AD_UNNAMED = 6,
    AD_FLURRY = 7,
    AD_MILLENNIALMEDIA = 8,
    AD_SPONSORPAY = 9,
    AD_TAPJOY = 10,
    AD_UNITYADS = 11,
    AD_UNKNOWN = 13,
};

// Ad types of RequestAd, ShowAd and HideAd.
enum KEAdType : int { AD_TYPE_BANNER = 0, AD_TYPE_FULLSCREEN = 2 };

// Callbacks of the ad networks; the game object implements the ones it needs. Every operation
// does nothing by default.
class KIAdDelegate {
public:
    virtual ~KIAdDelegate() = default;
    virtual void OnAdReward(int /*amount*/, int) {}
    virtual void OnAdOpened(KEAdProvider) {}
    virtual void OnAdHideBanners(KEAdProvider) {}
    virtual void OnAdClosed(KEAdProvider) {}
    virtual void OnAdStateChanged(KEAdProvider, int /*state*/, int) {}
    // A network notice the game does not handle.
    virtual void OnAdNotice(KEAdProvider, int, int) {}
    virtual void OnOfferWallAvailable(KEAdProvider, int) {}
    // A network notice the game does not handle.
    virtual void OnOfferNotice(KEAdProvider, int) {}
};

class KCAdManager;

// One ad network as the game drives it.
class KIAdWrapper {
public:
    virtual ~KIAdWrapper() = default;
    // False: the network is not registered.
    virtual bool Init(const KCPropertyMap& settings) = 0;
    virtual void ShowOfferwall() = 0;
    virtual void RequestAd(int adType, const std::string& placement) = 0;
    virtual void ShowAd(int adType, const std::string& placement) = 0;
    virtual void HideAd(int adType, const std::string& placement) = 0;
    virtual void ResetAd() = 0;
    virtual void RequestOffer(const std::string& placement) = 0;
    virtual void ShowOffer(const std::string& placement) = 0;
};

// The wrapper of every network on this platform: it never initialises and does nothing.
class KCAdWrapperTest : public KIAdWrapper {
public:
    explicit KCAdWrapperTest(KCAdManager* manager) : m_manager(manager) {}

    bool Init(const KCPropertyMap&) override { return false; }
    void ShowOfferwall() override {}
    void RequestAd(int, const std::string&) override {}
    void ShowAd(int, const std::string&) override {}
    void HideAd(int, const std::string&) override {}
    void ResetAd() override {}
    void RequestOffer(const std::string&) override {}
    void ShowOffer(const std::string&) override {}

    KCAdManager* Manager() const { return m_manager; }

private:
    KCAdManager* m_manager;
};

// The registered networks and the delegate that receives their callbacks.
class KCAdManager {
public:
    static KCAdManager& Instance();

    KCAdManager() = default;
    KCAdManager(const KCAdManager&) = delete;
    KCAdManager& operator=(const KCAdManager&) = delete;
    virtual ~KCAdManager() = default;

    // One provider per child element of the "ad" element, read from its key/value children.
    // Always true.
    bool Load(const pugi::xml_node& adElement);
    // Registers the provider named by the settings' "name" when it is not registered yet and its
    // wrapper initialises; true when registered.
    bool AddProvider(const KCPropertyMap& settings);
    // A new wrapper for providers 0 to 11, null for others.
    virtual std::unique_ptr<KIAdWrapper> CreateWrapper(KEAdProvider provider);
    // The registered wrapper, or null.
    KIAdWrapper* GetWrapper(KEAdProvider provider) const;

    static KEAdProvider ProviderFromName(const std::string& name);

    // The receiver of the networks' callbacks; its owner clears it before it goes away.
    void SetDelegate(KIAdDelegate* delegate) { m_delegate = delegate; }
    KIAdDelegate* GetDelegate() const { return m_delegate; }

private:
    std::map<KEAdProvider, std::unique_ptr<KIAdWrapper>> m_wrappers;
    KIAdDelegate* m_delegate = nullptr;
};
