// gizmol_plugin_query: looks at one plug-in library and prints what it found; the plug-in scan runs it per file.
#include <cstdio>
#include <string>

#include "vst/PluginQuery.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gizmol_plugin_query <library>\n");
        return 2;
    }
    const std::string text = sarnox::formatQueryResult(sarnox::queryLibraryHere(argv[1]));
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    // Leave without running the library's static destructors (it may be broken).
    std::_Exit(0);
}
