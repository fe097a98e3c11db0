#include "game/data/pack.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/load_error.h"
#include "engine/core/message_box.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/file_system.h"
#include "engine/platform/repository.h"
#include "game/data/application.h"
#include "game/data/level_file.h"
#include "game/data/store.h"

const KCPack KCPack::Empty;

namespace {

constexpr unsigned PERFECT_STARS = KCLevel::MAX_STARS;

// Cuts "level.key" at its last ".": false for a key without one.
bool SplitLevelKey(const std::string& key, std::string& level, std::string& levelKey) {
    const std::size_t dot = key.rfind('.');
    if (dot == std::string::npos) return false;
    level = key.substr(0, dot);
    levelKey = key.substr(dot + 1);
    return true;
}

// The price as the description writes it, none without one. The property map reads "true" and
// "false" as booleans, whose texts "1" and "0" would pass for a price.
std::optional<std::string> WrittenPrice(const pugi::xml_node& description) {
    std::optional<std::string> written;
    for (const pugi::xml_node param : description.child("property").children())
        if (param.type() == pugi::node_element && std::string_view(param.attribute("key").value()) == "price")
            written = param.attribute("value").value();
    return written;
}

bool IsLevelFileName(const std::string& file) {
    const std::string extension = ".xml";
    return file.size() > extension.size() && file.front() != '.' &&
           file.compare(file.size() - extension.size(), extension.size(), extension) == 0;
}

// Why the level file with that resource id cannot be played, "" when it can. The document is
// freed again unless something held it already: a pack's group must stay free to unload.
std::string CheckLevelFile(const std::string& id, const KES::LevelSurroundings& around) {
    auto lock = KES::KC_REPOSITORY::Lock();
    KES::KS_RESOURCE* record = KES::g_Repository ? KES::g_Repository->Find(id) : nullptr;
    if (!record) return "it cannot be found";
    const bool wasLoaded = record->loaded;
    pugi::xml_document* document = KES::AcquireXmlResource(id);
    if (!document) return "it cannot be read as XML";
    const std::string reason = KES::CheckLevelDocument(document->document_element(), around);
    KES::ReleaseXmlResource(document);
    if (!wasLoaded) record->Unload();
    return reason;
}

// The gameplay documents named by the edition that lay out the clue strips; released on
// destruction. A document that is not named or not there is left unchecked: the level screen
// reports it when it loads.
class Surroundings {
public:
    Surroundings() {
        const KCPropertyMap& settings = gcApplication::Instance().GameplaySettings();
        m_ambient = Acquire(settings.GetConst("ambient").GetString());
        m_numbers = Acquire(settings.GetConst("numbers").GetString());
    }
    ~Surroundings() {
        for (pugi::xml_document* document : {m_ambient, m_numbers})
            if (document) KES::ReleaseXmlResource(document);
    }
    Surroundings(const Surroundings&) = delete;
    Surroundings& operator=(const Surroundings&) = delete;

    KES::LevelSurroundings Nodes() const {
        return {m_ambient ? m_ambient->document_element() : pugi::xml_node(),
                m_numbers ? m_numbers->document_element() : pugi::xml_node()};
    }

private:
    static pugi::xml_document* Acquire(const std::string& id) {
        return id.empty() ? nullptr : KES::AcquireXmlResource(id);
    }

    pugi::xml_document* m_ambient = nullptr;
    pugi::xml_document* m_numbers = nullptr;
};

}  // namespace

KCPack::KCPack() {
    properties.SetString("name", "empty");
    properties.SetBool("is_open", false);
    properties.SetBool("is_lock", false);
    properties.SetUnsigned("price", 0);
    properties.SetInt("condition_to_pass", 0);
    properties.SetUnsigned("number", 0);
}

KCPack::~KCPack() = default;

