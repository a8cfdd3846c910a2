// comreg: registers a server library, the way a Windows server is
// registered at set-up: it loads the library and calls its registration
// entry point, which writes the library's registration file.
//
//   comreg [-u] LIBRARY [FOLDER]
//
// FOLDER defaults to the library's own folder; -u removes the registration.

#include <cstring>
#include <filesystem>
#include <iostream>

#include "platform/com/server.h"
#include "platform/dynlib/dynamic_library.h"

namespace {

int usage() {
    std::cerr << "usage: comreg [-u] LIBRARY [FOLDER]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace platform::com;
    int next = 1;
    const bool unregister = next < argc && std::strcmp(argv[next], "-u") == 0;
    if (unregister) ++next;
    if (argc - next < 1 || argc - next > 2) return usage();

    const std::filesystem::path library_path = std::filesystem::absolute(argv[next]);
    const std::filesystem::path folder =
        argc - next == 2 ? std::filesystem::path(argv[next + 1]) : library_path.parent_path();

    platform::DynamicLibrary library = platform::DynamicLibrary::load(library_path.string());
    if (!library) {
        std::cerr << "comreg: " << library.error() << '\n';
        return 1;
    }
    const char* entry = unregister ? kUnregisterServerEntry : kRegisterServerEntry;
    auto function = library.find_symbol<RegisterServerFunction>(entry);
    if (!function) {
        std::cerr << "comreg: " << library_path.string() << " has no entry point " << entry << '\n';
        return 1;
    }
    const HRESULT hr = function(folder.string().c_str());
    if (failed(hr)) {
        std::cerr << "comreg: " << entry << " of " << library_path.string() << " failed with " << hresult_text(hr)
                  << '\n';
        return 1;
    }
    return 0;
}
