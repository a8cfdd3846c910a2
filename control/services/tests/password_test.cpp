/*
 * Tests the password hash functions by themselves and then the administrator password stored in
 * Model.ini under [Security] Pwd. The fixture gives a test its own folder, a presenter that
 * records messages, and dialogs that answer from prepared queues. A test queues its answers, calls
 * the ask or change function, and compares the return code, the recorded messages and the stored
 * entry. The answers are used up in order across calls, so the order of the queue and the order of
 * the calls belong together.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>

#include "control/services/security/admin_password.h"
#include "control/services/security/password_hash.h"
#include "control/services/tests/test_files.h"
#include "control/services/testing/recording_presenter.h"
#include "platform/profile/profile.h"

namespace shell {
namespace {

using testing::write_text;

// Stands in for the user: a dialog call takes the next queued answer, and std::nullopt is a
// cancelled dialog.
class ScriptedDialogs : public PasswordDialogs {
public:
    std::optional<std::string> enter_password() override { return next(entries); }
    std::optional<Change> change_password() override { return next(changes); }

    std::deque<std::optional<std::string>> entries;
    std::deque<std::optional<Change>> changes;

private:
    template <typename T>
    static T next(std::deque<T>& queue) {
        // front() needs a non-empty queue, so a test must queue at least one answer for each
        // dialog the tested code opens.
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

TEST(PasswordHash, SaltedAndChecked) {
    const auto a = hash_password("Orvalo-42", 1000);
    const auto b = hash_password("Orvalo-42", 1000);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);  // a fresh salt each time
    // rfind from position 0 can match only at the start, so this checks the prefix, in which the
    // 1000 passed above reappears.
    EXPECT_EQ(a->rfind("$pbkdf2-sha256$1000$", 0), 0u);
    EXPECT_EQ(a->find("Orvalo"), std::string::npos);
    EXPECT_TRUE(password_matches(*a, "Orvalo-42"));
    EXPECT_FALSE(password_matches(*a, "orvalo-42"));
    EXPECT_FALSE(password_matches(*a, ""));
    // These begin like a hash but have a bad field: nothing after the scheme, a count that is no
    // number, a count of zero, "zz" where hex digits belong, and a count too large for 32 bits.
    // The empty password is tried because an empty digest could otherwise pass as equal.
    for (const char* damaged : {"$pbkdf2-sha256$", "$pbkdf2-sha256$x$00$00", "$pbkdf2-sha256$0$00$00",
                                "$pbkdf2-sha256$1000$zz$00", "$pbkdf2-sha256$99999999999$00$00"})
        EXPECT_FALSE(password_matches(damaged, "")) << damaged;
    // The form in the clear of earlier versions: exact, case-sensitive.
    EXPECT_TRUE(password_matches("Secret", "Secret"));
    EXPECT_FALSE(password_matches("Secret", "secret"));
    EXPECT_TRUE(password_matches("", ""));
}

class AdminPasswordTest : public ::testing::Test {
protected:
    // The profile cache outlives a test, so it is emptied to keep values of an earlier test out of
    // this one.
    void SetUp() override { platform::profile_cache_clear(); }
    std::string stored() { return platform::get_private_profile_string("Security", "Pwd", "", ini()); }
    std::string ini() const { return (dir / "Model.ini").string(); }

    testing::TempDir dir;
    testing::RecordingPresenter presenter;
    ScriptedDialogs dialogs;
};

TEST_F(AdminPasswordTest, OldClearEntryIsAcceptedAndRewrittenHashed) {
    write_text(ini(), "[Security]\r\nPwd=Secret\r\n");
    // The first call uses up "secret", which fails on its case alone; the next two calls take one
    // "Secret" each.
    dialogs.entries = {std::string("secret"), std::string("Secret"), std::string("Secret")};
    EXPECT_EQ(ask_admin_password(dialogs, ini()), 0);
    EXPECT_EQ(presenter.texts(), std::vector<std::string>{"You entered an Incorrect Password!"});
    EXPECT_EQ(stored(), "Secret");  // a failed check changes nothing

    EXPECT_EQ(ask_admin_password(dialogs, ini()), 1);
    EXPECT_TRUE(is_hashed_password(stored()));
    EXPECT_EQ(ask_admin_password(dialogs, ini()), 1);  // and the hashed form still admits it
}

TEST_F(AdminPasswordTest, EmptyPasswordAcceptsOnlyEmptyEntry) {
    // No Model.ini is written here, so the stored password counts as empty. "x" is refused with a
    // message, while the cancelled dialog gives 0 without one; hence a single message at the end.
    dialogs.entries = {std::string("x"), std::string(""), std::nullopt};
    EXPECT_EQ(ask_admin_password(dialogs, ini()), 0);
    EXPECT_EQ(ask_admin_password(dialogs, ini()), 1);
    EXPECT_EQ(ask_admin_password(dialogs, ini()), 0);  // cancelled
    EXPECT_EQ(presenter.shown.size(), 1u);
}

TEST_F(AdminPasswordTest, ChangeNeedsTheCurrentPasswordAndTwoEqualEntries) {
    using C = PasswordDialogs::Change;
    // One change per call: a wrong current password, new entries differing only in case, a valid
    // change from the empty password, and a change that works only if the third one was stored.
    dialogs.changes = {C{"wrong", "new", "new"}, C{"", "new", "New"}, C{"", "new", "new"}, C{"new", "newer", "newer"}};
    EXPECT_EQ(change_admin_password(dialogs, ini()), 0);
    EXPECT_EQ(change_admin_password(dialogs, ini()), 0);
    EXPECT_EQ(presenter.texts(),
              (std::vector<std::string>{
                  "You entered an incorrect 'Current Password'.",
                  "You must enter the same password in the 'New Password' and the 'Verify Password' boxes."}));
    EXPECT_EQ(change_admin_password(dialogs, ini()), 1);
    const std::string first = stored();
    EXPECT_TRUE(is_hashed_password(first));
    EXPECT_TRUE(check_admin_password(ini(), "new"));
    EXPECT_EQ(change_admin_password(dialogs, ini()), 1);
    EXPECT_TRUE(check_admin_password(ini(), "newer"));
    EXPECT_FALSE(check_admin_password(ini(), "new"));
}

// Model.ini holds the hash: a new one is the owner's alone, and one that
// others could read is tightened when the hash is written, keeping its lines.
TEST_F(AdminPasswordTest, TheFileHoldingTheHashIsReadableByItsOwnerOnly) {
    // The umask belongs to the whole process, so the old one is kept and put back at the end. With
    // 022 set, a mode of 0600 cannot be a side effect of a strict umask.
    const mode_t umask = ::umask(022);  // the usual default: new files 0644
    auto mode = [this] {
        // Zeroed first, so a failed stat gives mode 0, which matches no expectation; the mask
        // 07777 drops the file type bits.
        struct stat status {};
        ::stat(ini().c_str(), &status);
        return status.st_mode & 07777;
    };
    EXPECT_TRUE(keep_model_ini_private(ini()));
    EXPECT_EQ(mode(), 0600u) << "created for the owner";
    EXPECT_TRUE(store_admin_password(ini(), "first"));
    EXPECT_EQ(mode(), 0600u) << "the write keeps it so";

    // Rewriting an existing file keeps its mode, here 0600, so the chmod is needed to open it to
    // others before the next store.
    write_text(ini(), "[Tips]\r\nStartUp=1\r\n");
    ::chmod(ini().c_str(), 0644);
    platform::profile_cache_clear();
    EXPECT_TRUE(store_admin_password(ini(), "second"));
    EXPECT_EQ(mode(), 0600u) << "an existing file is tightened";
    EXPECT_EQ(platform::get_private_profile_string("Tips", "StartUp", "", ini()), "1");
    EXPECT_TRUE(check_admin_password(ini(), "second"));
    ::umask(umask);
}

}  // namespace
}  // namespace shell
