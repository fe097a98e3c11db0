#pragma once
// Owns every window: loads them from a window list through the window-type registry or the game's
// fallback factory, keeps the open ones in layer order (index 0 on top), shows and hides them by
// name, shows queued pop-ups one at a time, offers input from the top window down (a modal window
// keeps it from the windows below) and updates and draws the open windows.
#include <deque>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/core/events.h"

class KCWindow;

namespace KES {
class KC_LOCALIZATION;
}

class KCWindowManager {
public:
    using Factory = KCWindow* (*)(pugi::xml_document* document);

    // The factory every new manager starts with; the game installs its own before making one.
    static Factory defaultFactory;

    KES::KC_LOCALIZATION* strings;
    std::vector<KCWindow*> openWindows;    // descending layer; index 0 is the top window
    std::vector<KCWindow*> loadedWindows;  // load order; owned
    std::deque<KCWindow*> queue;           // the front is the one on screen
    Factory fallbackFactory;
    bool iterating = false;
    std::vector<KCWindow*> deferredShows;
    Closure<void(std::string)> clickSoundClosure;

    explicit KCWindowManager(KES::KC_LOCALIZATION* strings);
    KCWindowManager(const KCWindowManager&) = delete;
    KCWindowManager& operator=(const KCWindowManager&) = delete;
    ~KCWindowManager();

    // False, loading nothing, without a fallback factory.
    bool LoadWindows(const std::string& listId);
    // A missing or broken file is the fatal load error. Null when no class makes the window.
    KCWindow* LoadWindow(const std::string& id);
    // The document's first element through the registry, then loaded and placed; null for a type
    // the registry does not know.
    static KCWindow* CreateWindowFromXml(pugi::xml_document* document);

    KCWindow* ShowWindow(const std::string& name, bool immediate);
    KCWindow* HideWindow(const std::string& name, bool immediate);
    KCWindow* QueueWindow(const std::string& name);
    // Show, then set the confirm window's answer; null (nothing shown) when the name is not a
    // loaded confirm window.
    KCWindow* ShowConfirm(const std::string& name, void* object, void (*function)(void*, bool));
    KCWindow* ShowConfirmChoice(const std::string& name, void* object, void (*function)(void*, int));

    KCWindow* FindWindow(const std::string& name) const;
    KCWindow* FindOpenWindow(const std::string& name) const;
    bool IsOpen(const KCWindow* window) const;

    void Update();
    void Draw();
    // True when a window took the input or a modal window stopped it.
    bool OnKeyDown(int key);
    bool OnMouseUp(int button);
    bool OnMouseMove();

    void CloseAllWindows(bool force);
    void RefreshAll();
    void DeleteAllWindows();
    void UpdateFocus();

private:
    void AddOpenWindow(KCWindow* window);
    void RemoveOpenWindow(std::size_t index);
    void ShowNextQueued();
    void FlushPendingShows();
};
