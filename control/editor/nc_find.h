#pragma once
// Find, Repeat and Replace in a program window: QScintilla's search over the
// editor, with the options kept in the editor settings ([Editor] "Flags":
// 1 search down, 2 whole words only, 4 match case; "SearchString",
// "ReplaceString", "ReplaceWithString").

#include <QDialog>
#include <QPointer>
#include <string>
#include <vector>

class CLEdit;
class QCheckBox;
class QGroupBox;
class QVBoxLayout;
class QLineEdit;
class QRadioButton;

enum FindFlag : int { kFindDown = 1, kFindWholeWord = 2, kFindMatchCase = 4 };

struct FindRequest {
    std::string what;
    std::string with;
    int flags = kFindDown | kFindMatchCase;
};

// Selects the next match from the caret (wrapping around the text); false
// when there is none.
bool find_next(CLEdit& edit, const FindRequest& request);
// Replaces the selection when it is a match, then finds the next one; false
// when no match is left.
bool replace_next(CLEdit& edit, const FindRequest& request);
// Replaces every match as one undo step; the number replaced.
int replace_all(CLEdit& edit, const FindRequest& request);

// The modeless Find and Replace window of the program windows: one at a
// time, working on the editor it was opened for.
class NCFindDialog : public QDialog {
    Q_OBJECT
public:
    NCFindDialog(CLEdit* edit, bool replace, QWidget* parent = nullptr);

    QLineEdit* WhatField() const { return what_; }
    QLineEdit* WithField() const { return with_; }
    void FindNext();
    void ReplaceNext();
    void ReplaceAll();

private:
    // The Up / Down pair of the Find dialog and the button column; both add
    // their controls to `reading`, the Tab order.
    QGroupBox* DirectionBox(int flags, std::vector<QWidget*>& reading);
    QVBoxLayout* Buttons(bool replace, std::vector<QWidget*>& reading);
    void Cancel();
    FindRequest Request() const;
    void Remember(const FindRequest& request) const;
    void NotFound(const FindRequest& request);

    QPointer<CLEdit> edit_;
    QLineEdit* what_ = nullptr;
    QLineEdit* with_ = nullptr;  // Replace only
    QCheckBox* wholeWord_ = nullptr;
    QCheckBox* matchCase_ = nullptr;
    QRadioButton* down_ = nullptr;  // Find only
};

// The commands: Find (57636), Repeat (57640: the last search again, or Find
// when there was none) and Replace (57641) on `edit`.
void find_command(CLEdit& edit, bool replace);
void repeat_find_command(CLEdit& edit);
// The open Find or Replace window, if any.
NCFindDialog* open_find_dialog();
