#pragma once
// The file dialog of READ and PUNCH: the toolkit's own (not the desktop's)
// file dialog with a line naming the emulated program read in or punched
// out. It opens in the application's default program folder and lists
// "Program Files (*.NC)" in any letter case. The save form asks before
// replacing a file about the file PUNCH actually writes (".NC" added).

#include <QFileDialog>
#include <functional>

namespace emul {

class CEmulFileDlg : public QFileDialog {
    Q_OBJECT
public:
    // Label and read-only field ids of the extension template.
    enum : int { IDC_NAME_LABEL = 1787, IDC_NAME = 1788 };

    CEmulFileDlg(bool open, const QString& name, const QString& folder, QWidget* parent = nullptr);

    QString Title() const { return m_strTitle; }
    // Asks whether an existing file may be replaced (a message box unless
    // set otherwise).
    std::function<bool(const QString& path)> confirmReplace;

    void accept() override;

private:
    bool m_bOpen;
    QString m_strTitle;
    QString m_strName;
};

// READ or PUNCH through the dialog: the chosen path, false when cancelled.
bool choose_program_file(bool open, const std::string& name, const std::string& folder, QWidget* parent,
                         std::string& path);

}  // namespace emul
