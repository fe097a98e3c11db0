// Peak memory of loading hostile XML resources: a zip entry of a few hundred kilobytes that
// inflates to 300 MB of elements, and the most expensive documents the cost bounds still accept
// and first refuse. Each case runs in a child process of its own; its peak resident size is
// printed next to that of a child that only mounts the archive.
//
//   ./xml_cost_bench
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <minizip/zip.h>

#include "engine/platform/file_system.h"
#include "engine/platform/repository.h"
#include "engine/platform/xml_document.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBombSize = std::size_t{300} << 20;

struct Entry {
    const char* name;
    std::string head;
    std::string piece;  // repeated count times between head and tail
    std::size_t count;
    std::string tail;
};

bool WriteZip(const std::string& path, const std::vector<Entry>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (const Entry& e : entries) {
        zip_fileinfo info{};
        ok = ok && zipOpenNewFileInZip64(zip, e.name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9,
                                         1) == ZIP_OK;
        std::string block;
        for (int i = 0; i < 4096; ++i) block += e.piece;
        ok = ok && zipWriteInFileInZip(zip, e.head.data(), static_cast<unsigned>(e.head.size())) == ZIP_OK;
        std::size_t left = e.count;
        while (ok && left > 0) {
            const std::size_t n = left < 4096 ? left : 4096;
            ok = zipWriteInFileInZip(zip, block.data(), static_cast<unsigned>(n * e.piece.size())) == ZIP_OK;
            left -= n;
        }
        ok = ok && zipWriteInFileInZip(zip, e.tail.data(), static_cast<unsigned>(e.tail.size())) == ZIP_OK;
        ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// Runs in a child: mounts the archive and, when an entry is named, loads it as XML.
int LoadInChild(const char* entry, long& peakKilobytes, bool& loaded) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        KES::g_Repository = new KES::KC_REPOSITORY;
        if (KES::LoadResources("hostile.zip") != 1) _exit(2);
        if (!entry) _exit(0);
        const std::string id = std::string("hostile.zip ") + entry;
        _exit(KES::GetXmlResource(KES::g_Repository->Find(id)) ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1) return -1;
    peakKilobytes = usage.ru_maxrss;
    loaded = WEXITSTATUS(status) == 0;
    return 0;
}

}  // namespace

int main() {
    const fs::path work = fs::temp_directory_path() / ("kes_xml_cost_" + std::to_string(getpid()));
    fs::create_directories(work / "Resources");
    fs::current_path(work);
    const std::string resources = KES::KC_FILE_SYSTEM::Instance().ResourcesFolder();

    const std::size_t marks = KES::MAX_XML_MARKS - 2;
    // Text before every element makes each mark cost two nodes: the dearest tree per mark.
    const std::vector<Entry> entries = {
        {"bomb.xml", "<r>", "<a/>", kBombSize / 4, "</r>"},
        {"dearest_accepted.xml", "<r>", "x<a/>", marks, "</r>"},
        {"first_refused.xml", "<r>", "x<a/>", marks + 1, "</r>"},
    };
    if (!WriteZip(resources + "hostile.zip", entries)) {
        std::fprintf(stderr, "cannot write the archive\n");
        return 1;
    }
    std::printf("archive: %.0f KB; bounds: %zu bytes, %zu marks\n",
                static_cast<double>(fs::file_size(resources + "hostile.zip")) / 1024.0, KES::MAX_XML_SIZE,
                KES::MAX_XML_MARKS);

    long base = 0;
    bool loaded = false;
    if (LoadInChild(nullptr, base, loaded) != 0) return 1;
    std::printf("%-22s peak %7.1f MB\n", "mount only", static_cast<double>(base) / 1024.0);
    for (const Entry& e : entries) {
        long peak = 0;
        if (LoadInChild(e.name, peak, loaded) != 0) return 1;
        std::printf("%-22s peak %7.1f MB  %s\n", e.name, static_cast<double>(peak) / 1024.0,
                    loaded ? "loaded" : "refused");
    }
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(work);
    return 0;
}
