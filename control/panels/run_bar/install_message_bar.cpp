#include "control/panels/run_bar/install_message_bar.h"

#include <QMainWindow>
#include <QToolBar>

#include "control/kernel/run/run_host.h"
#include "control/kernel/machine/sound_thread.h"
#include "control/panels/run_bar/dlg_msg.h"
#include "control/panels/run_bar/qt_run_host.h"

MessageBarParts install_message_bar(QMainWindow* frame, ControlContext* ctx, const std::string& dataFolder) {
    MessageBarParts parts;
    auto* strip = new QToolBar(QObject::tr("Message Bar"), frame);
    strip->setObjectName("MessageBar");
    strip->setMovable(false);
    strip->setFloatable(false);
    parts.bar = new CDlgMsg(ctx, strip);
    parts.bar->CreateBar();
    if (!dataFolder.empty()) parts.bar->soundPath = dataFolder + (dataFolder.back() == '/' ? "" : "/") + "Pause.wav";
    // Through the machine's audio output, without waiting; a missing file
    // or no audio device plays nothing (the silent output logs it).
    parts.bar->playSound = [](const std::string& path) {
        SoundRequest request;
        request.file = path;
        sound_thread().Play(request);
    };
    // An already active frame keeps its focus widget on activation: the
    // docked jog panel would keep the keys and never leave jog mode.
    parts.bar->focusMainWindow = [frame] {
        frame->activateWindow();
        frame->setFocus(Qt::OtherFocusReason);
    };
    // A line of its own under the toolbars, as wide as the frame.
    parts.bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Tall enough for a message read from across the machine.
    parts.bar->setFixedHeight(parts.bar->fontMetrics().height() * 2 + 8);
    strip->addWidget(parts.bar);
    frame->addToolBarBreak(Qt::TopToolBarArea);
    frame->addToolBar(Qt::TopToolBarArea, strip);
    parts.host = new QtRunHost(frame);
    parts.host->SetBar(parts.bar);
    parts.host->focusMainWindow = parts.bar->focusMainWindow;
    run_set_host(parts.host);
    return parts;
}
