/*
 * Exercises the lifetime and identity of objects with a class that offers two interfaces. The
 * fixture's Module makes each Square, and Square's destructor bumps a counter in the fixture, so a
 * test can drop one interface pointer after another and see the moment the object dies. IOther is
 * an interface that Square lacks, for the refused queries.
 */
#include <gtest/gtest.h>

#include "platform/com/module.h"
#include "platform/com/unknown.h"

namespace platform::com {
namespace {

class IShape : public IUnknown {
public:
    using Base = IUnknown;
    static constexpr Guid kIid = Guid::from("{0D6C1A10-0000-4000-8000-000000000001}");
    virtual int corners() = 0;
};

class INamed : public IUnknown {
public:
    using Base = IUnknown;
    static constexpr Guid kIid = Guid::from("{0D6C1A10-0000-4000-8000-000000000002}");
    virtual std::string name() = 0;
};

class IOther : public IUnknown {
public:
    using Base = IUnknown;
    static constexpr Guid kIid = Guid::from("{0D6C1A10-0000-4000-8000-000000000003}");
};

class Square : public Implements<IShape, INamed> {
public:
    // The counter belongs to the caller and must outlive the object, because the destructor writes
    // through this pointer.
    explicit Square(int* destroyed) : destroyed_(destroyed) {}
    ~Square() override { ++*destroyed_; }
    int corners() override { return 4; }
    std::string name() override { return "square"; }

private:
    int* destroyed_;
};

class ComObjects : public ::testing::Test {
protected:
    Module module;
    int destroyed = 0;
};

TEST_F(ComObjects, EveryInterfaceSharesTheObjectsLife) {
    auto square = module.make<Square>(&destroyed);
    std::shared_ptr<INamed> named = query<INamed>(square);
    ASSERT_TRUE(named);
    EXPECT_EQ(square.use_count(), 2);
    square.reset();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(named->name(), "square");
    // The first pointer is gone by now. IShape can still be reached from INamed because
    // query_interface searches the whole object, not just the interface it is called on.
    std::shared_ptr<IShape> shape = query<IShape>(named);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->corners(), 4);
    named.reset();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(module.object_count(), 1);
    shape.reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(module.object_count(), 0);
}

TEST_F(ComObjects, AnswersOneIdentityAndRefusesInterfacesItLacks) {
    auto square = module.make<Square>(&destroyed);
    auto named = query<INamed>(square);
    auto shape = query<IShape>(square);
    // IShape comes first in Square's list, so its chain answers for IUnknown whichever interface
    // is asked. Both queries therefore yield the same address.
    EXPECT_EQ(query<IUnknown>(named), query<IUnknown>(shape));
    EXPECT_TRUE(same_object(named, shape));
    EXPECT_FALSE(same_object(named, query<INamed>(module.make<Square>(&destroyed))));

    std::shared_ptr<IOther> other;
    // A failed query also overwrites the out pointer with an empty one.
    EXPECT_EQ(query(shape, &other), E_NOINTERFACE);
    EXPECT_FALSE(other);
    EXPECT_EQ(query(std::shared_ptr<IShape>(), &other), E_POINTER);
}

TEST_F(ComObjects, ModuleMayUnloadOnlyWithoutObjectsAndLocks) {
    EXPECT_TRUE(module.can_unload());
    auto square = module.make<Square>(&destroyed);
    EXPECT_FALSE(module.can_unload());
    square.reset();
    // With no object left, the lock alone must keep the module loaded.
    module.lock();
    EXPECT_FALSE(module.can_unload());
    module.unlock();
    EXPECT_TRUE(module.can_unload());
}

}  // namespace
}  // namespace platform::com
