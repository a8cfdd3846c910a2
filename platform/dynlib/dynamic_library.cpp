#include "platform/dynlib/dynamic_library.h"

#include <dlfcn.h>

#include <mutex>
#include <utility>

#include "platform/dynlib/library_name.h"
#include "platform/process/self.h"

namespace platform {
namespace {

// dlerror() keeps one message per thread, but another call into the loader
// in between would replace it; take it right after the failing call.
std::string loader_error() {
    const char* text = ::dlerror();
    return text ? text : "unknown loader error";
}

std::mutex folder_mutex;
std::filesystem::path chosen_folder;  // empty: the executable's folder

}  // namespace

std::filesystem::path program_library_folder() {
    {
        std::lock_guard lock(folder_mutex);
        if (!chosen_folder.empty()) {
            return chosen_folder;
        }
    }
    return executable_folder();
}

void set_program_library_folder(std::filesystem::path folder) {
    std::lock_guard lock(folder_mutex);
    chosen_folder = std::move(folder);
}

DynamicLibrary DynamicLibrary::load(std::string_view name) { return load(name, program_library_folder()); }

DynamicLibrary DynamicLibrary::load(std::string_view name, const std::filesystem::path& folder) {
    DynamicLibrary library;
    LibraryLocation location = locate_library(name, folder);
    if (location.path.empty()) {
        library.error_ = std::move(location.error);
        return library;
    }
    library.path_ = std::move(location.path);
    // The path always has a folder part, so the loader opens exactly this file
    // and never searches LD_LIBRARY_PATH or the system folders for it.
    // RTLD_NOW: a library with unresolved references fails here, with a clear
    // message, rather than later at the first call.
    library.handle_ = ::dlopen(library.path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library.handle_) {
        library.error_ = "cannot load library \"" + std::string(name) + "\": " + loader_error();
    }
    return library;
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)), error_(std::move(other.error_)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        unload();
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
        error_ = std::move(other.error_);
    }
    return *this;
}

DynamicLibrary::~DynamicLibrary() { unload(); }

void DynamicLibrary::unload() noexcept {
    if (handle_) {
        ::dlclose(handle_);
        handle_ = nullptr;
    }
}

void* DynamicLibrary::address_or_null(const std::string& name) const noexcept {
    return handle_ ? ::dlsym(handle_, name.c_str()) : nullptr;
}

void* DynamicLibrary::required_address(const std::string& name) const {
    if (!handle_) {
        throw MissingEntryPoint("entry point \"" + name + "\" looked up in a library that is not loaded" +
                                (error_.empty() ? "" : " (" + error_ + ")"));
    }
    ::dlerror();  // clear an older message so a null entry point is not mistaken for failure
    void* address = ::dlsym(handle_, name.c_str());
    if (!address) {
        const char* text = ::dlerror();
        if (text) {
            throw MissingEntryPoint("library \"" + path_.string() + "\" has no entry point \"" + name + "\": " + text);
        }
    }
    return address;
}

}  // namespace platform
