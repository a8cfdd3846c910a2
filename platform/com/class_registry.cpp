/*
 * Maps class ids and ProgIDs to the library that makes each class, and creates objects through
 * that library's factory. Registration files are parsed into one table guarded by the registry's
 * mutex; a lookup hands out a copy of the entry, so no lock on the table is held while a library
 * loads or its code runs. Creation goes from class id to table entry, to the entry point found by
 * the process-wide library cache, to the factory, and then to the object. The shared registry
 * fills itself from the program's folder on first use.
 */
#include "platform/com/class_registry.h"

#include <algorithm>
#include <iostream>
#include <map>

#include "platform/com/server.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/files/files.h"
#include "platform/process/self.h"

namespace platform::com {
namespace {

// Server libraries stay loaded for the life of the process: an object may
// outlive every registry and every client that asked for it, and its code
// must still be there when its last reference goes.
class LoadedLibraries {
public:
    static LoadedLibraries& instance() {
        static auto* libraries = new LoadedLibraries;  // never destroyed, on purpose
        return *libraries;
    }

    // The factory entry point of `library`, or null with `hr` set.
    GetClassObjectFunction entry_point(const std::string& library, const std::string& entry, HRESULT* hr) {
        // Held across the load as well, so two threads asking for the same library at once cannot
        // both load it.
        std::lock_guard lock(mutex_);
        auto found = libraries_.find(library);
        if (found == libraries_.end()) {
            DynamicLibrary loaded = DynamicLibrary::load(library);
            // A failed load is not remembered: the next request for this library tries again.
            if (!loaded) {
                std::cerr << loaded.error() << '\n';
                *hr = CO_E_DLLNOTFOUND;
                return nullptr;
            }
            found = libraries_.emplace(library, std::move(loaded)).first;
        }
        auto function = found->second.find_symbol<GetClassObjectFunction>(entry);
        *hr = function ? S_OK : CO_E_ERRORINDLL;
        return function;
    }

private:
    std::mutex mutex_;
    std::map<std::string, DynamicLibrary> libraries_;
};

void report(const std::vector<std::string>& problems) {
    for (const std::string& problem : problems) std::cerr << problem << '\n';
}

}  // namespace

std::vector<std::string> ClassRegistry::load_file(const std::filesystem::path& file) {
    std::string text;
    if (!read_file(file, text)) return {file.string() + ": cannot be read"};
    ParsedRegistration parsed = parse_registration(text, file.string());
    // Classes that parsed well are added even when other lines of the file had problems.
    for (const ClassRegistration& entry : parsed.classes) add(entry);
    return parsed.problems;
}

std::vector<std::string> ClassRegistry::load_folder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty loop, so it counts as no
    // files and no problem.
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        if (item.path().extension() == kRegistrationExtension && item.is_regular_file(error))
            files.push_back(item.path());
    }
    // Directory order is unspecified, and a later registration wins. Sorting makes the winner
    // predictable: if a.classes and b.classes register the same class id, the entry from b.classes
    // stays.
    std::sort(files.begin(), files.end());
    std::vector<std::string> problems;
    for (const auto& file : files) {
        std::vector<std::string> found = load_file(file);
        problems.insert(problems.end(), found.begin(), found.end());
    }
    return problems;
}

void ClassRegistry::add(const ClassRegistration& registration) {
    const auto clsid = Guid::parse(registration.clsid);
    // An entry whose class id does not parse is dropped here, so each stored clsid is known to
    // parse; class_id_of relies on this when it dereferences the parsed id unchecked.
    if (!clsid) return;
    std::lock_guard lock(mutex_);
    // Ids are compared parsed, not as text. The replacement goes to the end of the table, which
    // matters to find_prog_id, where the first match wins.
    std::erase_if(classes_, [&](const ClassRegistration& known) { return Guid::parse(known.clsid) == clsid; });
    classes_.push_back(registration);
}

void ClassRegistry::clear() {
    std::lock_guard lock(mutex_);
    classes_.clear();
}

std::optional<ClassRegistration> ClassRegistry::find(const Guid& clsid) const {
    std::lock_guard lock(mutex_);
    for (const ClassRegistration& known : classes_) {
        if (Guid::parse(known.clsid) == clsid) return known;
    }
    return std::nullopt;
}

std::optional<ClassRegistration> ClassRegistry::find_prog_id(std::string_view prog_id) const {
    // Otherwise an empty name would match an entry that has one of its ProgIDs empty.
    if (prog_id.empty()) return std::nullopt;
    std::lock_guard lock(mutex_);
    for (const ClassRegistration& known : classes_) {
        if (equals_nocase(known.prog_id, prog_id) || equals_nocase(known.version_independent_prog_id, prog_id)) {
            return known;
        }
    }
    return std::nullopt;
}

HRESULT ClassRegistry::class_id_of(std::string_view name, Guid* clsid) const {
    // A written id is returned without a table lookup, so an unregistered one succeeds here and
    // fails later in get_class_object.
    if (const auto written = Guid::parse(name)) {
        *clsid = *written;
        return S_OK;
    }
    const auto known = find_prog_id(name);
    if (!known) return CO_E_CLASSSTRING;
    *clsid = *Guid::parse(known->clsid);
    return S_OK;
}

HRESULT ClassRegistry::get_class_object(const Guid& clsid, std::shared_ptr<IClassFactory>* factory) const {
    factory->reset();
    const auto known = find(clsid);
    if (!known) return REGDB_E_CLASSNOTREG;
    HRESULT hr = S_OK;
    GetClassObjectFunction entry = LoadedLibraries::instance().entry_point(known->library, known->entry_point, &hr);
    if (!entry) return hr;
    return entry(clsid, factory);
}

HRESULT ClassRegistry::create_instance(const Guid& clsid, const Guid& iid, std::shared_ptr<void>* object) const {
    object->reset();
    std::shared_ptr<IClassFactory> factory;
    if (const HRESULT hr = get_class_object(clsid, &factory); failed(hr)) return hr;
    return factory->create_instance(iid, object);
}

ClassRegistry& class_registry() {
    static ClassRegistry* registry = [] {
        auto* loaded = new ClassRegistry;  // never destroyed: objects may be released during exit
        report(loaded->load_folder(executable_folder()));
        return loaded;
    }();
    return *registry;
}

}  // namespace platform::com
