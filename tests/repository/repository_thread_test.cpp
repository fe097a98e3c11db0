// The loading worker fills the repository while the main thread keeps drawing and closing windows,
// as at start-up. Run under ThreadSanitizer (-DKES_TSAN=ON) this shows the two never race.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include <pugixml.hpp>

#include "engine/platform/repository.h"
#include "resource_tree.h"

using namespace KES;

namespace {

constexpr int kGroups = 4;
constexpr int kFiles = 25;

using RepositoryThreads = test::ResourceTree;

TEST_F(RepositoryThreads, WorkerLoadsWhileTheMainThreadDraws) {
    test::WriteResource("splash.png", "IMG\x40");
    for (int g = 0; g < kGroups; ++g) {
        const std::string group = "data/share/g" + std::to_string(g) + "/";
        for (int f = 0; f < kFiles; ++f) {
            const std::string n = std::to_string(f);
            test::WriteResource(group + "doc" + n + ".xml", "<doc n=\"" + n + "\"/>");
            test::WriteResource(group + "pic" + n + ".png", "IMG" + std::string(1, char(f)));
        }
    }
    ASSERT_EQ(LoadResources(""), 1);
    KS_RESOURCE* splash = repo->Find("splash.png");
    KS_TEXTURE* splashTexture = GetTextureResource(splash);
    AddResourceRef(splash);

    std::atomic<int> progress{0};
    std::atomic<int> documentsRead{0};
    std::thread worker([&] {
        for (int g = 0; g < kGroups; ++g) {
            const std::string group = "data/share/g" + std::to_string(g);
            if (LoadResources(group.c_str()) != 1) return;
            for (int f = 0; f < kFiles; ++f) {
                const std::string n = std::to_string(f);
                // A document is held by one reference only while it is read.
                if (pugi::xml_document* doc = AcquireXmlResource(group + " doc" + n + ".xml")) {
                    if (doc->child("doc").attribute("n").as_int() == f) ++documentsRead;
                    ReleaseXmlResource(doc);
                }
                // Textures are bound for good: lookup, getter and reference as one step.
                auto lock = KC_REPOSITORY::Lock();
                KS_RESOURCE* record = repo->Find(group + " pic" + n + ".png");
                if (GetTextureResource(record) != test::FakeDefaultTexture()) AddResourceRef(record);
            }
            progress = (g + 1) * 100 / kGroups;
        }
    });

    int frames = 0;
    while (progress.load() < 100) {
        // Draw the loading screen, and now and then close a window, which frees what nobody holds.
        {
            auto lock = KC_REPOSITORY::Lock();
            KS_RESOURCE* record = repo->Find("splash.png");
            EXPECT_EQ(GetTextureResource(record), splashTexture);
            EXPECT_EQ(splashTexture->width, 0x40);
            EXPECT_EQ(repo->FindByData(splashTexture), splash);
        }
        if (++frames % 8 == 0) repo->FreeUnreferenced();
        std::this_thread::yield();
    }
    worker.join();

    EXPECT_EQ(documentsRead.load(), kGroups * kFiles);
    repo->FreeUnreferenced();
    for (int g = 0; g < kGroups; ++g) {
        const std::string group = "data/share/g" + std::to_string(g);
        for (int f = 0; f < kFiles; ++f) {
            const std::string n = std::to_string(f);
            EXPECT_FALSE(repo->Find(group + " doc" + n + ".xml")->loaded);
            KS_RESOURCE* pic = repo->Find(group + " pic" + n + ".png");
            EXPECT_TRUE(pic->loaded);
            EXPECT_EQ(pic->refCount, 1);
        }
    }
    EXPECT_EQ(test::g_TexturesLive, kGroups * kFiles + 1);
}

}  // namespace
