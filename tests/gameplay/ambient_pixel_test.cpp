// One frame of the panel around a 10 by 10 board drawn by the real renderer with the shipped
// pictures: block backgrounds, strips, frame, selection bars, an error mark and locked slots. A few
// pixels are checked and the frame is written to gameplay_ambient.png in the build folder.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <pugixml.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "board_fixture.h"
#include "engine/core/app.h"
#include "engine/platform/file_system.h"
#include "engine/platform/render.h"
#include "engine/platform/repository.h"
#include "engine/platform/window.h"
#include "game/gameplay/ambient.h"

namespace fs = std::filesystem;

namespace {

struct Rgb {
    int r, g, b;
};

int Distance(Rgb a, std::uint32_t argb) {
    return std::abs(a.r - static_cast<int>((argb >> 16) & 0xFF)) +
           std::abs(a.g - static_cast<int>((argb >> 8) & 0xFF)) +
           std::abs(a.b - static_cast<int>(argb & 0xFF));
}

class AmbientPixels : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(window.Create("ambient"), 1);
        ASSERT_EQ(render.Init(window.Handle(), 0.1f, 0.0f), 1);
        render.SetClearColor(0xFFF6F1E7);
        const fs::path art = fs::path(KES_SOURCE_DIR) / "Resources/data/share/gameplay";
        folder = fs::path(KES::KC_FILE_SYSTEM::Instance().ResourcesFolder()) / "data/share/gameplay";
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(art))
            fs::copy_file(entry.path(), folder / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
        KES::g_ResourceServices = {};
        repo = new KES::KC_REPOSITORY;
        KES::g_Repository = repo;
        ASSERT_EQ(repo->LoadPack("data/share/gameplay"), 1);
    }
    void TearDown() override {
        repo->FreeUnreferenced();
        delete repo;
        KES::g_Repository = nullptr;
        KES::g_ResourceServices = {};
        std::error_code ec;
        fs::remove_all(fs::path(KES::KC_FILE_SYSTEM::Instance().ResourcesFolder()) / "data", ec);
    }
    void ReadFrame() {
        render.Flush();
        width = render.BackBufferWidth();
        height = render.BackBufferHeight();
        std::vector<std::uint8_t> raw(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        pixels.resize(raw.size());
        const std::size_t row = static_cast<std::size_t>(width) * 4;
        for (int y = 0; y < height; ++y)
            std::copy_n(&raw[static_cast<std::size_t>(height - 1 - y) * row], row,
                        &pixels[static_cast<std::size_t>(y) * row]);
        const std::string out = std::string(KES_BUILD_DIR) + "/gameplay_ambient.png";
        EXPECT_TRUE(stbi_write_png(out.c_str(), width, height, 4, pixels.data(), static_cast<int>(row)))
            << out;
    }
    Rgb At(int x, int y) const {
        const std::uint8_t* p =
            &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4];
        return {p[0], p[1], p[2]};
    }

    KES::KC_APP_WINDOW window;
    KES::KC_RENDER render;
    KES::KC_REPOSITORY* repo = nullptr;
    fs::path folder;
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
};

TEST_F(AmbientPixels, PanelAroundATenByTenBoard) {
    pugi::xml_document level, panel;
    ASSERT_TRUE(
        level.load_string(gameplay_test::SettingsXml("10 10", "5 5", "26 26", "-4 -4", "692 464").c_str()));
    gsProcess_Settings settings;
    ASSERT_TRUE(settings.Load(level.document_element()));
    settings.blockSprite.textureName = "data/share/gameplay block.png";
    settings.blockSprite.SetSize(138.0f, 138.0f);
    ASSERT_TRUE(panel.load_file((folder / "ambient.xml").c_str()));
    KES::gDispatcher dispatcher;
    gcAmbient ambient(&settings, &dispatcher, nullptr);
    ambient.LoadFrom(panel.document_element());  // the counter needs fonts; the rest is loaded
    ambient.AcquireTextures();
    ambient.errors.allowedErrors = 3;
    ambient.errors.ShowError();
    ambient.highlight.Follow(settings.boardOrigin.x + 100.0f, settings.boardOrigin.y + 60.0f);

    render.BeginFrame();
    ambient.DrawUnder();
    ambient.Draw();
    ReadFrame();
    render.EndFrame();
    ambient.ReleaseTextures();

    const int ox = static_cast<int>(settings.boardOrigin.x), oy = static_cast<int>(settings.boardOrigin.y);
    // The error mark in slot 0 is red at its centre; slot 3 (beyond the allowed 3) shows the lock.
    EXPECT_LT(Distance(At(68, 400), 0xFFD9534F), 60);
    const KES::KS_VECTOR2 locked = ambient.errors.SlotPosition(3);
    EXPECT_LT(Distance(At(static_cast<int>(locked.x), static_cast<int>(locked.y) + 4), 0xFFB8B0A4), 60);
    // The up strip's block separator stands just above the board's left edge in ink.
    EXPECT_LT(Distance(At(ox + 1, oy - 40), 0xFF2E3A4A), 80);
    // Inside the board, away from the bars, the block picture shows paper; under the bars an accent tint.
    const Rgb plain = At(ox + 200, oy + 200);
    const Rgb tinted = At(ox + 100, oy + 200);
    EXPECT_GT(tinted.b - tinted.r, plain.b - plain.r);
}

}  // namespace