void KCPack::Load(const std::string& folder, const KES::KC_LOCALIZATION* context, KEPack::Type packType,
                  const std::string& packFileName) {
    type = packType;
    const std::string mainGroup = folder + "/main";
    KES::LoadResources(folder.c_str());
    KES::LoadResources(mainGroup.c_str());
    KES::LoadResources((folder + "/image").c_str());

    const std::string descriptionId = mainGroup + " " + packFileName;
    pugi::xml_document* description = KES::AcquireXmlResource(descriptionId);
    KES::CheckResourceLoaded(description, descriptionId);
    std::optional<std::string> writtenPrice;
    if (description) {
        LoadXml(description->document_element(), context);
        writtenPrice = WrittenPrice(description->document_element());
        KES::ReleaseXmlResource(description);
    }
    // The folder is the pack's name in every record and group; a description cannot change it.
    properties.SetName(folder);
    // A price the game cannot charge ("-5" would pay the player, "" would give the pack away) is
    // refused as the store refuses one: the pack is not for sale.
    std::string problems;
    const std::string priceRefusal =
        CheckPrice(writtenPrice.value_or(properties.GetConst("price").GetString()));
    priceRefused = !priceRefusal.empty();
    if (priceRefused)
        problems += "\n" + mainGroup + "/" + packFileName + ": " + priceRefusal + "; it cannot be bought.";

    levels.LoadXmlFile(mainGroup + " pages.xml", &KCLevel::Create);
    // A page of no column or no row holds no level, and the list would stand empty without a word.
    for (auto [count, name] : {std::pair{&levels.cols, "cols"}, std::pair{&levels.rows, "rows"}}) {
        if (*count >= 1) continue;
        problems +=
            "\n" + folder + "/main/pages.xml: \"" + name + "\" is " + std::to_string(*count) + ", read as 1.";
        *count = 1;
    }
    if (!problems.empty()) {
        levels.itemsPerPage = levels.cols * levels.rows;
        levels.UpdatePageCount();
        levels.Layout();
    }

    std::vector<std::string> files;
    KES::KC_FILE_SYSTEM::ListDirectory(KES::KC_FILE_SYSTEM::Instance().ResourcesFolder() + folder, files,
                                       KES::LIST_FILES, "*");
    // Only level files bind: a hidden file (an editor's or a desktop's) or a stray one (a README)
    // would shift the binding of every later level.
    std::erase_if(files, [](const std::string& f) { return !IsLevelFileName(f); });
    const bool tutorial = type == KEPack::TUTORIAL;
    const Surroundings surroundings;
    std::string refused;
    for (std::size_t i = 0; i < files.size() && i < levels.items.size(); ++i) {
        const std::string& file = files[i];
        const std::string base = file.substr(0, file.find('.'));
        const std::string path = folder + " " + file;
        KCLevel& level = LevelAt(i);
        level.properties.SetString("name", folder + "." + base);
        level.properties.SetInt("number", static_cast<int>(i) + 1);
        level.properties.SetBool("is_open", tutorial);
        // A refused level keeps its place in the list but has no file to start.
        const std::string reason = CheckLevelFile(path, surroundings.Nodes());
        if (reason.empty())
            level.properties.SetString("path", path);
        else
            refused += "\n" + folder + "/" + file + ": " + reason + ".";
        level.ScanTutorial(folder + "/tutorial/" + base);
    }
    if (!refused.empty()) problems += "\nThese levels cannot be played and were left out:" + refused;
    if (!problems.empty()) {
        const std::string text = problems.substr(1);
        std::fprintf(stderr, "%s\n", text.c_str());
        KES::RunOnMainThread(nullptr, [text] { KES::ShowMessageBox("Levels", text); });
    }
    defaults = properties;
}

void KCPack::Unload() {
    for (KCPagesItem* item : levels.items) item->Unload();
    const std::string name = Name();
    KES::UnloadResources((name + "/main").c_str());
    KES::UnloadResources((name + "/image").c_str());
    KES::UnloadResources(name.c_str());
}

const KCProperty& KCPack::GetProperty(const std::string& key) const {
    std::string level, levelKey;
    if (!SplitLevelKey(key, level, levelKey)) return properties.GetConst(key);
    return FindLevel(level).properties.GetConst(levelKey);
}

KCProperty& KCPack::GetPropertyMutable(const std::string& key) {
    std::string level, levelKey;
    if (!SplitLevelKey(key, level, levelKey)) return properties.Get(key);
    if (KCLevel* found = FindLevelMutable(level)) return found->properties.Get(levelKey);
    // A map's miss gives a scratch property that is reset on every miss.
    thread_local KCPropertyMap none;
    return none.Get(levelKey);
}

const KCLevel& KCPack::FindLevel(const std::string& name) const {
    for (const KCPagesItem* item : levels.items) {
        const auto* level = static_cast<const KCLevel*>(item);
        if (level->properties.GetConst("name").GetString() == name) return *level;
    }
    return KCLevel::Empty;
}

KCLevel* KCPack::FindLevelMutable(const std::string& name) {
    const KCLevel& found = FindLevel(name);
    return &found == &KCLevel::Empty ? nullptr : const_cast<KCLevel*>(&found);
}

float KCPack::GetCompletion() const {
    if (levels.items.empty()) return 0.0f;
    std::size_t withStars = 0;
    for (std::size_t i = 0; i < LevelCount(); ++i)
        if (LevelAt(i).properties.GetConst("stars").GetUnsigned() != 0) ++withStars;
    return static_cast<float>(withStars) / static_cast<float>(LevelCount());
}

unsigned KCPack::GetStars() const {
    unsigned stars = 0;
    for (std::size_t i = 0; i < LevelCount(); ++i)
        stars += LevelAt(i).properties.GetConst("stars").GetUnsigned();
    return stars;
}

unsigned KCPack::GetPerfectCount() const {
    unsigned count = 0;
    for (std::size_t i = 0; i < LevelCount(); ++i)
        if (LevelAt(i).properties.GetConst("stars").GetUnsigned() == PERFECT_STARS) ++count;
    return count;
}

void KCPack::Refresh() {
    properties = defaults;
}
