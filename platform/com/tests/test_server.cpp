// The server library of the object-layer tests.

#include "platform/com/tests/test_server.h"

#include <utility>

#include "platform/com/connection_point.h"
#include "platform/com/server.h"

namespace comtest {
namespace {

// Counts the live objects and locks of this library. Objects have to be made through it, as
// MakeChild does, or the unload entry point would not know of them.
Module server_module;

// Add and put_Total store the new total first and then raise the event through changed(). An
// instance must be owned by a shared_ptr, because find_connection_point calls shared_from_this().
class Counter : public DispatchObject<ITestCounter, IConnectionPointContainer> {
public:
    HRESULT Add(std::int32_t amount, std::int32_t* total) override {
        total_ += amount;
        *total = total_;
        changed();
        return S_OK;
    }
    HRESULT get_Total(std::int32_t* total) override {
        *total = total_;
        return S_OK;
    }
    HRESULT put_Total(std::int32_t total) override {
        total_ = total;
        changed();
        return S_OK;
    }
    HRESULT get_Name(std::string* name) override {
        *name = name_;
        return S_OK;
    }
    HRESULT put_Name(const std::string& name) override {
        name_ = name;
        return S_OK;
    }
    // Cuts at the first space only: "a b c" gives "a" and "b c". Without a space both outs stay
    // untouched and the result is S_FALSE, which is still a success code.
    HRESULT Split(const std::string& text, std::string* head, std::string* tail) override {
        const auto space = text.find(' ');
        if (space == std::string::npos) return S_FALSE;
        *head = text.substr(0, space);
        *tail = text.substr(space + 1);
        return S_OK;
    }
    HRESULT MakeChild(std::shared_ptr<IDispatch>* child) override {
        // The child is an object of its own with ten times this total, so 7 gives 70. Its total is
        // stored directly, which raises no event.
        auto made = server_module.make<Counter>();
        made->total_ = total_ * 10;
        *child = query<IDispatch>(made);
        return S_OK;
    }
    // The out value is written although the call fails, so a direct caller receives both -1 and
    // the error code.
    HRESULT Refuse(std::int32_t* value) override {
        *value = -1;
        return E_INVALIDARG;
    }
    // Goes through Add, so the event is raised as well: a counter at 5 that adopts one at 7 ends
    // at 12. An empty pointer is refused before total is written.
    HRESULT Adopt(std::shared_ptr<ITestCounter> other, std::int32_t* total) override {
        if (!other) return E_INVALIDARG;
        std::int32_t theirs = 0;
        other->get_Total(&theirs);
        return Add(theirs, total);
    }

    // The pointer handed out addresses events_ but shares ownership of the whole counter, so
    // whoever holds the connection point keeps the counter alive. For another iid, point is left
    // as it was.
    HRESULT find_connection_point(const Guid& iid, std::shared_ptr<ConnectionPoint>* point) override {
        if (iid != kCounterEvents) return CONNECT_E_NOCONNECTION;
        *point = std::shared_ptr<ConnectionPoint>(shared_from_this(), &events_);
        return S_OK;
    }

private:
    // The span refers to the local Variant, so the argument is valid only while fire() runs.
    void changed() {
        const Variant total(total_);
        events_.fire(1, std::span(&total, 1));
    }

    std::int32_t total_ = 0;
    std::string name_;
    ConnectionPoint events_{kCounterEvents};
};

class Plain : public DispatchObject<ITestPlain> {
public:
    // The sum is formed as int and then narrowed, so 32767 + 1 comes back as -32768.
    std::int16_t Sum(std::int16_t a, std::int16_t b) override { return static_cast<std::int16_t>(a + b); }
    std::int16_t Swap(float* a, float* b) override {
        std::swap(*a, *b);
        return 1;
    }
    // A byte is read as unsigned and gives 0 to 255, so -1 can only mean that there was no record.
    std::int16_t FirstByte(void* record) override { return record ? *static_cast<unsigned char*>(record) : -1; }
    void Clear() override {}
};

constexpr ServerClass server_classes[] = {
    {"Counter", kCounterClsid, "ComTest.Counter.1", "ComTest.Counter", "Both", &create_object<Counter>},
    {"Plain", kPlainClsid, "ComTest.Plain.1", "", "Apartment", &create_object<Plain>},
};

const Server server{"ComTestServer.dll", server_classes, server_module};

}  // namespace

// The table is built on the first call and shared afterwards. Total and Name each appear twice
// under one id, once for reading and once for writing. Split, with its two out parameters, is the
// one entry made by method_with_outs.
const DispatchTable<ITestCounter>& ITestCounter::dispatch_table() {
    static const DispatchTable<ITestCounter> table{
        method(1, "Add", &ITestCounter::Add),
        property_get(2, "Total", &ITestCounter::get_Total),
        property_put(2, "Total", &ITestCounter::put_Total),
        property_get(3, "Name", &ITestCounter::get_Name),
        property_put(3, "Name", &ITestCounter::put_Name),
        method_with_outs(4, "Split", &ITestCounter::Split),
        method(5, "MakeChild", &ITestCounter::MakeChild),
        method(6, "Refuse", &ITestCounter::Refuse),
        method(7, "Adopt", &ITestCounter::Adopt),
    };
    return table;
}

const DispatchTable<ITestPlain>& ITestPlain::dispatch_table() {
    static const DispatchTable<ITestPlain> table{
        method(1, "Sum", &ITestPlain::Sum),
        method(2, "Swap", &ITestPlain::Swap),
        method(3, "FirstByte", &ITestPlain::FirstByte),
        method(-552, "Clear", &ITestPlain::Clear),
    };
    return table;
}

}  // namespace comtest

using platform::com::Guid;
using platform::com::HRESULT;
using platform::com::IClassFactory;

// C linkage keeps the names of these entry points unmangled, so a loader can find them by plain
// text. Each one hands the same server description to the common implementation.
extern "C" HRESULT DllGetClassObject(const Guid& clsid, std::shared_ptr<IClassFactory>* factory) {
    return platform::com::get_class_object(comtest::server, clsid, factory);
}

// S_FALSE, the answer while objects or locks remain, is a success code too, so callers must
// compare with S_OK and not merely test for failure.
extern "C" HRESULT DllCanUnloadNow() { return platform::com::can_unload_now(comtest::server); }

extern "C" HRESULT DllRegisterServer(const char* folder) {
    return platform::com::register_server(comtest::server, folder);
}

extern "C" HRESULT DllUnregisterServer(const char* folder) {
    return platform::com::unregister_server(comtest::server, folder);
}
