/*
 * Checks, stores and changes the administrator password kept in a model's ini file. The two dialog
 * functions gather the input and report errors, while check_admin_password and
 * store_admin_password do the work on the file. Storing first restricts the file's access rights
 * and then writes the hash.
 */
#include "control/services/security/admin_password.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "control/services/common/string_table.h"
#include "control/services/language/translate.h"
#include "control/services/security/password_hash.h"
#include "platform/files/files.h"
#include "platform/log/logger.h"
#include "platform/profile/profile_file.h"

namespace shell {
namespace {

constexpr const char* kSection = "Security";
constexpr const char* kKey = "Pwd";

std::string stored_password(const std::string& model_ini) {
    return platform::ProfileFile(model_ini).GetString(kSection, kKey, "");
}

}  // namespace

bool check_admin_password(const std::string& model_ini, const std::string& entered) {
    const std::string stored = stored_password(model_ini);
    if (!password_matches(stored, entered)) return false;
    // The empty password has nothing to hide; any other clear entry goes.
    if (!stored.empty() && !is_hashed_password(stored)) store_admin_password(model_ini, entered);
    return true;
}

bool store_admin_password(const std::string& model_ini, const std::string& password) {
    const auto hashed = hash_password(password);
    // Without a hash the stored entry stays as it was.
    if (!hashed) return false;
    keep_model_ini_private(model_ini);  // before the hash reaches the file
    return platform::ProfileFile(model_ini).WriteString(kSection, kKey, *hashed);
}

bool keep_model_ini_private(const std::string& model_ini) {
    const std::string path = platform::resolve_path_nocase(model_ini).string();
    // O_EXCL makes the call fail with EEXIST on an existing file, which tells the two cases apart,
    // and a new file has its narrow mode from the first moment.
    const int created = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (created >= 0) {
        ::close(created);
        return true;
    }
    struct stat status {};
    if (errno == EEXIST && ::stat(path.c_str(), &status) == 0) {
        // Mode 0644 has 044 in the group and other bits, and the mask 07700 turns it into 0600; a
        // file at 0600 needs no chmod.
        if ((status.st_mode & 077) == 0 || ::chmod(path.c_str(), status.st_mode & 07700) == 0) return true;
    }
    platform::log_printf(platform::LOG_WARNING, "%s could not be made private to its owner: %s", path.c_str(),
                         std::strerror(errno));
    return false;
}

int ask_admin_password(PasswordDialogs& dialogs, const std::string& model_ini) {
    const auto entered = dialogs.enter_password();
    // Cancelling returns 0 like a wrong password, but without a message.
    if (!entered) return 0;
    if (check_admin_password(model_ini, *entered)) return 1;
    message_box_res(IDS_INCORRECT_PASSWORD, MB_OK | MB_ICONERROR);
    return 0;
}

int change_admin_password(PasswordDialogs& dialogs, const std::string& model_ini) {
    const auto change = dialogs.change_password();
    if (!change) return 0;
    // This check may already rewrite a clear entry as a hash, even if the change is refused
    // further down.
    if (!check_admin_password(model_ini, change->current)) {
        message_box_res(IDS_WRONG_CURRENT_PASSWORD, MB_OK | MB_ICONERROR);
        return 0;
    }
    if (change->new_password != change->verify) {
        message_box_res(IDS_PASSWORDS_DIFFER, MB_OK | MB_ICONERROR);
        return 0;
    }
    if (!store_admin_password(model_ini, change->new_password)) {
        message_box_res(IDS_SECURITY_SAVE_ERROR, MB_OK | MB_ICONERROR);
        return 0;
    }
    return 1;
}

}  // namespace shell
