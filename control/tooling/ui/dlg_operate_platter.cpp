/*
 * Builds the common widgets of the platter operate dialogs and drives their live display. The
 * constructor sets up an empty vertical layout and a timer that isn't running yet; a derived
 * constructor then fills the layout through Group, AddRow, AddGroup and AddBottomRow. Live display
 * begins in OnInitDialog and goes on with each timeout, which calls the derived Refresh. Widgets
 * are looked up again by control id, so the ids given while building must match those used when
 * refreshing.
 */
#include "control/tooling/ui/dlg_operate_platter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/controls/control_id.h"

CDlgOperatePlatter::CDlgOperatePlatter(ControlContext* ctx, QWidget* parent)
    : CDlgBase(kTemplateId, parent, ctx), ctx_(ctx) {
    setWindowTitle("Operate ATC");
    new QVBoxLayout(this);
    timer_ = new QTimer(this);
    QObject::connect(timer_, &QTimer::timeout, this, [this] { Refresh(); });
}

// Refresh is pure virtual in this class, so the first call has to wait until the derived object is
// complete. Calling it once before the timer starts fills the values at once instead of after the
// first 250 ms.
void CDlgOperatePlatter::OnInitDialog() {
    CDlgBase::OnInitDialog();
    Refresh();
    timer_->start(kTickMs);
}

QCheckBox* CDlgOperatePlatter::Box(int id) const { return ui::find_control_as<QCheckBox>(this, id); }

QString CDlgOperatePlatter::Text(int id) const {
    const auto* label = ui::find_control_as<QLabel>(this, id);
    return label ? label->text() : QString();
}

QPushButton* CDlgOperatePlatter::Button(const char* text, int id) {
    auto* b = new QPushButton(QString::fromUtf8(text), this);
    b->setAutoDefault(false);
    ui::set_control_id(b, id);
    return b;
}

QCheckBox* CDlgOperatePlatter::Indicator(const char* caption, int id) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), this);
    ui::set_control_id(box, id);
    // Mouse input and keyboard focus are both blocked while the box stays enabled, so it isn't
    // greyed out like a disabled one.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

QLabel* CDlgOperatePlatter::Value(int id) {
    auto* label = new QLabel(this);
    ui::set_control_id(label, id);
    label->setMinimumWidth(60);
    QFont big = label->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    label->setFont(big);
    return label;
}

QGroupBox* CDlgOperatePlatter::Group(const char* title, std::initializer_list<QWidget*> shown,
                                     std::initializer_list<QPushButton*> buttons, const char* valueCaption,
                                     QLabel* value) {
    auto* box = new QGroupBox(QString::fromUtf8(title), this);
    auto* grid = new QGridLayout(box);
    int row = 0;
    for (QWidget* w : shown) {
        w->setParent(box);
        grid->addWidget(w, row++, 0);
    }
    int buttonRow = 0;
    for (QPushButton* b : buttons) {
        b->setParent(box);
        grid->addWidget(b, buttonRow++, 1);
    }
    // The caption and value go below the longer column. With three indicators and two buttons, row
    // is 3 and buttonRow is 2, so the pair lands in grid row 3.
    if (value) {
        const int last = std::max(row, buttonRow);
        grid->addWidget(new QLabel(QString::fromUtf8(valueCaption ? valueCaption : ""), box), last, 0);
        value->setParent(box);
        grid->addWidget(value, last, 1);
    }
    return box;
}

void CDlgOperatePlatter::AddRow(std::initializer_list<QGroupBox*> groups) {
    auto* row = new QHBoxLayout;
    for (QGroupBox* g : groups) row->addWidget(g);
    // The cast relies on the QVBoxLayout installed by the constructor; the QLayout that layout()
    // returns has no addLayout.
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

void CDlgOperatePlatter::AddGroup(QGroupBox* group) { layout()->addWidget(group); }

void CDlgOperatePlatter::AddBottomRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    for (QPushButton* b : buttons) row->addWidget(b);
    row->addStretch(1);
    QPushButton* done = Button("Done", 1);
    done->setDefault(true);
    row->addWidget(done);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
}
