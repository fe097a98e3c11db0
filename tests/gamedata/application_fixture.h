#pragma once
// A fresh Resources tree, repository, application record and user folder per test, with a writer
// of the smallest tree the application object starts from.
#include <string>

#include "engine/core/app.h"
#include "game/data/application.h"
#include "pack_fixture.h"

namespace gamedata_test {

class ApplicationFixture : public PackFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // game.xml, a one-row editions file, its gameplay settings, English strings and data.xml.
    void WriteMinimalTree(const std::string& fullscreen = "0", const std::string& platform = "pc");
    void SetDesktop(int width, int height);
    // The user folder this test's configuration resolves to.
    std::string UserFolder() const;

    KES::KS_APP_DESC* app = nullptr;
    std::string userHome;
};

std::string StringsXml(const std::string& key, const std::string& text);

}  // namespace gamedata_test
