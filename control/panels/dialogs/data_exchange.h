#pragma once
// Moving values between a dialog's members and its controls, in one
// function per dialog that runs both ways: loading shows the members in the
// controls, saving reads the controls back (and may refuse a bad entry).

#include <string>

class QWidget;

struct DataExchange {
    QWidget* owner = nullptr;
    bool saving = false;  // controls -> members
    bool failed = false;
    QWidget* failedControl = nullptr;

    // Refuses the exchange at `control`: the dialog stays open with the
    // focus there.
    void Fail(QWidget* control);
};

// Plain exchanges by control id (edits, labels, check boxes). A missing
// control leaves the member as it is.
void DDX_Text(DataExchange& dx, int id, double& value);  // "Please enter a number." on bad text
void DDX_Text(DataExchange& dx, int id, int& value);     // "Please enter an integer." on bad text
void DDX_Text(DataExchange& dx, int id, std::string& value);
void DDX_Check(DataExchange& dx, int id, int& checked);  // 0 or 1
