/*
 * Follows class registration from the file on disk to live objects. The tests read the
 * registration file beside the test program, find classes by id and ProgID, parse broken lines and
 * step through the failure codes of creation. The last test also loads the server library directly
 * and asks its unload entry point whether objects or locks remain. It begins by requiring that
 * there are none, so a test that runs before it in the same process must release what it created.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/com/class_registry.h"
#include "platform/com/server.h"
#include "platform/com/tests/test_server.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/files/files.h"
#include "platform/process/self.h"

namespace comtest {
namespace {

const Guid kCounter = *Guid::parse(kCounterClsid);

TEST(ComRegistry, BuildRegisteredTheServerBesideThePrograms) {
    std::string text;
    ASSERT_TRUE(platform::read_file(platform::executable_folder() / "ComTestServer.classes", text));
    // The class id keeps the letter case it was published with.
    EXPECT_NE(text.find(std::string(kCounterClsid) + "\tComTestServer.dll\tDllGetClassObject\tBoth\tComTest.Counter.1\t"
                                                     "ComTest.Counter\n"),
              std::string::npos)
        << text;
    // A dash stands for an empty field: Plain's entry in the server's class table has no second
    // ProgID.
    EXPECT_NE(text.find("\tComTest.Plain.1\t-\n"), std::string::npos) << text;
}

TEST(ComRegistry, FindsClassesByIdAndEitherProgIdWithoutCase) {
    ClassRegistry& registry = class_registry();
    // This spelling matches neither the registered text nor plain capitals. The lookup still
    // succeeds, and the entry found keeps the published spelling.
    const auto by_id = registry.find(*Guid::parse("{5e1f0c2a-7D41-4B9E-9c3a-1f2e3d4c5b6a}"));
    ASSERT_TRUE(by_id);
    EXPECT_EQ(by_id->library, "ComTestServer.dll");
    EXPECT_EQ(by_id->clsid, kCounterClsid);

    for (const char* name : {"ComTest.Counter.1", "comtest.counter", "COMTEST.COUNTER.1"}) {
        Guid clsid;
        EXPECT_EQ(registry.class_id_of(name, &clsid), S_OK) << name;
        EXPECT_EQ(clsid, kCounter) << name;
    }
    Guid clsid;
    EXPECT_EQ(registry.class_id_of("ComTest.Plain", &clsid), CO_E_CLASSSTRING);  // it has no such ProgID
    EXPECT_EQ(registry.class_id_of("ComTest.Nothing", &clsid), CO_E_CLASSSTRING);
    // A class id in braces is accepted where a ProgID is expected.
    EXPECT_EQ(registry.class_id_of(std::string(kPlainClsid), &clsid), S_OK);
}

TEST(ComRegistry, NamesTheFileAndLineOfEveryBadEntry) {
    const auto parsed = parse_registration(
        "# comment\n"
        "{5E1F0C2A-7D41-4B9E-9C3A-1F2E3D4C5B6A}\tA.dll\tDllGetClassObject\tBoth\t-\t-\r\n"
        "\n"
        "{5E1F0C2A-7D41-4B9E-9C3A}\tA.dll\tDllGetClassObject\tBoth\t-\t-\n"
        "{5E1F0C2A-7D41-4B9E-9C3A-1F2E3D4C5B6A} A.dll DllGetClassObject Both - -\n"
        "{5E1F0C2A-7D41-4B9E-9C3A-1F2E3D4C5B6A}\t-\tDllGetClassObject\tBoth\t-\t-\n",
        "X.classes");
    ASSERT_EQ(parsed.classes.size(), 1u);
    EXPECT_EQ(parsed.classes[0].prog_id, "");
    EXPECT_EQ(parsed.classes[0].threading_model, "Both");
    ASSERT_EQ(parsed.problems.size(), 3u);
    EXPECT_EQ(parsed.problems[0], "X.classes:4: \"{5E1F0C2A-7D41-4B9E-9C3A}\" is not a class id");
    EXPECT_EQ(parsed.problems[1], "X.classes:5: expected 6 tab-separated fields, found 1");
    EXPECT_EQ(parsed.problems[2], "X.classes:6: no library named");

    ClassRegistry registry;
    const auto problems = registry.load_file("/nonexistent/Missing.classes");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "/nonexistent/Missing.classes: cannot be read");
}

TEST(ComRegistry, CreationFailuresSayWhy) {
    // A separate registry, empty at first, keeps the broken entries below out of the one that
    // class_registry() returns.
    ClassRegistry registry;
    std::shared_ptr<void> object;
    EXPECT_EQ(registry.create_instance(kCounter, ITestCounter::kIid, &object), REGDB_E_CLASSNOTREG);

    // Each add() reuses the same class id and the newest entry answers, so the failure moves on
    // step by step: library not found, then entry point not found, then interface not offered,
    // then success.
    registry.add({std::string(kCounterClsid), "NoSuchServer.dll", "DllGetClassObject", "Both", "", ""});
    EXPECT_EQ(registry.create_instance(kCounter, ITestCounter::kIid, &object), CO_E_DLLNOTFOUND);

    registry.add({std::string(kCounterClsid), "ComTestServer.dll", "NoSuchEntry", "Both", "", ""});
    EXPECT_EQ(registry.create_instance(kCounter, ITestCounter::kIid, &object), CO_E_ERRORINDLL);

    registry.add({std::string(kCounterClsid), "ComTestServer.dll", "DllGetClassObject", "Both", "", ""});
    // The entry is now correct, but Counter does not offer IClassFactory, so only the interface
    // request fails.
    EXPECT_EQ(registry.create_instance(kCounter, IClassFactory::kIid, &object), E_NOINTERFACE);
    EXPECT_EQ(registry.create_instance(kCounter, ITestCounter::kIid, &object), S_OK);
    EXPECT_TRUE(object);

    std::shared_ptr<ITestCounter> counter;
    // The ProgID cannot be turned into a class id, so the call fails with the lookup's code and
    // not with REGDB_E_CLASSNOTREG.
    EXPECT_EQ(create_instance("ComTest.Nothing", &counter), CO_E_CLASSSTRING);
    EXPECT_FALSE(counter);
}

TEST(ComRegistry, FactoriesMakeSeparateObjectsAndTheServerCountsThem) {
    // can_unload points into this library, so the handle stays in scope for the whole test.
    auto library = platform::DynamicLibrary::load("ComTestServer.dll");
    ASSERT_TRUE(library) << library.error();
    auto can_unload = library.symbol<CanUnloadNowFunction>(kCanUnloadNowEntry);
    ASSERT_EQ(can_unload(), S_OK) << "another test left an object alive";
    {
        std::shared_ptr<IClassFactory> factory;
        ASSERT_EQ(class_registry().get_class_object(kCounter, &factory), S_OK);
        std::shared_ptr<ITestCounter> first, second;
        ASSERT_EQ(create_instance(*factory, &first), S_OK);
        ASSERT_EQ(create_instance(*factory, &second), S_OK);
        EXPECT_FALSE(same_object(first, second));
        std::int32_t total = 0;
        first->Add(5, &total);
        // The first counter now holds 5. Reading 0 here, over the 5 that Add left in total, shows
        // that the two objects share no state.
        second->get_Total(&total);
        EXPECT_EQ(total, 0);
        factory.reset();
        first.reset();
        // The factory and the first counter are gone; the second counter alone keeps the server in
        // use until the block ends.
        EXPECT_EQ(can_unload(), S_FALSE);
    }
    EXPECT_EQ(can_unload(), S_OK);

    std::shared_ptr<IClassFactory> factory;
    EXPECT_EQ(class_registry().get_class_object(kCounter, &factory), S_OK);
    // The lock belongs to the server and not to the factory that took it. It still holds after
    // this factory is released, and a newly fetched factory can undo it.
    factory->lock_server(true);
    factory.reset();
    EXPECT_EQ(can_unload(), S_FALSE);
    class_registry().get_class_object(kCounter, &factory);
    factory->lock_server(false);
    factory.reset();
    EXPECT_EQ(can_unload(), S_OK);
}

}  // namespace
}  // namespace comtest
