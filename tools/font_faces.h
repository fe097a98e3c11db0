// Where the content tools (the art tools' paint.h and fontmaker) find their TrueType faces, and
// which Debian package installs each, so that a tool missing a face says what to install.
#pragma once
// Include after <stb/stb_truetype.h>, which the tool includes once with its implementation.
#ifndef __STB_INCLUDE_STB_TRUETYPE_H__
#error "include <stb/stb_truetype.h> before tools/font_faces.h"
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace font_faces {

inline constexpr const char* kSystemFolder = "/usr/share/fonts/truetype/dejavu";
// Names another folder for the faces: the tests point it at an empty one.
inline constexpr const char* kFolderVariable = "KES_FONT_FOLDER";

struct Face {
    std::string_view file;
    std::string_view package;
};

// As `dpkg -S` tells on Debian 12; tools/setup.sh installs each package.
inline constexpr Face kFaces[] = {
    {"DejaVuSans.ttf", "fonts-dejavu-core"},
    {"DejaVuSans-Bold.ttf", "fonts-dejavu-core"},
    {"DejaVuSansCondensed-Bold.ttf", "fonts-dejavu-extra"},
};

// The package that installs a face of that file name, "" for a face not listed.
inline std::string_view PackageOf(std::string_view file) {
    for (const Face& face : kFaces)
        if (face.file == file) return face.package;
    return {};
}

// KES_FONT_FOLDER when set, else the system's DejaVu folder.
inline std::filesystem::path Folder() {
    const char* folder = std::getenv(kFolderVariable);
    return folder && *folder ? std::filesystem::path(folder) : std::filesystem::path(kSystemFolder);
}

// Reads the face at path into bytes and info; false when it is no readable TrueType font.
inline bool LoadFace(const std::filesystem::path& path, std::vector<unsigned char>& bytes, stbtt_fontinfo& info) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;  // reading a folder would throw
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // stb_truetype reads a font's tables unchecked: anything but a font's header is refused first.
    if (in.bad() || bytes.size() < 12) return false;
    const int offset = stbtt_GetFontOffsetForIndex(bytes.data(), 0);
    return offset >= 0 && stbtt_InitFont(&info, bytes.data(), offset) != 0;
}

// What a tool prints when it cannot read a face: the file and, for a listed face, its package.
inline std::string CannotRead(std::string_view tool, const std::filesystem::path& path) {
    std::string line = std::string(tool) + ": cannot read the font " + path.string();
    const std::string_view package = PackageOf(path.filename().string());
    if (package.empty()) return line;
    line += " (Debian package " + std::string(package);
    // Outside the system folder the package alone would not put it there.
    if (path.parent_path() == kSystemFolder)
        line += "; bash tools/setup.sh installs it)";
    else
        line += std::string(" installs it in ") + kSystemFolder + ")";
    return line;
}

}  // namespace font_faces
