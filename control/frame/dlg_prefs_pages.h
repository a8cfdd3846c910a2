/*
 * Declares the pages as classes that each hold the same PrefsValues by reference, so the values
 * must outlive them. Four of them list in DoDataExchange the fields that move between control and
 * value, while CPropLogs moves its masks itself through ShowMask and StoreMask. OnControlCommand
 * takes the commands that a page handles and returns false for the rest. DialogSection and
 * TranslatedControls supply the section name and control ids for the page's translated texts.
 */
#pragma once
// The five pages of the Preferences sheet. Each page shows and edits its
// part of the sheet's copy (PrefsValues); nothing reaches the program until
// the sheet ends with OK.

#include <functional>
#include <memory>

#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/dialogs/property_page_base.h"
#include "control/frame/prefs_security_mode.h"
#include "control/frame/prefs_values.h"

class QLabel;
class QListWidget;

class CDlgPrefControl : public CPropertyPageBase {
    Q_OBJECT
public:
    CDlgPrefControl(PrefsValues& values, QWidget* parent);

protected:
    void DoDataExchange(DataExchange& dx) override;
    std::string DialogSection() const override { return "DlgPrefControl"; }
    std::vector<int> TranslatedControls() const override { return {1744, 1745, 1314, 1315, 1750, 1324, 1762}; }

private:
    PrefsValues& values_;
};

class CDlgPrefEditor : public CPropertyPageBase {
    Q_OBJECT
public:
    CDlgPrefEditor(PrefsValues& values, QWidget* parent);

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnInitDialog() override;
    bool OnControlCommand(int id, unsigned notification) override;
    std::string DialogSection() const override { return "DlgPrefEditor"; }
    std::vector<int> TranslatedControls() const override {
        return {1744, 1745, 1747, 1748, 1142, 1767, 1768, 1221, 1144, 1143, 1765, 1766, 1232, 1317, 1316, 1750};
    }

private:
    void EnableColorEdit();
    PrefsValues& values_;
};

class CDlgPrefSecurity : public CPropertyPageBase {
    Q_OBJECT
public:
    CDlgPrefSecurity(PrefsValues& values, std::function<bool()> askPassword, QWidget* parent);

    // Double-click or space on the command list.
    void ToggleCommand();
    void ChangeMode();
    // Shows a refusal text; tests replace it.
    std::function<void(const std::string&)> showMessage;
    // May stay empty, in which case the Change Password button does nothing; showMessage, by
    // contrast, must hold a function.
    std::function<void()> changePassword;

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnInitDialog() override;
    bool OnControlCommand(int id, unsigned notification) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    std::string DialogSection() const override { return "DlgPrefSecurity"; }
    std::vector<int> TranslatedControls() const override { return {1238, 1239, 1226, 1223, 1237, 1235, 1221, 1222}; }

private:
    void FillList();
    void ShowDescription();
    void ShowMode();
    void PaintItem(int row);

    PrefsValues& values_;
    // Starts from values.adminMode; ShowMode copies its current mode back.
    SecurityPageMode mode_;
    std::function<bool()> askPassword_;
    QListWidget* list_;
    QLabel* description_;
    QLabel* modeText_;
};

class CPropLogs : public CPropertyPageBase {
    Q_OBJECT
public:
    enum Which { kFaultMask = 0, kLogMask = 1 };
    CPropLogs(PrefsValues& values, QWidget* parent);

    // Overwrites the ticks in the list, so edits not yet stored are lost unless StoreMask(shown_)
    // runs first.
    void ShowMask(Which which);
    // Writes whatever the list holds now, so `which` should be the mask on show.
    void StoreMask(Which which);
    Which Shown() const { return shown_; }
    // The radio pair: stores the shown mask, shows the other.
    void SwitchTo(Which which);
    // The other mask needs no storing: it was either stored when SwitchTo left it or never shown.
    void OnOK() override { StoreMask(shown_); }

protected:
    void OnInitDialog() override;
    bool OnControlCommand(int id, unsigned notification) override;
    std::string DialogSection() const override { return "DlgPrefLogs"; }
    std::vector<int> TranslatedControls() const override { return {1744, 1745, 1038, 1040}; }

private:
    void ShowDescription();
    PrefsValues& values_;
    QListWidget* list_;
    QLabel* description_;
    // Names the mask whose ticks are in list_; ShowMask changes both together.
    Which shown_ = kFaultMask;
};

class CPrefOther : public CPropertyPageBase {
    Q_OBJECT
public:
    CPrefOther(PrefsValues& values, QWidget* parent);

protected:
    void DoDataExchange(DataExchange& dx) override { DDX_Check(dx, 1343, values_.confirmZero); }
    std::string DialogSection() const override { return "DlgPrefOther"; }
    std::vector<int> TranslatedControls() const override { return {1744, 1343}; }

private:
    PrefsValues& values_;
};

// Control ids the tests reach.
enum PrefsControlId : int {
    // Ids are distinct only within a page: 1221 is a push button on the Editor page and a radio
    // button on the Security page.
    IDC_PREF_LOG_LIST = 1028,
    IDC_PREF_FAULT_RADIO = 1038,
    IDC_PREF_LOG_RADIO = 1040,
    IDC_PREF_COMMANDS = 1224,
    IDC_PREF_MODE_TEXT = 1279,
    IDC_PREF_CHANGE_MODE = 1226,
};
