#pragma once
// The program file dialog: the three program filters, the folder of the
// chosen filter, and in save dialogs the naming rule of the emulated
// control's program files.

#include <QFileDialog>

class CDlgFile : public QFileDialog {
    Q_OBJECT
public:
    CDlgFile(bool open, const QString& fileName, QWidget* parent = nullptr);

    int FilterIndex() const { return filterIndex_; }
    void SelectFilterIndex(int index);

public slots:
    void accept() override;

private:
    void OnFilterChanged(const QString& filter);
    void RenewTitle();

    bool open_;
    int filterIndex_ = 1;
    bool changing_ = false;
};
