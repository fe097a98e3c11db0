/*
 * Moves windows through load, show, hide and close, with loadedWindows as the owner while
 * openWindows, queue and deferredShows borrow the same pointers. A hidden window stays in the open
 * list until its Update returns 0; its removal then shows the next queued window or repeats a show
 * asked for during the hide. While iterating is set, shows are parked in deferredShows, so a
 * method that sets the flag must clear it and then call FlushPendingShows. Mouse moves and focus
 * changes walk a copy of the list instead.
 */
#include "engine/gui/window_manager.h"

#include <algorithm>

#include "engine/core/load_error.h"
#include "engine/gui/confirm_window.h"
#include "engine/gui/gui_builder.h"
#include "engine/gui/window.h"
#include "engine/gui/window_registry.h"
#include "engine/platform/repository.h"

using namespace KES;

KCWindowManager::Factory KCWindowManager::defaultFactory = nullptr;

// The factory is copied here, so changing defaultFactory later does not affect an existing
// manager.
KCWindowManager::KCWindowManager(KC_LOCALIZATION* table) : strings(table), fallbackFactory(defaultFactory) {}

KCWindowManager::~KCWindowManager() {
    DeleteAllWindows();
}

bool KCWindowManager::LoadWindows(const std::string& listId) {
    if (fallbackFactory == nullptr) return false;
    pugi::xml_document* list = AcquireXmlResource(listId);
    CheckResourceLoaded(list, listId);
    if (list == nullptr) return true;
    // Entries without a file attribute are skipped, and a window that cannot be made neither stops
    // the loop nor changes the result.
    for (pugi::xml_node child : list->document_element().children()) {
        if (auto file = child.attribute("file")) LoadWindow(file.value());
    }
    ReleaseXmlResource(list);
    return true;
}

KCWindow* KCWindowManager::CreateWindowFromXml(pugi::xml_document* document) {
    if (document == nullptr) return nullptr;
    pugi::xml_node element = document->document_element();
    KCWindow* window = KCWindowRegistry::Instance().Create(element.attribute("_type").value());
    if (window == nullptr) return nullptr;
    window->Load(element);
    window->SetupPositions();
    return window;
}

KCWindow* KCWindowManager::LoadWindow(const std::string& id) {
    pugi::xml_document* document = AcquireXmlResource(id);
    CheckResourceLoaded(document, id);
    if (document == nullptr) return nullptr;
    KCWindow* window = CreateWindowFromXml(document);
    if (window == nullptr && fallbackFactory != nullptr) window = fallbackFactory(document);
    if (window != nullptr) {
        // Done here and not in CreateWindowFromXml, so that windows from the fallback factory get
        // the same links and localised texts.
        window->manager = this;
        window->clickSoundClosure = clickSoundClosure;
        LocalizeGuiTree(window->gui->root, strings);
        loadedWindows.push_back(window);
    }
    ReleaseXmlResource(document);
    return window;
}

KCWindow* KCWindowManager::FindWindow(const std::string& name) const {
    for (KCWindow* window : loadedWindows)
        if (window->_name == name) return window;
    return nullptr;
}

KCWindow* KCWindowManager::FindOpenWindow(const std::string& name) const {
    for (KCWindow* window : openWindows)
        if (window->_name == name) return window;
    return nullptr;
}

bool KCWindowManager::IsOpen(const KCWindow* window) const {
    return std::find(openWindows.begin(), openWindows.end(), window) != openWindows.end();
}

KCWindow* KCWindowManager::ShowWindow(const std::string& name, bool immediate) {
    KCWindow* window = FindWindow(name);
    if (window == nullptr) return nullptr;
    if (window->shown) {
        // The hide runs to its end; the window is shown again once it has left the open list, so
        // a screen change asked for during a hide is not lost.
        if (window->IsHiding()) window->reshowPending = true;
        return window;
    }
    window->reshowPending = false;
    if (!window->opened) window->Open();
    window->Show(immediate);
    // Show has already run and just the listing waits: an insert now would invalidate the
    // iterators of the loops in OnKeyDown and OnMouseUp.
    if (iterating)
        deferredShows.push_back(window);
    else
        AddOpenWindow(window);
    return window;
}

KCWindow* KCWindowManager::HideWindow(const std::string& name, bool immediate) {
    KCWindow* window = FindOpenWindow(name);
    if (window == nullptr) return nullptr;
    // The latest request wins: a reshow asked for during an earlier hide is dropped.
    window->reshowPending = false;
    window->Hide(immediate);
    return window;
}

KCWindow* KCWindowManager::QueueWindow(const std::string& name) {
    KCWindow* window = FindWindow(name);
    if (window == nullptr) return nullptr;
    // The shown window stays at the front until it leaves the open list. Queue A, then B: A shows
    // at once and the queue is A, B; when A is removed it is popped and B shows.
    if (queue.empty()) ShowWindow(name, false);
    queue.push_back(window);
    return window;
}

KCWindow* KCWindowManager::ShowConfirm(const std::string& name, void* object, void (*function)(void*, bool)) {
    // The cast gives null both for an unknown name and for a window of another class, so one test
    // covers both.
    auto* confirm = dynamic_cast<KCWindow_Confirm*>(FindWindow(name));
    if (confirm == nullptr) return nullptr;
    ShowWindow(name, false);
    confirm->answer = Closure<void(bool)>(object, function);
    return confirm;
}

