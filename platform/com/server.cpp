/*
 * Serves classes from a server's table and writes or removes its registration file. A request for
 * a class id yields a ClassFactory, whose create_instance calls the table entry's create function
 * and asks the new object for the wanted interface. Factories are made through the module and so
 * counted there, and can_unload_now reads that count along with the locks.
 */
#include "platform/com/server.h"

#include <system_error>
#include <vector>

#include "platform/com/registration_file.h"
#include "platform/files/files.h"

namespace platform::com {
namespace {

class ClassFactory : public Implements<IClassFactory> {
public:
    ClassFactory(const ServerClass& made_class, Module& module) : class_(made_class), module_(module) {}

    HRESULT create_instance(const Guid& iid, std::shared_ptr<void>* object) override {
        std::shared_ptr<IUnknown> made = class_.create(module_);
        if (!made) return E_OUTOFMEMORY;
        *object = made->query_interface(iid);
        return *object ? S_OK : E_NOINTERFACE;
    }

    HRESULT lock_server(bool lock) override {
        lock ? module_.lock() : module_.unlock();
        return S_OK;
    }

private:
    // Held by reference: the table entry and the module must outlive the factory.
    const ServerClass& class_;
    Module& module_;
};

std::vector<ClassRegistration> registrations_of(const Server& server) {
    std::vector<ClassRegistration> rows;
    for (const ServerClass& entry : server.classes) {
        rows.push_back({std::string(entry.clsid), std::string(server.library), kGetClassObjectEntry,
                        std::string(entry.threading_model), std::string(entry.prog_id),
                        std::string(entry.version_independent_prog_id)});
    }
    return rows;
}

}  // namespace

HRESULT get_class_object(const Server& server, const Guid& clsid, std::shared_ptr<IClassFactory>* factory) {
    // Cleared first, so a failed lookup does not leave an old factory behind.
    factory->reset();
    for (const ServerClass& entry : server.classes) {
        // Compared as bits, so letter case is ignored; an entry whose text does not parse matches
        // nothing.
        if (Guid::parse(entry.clsid) == clsid) {
            *factory = query<IClassFactory>(server.module.make<ClassFactory>(entry, server.module));
            return S_OK;
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT can_unload_now(const Server& server) { return server.module.can_unload() ? S_OK : S_FALSE; }

HRESULT register_server(const Server& server, const std::filesystem::path& folder) {
    const std::string text = format_registration(registrations_of(server), server.library);
    const std::error_code error = atomic_write_file(registration_file_path(server.library, folder), text);
    return error ? E_FAIL : S_OK;
}

HRESULT unregister_server(const Server& server, const std::filesystem::path& folder) {
    std::error_code ignored;
    // The error_code overload reports file errors without throwing, and a file already gone still
    // gives S_OK.
    std::filesystem::remove(registration_file_path(server.library, folder), ignored);
    return S_OK;
}

}  // namespace platform::com
