#pragma once
// A verify bar's tool bar of commands: a button per command id (0 is a
// separator) with its picture and the command's tip, each sending its id;
// and the button of an id, for the bars' enable and check states.

#include <QImage>
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QToolBar;

namespace verify {

// `picture` gets the id and the button's place among the buttons (the
// separators left out); `tip` the id.
void fill_command_toolbar(QToolBar* bar, const std::vector<unsigned>& ids,
                          const std::function<QImage(unsigned id, int place)>& picture,
                          const std::function<QString(unsigned id)>& tip, const std::function<void(unsigned)>& command);
QAction* command_action(const QToolBar* bar, unsigned id);

}  // namespace verify