KCWindow* KCWindowManager::ShowConfirmChoice(const std::string& name, void* object,
                                             void (*function)(void*, int)) {
    auto* confirm = dynamic_cast<KCWindow_Confirm*>(FindWindow(name));
    if (confirm == nullptr) return nullptr;
    ShowWindow(name, false);
    confirm->choice = Closure<void(int)>(object, function);
    return confirm;
}

void KCWindowManager::AddOpenWindow(KCWindow* window) {
    // A window that finished hiding but has not yet left the list must not be listed twice.
    const auto old = std::find(openWindows.begin(), openWindows.end(), window);
    if (old != openWindows.end()) openWindows.erase(old);
    // Front insertion plus a stable sort puts the newest window on top of its own layer. With
    // layers 5, 3, 3 and a new 3, the list becomes 3, 5, 3, 3 and then 5, 3, 3, 3 with the new one
    // at index 1.
    openWindows.insert(openWindows.begin(), window);
    std::stable_sort(openWindows.begin(), openWindows.end(),
                     [](const KCWindow* a, const KCWindow* b) { return a->layer > b->layer; });
    // Focus is decided on the sorted list: windows of higher layers stay above a new modal one.
    if (window->modal) UpdateFocus();
}

void KCWindowManager::RemoveOpenWindow(std::size_t index) {
    KCWindow* window = openWindows[index];
    // Erased before the steps below: focus must be worked out without this window, and closures
    // run from there may change the list, after which index could mean another window.
    openWindows.erase(openWindows.begin() + static_cast<std::ptrdiff_t>(index));
    if (window->modal) UpdateFocus();
    if (!queue.empty() && queue.front() == window) ShowNextQueued();
    if (window->reshowPending) ShowWindow(window->_name, false);
}

void KCWindowManager::ShowNextQueued() {
    queue.pop_front();
    if (!queue.empty()) ShowWindow(queue.front()->_name, false);
}

void KCWindowManager::FlushPendingShows() {
    // Moved out first: showing may defer again only while iterating, which has ended.
    std::vector<KCWindow*> pending;
    pending.swap(deferredShows);
    for (KCWindow* window : pending) AddOpenWindow(window);
}

void KCWindowManager::Update() {
    iterating = true;
    for (std::size_t i = 0; i < openWindows.size(); ++i) {
        // Removal shifts the list, so the pass ends there: at most one window leaves per call, and
        // those below it get their update on the next one. Shows caused by the removal wait for
        // the flush.
        if (openWindows[i]->Update() == 0) {
            RemoveOpenWindow(i);
            break;
        }
    }
    iterating = false;
    FlushPendingShows();
}

void KCWindowManager::Draw() {
    // Back to front, so the window at index 0 is painted last, over the others.
    for (auto it = openWindows.rbegin(); it != openWindows.rend(); ++it) (*it)->Draw();
}

bool KCWindowManager::OnKeyDown(int key) {
    iterating = true;
    bool stopped = false;
    for (KCWindow* window : openWindows) {
        // A modal window ends the walk even when it did not take the key, and the result is then
        // true as well.
        if (window->OnKeyDown(key).Taken() || window->modal) {
            stopped = true;
            break;
        }
    }
    iterating = false;
    FlushPendingShows();
    return stopped;
}

bool KCWindowManager::OnMouseUp(int button) {
    iterating = true;
    bool stopped = false;
    for (KCWindow* window : openWindows) {
        if (window->OnMouseUp(button) != nullptr || window->modal) {
            stopped = true;
            break;
        }
    }
    iterating = false;
    FlushPendingShows();
    return stopped;
}

bool KCWindowManager::OnMouseMove() {
    // A copy: without the iterating flag a handler that shows a window changes the list.
    const std::vector<KCWindow*> windows = openWindows;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i]->OnMouseMove() == nullptr && !windows[i]->modal) continue;
        // The windows below take no part in this move, but one of them may hold the widget the
        // pointer jumped off: it must not keep its hover.
        for (std::size_t j = i + 1; j < windows.size(); ++j) windows[j]->OnMoveElsewhere();
        return true;
    }
    return false;
}

void KCWindowManager::UpdateFocus() {
    bool focus = true;
    // A copy: focus closures may show windows, and this also runs while shows are flushed.
    const std::vector<KCWindow*> windows = openWindows;
    // Focus goes from the top down to the first modal window, that one included. With a plain
    // window over a modal one over a third, the first two gain focus and the third loses it.
    // Windows whose state did not change are told again too.
    for (KCWindow* window : windows) {
        if (focus) {
            window->OnMouseMove();
            window->OnFocusGained();
            window->focusGainedClosure();
        } else {
            window->OnFocusLost();
            window->focusLostClosure();
        }
        if (window->modal) focus = false;
    }
}

void KCWindowManager::CloseAllWindows(bool force) {
    for (KCWindow* window : loadedWindows)
        if (window->opened) window->Close(force);
    // Comes after the closing, so that resources the windows let go of can be freed in the same
    // call. The windows stay loaded, and ShowWindow can open them again.
    if (g_Repository != nullptr) g_Repository->FreeUnreferenced();
}

void KCWindowManager::RefreshAll() {
    for (KCWindow* window : loadedWindows) window->OnRefresh();
}

void KCWindowManager::DeleteAllWindows() {
    // The other three lists point to these same objects, so they are emptied as well. Clearing
    // loadedWindows keeps the destructor from deleting twice after an earlier call.
    for (KCWindow* window : loadedWindows) delete window;
    loadedWindows.clear();
    openWindows.clear();
    queue.clear();
    deferredShows.clear();
}
