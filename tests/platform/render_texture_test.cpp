/*
 * Feeds the renderer pictures built in memory, good and damaged, and checks the texture records it
 * hands back, the pixels they draw and which records it accepts for release. A record gets its
 * size at load time. Its OpenGL texture is made at once on the main thread, while a load on
 * another thread leaves the texture number at 0 until the main thread begins a frame, draws with
 * the record or uploads the pending ones. Failed loads end at the shared default texture, and
 * message boxes are caught in a global list so that silence can be checked too.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/core/message_box.h"
#include "engine/platform/image.h"
#include "engine/platform/render.h"
#include "gl_test_support.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

using KES::KC_RENDER;
using KES::KS_TEXTURE;
using kes_test::OPAQUE_QUADS;
using kes_test::PixelNear;

// A PNG of width x height whose pixels are all `rgba`, with a blue first pixel.
std::vector<std::uint8_t> Png(int width, int height, std::uint32_t rgba) {
    // Four bytes a pixel in the order red, green, blue, alpha, so 0x00FF00FF is opaque green here.
    // The renderer's own colours put alpha first.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = static_cast<std::uint8_t>(rgba >> 24);
        pixels[i + 1] = static_cast<std::uint8_t>(rgba >> 16);
        pixels[i + 2] = static_cast<std::uint8_t>(rgba >> 8);
        pixels[i + 3] = static_cast<std::uint8_t>(rgba);
    }
    // The first pixel keeps the alpha of `rgba`. The odd colour in one corner shows whether a
    // picture is drawn upside down or mirrored.
    pixels[0] = 0;
    pixels[1] = 0;
    pixels[2] = 255;
    std::vector<std::uint8_t> out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            // Appending keeps the result right however many pieces the writer delivers.
            auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
            bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data),
                          static_cast<std::uint8_t*>(data) + size);
        },
        &out, width, height, 4, pixels.data(), width * 4);
    return out;
}

// The observer lambda captures nothing, so it records into a global, as "caption|text".
std::vector<std::string> g_Boxes;

class RenderTextures : public kes_test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // Emptied before the observer goes in, so the boxes of an earlier test are not counted.
        g_Boxes.clear();
        KES::SetMessageBoxObserver([](const std::string& caption, const std::string& text) {
            g_Boxes.push_back(caption + "|" + text);
        });
    }
    void TearDown() override { KES::SetMessageBoxObserver(nullptr); }
};

TEST_F(RenderTextures, ThePictureGivesTheTextureItsSizeAndPixels) {
    // Unequal sides, neither a power of two, would expose a swapped or rounded size.
    const std::vector<std::uint8_t> png = Png(100, 37, 0x00FF00FF);
    KS_TEXTURE* t = KC_RENDER::LoadTextureFromMemory(png.data(), png.size());
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t, render.DefaultTexture());
    EXPECT_EQ(t->width, 100u);
    EXPECT_EQ(t->height, 37u);
    EXPECT_NE(t->texture, 0u);  // made on the main thread: in OpenGL at once

    ASSERT_EQ(render.BeginFrame(), 1);
    Quad(0, 0, 100, 37, 0xFFFFFFFF, t, OPAQUE_QUADS | KES::RS_TEXTURED);
    EXPECT_TRUE(PixelNear(Read(0, 0), 0, 0, 255));  // the first row is the top
    EXPECT_TRUE(PixelNear(Read(50, 20), 0, 255, 0));
    render.EndFrame();

    // The process id in the name keeps test runs going on side by side out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("kes_render_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = (dir / "picture.png").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadTexture opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    KS_TEXTURE* fromFile = KC_RENDER::LoadTexture(path);
    EXPECT_EQ(fromFile->width, 100u);
    EXPECT_EQ(fromFile->height, 37u);
    std::filesystem::remove_all(dir);
}

TEST_F(RenderTextures, WhatCannotBeDecodedIsTheDefaultTexture) {
    KS_TEXTURE* fallback = render.DefaultTexture();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->width, 16u);
    EXPECT_EQ(fallback->height, 16u);
    const std::vector<std::uint8_t> png = Png(8, 8, 0xFFFFFFFF);
    std::vector<std::uint8_t> cut(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    // 24 bytes are the signature (8), the length and type of the first chunk (4 + 4) and the width
    // and height (4 + 4). The size can be read but there are no pixels behind it.
    std::vector<std::uint8_t> header(png.begin(), png.begin() + 24);
    const std::string text = "not a picture";
    EXPECT_EQ(KC_RENDER::LoadTexture(""), fallback);
    EXPECT_EQ(KC_RENDER::LoadTexture("no/such/file.png"), fallback);
    EXPECT_EQ(KC_RENDER::LoadTextureFromMemory(text.data(), text.size()), fallback);
    EXPECT_EQ(KC_RENDER::LoadTextureFromMemory(cut.data(), cut.size()), fallback);
    EXPECT_EQ(KC_RENDER::LoadTextureFromMemory(header.data(), header.size()), fallback);
    // Pointer and size are tested apart: null with a size, then good data with a size of 0.
    EXPECT_EQ(KC_RENDER::LoadTextureFromMemory(nullptr, 100), fallback);
    EXPECT_EQ(KC_RENDER::LoadTextureFromMemory(png.data(), 0), fallback);
    EXPECT_TRUE(g_Boxes.empty());  // silently
}

TEST_F(RenderTextures, AHugePictureIsRefusedBeforeDecoding) {
    // A PNG header that claims 20000 by 20000 pixels.
    std::vector<std::uint8_t> png = Png(1, 1, 0xFFFFFFFF);
    // Bytes 16 to 19 of a PNG hold the width and 20 to 23 the height, highest byte first: 0x4E20
    // is 78 * 256 + 32 = 20000. Decoded at four bytes a pixel, that would take 1,600,000,000
    // bytes.
    png[16] = 0;
    png[17] = 0;
    png[18] = 0x4E;
    png[19] = 0x20;
    png[20] = 0;
    png[21] = 0;
    png[22] = 0x4E;
    png[23] = 0x20;
    int w = 0, h = 0;
    EXPECT_FALSE(KES::ReadImageSize(png.data(), png.size(), w, h));
    EXPECT_EQ(KC_RENDER::LoadTextureFromMemory(png.data(), png.size()), render.DefaultTexture());
}

TEST_F(RenderTextures, ReleaseKeepsTheDefaultTextureAndRefusesStrangers) {
    const std::vector<std::uint8_t> png = Png(4, 4, 0xFFFFFFFF);
    KS_TEXTURE* t = KC_RENDER::LoadTextureFromMemory(png.data(), png.size());
    // A record on the stack that the renderer did not make. Its texture number looks usable, so
    // the refusal has to come from the record being unknown.
    KS_TEXTURE stranger;
    stranger.texture = 12345;  // never handed to OpenGL for deletion
    EXPECT_EQ(render.ReleaseTexture(nullptr), -1);
    // ReleaseTexture refuses the default texture with -1, whereas DestroyTexture accepts it, which
    // the next test relies on.
    EXPECT_EQ(render.ReleaseTexture(render.DefaultTexture()), -1);
    EXPECT_NE(render.DefaultTexture(), nullptr);
    EXPECT_EQ(render.ReleaseTexture(&stranger), -1);
    EXPECT_FALSE(render.DestroyTexture(&stranger));
    EXPECT_TRUE(render.OwnsTexture(t));
    EXPECT_EQ(render.ReleaseTexture(t), 1);
    EXPECT_FALSE(render.OwnsTexture(t));
    // A side of 0 gives null and not the default texture, unlike a failed load.
    EXPECT_EQ(render.CreateTexture(0, 4), nullptr);
}

TEST_F(RenderTextures, WithoutTheDefaultTextureAFailedLoadSaysSoAndGivesAnEmptyRecord) {
    EXPECT_TRUE(render.DestroyTexture(render.DefaultTexture()));
    EXPECT_EQ(render.DefaultTexture(), nullptr);
    const std::string text = "broken";
    KS_TEXTURE* t = KC_RENDER::LoadTextureFromMemory(text.data(), text.size());
    // Even with nothing to fall back on the caller gets a record, not null. Its texture number of
    // 0 marks it as having no picture.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->texture, 0u);
    ASSERT_EQ(g_Boxes.size(), 1u);
    EXPECT_EQ(g_Boxes[0], "error|defaultTexture not exist!!!");
    ASSERT_EQ(render.BeginFrame(), 1);
    Quad(0, 0, 10, 10, 0xFFFFFFFF, t, OPAQUE_QUADS | KES::RS_TEXTURED);  // the vertex colour alone
    EXPECT_TRUE(PixelNear(Read(5, 5), 255, 255, 255));
    render.EndFrame();
    EXPECT_EQ(render.ReleaseTexture(t), 1);  // and can be given back
}

TEST_F(RenderTextures, TexturesAskedForOnAnotherThreadReachOpenGlOnTheMainThread) {
    // The same number means two colours here: red for Png, which reads it as RGBA, and blue for
    // WriteTexture, which reads it as ARGB.
    const std::vector<std::uint8_t> png = Png(64, 32, 0xFF0000FF);
    std::vector<std::uint32_t> blue(4 * 4, 0xFF0000FF);
    KS_TEXTURE* loaded = nullptr;
    KS_TEXTURE* made = nullptr;
    std::thread worker([&] {
        loaded = KC_RENDER::LoadTextureFromMemory(png.data(), png.size());
        made = render.CreateTexture(4, 4);
        // Written before the texture exists in OpenGL, so these pixels must be kept until the
        // upload.
        render.WriteTexture(made, blue.data());
    });
    // Joining first makes the worker's writes to `loaded` and `made` visible here without a lock.
    worker.join();
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(loaded->width, 64u);  // the size is known at once
    EXPECT_EQ(loaded->height, 32u);
    EXPECT_EQ(loaded->texture, 0u);  // the pixels wait for the main thread
    EXPECT_EQ(made->texture, 0u);

    ASSERT_EQ(render.BeginFrame(), 1);  // the render step uploads them
    EXPECT_NE(loaded->texture, 0u);
    EXPECT_NE(made->texture, 0u);
    Quad(0, 0, 64, 32, 0xFFFFFFFF, loaded, OPAQUE_QUADS | KES::RS_TEXTURED);
    Quad(100, 0, 104, 4, 0xFFFFFFFF, made, OPAQUE_QUADS | KES::RS_TEXTURED);
    EXPECT_TRUE(PixelNear(Read(30, 20), 255, 0, 0));
    EXPECT_TRUE(PixelNear(Read(102, 2), 0, 0, 255));
    render.EndFrame();
}

TEST_F(RenderTextures, AFirstDrawUploadsATextureThatIsStillWaiting) {
    // The frame begins before the load, so the upload done by BeginFrame is already past and the
    // draw itself has to bring the texture in.
    ASSERT_EQ(render.BeginFrame(), 1);
    const std::vector<std::uint8_t> png = Png(8, 8, 0x00FF00FF);
    KS_TEXTURE* loaded = nullptr;
    std::thread worker([&] { loaded = KC_RENDER::LoadTextureFromMemory(png.data(), png.size()); });
    worker.join();
    EXPECT_EQ(loaded->texture, 0u);
    Quad(0, 0, 8, 8, 0xFFFFFFFF, loaded, OPAQUE_QUADS | KES::RS_TEXTURED);
    EXPECT_NE(loaded->texture, 0u);
    EXPECT_TRUE(PixelNear(Read(5, 5), 0, 255, 0));
    render.EndFrame();
}

TEST_F(RenderTextures, ManyThreadsLoadingAtOnceEachGetTheirOwnRecord) {
    const std::vector<std::uint8_t> png = Png(3, 5, 0xFFFFFFFF);
    // One slot for each load: worker w writes w * 20 + i, so worker 3 fills 60 to 79. No two
    // threads touch the same element and the vector needs no lock.
    std::vector<KS_TEXTURE*> results(8 * 20, nullptr);
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < 20; ++i)
                results[w * 20 + i] = KC_RENDER::LoadTextureFromMemory(png.data(), png.size());
        });
    for (auto& t : workers) t.join();
    // Called directly, as this test begins no frame that would upload the textures.
    render.UploadPendingTextures();
    for (KS_TEXTURE* t : results) {
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width, 3u);
        EXPECT_NE(t->texture, 0u);
        // Also proves the records distinct: one handed out twice would be refused at its second
        // release.
        EXPECT_EQ(render.ReleaseTexture(t), 1);
    }
}

}  // namespace
