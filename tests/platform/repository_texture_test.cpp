// The repository with the real renderer: a picture found by resource id is decoded on the loading
// worker, drawn by the main thread, and given back to the renderer by the free pass.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/file_system.h"
#include "engine/platform/repository.h"
#include "gl_test_support.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace fs = std::filesystem;

namespace {

std::string RedPng(int width, int height) {
    // The bytes start at 0, so setting red and alpha is enough for opaque red.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 255;
        pixels[i + 3] = 255;
    }
    // A string used as a byte buffer, so that SetUp can stream it straight into a file, zero bytes
    // included.
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<char*>(data), size);
        },
        &out, width, height, 4, pixels.data(), width * 4);
    return out;
}

// Gives each test a scratch working folder, a resource group holding one good and one broken
// picture, and a fresh repository over the renderer that GlTest set up.
class RepositoryTextures : public kes_test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        m_previous = fs::current_path();
        m_work = fs::temp_directory_path() / ("kes_repository_gl_" + std::to_string(::getpid()));
        fs::create_directories(m_work);
        fs::current_path(m_work);  // where the file system looks on first use
        m_group = "repository_texture_test";
        const fs::path folder = fs::path(KES::KC_FILE_SYSTEM::Instance().ResourcesFolder()) / m_group;
        fs::create_directories(folder);
        std::ofstream(folder / "pic.png", std::ios::binary) << RedPng(24, 12);
        std::ofstream(folder / "broken.png", std::ios::binary) << "not a picture";
        // Cleared before the repository is constructed, because its constructor fills them in.
        KES::g_ResourceServices = {};
        repo = new KES::KC_REPOSITORY;  // installs the renderer's texture services
        KES::g_Repository = repo;
    }
    void TearDown() override {
        // Deleted while the services are still set, so they remain available to its destructor.
        delete repo;
        KES::g_Repository = nullptr;
        KES::g_ResourceServices = {};
        // With an error code these calls do not throw, so one failed removal does not stop the
        // rest of the cleanup.
        std::error_code ec;
        fs::remove_all(fs::path(KES::KC_FILE_SYSTEM::Instance().ResourcesFolder()) / m_group, ec);
        // Leaves the scratch folder before deleting it, so the process is not left in a folder
        // that is gone.
        fs::current_path(m_previous, ec);
        fs::remove_all(m_work, ec);
    }

    KES::KC_REPOSITORY* repo = nullptr;
    std::string m_group;
    fs::path m_previous;
    fs::path m_work;
};

TEST_F(RepositoryTextures, LoadedOnTheWorkerDrawnOnTheMainThreadFreedByThePass) {
    ASSERT_EQ(repo->LoadPack(m_group), 1);
    KES::KS_TEXTURE* texture = nullptr;
    KES::KS_TEXTURE* broken = nullptr;
    std::thread worker([&] {
        // Held to the end of the lambda, covering both lookups and the added reference.
        auto lock = KES::KC_REPOSITORY::Lock();
        // A resource id is the group, a space and the file name: "repository_texture_test
        // pic.png".
        KES::KS_RESOURCE* record = repo->Find(m_group + " pic.png");
        texture = KES::GetTextureResource(record);
        // This single reference carries the picture through the first free pass. The broken one
        // gets none.
        KES::AddResourceRef(record);
        broken = KES::GetTextureResource(repo->Find(m_group + " broken.png"));
    });
    worker.join();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 24u);
    EXPECT_EQ(texture->height, 12u);
    EXPECT_EQ(broken, render.DefaultTexture());
    // The default texture is shared, so giving it back through a resource is refused.
    EXPECT_FALSE(KES::ReleaseTextureResource(broken));

    ASSERT_EQ(render.BeginFrame(), 1);
    Quad(0, 0, 24, 12, 0xFFFFFFFF, texture, kes_test::OPAQUE_QUADS | KES::RS_TEXTURED);
    EXPECT_TRUE(kes_test::PixelNear(Read(10, 5), 255, 0, 0));
    render.EndFrame();

    repo->FreeUnreferenced();
    EXPECT_TRUE(render.OwnsTexture(texture));  // still referenced
    // Drops the reference taken on the worker but frees nothing by itself; the pass that follows
    // does.
    EXPECT_TRUE(KES::ReleaseTextureResource(texture));
    repo->FreeUnreferenced();
    EXPECT_FALSE(render.OwnsTexture(texture));
    // The broken picture pointed at the default texture and had no reference in either pass, yet
    // the default must survive both.
    EXPECT_TRUE(render.OwnsTexture(render.DefaultTexture()));
}

}  // namespace
