#pragma once
// The administrator password of a machine model: `Model.ini` [Security]
// "Pwd" in the model folder, kept as a salted hash (password_hash.h). An
// entry in the clear, as earlier versions wrote it, is still accepted and is
// replaced by its hashed form at the first successful check.

#include <optional>
#include <string>

namespace shell {

// The two password dialogs ("Password", "Set Password"), filled in by the
// user interface. Each field takes at most kMaxPasswordLength characters.
class PasswordDialogs {
public:
    static constexpr size_t kMaxPasswordLength = 32;

    struct Change {
        std::string current;
        std::string new_password;
        std::string verify;
    };

    virtual ~PasswordDialogs() = default;
    // The text entered, or nullopt when the operator cancelled.
    virtual std::optional<std::string> enter_password() = 0;
    virtual std::optional<Change> change_password() = 0;
};

// Whether `entered` is the password stored in `model_ini` (a missing or
// empty entry is the empty password). A match against an entry in the clear
// rewrites the entry hashed.
bool check_admin_password(const std::string& model_ini, const std::string& entered);

// Stores `password` hashed with a new salt; false when it could not be stored.
// The file is kept readable by its owner only (keep_model_ini_private).
bool store_admin_password(const std::string& model_ini, const std::string& password);

// Model.ini holds the password hash: creates it (empty) with mode 0600 when
// it is missing and takes group and other access from an existing one.
// Later writes keep the mode of the file they replace. False (logged) when
// the file could neither be created nor tightened.
bool keep_model_ini_private(const std::string& model_ini);

// The password dialog; 1 when the right password was entered, else 0 (a
// wrong one is reported).
int ask_admin_password(PasswordDialogs& dialogs, const std::string& model_ini);

// The change-password dialog; 1 when a new password was stored.
int change_admin_password(PasswordDialogs& dialogs, const std::string& model_ini);

}  // namespace shell
