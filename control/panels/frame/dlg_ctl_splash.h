#pragma once
// The start-up picture, shown without a frame while the control program
// initialises. It takes no input; the application destroys it when start-up
// is done.

#include <QDialog>

class CDIBButton;

class CDlgCtlSplash : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 188;
    static constexpr int kPictureControlId = 1147;

    // Created at once, hidden; the application shows it.
    explicit CDlgCtlSplash(QWidget* parent = nullptr);

    CDIBButton* Picture() const { return picture_; }
    // Shows the picture without taking the focus and paints it at once.
    void ShowNow();

private:
    CDIBButton* picture_;
};
