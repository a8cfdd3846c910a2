#pragma once
// Which library makes the objects of a class: the registration files of the
// installed servers, read into one table, and object creation by class id or
// ProgID through it.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/class_factory.h"
#include "platform/com/registration_file.h"

namespace platform::com {

class ClassRegistry {
public:
    // Adds the classes of one registration file. Returns the problems found
    // ("file:line: what"); a line with a problem is skipped, and a file that
    // cannot be read is one problem.
    std::vector<std::string> load_file(const std::filesystem::path& file);

    // Every registration file ("*.classes") of `folder`, in name order.
    std::vector<std::string> load_folder(const std::filesystem::path& folder);

    // A later registration of the same class id replaces the earlier one.
    void add(const ClassRegistration& registration);
    void clear();

    std::optional<ClassRegistration> find(const Guid& clsid) const;
    // By either ProgID, compared without regard to case.
    std::optional<ClassRegistration> find_prog_id(std::string_view prog_id) const;

    // The class id named by a ProgID or written as "{...}"; CO_E_CLASSSTRING
    // when it is neither.
    HRESULT class_id_of(std::string_view name, Guid* clsid) const;

    // Loads the class's library (once; it stays loaded) and asks it for the
    // factory: REGDB_E_CLASSNOTREG, CO_E_DLLNOTFOUND when the library cannot be
    // loaded, CO_E_ERRORINDLL when it lacks the entry point.
    HRESULT get_class_object(const Guid& clsid, std::shared_ptr<IClassFactory>* factory) const;

    HRESULT create_instance(const Guid& clsid, const Guid& iid, std::shared_ptr<void>* object) const;

private:
    mutable std::mutex mutex_;
    std::vector<ClassRegistration> classes_;
};

// The process's registry: on first use it reads the registration files in
// the program's own folder. Problems with them, and libraries that fail to
// load, are told on standard error: this layer is shared by every program
// and server of a process, and stays below the program log, of which each
// program links its own copy.
ClassRegistry& class_registry();

// Creation through the process's registry, by class id, or by ProgID or
// "{...}" text.
template <class I>
HRESULT create_instance(const Guid& clsid, std::shared_ptr<I>* object) {
    std::shared_ptr<void> made;
    const HRESULT hr = class_registry().create_instance(clsid, I::kIid, &made);
    *object = std::static_pointer_cast<I>(made);
    return hr;
}

template <class I>
HRESULT create_instance(std::string_view class_name, std::shared_ptr<I>* object) {
    object->reset();
    Guid clsid;
    if (const HRESULT hr = class_registry().class_id_of(class_name, &clsid); failed(hr)) return hr;
    return create_instance(clsid, object);
}

}  // namespace platform::com
