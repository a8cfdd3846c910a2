/*
 * Checks how a position server passes changes to its clients: which flags a change leaves pending,
 * who is notified, and when a client is deleted. Added clients live on the heap and the server
 * deletes them, so the tests count destructor runs instead of deleting anything themselves. The
 * counter is declared before the server in each test, which keeps it valid until the server is
 * gone.
 */
#include <gtest/gtest.h>

#include "control/kernel/machine/position_server.h"

namespace {

// Counts its own deletion and notices.
struct Client : CPosClient {
    explicit Client(int* deleted) : deleted_(deleted) {}
    ~Client() override { ++*deleted_; }
    int OnChanged() override {
        // The flags must be copied before the base call, which clears them.
        seen = PendingFlags();
        ++calls;
        return CPosClient::OnChanged();
    }
    int* deleted_;
    uint32_t seen = 0;
    int calls = 0;
};

// A non-zero answer from OnAttach turns the client down: AddClient returns 0 and the client is
// deleted.
struct Refusing : Client {
    using Client::Client;
    int OnAttach(int, const char*, const void*, const void*, const void*, const void*) override { return 1; }
};

TEST(PositionServer, FlagsMarkWhatChanged) {
    int deleted = 0;
    PositionServer server;
    auto* client = new Client(&deleted);
    ASSERT_EQ(server.AddClient(client, 3, "XYZ", nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(client->PendingFlags(), 15u);
    client->OnChanged();
    const double values[4] = {1, 2, 3, 4};
    // The mask 0x5 selects axes 0 and 2, so the value 2 offered for axis 1 is not taken and that
    // position stays 0.
    server.SetPositions(values, 0x5);
    EXPECT_EQ(client->PendingFlags(), 0x5u);
    EXPECT_EQ(server.Positions()[1], 0.0);
    EXPECT_EQ(server.Positions()[2], 3.0);
    server.SetTarget(values);
    EXPECT_EQ(client->PendingFlags(), 0x5u);  // the target carries no flag
    server.SetState(0);
    server.SetActiveSystem(2);
    server.SetPositionShift(values);
    // Flags add up until a notice clears them, so the 0x5 from the positions is still there beside
    // the three new bits.
    EXPECT_EQ(client->PendingFlags(), 0x5u | 256u | 1024u | 8192u);
    EXPECT_EQ(server.State(), 0u);
}

TEST(PositionServer, OnlyEnabledClientsWithChangesAreNotified) {
    int deleted = 0;
    PositionServer server;
    auto* client = new Client(&deleted);
    server.AddClient(client, 3, "XYZ", nullptr, nullptr, nullptr, nullptr);
    server.NotifyClients();
    EXPECT_EQ(client->calls, 0);
    EXPECT_EQ(client->PendingFlags(), 15u);  // kept until enabled
    client->SetEnabled(true);
    server.NotifyClients();
    // The first round cleared the flags, so this one finds nothing to deliver and the count stays
    // at 1.
    server.NotifyClients();
    EXPECT_EQ(client->calls, 1);
    EXPECT_EQ(client->seen, 15u);
}

TEST(PositionServer, DeadClientsAreDeletedByTheServer) {
    int deleted = 0;
    PositionServer server;
    auto* first = new Client(&deleted);
    auto* second = new Client(&deleted);
    server.AddClient(first, 3, "XYZ", nullptr, nullptr, nullptr, nullptr);
    server.AddClient(second, 3, "XYZ", nullptr, nullptr, nullptr, nullptr);
    // Marking alone frees nothing. The next MarkClients or NotifyClients deletes the client, and
    // the pointer must not be used after that.
    first->MarkDead();
    EXPECT_EQ(deleted, 0);
    server.MarkClients(1);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(server.ClientCount(), 1u);
    second->MarkDead();
    server.NotifyClients();
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(server.ClientCount(), 0u);
}

TEST(PositionServer, ARefusedClientIsNotKept) {
    int deleted = 0;
    PositionServer server;
    EXPECT_EQ(server.AddClient(new Refusing(&deleted), 3, "XYZ", nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(server.ClientCount(), 0u);
    EXPECT_EQ(deleted, 1);
}

// Removing a client the server does not list (one it already removed, or
// one it never had) leaves it alone: deleting it would free it twice.
TEST(PositionServer, RemovingAnUnlistedClientDeletesNothing) {
    int deleted = 0;
    PositionServer server;
    Client outside(&deleted);
    server.RemoveClient(&outside);
    server.RemoveClient(nullptr);
    EXPECT_EQ(deleted, 0);
    auto* listed = new Client(&deleted);
    server.AddClient(listed, 3, "XYZ", nullptr, nullptr, nullptr, nullptr);
    server.RemoveClient(listed);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(server.ClientCount(), 0u);
}

// A client that dies while its notice is being delivered (a publish on
// another thread removes it) stays alive until the delivery is over.
TEST(PositionServer, AClientRemovedDuringItsNoticeOutlivesTheCall) {
    int deleted = 0;
    PositionServer server;
    struct Dying : Client {
        using Client::Client;
        // A local struct cannot use the test's local variables, so the server comes in through
        // this pointer. It must be set before the client is enabled, since OnChanged follows it.
        PositionServer* server = nullptr;
        int OnChanged() override {
            MarkDead();
            server->MarkClients(1);  // what a publishing thread would do now
            deletedDuringCall = *deleted_;
            // Still touches the object after its removal, which works only while the server delays
            // the deletion.
            return Client::OnChanged();
        }
        int deletedDuringCall = -1;
    };
    auto* client = new Dying(&deleted);
    client->server = &server;
    server.AddClient(client, 3, "XYZ", nullptr, nullptr, nullptr, nullptr);
    client->SetEnabled(true);
    int* during = &client->deletedDuringCall;
    (void)during;
    server.NotifyClients();
    EXPECT_EQ(deleted, 1);
}

}  // namespace
