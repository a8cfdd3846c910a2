#pragma once
// A library loaded at run time and its entry points, looked up by name.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// The folder bare library names are looked for in: the folder of the running
// executable unless set_program_library_folder() chose another.
std::filesystem::path program_library_folder();
// Points bare names at `folder` for the whole process (tests, a program run
// from its build tree); an empty path returns to the executable's folder.
void set_program_library_folder(std::filesystem::path folder);

// A required entry point that the library does not have.
class MissingEntryPoint : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Owns one loaded library; unloading it when the object goes. Move-only.
class DynamicLibrary {
public:
    // Loads `name` ("Name.dll", a file name, or an absolute path) from the
    // program's own library folder.
    // On failure the result is empty and error() says why.
    static DynamicLibrary load(std::string_view name);
    // Same, with bare names looked for in `folder` in place of the program's.
    static DynamicLibrary load(std::string_view name, const std::filesystem::path& folder);

    DynamicLibrary() = default;
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    ~DynamicLibrary();

    explicit operator bool() const { return handle_ != nullptr; }
    // The file loaded (or tried); empty when the name was refused.
    const std::filesystem::path& path() const { return path_; }
    const std::string& error() const { return error_; }

    // The entry point `name`; throws MissingEntryPoint naming the library and
    // the entry point when it is absent. T is a function pointer type.
    template <typename T>
    T symbol(const std::string& name) const {
        return reinterpret_cast<T>(required_address(name));
    }

    // The entry point `name`, or nullptr when the library does not have it:
    // for entry points that only some versions of a library offer.
    template <typename T>
    T find_symbol(const std::string& name) const noexcept {
        return reinterpret_cast<T>(address_or_null(name));
    }

private:
    void* required_address(const std::string& name) const;
    void* address_or_null(const std::string& name) const noexcept;
    void unload() noexcept;

    void* handle_ = nullptr;
    std::filesystem::path path_;
    std::string error_;
};

}  // namespace platform
