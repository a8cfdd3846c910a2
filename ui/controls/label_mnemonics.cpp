/*
 * Gives labels written with "&" a working mnemonic without naming buddies in the dialogs. An
 * application-wide event filter sees a label being shown and queues bind_label_mnemonic, which
 * asks label_field for the control beside it. If one is found it becomes the buddy and the text
 * keeps its marks; otherwise the marks are stripped and the resulting text is remembered in a
 * property, so a later showing leaves it alone.
 */
#include "ui/controls/label_mnemonics.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QTextDocument>
#include <QVariant>

namespace ui {
namespace {

// The text this helper gave a label, so that showing it again does not take
// a second "&" out of "R&&D".
constexpr const char* kShownProperty = "mnemonicShownText";

bool is_rich(const QLabel& label) {
    return label.textFormat() == Qt::RichText ||
           (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
}

// Returns the widget itself if Tab can reach it, else its first such descendant, so a container
// leads to a control inside it. isHidden is tested rather than isVisible, because children of a
// window not yet on screen are not visible but still count.
QWidget* focus_target(QWidget* widget) {
    if (widget == nullptr || widget->isHidden()) return nullptr;
    if (widget->focusPolicy() & Qt::TabFocus) return widget;
    const auto children = widget->findChildren<QWidget*>();
    for (QWidget* child : children)
        if (!child->isHidden() && (child->focusPolicy() & Qt::TabFocus)) return child;
    return nullptr;
}

// Nested layouts are searched in item order; a spacer has neither widget nor layout and yields
// nullptr.
QWidget* focus_target(QLayoutItem* item) {
    if (item == nullptr) return nullptr;
    if (QWidget* widget = item->widget()) return focus_target(widget);
    if (QLayout* layout = item->layout()) {
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget* target = focus_target(layout->itemAt(i))) return target;
    }
    return nullptr;
}

struct Place {
    QLayout* layout = nullptr;
    int index = -1;
};

bool find_place(QLayout* layout, const QWidget* widget, Place& out) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget) {
            out = {layout, i};
            return true;
        }
        // The search descends into nested layouts, so the result names the innermost layout
        // holding the label, and neighbours are looked for there.
        if (QLayout* inner = item->layout(); inner != nullptr && find_place(inner, widget, out)) return true;
    }
    return false;
}

QWidget* form_field(QFormLayout& form, int index) {
    int row = -1;
    QFormLayout::ItemRole role{};
    form.getItemPosition(index, &row, &role);
    // Only an item in the label column has a field; a label in the field column or spanning the
    // row gets nullptr.
    return role == QFormLayout::LabelRole ? focus_target(form.itemAt(row, QFormLayout::FieldRole)) : nullptr;
}

// To the right in the label's row, else the cell below it (a label above
// its field).
QWidget* grid_field(QGridLayout& grid, int index) {
    int row = 0, column = 0, rows = 1, columns = 1;
    grid.getItemPosition(index, &row, &column, &rows, &columns);
    // The search starts past the label's span: a label at column 0 spanning 2 columns starts at
    // column 2.
    for (int c = column + columns; c < grid.columnCount(); ++c)
        if (QWidget* target = focus_target(grid.itemAtPosition(row, c))) return target;
    // Below the last row itemAtPosition returns nullptr, which focus_target passes on.
    return focus_target(grid.itemAtPosition(row + rows, column));
}

QWidget* next_in_layout(QLayout& layout, int index) {
    for (int i = index + 1; i < layout.count(); ++i)
        if (QWidget* target = focus_target(layout.itemAt(i))) return target;
    return nullptr;
}

QWidget* next_in_focus_chain(const QLabel& label) {
    const QWidget* window = label.window();
    // The focus chain is a ring, so coming back to the label ends the search.
    for (QWidget* w = label.nextInFocusChain(); w != nullptr && w != &label; w = w->nextInFocusChain()) {
        if (w->window() != window || w->isHidden()) continue;
        if (w->focusPolicy() & Qt::TabFocus) return w;
    }
    return nullptr;
}

}  // namespace

bool has_mnemonic(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        // A doubled "&" is skipped as a pair, so "R&&D" has no mnemonic while "&&&X" marks the X.
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        if (!text[i + 1].isSpace()) return true;
    }
    return false;
}

QString without_mnemonics(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An "&" before a space or at the end of the text stays. "&&&X" becomes "&X": the first
        // mark keeps the second "&", and the third gives way to the X.
        const bool marks = text[i] == '&' && i + 1 < text.size() && !text[i + 1].isSpace();
        if (marks) ++i;  // "&&" keeps its second "&", "&X" its letter
        out += text[i];
    }
    return out;
}

QWidget* label_field(const QLabel& label) {
    QWidget* parent = label.parentWidget();
    Place place;
    // The focus chain serves only labels that no layout holds. A label found in a layout with no
    // field beside it gets nullptr instead of some distant control.
    if (parent == nullptr || parent->layout() == nullptr || !find_place(parent->layout(), &label, place))
        return next_in_focus_chain(label);
    if (auto* form = qobject_cast<QFormLayout*>(place.layout)) return form_field(*form, place.index);
    if (auto* grid = qobject_cast<QGridLayout*>(place.layout)) return grid_field(*grid, place.index);
    return next_in_layout(*place.layout, place.index);
}

void bind_label_mnemonic(QLabel& label) {
    const QString text = label.text();
    if (label.buddy() != nullptr || !text.contains('&') || is_rich(label)) return;
    if (qobject_cast<QMessageBox*>(label.window()) != nullptr) return;  // a message is shown as written
    // A text set since then differs from the remembered one and is handled anew.
    if (label.property(kShownProperty).toString() == text) return;
    if (has_mnemonic(text)) {
        // With a buddy set, Qt itself hides the marks and handles the shortcut, so the text must
        // keep them.
        if (QWidget* field = label_field(label)) return label.setBuddy(field);
    } else if (!text.contains(QStringLiteral("&&"))) {
        // A text such as "a & b" has neither a mark nor a doubled "&" and needs no change.
        return;
    }
    const QString shown = without_mnemonics(text);
    label.setProperty(kShownProperty, shown);
    label.setText(shown);
}

QString painted_label_text(const QLabel& label) {
    // Without a buddy the label's text is already what it paints.
    if (is_rich(label) || label.buddy() == nullptr) return label.text();
    return without_mnemonics(label.text());
}

namespace {

// A label is bound once the showing is over: a dialog translates its texts
// when it is shown, after its labels, and the language file knows a text by
// its marks ("&X:"), so they may only go after that.
class LabelMnemonicBinder : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* label = qobject_cast<QLabel*>(watched)) {
                // The queued call runs after the current event handling; the QPointer becomes null
                // if the label is destroyed before then.
                QMetaObject::invokeMethod(
                    this,
                    [shown = QPointer<QLabel>(label)] {
                        if (shown) bind_label_mnemonic(*shown);
                    },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }
};

constexpr const char* kBinderName = "ui::LabelMnemonicBinder";

}  // namespace

void install_label_mnemonics(QCoreApplication& app) {
    // The object name makes a repeated call harmless: a second binder is not installed. The binder
    // belongs to the application and is deleted with it.
    if (app.findChild<QObject*>(kBinderName, Qt::FindDirectChildrenOnly) != nullptr) return;
    auto* binder = new LabelMnemonicBinder(&app);
    binder->setObjectName(kBinderName);
    app.installEventFilter(binder);
}

}  // namespace ui
