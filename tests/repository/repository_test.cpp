/*
 * Checks how resource files become records that can be found, loaded, counted and freed again,
 * working on small trees of real files. A test writes its files first, then scans them with
 * LoadResources, LoadPack or LoadMain, and looks records up by an id that is a bare file name or a
 * group and a name parted by one blank. Getters load data without counting, the Acquire functions
 * add a reference, and releasing only lowers the count. The data goes later, in FreeUnreferenced,
 * so many tests follow a record through that whole cycle. The fixture gives each test an empty
 * folder and a new repository.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/core/load_error.h"
#include "engine/core/message_box.h"
#include "engine/platform/engine.h"
#include "engine/platform/file_system.h"
#include "engine/platform/repository.h"
#include "engine/platform/xml_document.h"
#include "resource_tree.h"

namespace fs = std::filesystem;
using namespace KES;

namespace {

// Serves both to encrypt the zip entries and as the repository's setting, so the two agree
// wherever an encrypted entry has to open.
const std::string kPassword = "archive-password-setting";

// Adds a common tree and a helper for comparing documents to the shared fixture, which supplies
// repo and the fake services.
class Repository : public test::ResourceTree {
protected:
    // Main files, a folder group and an encrypted zip group, loaded in that order.
    void MakeTree() {
        // Names overlap on purpose: shared.xml lies in the main folder and in grp/one, b.xml in
        // both groups. Each copy has its own root element, so the root alone tells which file
        // answered.
        test::WriteResource("a.xml", "<a/>");
        test::WriteResource("shared.xml", "<main/>");
        test::WriteResource("nogroup x.xml", "<literal/>");
        test::WriteResource("grp/one/b.xml", "<one_b/>");
        test::WriteResource("grp/one/c.xml", "<one_c/>");
        test::WriteResource("grp/one/shared.xml", "<one/>");
        test::WriteResource("grp/two.zip", test::MakeZip({{"b.xml", "<two_b/>", 8, kPassword},
                                                          {"d.xml", "<two_d/>", 8, kPassword},
                                                          {"e.xml", "<two_e/>", 0}}));
        // Set before the groups are loaded; the precedence test later finds it stored with the
        // folder group as well as with the encrypted entry.
        repo->SetPassword(kPassword);
        // A failed ASSERT here leaves only MakeTree, not the test that called it, which then goes
        // on with a partly loaded tree.
        ASSERT_EQ(LoadResources(""), 1);
        ASSERT_EQ(LoadResources("grp/one"), 1);
        ASSERT_EQ(LoadResources("grp/two.zip"), 1);
    }

    // A null document gives "(null)", which differs from the "(none)" used for a missing record. A
    // record that is found but does not load therefore cannot pass for one that was not found.
    static std::string RootName(pugi::xml_document* document) {
        return document ? document->document_element().name() : "(null)";
    }
};

// Each id is resolved against the same loaded tree, and the root element of the document shows
// which file was chosen.
TEST_F(Repository, FindFollowsThePrecedenceOfIds) {
    MakeTree();
    struct Case {
        std::string id;
        std::string root;  // root element of the document found, "(none)" for no record
    };
    const std::vector<Case> cases = {
        {"a.xml", "a"},
        {"shared.xml", "main"},          // the main repository first
        {"b.xml", "one_b"},              // then groups in load order
        {"d.xml", "two_d"},              // found in the second group, decrypted
        {"e.xml", "two_e"},              // a plain entry of the same archive
        {"grp/two.zip b.xml", "two_b"},  // the named group only
        {"grp/one b.xml", "one_b"},
        {"grp/one d.xml", "(none)"},   // no other group is searched
        {"grp/one a.xml", "(none)"},   // not even the main repository
        {"nogroup x.xml", "literal"},  // group not loaded: the whole id is a file name
        {"grp/missing b.xml", "(none)"},
        {"a b c", "(none)"},
        {"", "(none)"},
        {"grp/one  b.xml", "(none)"},  // a double blank makes three words
        {"A.xml", "(none)"},           // names are case-sensitive
    };
    for (const Case& c : cases) {
        KS_RESOURCE* record = repo->Find(c.id);
        EXPECT_EQ(record ? RootName(GetXmlResource(record)) : "(none)", c.root) << "'" << c.id << "'";
    }
    EXPECT_EQ(repo->Find("d.xml")->password, kPassword);
    EXPECT_EQ(repo->Find("d.xml")->group, "grp/two.zip");
    EXPECT_EQ(repo->Find("a.xml")->group, "");
    EXPECT_EQ(repo->FindPack("grp/one")->password, kPassword);
    // A group is known by the exact name it was loaded under; a trailing slash makes it a
    // different, unknown name.
    EXPECT_EQ(repo->FindPack("grp/two.zip/"), nullptr);
}

// The reverse of MakeTree's order. With the group loaded first, the main scan leaves out
// shared.xml because the group already has that name, so own.xml is the one main record and a
// plain "shared.xml" finds the group's file.
TEST_F(Repository, MainScanSkipsNamesOfLoadedGroups) {
    test::WriteResource("shared.xml", "<main/>");
    test::WriteResource("own.xml", "<own/>");
    test::WriteResource("grp/shared.xml", "<group/>");
    ASSERT_EQ(repo->LoadPack("grp"), 1);
    ASSERT_EQ(repo->LoadMain(), 1);
    EXPECT_EQ(repo->MainResources().size(), 1u);
    EXPECT_EQ(RootName(GetXmlResource(repo->Find("shared.xml"))), "group");
}

TEST_F(Repository, MainScanOfAnEmptyFolder) {
    // Zero means that the scan met no files at all; a folder holding nothing but subfolders counts
    // the same.
    EXPECT_EQ(repo->LoadMain(), 0);
    fs::create_directories(test::Resources() + "only_folders");
    EXPECT_EQ(repo->LoadMain(), 0);
    EXPECT_TRUE(repo->MainResources().empty());

    // Every file is known from a group already: the scan succeeds and leaves a status text.
    test::WriteResource("x.xml", "<x/>");
    test::WriteResource("g/x.xml", "<x/>");
    ASSERT_EQ(repo->LoadPack("g"), 1);
    // Cleared so that the text checked below can only come from this scan.
    g_StatusText.clear();
    EXPECT_EQ(repo->LoadMain(), 1);
    EXPECT_TRUE(repo->MainResources().empty());
    EXPECT_EQ(g_StatusText, "Main repository is empty");
}

// Callers keep pointers to records and documents, so loading a group again must neither replace
// its records nor reset their counts. The one reference taken here would show either.
TEST_F(Repository, GroupLoadedTwice) {
    MakeTree();
    KS_RESOURCE* b = repo->Find("grp/one b.xml");
    pugi::xml_document* document = AcquireXmlResource("grp/one b.xml");
    ASSERT_NE(document, nullptr);

    // With nothing new on disk, both a folder and a zip group report that they are loaded already,
    // a result distinct from success and failure.
    EXPECT_EQ(LoadResources("grp/one"), GROUP_ALREADY_LOADED);
    EXPECT_EQ(LoadResources("grp/two.zip"), GROUP_ALREADY_LOADED);
    EXPECT_EQ(repo->Find("grp/one b.xml"), b);
    EXPECT_EQ(b->data, document);
    EXPECT_EQ(b->refCount, 1);

    // A new file: loading again adds it and keeps the records in use as they are.
    test::WriteResource("grp/one/new.xml", "<new/>");
    EXPECT_EQ(LoadResources("grp/one"), 1);
    EXPECT_EQ(repo->Find("grp/one b.xml"), b);
    EXPECT_EQ(b->data, document);
    EXPECT_EQ(b->refCount, 1);
    EXPECT_EQ(RootName(GetXmlResource(repo->Find("grp/one new.xml"))), "new");
    // Still two: the second load extended the existing group instead of adding another under the
    // same name.
    EXPECT_EQ(repo->Packs().size(), 2u);
}

TEST_F(Repository, GroupsThatCannotBeLoaded) {
    fs::create_directories(test::Resources() + "empty");
    fs::create_directories(test::Resources() + "folders_only/sub");
    test::WriteResource("plain.txt", "not an archive");
    // The first 40 bytes hold the 30-byte local header, the five-byte name and five bytes more, so
    // the end record of the archive is missing.
    test::WriteResource("cut.zip", test::MakeZip({{"a.xml", "<a/>"}}).substr(0, 40));
    // The last names are absolute or climb with "..". They are refused even where the path leads
    // back to the Resources folder itself, as "../Resources" does, or starts in a folder that
    // exists, as "empty/../.." does.
    for (const char* name : {"missing", "empty", "folders_only", "plain.txt", "cut.zip", "..", "../Resources",
                             "/tmp", "empty/../.."}) {
        EXPECT_EQ(repo->LoadPack(name), -1) << name;
        // A failed load must leave no half-made group behind that later lookups could find.
        EXPECT_EQ(repo->FindPack(name), nullptr) << name;
    }
    EXPECT_EQ(LoadResources(nullptr), -1);
    // Unloading nothing counts as done, whereas loading nothing is a failure.
    EXPECT_EQ(UnloadResources(nullptr), 1);
}

// Follows one record through its life: two acquires share a document, two releases bring the count
// from 2 to 0, and the free pass then unloads it. The record itself outlives its data and can be
// loaded again.
TEST_F(Repository, XmlReferencesAndTheFreePass) {
    MakeTree();
    KS_RESOURCE* record = repo->Find("b.xml");
    pugi::xml_document* first = AcquireXmlResource("b.xml");
    pugi::xml_document* second = AcquireXmlResource("b.xml");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(record->refCount, 2);
    EXPECT_EQ(GetXmlResource(record), first);  // loaded already: the count stays
    EXPECT_EQ(record->refCount, 2);

    // The result tells whether the last reference went: false on the step from 2 to 1, true from 1
    // to 0.
    EXPECT_FALSE(ReleaseXmlResource(first));  // one left
    EXPECT_TRUE(ReleaseXmlResource(first));   // none left, but not freed here
    EXPECT_EQ(record->refCount, 0);
    EXPECT_TRUE(record->loaded);
    EXPECT_EQ(record->data, first);
    // Until the free pass runs, the document can still be traced back to its record, so it could
    // be taken up again without another load.
    EXPECT_EQ(repo->FindByData(first), record);

    repo->FreeUnreferenced();
    EXPECT_FALSE(record->loaded);
    EXPECT_EQ(record->data, nullptr);
    EXPECT_EQ(record->kind, RESOURCE_NONE);
    EXPECT_EQ(repo->Find("b.xml"), record);   // the record stays known
    EXPECT_FALSE(ReleaseXmlResource(first));  // nobody holds it any more

    // A fresh load starts at count 0; the engine's release hook drops a reference too.
    pugi::xml_document* again = AcquireXmlResource("b.xml");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(record->refCount, 1);
    // Raises the count to 2, so the engine's hook leaves 1 and returns 0, and DropResourceRef then
    // reports true for the last one.
    AddResourceRef(record);
    EXPECT_EQ(ReleaseResourceByData(again), 0);
    EXPECT_EQ(record->refCount, 1);
    EXPECT_TRUE(DropResourceRef(again));
}

// Of three records one is held, one is loaded without a reference and one was never loaded. The
// pass returns 2, so its result counts records without references, not documents actually freed.
TEST_F(Repository, FreePassCountsEveryUnreferencedRecord) {
    test::WriteResource("g/a.xml", "<a/>");
    test::WriteResource("g/b.xml", "<b/>");
    test::WriteResource("g/c.xml", "<c/>");
    ASSERT_EQ(repo->LoadPack("g"), 1);
    ASSERT_NE(AcquireXmlResource("g a.xml"), nullptr);
    ASSERT_NE(GetXmlResource(repo->Find("g b.xml")), nullptr);  // loaded, no reference
    EXPECT_EQ(repo->FreeUnreferenced(), 2);
    EXPECT_TRUE(repo->Find("g a.xml")->loaded);
    EXPECT_FALSE(repo->Find("g b.xml")->loaded);
}

// Whatever the reason for a refusal, the record must look as if it had never been loaded, so that
// no later getter hands out a broken document.
TEST_F(Repository, BrokenXmlLeavesTheRecordUnloaded) {
    // Both nested texts are well formed. The one 5000 levels deep is refused and the one 100
    // levels deep is read, so syntax is not what separates them.
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "<n>";
    for (int i = 0; i < 5000; ++i) deep += "</n>";
    std::string fine;
    for (int i = 0; i < 100; ++i) fine += "<n>";
    for (int i = 0; i < 100; ++i) fine += "</n>";
    // UTF-16 little-endian with its byte order mark.
    std::string utf16 = "\xFF\xFE";
    // Each character gets a zero high byte after it, so '<' becomes 3C 00. The braces build a
    // two-character string; a plain literal would end at the zero.
    for (char c : std::string("<wide attr=\"1\"/>")) utf16 += std::string{c, '\0'};

    struct Case {
        const char* name;
        std::string bytes;
        const char* root;  // null: refused
    };
    // The last two succeed although their files do not begin with markup: one starts with a UTF-8
    // byte order mark, the other is LZO-packed and must be unpacked before parsing.
    const std::vector<Case> cases = {
        {"unclosed.xml", "<root><child></root>", nullptr},
        {"garbage.xml", "\x01\x02\x03not xml", nullptr},
        {"empty.xml", "", nullptr},
        {"deep.xml", deep, nullptr},
        {"fine.xml", fine, "n"},
        {"utf16.xml", utf16, "wide"},
        {"bom.xml", "\xEF\xBB\xBF<bom/>", "bom"},
        {"packed.xml", test::PackLzo("<packed>" + std::string(500, 'p') + "</packed>"), "packed"},
    };
    for (const Case& c : cases) test::WriteResource(std::string("x/") + c.name, c.bytes);
    ASSERT_EQ(repo->LoadPack("x"), 1);
    for (const Case& c : cases) {
        KS_RESOURCE* record = repo->Find(std::string("x ") + c.name);
        // Even the broken and empty files have records, since scanning a group does not parse its
        // documents.
        ASSERT_NE(record, nullptr) << c.name;
        pugi::xml_document* document = GetXmlResource(record);
        if (!c.root) {
            EXPECT_EQ(document, nullptr) << c.name;
            EXPECT_EQ(record->data, nullptr) << c.name;
            EXPECT_EQ(record->kind, RESOURCE_NONE) << c.name;
            EXPECT_FALSE(record->loaded) << c.name;
            // A second attempt must fail the same way, and the failed acquire must not leave a
            // reference behind.
            EXPECT_EQ(AcquireXmlResource(std::string("x ") + c.name), nullptr) << c.name;
            EXPECT_EQ(record->refCount, 0) << c.name;
        } else {
            EXPECT_EQ(RootName(document), c.root) << c.name;
        }
    }
}

// A group with a document in use is only marked by the first unload. Releasing and freeing the
// document does not complete the removal; the group has to be unloaded once more.
TEST_F(Repository, UnloadingAGroupInUseTakesTwoSteps) {
    MakeTree();
    pugi::xml_document* document = AcquireXmlResource("grp/one c.xml");
    ASSERT_NE(document, nullptr);
    // A result of 1 does not mean that the group is gone: the same value comes back here, where it
    // stays, and below for a name that was never loaded.
    EXPECT_EQ(UnloadResources("grp/one"), 1);
    ASSERT_NE(repo->FindPack("grp/one"), nullptr);  // in use: it stays
    EXPECT_TRUE(repo->FindPack("grp/one")->unloadRequested);
    EXPECT_EQ(repo->Find("grp/one c.xml")->data, document);

    ReleaseXmlResource(document);
    repo->FreeUnreferenced();
    EXPECT_NE(repo->FindPack("grp/one"), nullptr);  // freed, but not unloaded again yet
    EXPECT_EQ(UnloadResources("grp/one"), 1);
    EXPECT_EQ(repo->FindPack("grp/one"), nullptr);
    // c.xml existed in this group alone, so it disappears, while b.xml falls through to the zip
    // group that was hidden behind it.
    EXPECT_EQ(repo->Find("c.xml"), nullptr);
    EXPECT_EQ(repo->Find("b.xml")->group, "grp/two.zip");  // the next group in load order answers now

    // A group none of whose records is loaded goes at once.
    EXPECT_EQ(UnloadResources("grp/two.zip"), 1);
    EXPECT_TRUE(repo->Packs().empty());
    EXPECT_EQ(UnloadResources("never/loaded"), 1);
}

// Unlike a group, the main repository returns 0 while something remains, and the waiting record is
// removed by the free pass without a second unload.
TEST_F(Repository, UnloadingTheMainRepository) {
    MakeTree();
    pugi::xml_document* document = AcquireXmlResource("a.xml");
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(UnloadResources(""), 0);  // a.xml is loaded: not empty yet
    // MakeTree put three files here. The two that were never loaded went at once, and a.xml is
    // left.
    ASSERT_EQ(repo->MainResources().size(), 1u);
    KS_RESOURCE* a = repo->Find("a.xml");
    EXPECT_TRUE(a->removePending);

    // A pending removal does not override a reference, so this pass must leave the record alone.
    repo->FreeUnreferenced();  // still referenced
    EXPECT_EQ(repo->Find("a.xml"), a);
    ReleaseXmlResource(document);
    repo->FreeUnreferenced();
    EXPECT_TRUE(repo->MainResources().empty());
    EXPECT_EQ(repo->Find("a.xml"), nullptr);
}

// The fake loader takes the width from the fourth byte of the file, here 0x20, which shows that
// the record's own bytes reached it.
TEST_F(Repository, TexturesLoadOnFirstUse) {
    test::WriteResource("t/pic.png", "IMG\x20rest of an image");
    test::WriteResource("t/broken.png", "not an image");
    test::WriteResource("t/doc.xml", "<doc/>");
    ASSERT_EQ(repo->LoadPack("t"), 1);
    KS_RESOURCE* pic = repo->Find("pic.png");

    KS_TEXTURE* texture = GetTextureResource(pic);
    ASSERT_NE(texture, test::FakeDefaultTexture());
    EXPECT_EQ(texture->width, 0x20);
    // Same pointer, and the load counter stays at 1: the second call returns what the record
    // already holds.
    EXPECT_EQ(GetTextureResource(pic), texture);
    EXPECT_EQ(test::g_TexturesLoaded, 1);
    EXPECT_EQ(pic->refCount, 0);  // getters never take references
    EXPECT_EQ(pic->kind, RESOURCE_TEXTURE);

    // With services installed a caller gets a drawable texture even for a null record or a bad
    // image. That default belongs to no record, so releasing it reports false.
    EXPECT_EQ(GetTextureResource(nullptr), test::FakeDefaultTexture());
    EXPECT_EQ(GetTextureResource(repo->Find("broken.png")), test::FakeDefaultTexture());
    EXPECT_FALSE(ReleaseTextureResource(test::FakeDefaultTexture()));

    // A record holding a document is not turned into a texture.
    KS_RESOURCE* doc = repo->Find("doc.xml");
    pugi::xml_document* document = GetXmlResource(doc);
    EXPECT_EQ(GetTextureResource(doc), test::FakeDefaultTexture());
    EXPECT_EQ(doc->data, document);
    EXPECT_EQ(GetSoundResource(doc, 2, false), nullptr);
    EXPECT_EQ(doc->data, document);

    // One reference keeps the texture alive through the first pass; once that is released, the
    // second pass removes it.
    AddResourceRef(pic);
    repo->FreeUnreferenced();
    EXPECT_EQ(test::g_TexturesLive, 1);
    EXPECT_TRUE(ReleaseTextureResource(texture));
    repo->FreeUnreferenced();
    EXPECT_EQ(test::g_TexturesLive, 0);
    EXPECT_FALSE(pic->loaded);
}

// A created sound goes on reading the buffer it was given, so the record has to keep those bytes
// until the sound has been removed. Both a plain file and an encrypted zip entry are checked.
TEST_F(Repository, SoundsKeepTheirBytesUntilRemoved) {
    test::WriteResource("s/click.ogg", "OggS and the rest of a sound");
    test::WriteResource("s/zip.zip", test::MakeZip({{"tune.ogg", "OggS tune", 8, kPassword}}));
    test::WriteResource("s/noise.ogg", "RIFF");
    repo->SetPassword(kPassword);
    ASSERT_EQ(repo->LoadPack("s"), 1);
    // The archive lies inside the folder of group "s" but is loaded as a group of its own; that is
    // where tune.ogg is found.
    ASSERT_EQ(repo->LoadPack("s/zip.zip"), 1);

    KS_RESOURCE* click = repo->Find("click.ogg");
    KC_SOUND* sound = GetSoundResource(click, 2, false);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(GetSoundResource(click, 2, false), sound);
    EXPECT_NE(GetSoundResource(repo->Find("tune.ogg"), 2, true), nullptr);
    EXPECT_EQ(test::g_SoundsLive, 2);

    KS_RESOURCE* noise = repo->Find("noise.ogg");
    // These four bytes lack the "OggS" mark, so the fake refuses them and the record must return
    // to its empty state.
    EXPECT_EQ(GetSoundResource(noise, 2, false), nullptr);
    EXPECT_EQ(noise->data, nullptr);
    EXPECT_EQ(noise->kind, RESOURCE_NONE);
    EXPECT_EQ(GetSoundResource(nullptr, 2, false), nullptr);

    repo->FreeUnreferenced();  // the fake sounds read their bytes as they are removed
    EXPECT_EQ(test::g_SoundsLive, 0);
    // Cleared only together with the sound: freeing the bytes first would make the fake read
    // released memory.
    EXPECT_EQ(click->soundBytes, nullptr);
}

TEST_F(Repository, ObjectsAreUnavailableWithoutServices) {
    test::WriteResource("pic.png", "IMG\x01");
    test::WriteResource("click.ogg", "OggS");
    ASSERT_EQ(repo->LoadMain(), 1);
    // Empties the services that SetUp installed. Without them there is no default texture either,
    // so the getter returns null, and the records stay unloaded.
    g_ResourceServices = {};
    EXPECT_EQ(GetTextureResource(repo->Find("pic.png")), nullptr);
    EXPECT_FALSE(repo->Find("pic.png")->loaded);
    EXPECT_EQ(GetSoundResource(repo->Find("click.ogg"), 2, true), nullptr);
    EXPECT_EQ(repo->Find("click.ogg")->data, nullptr);
}

// Filled by handlers that capture nothing and so need somewhere global to leave their results.
std::vector<std::string> g_Boxes;
int g_ExitCode = 0;

TEST_F(Repository, ARequiredFileThatFailsRaisesTheLoadErrorBox) {
    test::WriteResource("broken.xml", "<root>");
    ASSERT_EQ(repo->LoadMain(), 1);
    g_Boxes.clear();
    SetMessageBoxObserver([](const std::string& caption, const std::string&) { g_Boxes.push_back(caption); });
    // The replacement returns instead of ending the process, so control comes back here and the
    // box and exit code can be checked.
    const FatalExitFunction previous = SetFatalExitFunction([](int code) { g_ExitCode = code; });
    CheckResourceLoaded(AcquireXmlResource("broken.xml"), "broken.xml");
    // Both hooks are global and outlast the fixture, so they are put back before the test ends.
    SetFatalExitFunction(previous);
    SetMessageBoxObserver(nullptr);
    EXPECT_EQ(g_Boxes, std::vector<std::string>{"broken.xml"});
    EXPECT_EQ(g_ExitCode, -1);
}

// What one XML document may cost is bounded: beyond the size or markup bounds the document is not
// parsed (nor a zip entry inflated), and a required one gives the load error.
TEST_F(Repository, XmlDocumentsBeyondTheirCostBoundsAreRefused) {
    auto repeat = [](const std::string& piece, std::size_t times) {
        std::string text;
        text.reserve(piece.size() * times);
        for (std::size_t i = 0; i < times; ++i) text += piece;
        return text;
    };
    // The root element's two tags take two marks; "<a/>" one; "<a b=''/>" two.
    const std::size_t marks = MAX_XML_MARKS - 2;
    struct Case {
        std::string what;
        std::string document;
        bool loads;
    };
    // The root tags take 7 bytes, so MAX_XML_SIZE - 7 characters of text land exactly on the size
    // bound and one more exceeds it. In "attributes beyond it" the extra element costs three
    // marks, enough to pass the bound even if halving an odd number dropped one.
    const std::vector<Case> cases = {
        {"small", "<r><a/></r>", true},
        {"nodes at the bound", "<r>" + repeat("<a/>", marks) + "</r>", true},
        {"nodes beyond it", "<r>" + repeat("<a/>", marks + 1) + "</r>", false},
        {"attributes at the bound", "<r>" + repeat("<a b=''/>", marks / 2) + "</r>", true},
        {"attributes beyond it", "<r>" + repeat("<a b=''/>", marks / 2) + "<a b='' c=''/></r>", false},
        {"size at the bound", "<r>" + std::string(MAX_XML_SIZE - 7, 'x') + "</r>", true},
        {"size beyond it", "<r>" + std::string(MAX_XML_SIZE - 6, 'x') + "</r>", false},
    };
    std::vector<test::ZipEntrySpec> entries;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Named by index, so the same case has the same file name in the folder and in the
        // archive.
        const std::string name = "doc" + std::to_string(i) + ".xml";
        test::WriteResource("plain/" + name, cases[i].document);
        entries.emplace_back(name, cases[i].document);
    }
    test::WriteResource("packed.zip", test::MakeZip(entries));
    ASSERT_EQ(LoadResources("plain"), 1);
    ASSERT_EQ(LoadResources("packed.zip"), 1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        for (const std::string group : {"plain", "packed.zip"}) {
            SCOPED_TRACE(cases[i].what + " in " + group);
            KS_RESOURCE* record = repo->Find(group + " doc" + std::to_string(i) + ".xml");
            ASSERT_NE(record, nullptr);
            pugi::xml_document* document = GetXmlResource(record);
            EXPECT_EQ(document != nullptr, cases[i].loads);
            EXPECT_EQ(record->loaded, cases[i].loads);
            if (!cases[i].loads) {
                EXPECT_EQ(record->data, nullptr);
            }
        }
    }
    // The getters took no references, so this one pass can drop all the large documents.
    repo->FreeUnreferenced();

    // Required, it is the load error.
    const FatalExitFunction previous = SetFatalExitFunction([](int code) { g_ExitCode = code; });
    // An earlier test may have left -1 here, the very value expected below.
    g_ExitCode = 0;
    // doc2.xml is the case at index 2, "nodes beyond it"; inserting a case before it would change
    // what is tested.
    CheckResourceLoaded(AcquireXmlResource("packed.zip doc2.xml"), "packed.zip doc2.xml");
    SetFatalExitFunction(previous);
    EXPECT_EQ(g_ExitCode, -1);
}

}  // namespace
