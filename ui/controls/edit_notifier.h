#pragma once
// Reports the edit fields of a window the way their owner expects them:
// a change of text (EN_CHANGE, also when the program sets the text) and the
// loss of the focus (EN_KILLFOCUS), each with the field's control id.

#include <QObject>
#include <functional>

class QLineEdit;
class QWidget;

namespace ui {

class EditNotifier : public QObject {
    Q_OBJECT
public:
    // notification (EN_CHANGE / EN_KILLFOCUS), control id
    using Sink = std::function<void(unsigned notification, int id)>;

    EditNotifier(QWidget* owner, Sink sink);

    // Watches every edit field below the owner that has a control id and is
    // not watched yet. Call again after adding fields.
    void watchAll();
    void watch(QLineEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* owner_;
    Sink sink_;
};

}  // namespace ui
