/*
 * Calls test objects through IDispatch, as a script engine would, and checks the values and result
 * codes that come back. The fixture creates a counter and a plain object anew for each test;
 * within a test the steps build on each other, since Add and a write to Total change what later
 * lines read. The last test covers the per-thread failure description without using an object.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/com/class_registry.h"
#include "platform/com/error_info.h"
#include "platform/com/tests/test_server.h"

namespace comtest {
namespace {

class ComDispatch : public ::testing::Test {
protected:
    // One object is created by ProgID, the other by class id. ASSERT rather than EXPECT, so that a
    // test body does not run with null objects.
    void SetUp() override {
        ASSERT_EQ(create_instance("ComTest.Counter", &counter), S_OK);
        ASSERT_EQ(create_instance(kPlainClsid, &plain), S_OK);
    }
    std::shared_ptr<IDispatch> counter;
    std::shared_ptr<IDispatch> plain;
};

TEST_F(ComDispatch, CallsByNameWithoutCaseAndById) {
    Variant result;
    EXPECT_EQ(call(*counter, "aDD", {std::int32_t{5}}, &result), S_OK);
    EXPECT_EQ(result, Variant(std::int32_t{5}));

    DispId id = 0;
    ASSERT_EQ(counter->id_of_name("ADD", &id), S_OK);
    EXPECT_EQ(id, 1);
    const Variant args[] = {Variant("2")};  // a text that reads as a number
    EXPECT_EQ(counter->invoke(id, kMethod, args, &result), S_OK);
    // 5 from the first Add plus the text "2", converted to a number.
    EXPECT_EQ(result, Variant(std::int32_t{7}));
    // A caller that does not want the value may pass a null result.
    EXPECT_EQ(counter->invoke(id, kMethod, args, nullptr), S_OK);

    EXPECT_EQ(put_property(*counter, "name", "spindle"), S_OK);
    EXPECT_EQ(get_property(*counter, "NAME", &result), S_OK);
    EXPECT_EQ(result, Variant("spindle"));
    // The double 3.0 is converted, so the read below gives an int32.
    EXPECT_EQ(put_property(*counter, "Total", 3.0), S_OK);
    EXPECT_EQ(call(*counter, "Total", {}, &result), S_OK);  // a script's read of a property
    EXPECT_EQ(result, Variant(std::int32_t{3}));
}

TEST_F(ComDispatch, WritesOutArgumentsThroughReferences) {
    Variant head("unchanged");
    Variant tail;
    // Split cuts at the space and writes both parts into the caller's variables.
    EXPECT_EQ(call(*counter, "Split", {"G01 X1", Variant::ref(head), Variant::ref(tail)}), S_OK);
    EXPECT_EQ(head, Variant("G01"));
    EXPECT_EQ(tail, Variant("X1"));

    // S_FALSE is success: the out values (untouched here) still come back.
    EXPECT_EQ(call(*counter, "Split", {"G01", Variant::ref(head), Variant::ref(tail)}), S_FALSE);
    EXPECT_EQ(head, Variant("G01"));

    // Out arguments passed by value are filled and dropped.
    EXPECT_EQ(call(*counter, "Split", {"a b", Variant(), Variant()}), S_OK);

    Variant a(1.5f);
    Variant b(std::int32_t{2});  // in/out: starts from the caller's value, converted
    Variant result;
    EXPECT_EQ(call(*plain, "Swap", {Variant::ref(a), Variant::ref(b)}, &result), S_OK);
    // `b` enters as the int32 2, becomes 2.0f and lands in `a`; `b` itself then holds a float, no
    // longer an int32.
    EXPECT_EQ(a, Variant(2.0f));
    EXPECT_EQ(b, Variant(1.5f));
    EXPECT_EQ(result, Variant(std::int16_t{1}));
}

TEST_F(ComDispatch, PassesObjectsAndRecordsBothWays) {
    call(*counter, "Add", {std::int32_t{4}});
    Variant child;
    ASSERT_EQ(call(*counter, "MakeChild", {}, &child), S_OK);
    std::shared_ptr<IDispatch> child_dispatch;
    ASSERT_EQ(to_dispatch(child, child_dispatch), S_OK);
    Variant total;
    EXPECT_EQ(get_property(*child_dispatch, "Total", &total), S_OK);
    EXPECT_EQ(total, Variant(std::int32_t{40}));

    EXPECT_EQ(call(*counter, "Adopt", {child}, &total), S_OK);
    // The counter's own 4 plus the child's 40.
    EXPECT_EQ(total, Variant(std::int32_t{44}));
    // An object, but not one that Adopt accepts.
    EXPECT_EQ(call(*counter, "Adopt", {Variant(plain)}), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(call(*counter, "Adopt", {Variant()}), E_INVALIDARG);  // empty is a null object

    unsigned char record[4] = {9, 8, 7, 6};
    Variant result;
    EXPECT_EQ(call(*plain, "FirstByte", {Variant::pointer(record)}, &result), S_OK);
    EXPECT_EQ(result, Variant(std::int16_t{9}));
}

TEST_F(ComDispatch, ReportsWhatDoesNotFit) {
    Variant result("before");
    DispId id = 0;
    EXPECT_EQ(counter->id_of_name("Subtract", &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(counter->invoke(99, kMethod, {}, &result), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(call(*counter, "Add", {}, &result), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(call(*counter, "Add", {std::int32_t{1}, std::int32_t{2}}, &result), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(call(*counter, "Add", {"one"}, &result), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(call(*counter, "Add", {Variant::null()}, &result), DISP_E_TYPEMISMATCH);
    // None of the refused calls above may touch the caller's result.
    EXPECT_EQ(result, Variant("before"));
    // Add is a method, so it cannot be written as a property.
    EXPECT_EQ(put_property(*counter, "Add", std::int32_t{1}), DISP_E_MEMBERNOTFOUND);

    // A member's own failure comes back with the value it left.
    EXPECT_EQ(call(*counter, "Refuse", {}, &result), E_INVALIDARG);
    EXPECT_EQ(result, Variant(std::int32_t{-1}));
}

TEST_F(ComDispatch, DispatchOnlyMembersReturnTheirValue) {
    Variant result;
    EXPECT_EQ(call(*plain, "Sum", {std::int16_t{2}, std::int32_t{3}}, &result), S_OK);
    EXPECT_EQ(result, Variant(std::int16_t{5}));
    // 40000 is above 32767, the largest int16, so the call fails rather than wrapping round.
    EXPECT_EQ(call(*plain, "Sum", {std::int32_t{40000}, std::int16_t{1}}, &result), DISP_E_OVERFLOW);
    result = Variant("kept");
    // Invoked by id alone; a member that returns no value leaves `result` as it was.
    EXPECT_EQ(plain->invoke(-552, kMethod, {}, &result), S_OK);
    EXPECT_EQ(result, Variant("kept"));
}

TEST(ComErrorInfo, AFailureLeavesItsDescriptionForItsOwnThreadOnce) {
    EXPECT_EQ(raise_exception("Invalid MapTo Type!"), DISP_E_EXCEPTION);
    std::string elsewhere = "untouched";
    // join() comes before the read of `elsewhere`, and the empty take on that thread must leave
    // this thread's text waiting.
    std::thread([&] { elsewhere = take_exception_description(); }).join();
    EXPECT_EQ(elsewhere, "");
    EXPECT_EQ(take_exception_description(), "Invalid MapTo Type!");
    EXPECT_EQ(take_exception_description(), "");  // taken: a later failure cannot show a stale text
}

}  // namespace
}  // namespace comtest
