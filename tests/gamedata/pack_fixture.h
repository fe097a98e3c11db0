#pragma once
// A fresh Resources folder and repository per test, with writers for pack folders and a stand-in
// for a player's progress records.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/load_error.h"
#include "engine/core/property_map.h"
#include "engine/platform/repository.h"

namespace gamedata_test {

const std::string& Resources();
void WriteResource(const std::string& path, const std::string& bytes);
// A file's whole bytes ("" when it cannot be read).
std::string ReadFile(const std::filesystem::path& path);
// Every message box shown after CaptureBoxes() (which clears the list) adds its text to
// CapturedBoxes(), until the observer is reset.
void CaptureBoxes();
std::vector<std::string>& CapturedBoxes();

// "<folder>/main/pack.xml" with the given "param" lines inside "property".
void WriteDescription(const std::string& folder, const std::string& params = "");
// "<folder>/main/pages.xml" with n level items, each with the given "param" lines.
void WritePages(const std::string& folder, int items, const std::string& params = "");
// A small level file.
void WriteLevel(const std::string& path);
// Description, n items and n level files lvl01.xml ... (created last first).
void WritePack(const std::string& folder, int levels, const std::string& params = "");

// The records of a player, as the pack store reads and writes them.
struct RecordPlayer {
    std::map<std::string, KCPropertyMap> packs;
    std::map<std::string, KCPropertyMap> levels;

    const KCPropertyMap* GetPackRecord(const std::string& name) const { return Find(packs, name); }
    const KCPropertyMap* GetLevelRecord(const std::string& name) const { return Find(levels, name); }
    void SetPackRecord(const std::string& name, const KCPropertyMap& record) { packs[name] = record; }
    void SetLevelRecord(const std::string& name, const KCPropertyMap& record) { levels[name] = record; }

private:
    static const KCPropertyMap* Find(const std::map<std::string, KCPropertyMap>& records,
                                     const std::string& name) {
        const auto it = records.find(name);
        return it == records.end() ? nullptr : &it->second;
    }
};

// A record from "key=value" pairs.
KCPropertyMap MakeRecord(const std::vector<std::pair<std::string, std::string>>& entries);

class PackFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    KES::KC_REPOSITORY* repo = nullptr;
};

// Fatal load errors are recorded instead of ending the process.
class FatalErrorCatcher {
public:
    FatalErrorCatcher();
    ~FatalErrorCatcher();
    int ExitCode() const;

private:
    KES::FatalExitFunction m_previous;
};

}  // namespace gamedata_test
