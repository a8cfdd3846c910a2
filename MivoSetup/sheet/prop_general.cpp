/*
 * Lays out the General page and carries its values between the controls and the settings structure
 * the sheet passes in. The constructor makes the controls, initialisation then sets up the fields
 * and ranges, and a single exchange routine serves both directions: loading shows the settings,
 * saving takes the entries back. Nothing here writes a file; the sheet saves the structure after
 * it closes with OK. Counts use a spin box that can hold a loaded value outside its range.
 */
#include "MivoSetup/sheet/prop_general.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <optional>
#include <utility>

#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/fields/smart_field.h"
#include "ui/controls/control_id.h"

namespace setup {
namespace {

// The text goes to the constructor, so this suits only controls that take a QString and a parent.
template <class Control>
Control* make(QWidget* page, int id, const char* text) {
    auto* control = new Control(QString::fromUtf8(text), page);
    ui::set_control_id(control, id);
    return control;
}

QLineEdit* field(QWidget* page, int id) {
    auto* edit = new QLineEdit(page);
    ui::set_control_id(edit, id);
    return edit;
}

// A count from the settings files may lie outside the range its spin
// buttons offer: it is shown and given back as loaded until the operator
// steps it, and only then does the range apply.
class CountSpin : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

    void Load(int value) {
        // Remembered before setValue, which clamps and redraws the text: with a range of 1 to 100,
        // a loaded 250 leaves the box at 100 while the text and Current still give 250.
        loaded_ = value;
        setValue(value);
    }
    int Current() const { return loaded_.value_or(value()); }
    // A step from outside the range lands inside it, next to the loaded value.
    void stepBy(int steps) override {
        // The loaded value is cleared first so that the new text shows the stepped number. With a
        // range of 1 to 100, one step down from a loaded 250 asks for 249, which setValue clamps
        // to 100; one step up from 0 gives 1.
        const std::optional<int> loaded = std::exchange(loaded_, std::nullopt);
        if (loaded && (*loaded < minimum() || *loaded > maximum()))
            setValue(*loaded + steps * singleStep());
        else
            QSpinBox::stepBy(steps);
    }

protected:
    StepEnabled stepEnabled() const override {
        // Outside the range only the direction that leads back to it is offered.
        if (loaded_ && *loaded_ > maximum()) return StepDownEnabled;
        if (loaded_ && *loaded_ < minimum()) return StepUpEnabled;
        return QSpinBox::stepEnabled();
    }
    QString textFromValue(int value) const override {
        // Qt also asks for the text of other numbers, such as the limits when it sizes the box;
        // those keep the normal formatting.
        if (loaded_ && value == this->value()) return QString::number(*loaded_);
        return QSpinBox::textFromValue(value);
    }

private:
    std::optional<int> loaded_;
};

// An edit that only its spin buttons change: a spin box whose text the
// operator cannot type into, answering the arrow keys.
CountSpin* spin_field(QWidget* page, int edit_id, int spin_id) {
    auto* spin = new CountSpin(page);
    spin->setGroupSeparatorShown(false);
    ui::set_control_id(spin, spin_id);
    if (auto* edit = spin->findChild<QLineEdit*>()) {
        edit->setReadOnly(true);
        ui::set_control_id(edit, edit_id);
    }
    return spin;
}

void exchange_spin(DataExchange& dx, QWidget* page, int spin_id, int& value) {
    // CountSpin has no Q_OBJECT of its own, so qobject_cast could not tell it from a plain
    // QSpinBox.
    auto* spin = dynamic_cast<CountSpin*>(ui::find_control(page, spin_id));
    if (!spin) return;
    if (dx.saving)
        value = spin->Current();
    else
        spin->Load(value);
}

}  // namespace

