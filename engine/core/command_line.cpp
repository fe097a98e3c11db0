/*
 * Fills the global property map from the command line and then hands control to the application
 * entry callback, whose result becomes the exit value.
 */
#include "engine/core/app.h"
#include "engine/core/property_map.h"

namespace KES {

int RunMain(int argc, char** argv) {
    delete g_CommandLine;
    g_CommandLine = new KCPropertyMap;
    std::string pending;
    bool hasPending = false;
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i] ? argv[i] : "";
        if (!word.empty() && word[0] == '-') {
            // Two dash words in a row make the first a flag: -a -b 5 sets a to true.
            if (hasPending) g_CommandLine->SetBool(pending, true);
            pending = word.substr(1);
            hasPending = true;
        } else if (hasPending) {
            SetCommandLineValue(pending, word);
            hasPending = false;
        }
    }
    return InvokeCallback(OnAppEntry);
}

}  // namespace KES
