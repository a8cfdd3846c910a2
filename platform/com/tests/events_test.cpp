/*
 * Checks how a connection point delivers events, first alone with hand-made handlers, then through
 * an object that fires when its total changes. advise returns the number that unadvise later
 * takes, and fire runs the handlers before it returns, so the tests inspect the collected calls
 * straight after.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/com/class_registry.h"
#include "platform/com/connection_point.h"
#include "platform/com/tests/test_server.h"

namespace comtest {
namespace {

TEST(ComEvents, CallsHandlersInOrderUntilTheyUnregister) {
    ConnectionPoint point(kCounterEvents);
    std::vector<std::string> calls;
    // Declared before the first handler, which captures it by reference and reads it when the
    // event fires, after the second advise has set it.
    std::uint32_t second = 0;
    const std::uint32_t first = point.advise([&](DispId id, std::span<const Variant> args) {
        calls.push_back("first " + std::to_string(id) + " " + args[0].as<std::string>().value_or("?"));
        point.unadvise(second);  // a handler may drop another mid-event
    });
    second = point.advise([&](DispId, std::span<const Variant>) { calls.push_back("second"); });
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);

    const Variant arg("x");
    point.fire(7, std::span(&arg, 1));
    EXPECT_EQ(calls, std::vector<std::string>{"first 7 x"});
    EXPECT_EQ(point.connection_count(), 1u);
    // Already dropped by the first handler, so its number is unknown by now.
    EXPECT_EQ(point.unadvise(second), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point.unadvise(first), S_OK);
    point.fire(7, std::span(&arg, 1));
    EXPECT_EQ(calls.size(), 1u);
}

TEST(ComEvents, ObjectFiresToRegisteredCallbacks) {
    std::shared_ptr<ITestCounter> counter;
    ASSERT_EQ(create_instance("ComTest.Counter", &counter), S_OK);
    auto container = query<IConnectionPointContainer>(counter);
    ASSERT_TRUE(container);
    std::shared_ptr<ConnectionPoint> point;
    // The counter's own interface is not one it fires events on.
    EXPECT_EQ(container->find_connection_point(ITestCounter::kIid, &point), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(container->find_connection_point(kCounterEvents, &point), S_OK);

    std::vector<Variant> totals;
    point->advise([&](DispId id, std::span<const Variant> args) {
        if (id == 1) totals.push_back(args[0]);
    });
    std::int32_t total = 0;
    counter->Add(2, &total);
    counter->put_Total(9);
    // One event per change: 2 from Add, then 9 from put_Total.
    EXPECT_EQ(totals, (std::vector<Variant>{std::int32_t{2}, std::int32_t{9}}));

    // The connection point holds the object: it cannot dangle.
    container.reset();
    counter.reset();
    EXPECT_EQ(point->connection_count(), 1u);
}

}  // namespace
}  // namespace comtest
