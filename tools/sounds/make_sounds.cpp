// Makes every sound of the game and the sound list.
//   make_sounds <Resources folder>
// writes data/share/sound/<name>.ogg for each sound and data/share/main/other/sound.xml.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/sounds/designs.h"
#include "tools/sounds/ogg_encoder.h"

namespace {

namespace fs = std::filesystem;

// Resource ids of the files: group folder, a blank, file name.
constexpr const char* kSoundGroup = "data/share/sound";
constexpr const char* kListFolder = "data/share/main/other";

// A failed open leaves the stream in an error state in which the write does nothing, so the one
// test at the end covers opening and writing.
bool WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Goes through the designs once per group, so music entries come before sound entries whatever
// their order in Designs(). A design's group must be exactly "music" or "sounds": with another
// value main still writes its file, but it gets no entry here.
std::string SoundList() {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<!-- Made by tools/sounds/make_sounds. streamed=\"true\" decodes the whole file when the group\n"
        "     loads; streamed=\"false\" streams it in chunks while it plays. -->\n"
        "<sound>\n";
    for (const char* group : {"music", "sounds"}) {
        xml += std::string("  <group name=\"") + group + "\">\n";
        for (const sounds::Design& design : sounds::Designs()) {
            if (design.group != group) continue;
            const bool music = design.group == "music";
            // The names go into the attributes unescaped, so a design name must hold no quote,
            // ampersand or angle bracket.
            xml += std::string("    <") + (music ? "track" : "item") + " name=\"" + design.name +
                   "\" path=\"" + kSoundGroup + " " + design.name + ".ogg\" streamed=\"" +
                   (music ? "false" : "true") + "\" cnt_buffers=\"" + (music ? "2" : "1") +
                   "\" looped=\"false\"/>\n";
        }
        xml += "  </group>\n";
    }
    xml += "</sound>\n";
    return xml;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds <Resources folder>\n");
        return 2;
    }
    const fs::path root = argv[1];
    const fs::path soundFolder = root / kSoundGroup;
    const fs::path listFolder = root / kListFolder;
    // Opening an output file does not create its folder, so both must exist before the first
    // write. Folders that are already there are left as they are.
    fs::create_directories(soundFolder);
    fs::create_directories(listFolder);

    std::uintmax_t total = 0;
    for (const sounds::Design& design : sounds::Designs()) {
        const sounds::Stereo sound = design.make();
        const std::vector<float> pcm = sound.Interleaved();
        // The encoder counts frames, not floats: pcm holds two floats for each frame.
        const std::vector<std::uint8_t> ogg =
            sounds::EncodeOggVorbis(pcm.data(), sound.Frames(), 2, sounds::kRate, design.quality);
        const fs::path file = soundFolder / (design.name + ".ogg");
        // Empty bytes mean that the encoder refused the settings. The first failure ends the run;
        // files written before it stay.
        if (ogg.empty() || !WriteFile(file, ogg)) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
        total += ogg.size();
        std::printf("%-18s %7.3f s %8zu bytes\n", design.name.c_str(), sound.Seconds(), ogg.size());
    }
    const std::string list = SoundList();
    // Written after the last sound, so a run that stops at a failed sound leaves an earlier list
    // untouched.
    std::ofstream(listFolder / "sound.xml", std::ios::trunc) << list;
    std::printf("total %ju bytes\n", total);
    return 0;
}