CPropGeneral::CPropGeneral(GeneralSettings& values, bool lathe, QWidget* parent)
    : SetupPropertyPage(kTemplateId, parent), values_(values), lathe_(lathe) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(make<QCheckBox>(this, kRunOffline, "Run &Offline (Start in Simulate Mode)"));

    auto* tools = new QGroupBox(QString(), this);
    auto* toolsGrid = new QGridLayout(tools);
    toolsGrid->addWidget(make<QLabel>(this, kShaftHeightLabel, "Tool shaft height:"), 0, 0);
    toolsGrid->addWidget(field(this, kShaftHeight), 0, 1);
    layout->addWidget(tools);

    auto* nc = new QGroupBox(QString(), this);
    auto* grid = new QGridLayout(nc);
    int row = 0;
    auto add = [&](int label_id, const char* text, QWidget* control) {
        grid->addWidget(make<QLabel>(this, label_id, text), row, 0);
        grid->addWidget(control, row++, 1);
    };
    add(1359, "Maximum subprogram depth:", spin_field(this, kMaxSubDepth, kMaxSubDepthSpin));
    add(1360, "Maximum number of subprograms:", spin_field(this, kMaxSubs, kMaxSubsSpin));
    add(1361, "Maximum arc radii deviation:", field(this, kMaxArcRadiiDif));
    add(1362, "Default L-factor:", field(this, kDefaultLFactor));
    add(1363, "Default run feedrate:", field(this, kDefaultRunFeed));
    add(kValueDispPrecLabel, "Value display precision:", spin_field(this, kValueDispPrec, kValueDispPrecSpin));
    layout->addWidget(nc);

    auto* defaults = make<QPushButton>(this, kDefaults, "Defa&ults");
    connect(defaults, &QPushButton::clicked, this, &CPropGeneral::OnDefaults);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(defaults);
    layout->addLayout(buttons);
    layout->addStretch(1);

    // The display precision is kept, not offered.
    for (int id : {kValueDispPrecLabel, kValueDispPrecSpin}) ui::find_control(this, id)->setVisible(false);
}

std::vector<int> CPropGeneral::TranslatedControls() const {
    return {kRunOffline, kValueDispPrecLabel, kShaftHeightLabel, 1356, 1359, 1360, 1361, 1362, 1363, kDefaults};
}

void CPropGeneral::OnInitDialog() {
    AddField(kDefaultLFactor, SF_EXPRESSION, 0);
    for (int id : {kDefaultRunFeed, kMaxArcRadiiDif, kShaftHeight}) AddField(id, SF_EXPRESSION | SF_LENGTH, 0);
    ui::find_control_as<QSpinBox>(this, kValueDispPrecSpin)->setRange(1, 8);
    ui::find_control_as<QSpinBox>(this, kMaxSubsSpin)->setRange(1, 100);
    ui::find_control_as<QSpinBox>(this, kMaxSubDepthSpin)->setRange(1, 100);
    SetupPropertyPage::OnInitDialog();
    // The height is hidden on a lathe, not dropped: the exchange still carries it, so it takes
    // part in saving and in Defaults.
    if (lathe_)
        for (int id : {kShaftHeight, kShaftHeightLabel}) ui::find_control(this, id)->setVisible(false);
}

void CPropGeneral::DoDataExchange(DataExchange& dx) {
    DDX_Check(dx, kRunOffline, values_.runOffline);
    ExchangeField(dx, kDefaultLFactor, values_.defaultLFactor);
    ExchangeField(dx, kDefaultRunFeed, values_.defaultRunFeed);
    ExchangeField(dx, kMaxArcRadiiDif, values_.maxArcRadiiDif);
    ExchangeField(dx, kShaftHeight, values_.shaftHeight);
    exchange_spin(dx, this, kMaxSubDepthSpin, values_.maxSubDepth);
    exchange_spin(dx, this, kMaxSubsSpin, values_.maxSubs);
    exchange_spin(dx, this, kValueDispPrecSpin, values_.valueDispPrec);
}

// The sheet marks the page as shown just before this call and takes entries only from a page so
// marked.
void CPropGeneral::OnSetActive() { ShowAllFields(); }

// Changes the structure in memory only, the hidden display precision included; after Cancel the
// sheet skips saving and the new values are lost.
void CPropGeneral::OnDefaults() {
    values_.defaultLFactor = -1.0;
    values_.runOffline = 0;
    values_.defaultRunFeed = 10.0;
    values_.maxSubs = 20;
    values_.maxSubDepth = 20;
    values_.maxArcRadiiDif = 0.002;
    values_.valueDispPrec = 4;
    values_.shaftHeight = 1.0;
    // Without this the controls would keep the old entries, and the next saving pass would put
    // them back over the defaults.
    UpdateData(false);
}

}  // namespace setup
