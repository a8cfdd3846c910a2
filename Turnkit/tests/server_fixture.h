/*
 * Helpers and a test base that turn result codes into test expectations and hand back plain
 * values. A failed expectation does not stop the test, so create and object_of can return null,
 * and get an empty Variant, after reporting the failure. Each ServerTest has its own temporary
 * folder: library_from writes the text there through write, lets a new library read it, and tool
 * then fetches single tools from that library.
 */
#pragma once
// The server as its clients reach it: objects created through the
// registration the build wrote, members called by name or dispatch id.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/files/tests/test_folder.h"
#include "platform/profile/profile.h"

namespace turnkit::testing {

using namespace platform::com;

inline std::shared_ptr<IDispatch> create(const char* prog_id) {
    std::shared_ptr<IDispatch> object;
    EXPECT_EQ(create_instance(prog_id, &object), S_OK) << prog_id;
    return object;
}

inline Variant get(IDispatch& object, const char* name, std::initializer_list<Variant> args = {}) {
    Variant value;
    EXPECT_EQ(get_property(object, name, &value, args), S_OK) << name;
    return value;
}

inline HRESULT call_out(IDispatch& object, const char* name, std::initializer_list<Variant> args, Variant* result) {
    return call(object, name, args, result);
}

inline std::shared_ptr<IDispatch> object_of(const Variant& value) {
    std::shared_ptr<IDispatch> object;
    EXPECT_EQ(to_dispatch(value, object), S_OK);
    return object;
}

class ServerTest : public ::testing::Test {
protected:
    // The profile cache outlives a single test; without this, a test could see file contents
    // cached by an earlier one.
    void SetUp() override { platform::profile_cache_clear(); }

    std::string write(const std::string& name, const std::string& text) {
        platform::test::write_bytes(folder_ / name, text);
        // The cache may still hold the old text under this name, so it is cleared after the file
        // is written and before anything reads it.
        platform::profile_cache_clear();
        return (folder_ / name).string();
    }
    std::string read(const std::string& name) { return platform::test::read_bytes(folder_ / name); }
    std::string path(const std::string& name) { return (folder_ / name).string(); }

    // A library read from `text` written as "Tools.INI".
    std::shared_ptr<IDispatch> library_from(const std::string& text, HRESULT expected = S_OK) {
        auto library = create("TurnkitLibrary.TurnkitLibrary");
        EXPECT_EQ(call(*library, "ReadLibrary", {write("Tools.INI", text)}), expected);
        return library;
    }

    // The number must lie between 0 and 20; for others GetTool returns S_FALSE and the expectation
    // fails.
    std::shared_ptr<IDispatch> tool(IDispatch& library, int number) {
        Variant value;
        EXPECT_EQ(call(library, "GetTool", {std::int16_t(number)}, &value), S_OK) << number;
        return object_of(value);
    }

    platform::test::TempFolder folder_;
};

}  // namespace turnkit::testing
