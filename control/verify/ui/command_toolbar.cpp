/*
 * Builds a bar whose buttons each carry their command id as action data, which is how a button is
 * found again later. The ids 5, 0, 7 give places 0 and 1, since a separator takes no place.
 */
#include "control/verify/ui/command_toolbar.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>
#include <QToolBar>

namespace verify {

void fill_command_toolbar(QToolBar* bar, const std::vector<unsigned>& ids,
                          const std::function<QImage(unsigned id, int place)>& picture,
                          const std::function<QString(unsigned id)>& tip, const std::function<void(unsigned)>& command) {
    int place = 0;
    for (unsigned id : ids) {
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* action = bar->addAction(QIcon(QPixmap::fromImage(picture(id, place++))), tip(id));
        action->setData(id);
        // The lambda owns a copy of the callback, and the bar as context ends the connection when
        // it is destroyed.
        QObject::connect(action, &QAction::triggered, bar, [command, id] {
            if (command) command(id);
        });
    }
}

QAction* command_action(const QToolBar* bar, unsigned id) {
    if (!bar) return nullptr;
    for (QAction* action : bar->actions())
        if (action->data().toUInt() == id) return action;
    return nullptr;
}

}  // namespace verify
