#pragma once
// The administrator's password dialogs: "Password" (193), which asks for
// the password, and "Set Password" (194), which changes it. Fields show no
// text and take at most 32 characters. The checks and the hashed storage
// are the access table's (shell::ask_admin_password and
// shell::change_admin_password); these dialogs only collect the texts.

#include <optional>
#include <string>

#include "control/panels/dialogs/dlg_base.h"
#include "control/services/security/admin_password.h"

class QLineEdit;

class CDlgEnterPassword : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 193;
    static constexpr int kPasswordId = 1229;
    explicit CDlgEnterPassword(QWidget* parent = nullptr);
    std::string password;

protected:
    void DoDataExchange(DataExchange& dx) override;
    std::string DialogSection() const override { return "DlgEnterPassword"; }
    std::vector<int> TranslatedControls() const override;
};

class CDlgSetPassword : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 194;
    static constexpr int kCurrentId = 1230;
    static constexpr int kNewId = 1229;
    static constexpr int kVerifyId = 1092;
    explicit CDlgSetPassword(QWidget* parent = nullptr);
    shell::PasswordDialogs::Change change;

protected:
    void DoDataExchange(DataExchange& dx) override;
    std::string DialogSection() const override { return "DlgSetPassword"; }
    std::vector<int> TranslatedControls() const override;
};

// The dialogs behind the access table's password interface, modal over `parent`.
class QtPasswordDialogs : public shell::PasswordDialogs {
public:
    explicit QtPasswordDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    std::optional<std::string> enter_password() override;
    std::optional<Change> change_password() override;

private:
    QWidget* parent_;
};
