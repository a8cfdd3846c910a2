// Labels with "&" marks: bound to the field the layout puts beside them, or
// shown without the marks when there is none; rich texts and message boxes
// are left alone; the application-wide binder acts once a window is shown,
// after the window has set its texts.
#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

#include "ui/controls/label_mnemonics.h"

namespace {

TEST(LabelMnemonics, MarksOfAText) {
    struct Case {
        const char* text;
        bool marks;
        const char* painted;
    } cases[] = {
        {"&X:", true, "X:"},     {"Cu&rrent Pos", true, "Current Pos"},
        {"R&&D", false, "R&D"},  {"a & b", false, "a & b"},
        {"Feed", false, "Feed"}, {"end &", false, "end &"},
        {"&&&Y", true, "&Y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::has_mnemonic(c.text), c.marks) << c.text;
        EXPECT_EQ(ui::without_mnemonics(c.text), c.painted) << c.text;
    }
}

// A dialog of two fields placed by one kind of layout; `label` is the one
// whose field is looked for, `field` the one it must reach.
struct Sample {
    QWidget window;
    QLabel* label = nullptr;
    QWidget* field = nullptr;
};

void form_row(Sample& s) {
    auto* form = new QFormLayout(&s.window);
    form->addRow(new QLabel("&Other:", &s.window), new QLineEdit(&s.window));
    s.label = new QLabel("&Feed:", &s.window);
    s.field = new QLineEdit(&s.window);
    form->addRow(s.label, s.field);  // a label widget gets no buddy from the form
}

void grid_left_of_field(Sample& s) {
    auto* grid = new QGridLayout(&s.window);
    // The fields made first: creation order is not what counts.
    auto* y = new QLineEdit(&s.window);
    s.field = new QLineEdit(&s.window);
    s.label = new QLabel("&X:", &s.window);
    grid->addWidget(new QLabel("&Y:", &s.window), 1, 0);
    grid->addWidget(y, 1, 1);
    grid->addWidget(s.label, 0, 0);
    grid->addWidget(s.field, 0, 1);
}

void grid_above_field(Sample& s) {
    auto* grid = new QGridLayout(&s.window);
    s.label = new QLabel("&Length (X):", &s.window);
    s.field = new QLineEdit(&s.window);
    grid->addWidget(s.label, 0, 0);
    grid->addWidget(s.field, 1, 0);
}

void box_past_a_hidden_and_a_plain_label(Sample& s) {
    auto* box = new QVBoxLayout(&s.window);
    s.label = new QLabel("&System:", &s.window);
    auto* hidden = new QLineEdit(&s.window);
    hidden->hide();
    s.field = new QPushButton("Go", &s.window);
    box->addWidget(s.label);
    box->addWidget(new QLabel("(note)", &s.window));
    box->addWidget(hidden);
    auto* inner = new QVBoxLayout;
    inner->addWidget(s.field);
    box->addLayout(inner);
}

TEST(LabelMnemonics, TheFieldBesideTheLabelInItsLayout) {
    const std::pair<const char*, std::function<void(Sample&)>> cases[] = {
        {"form row", form_row},
        {"grid, field to the right", grid_left_of_field},
        {"grid, field below", grid_above_field},
        {"box, past what takes no focus", box_past_a_hidden_and_a_plain_label},
    };
    for (const auto& [name, build] : cases) {
        Sample s;
        build(s);
        EXPECT_EQ(ui::label_field(*s.label), s.field) << name;
        ui::bind_label_mnemonic(*s.label);
        EXPECT_EQ(s.label->buddy(), s.field) << name;
        EXPECT_FALSE(ui::painted_label_text(*s.label).contains('&')) << name;
    }
}

TEST(LabelMnemonics, ALabelWithoutFieldShowsItsTextWithoutMarks) {
    QWidget window;
    auto* box = new QVBoxLayout(&window);
    auto* alone = new QLabel("&Stock", &window);
    auto* doubled = new QLabel("R&&D", &window);
    box->addWidget(alone);
    box->addWidget(doubled);
    for (int twice = 0; twice < 2; ++twice) {  // shown again: "R&D" keeps its "&"
        ui::bind_label_mnemonic(*alone);
        ui::bind_label_mnemonic(*doubled);
    }
    EXPECT_EQ(ui::painted_label_text(*alone), "Stock");
    EXPECT_EQ(ui::painted_label_text(*doubled), "R&D");
    EXPECT_EQ(alone->buddy(), nullptr);
}

TEST(LabelMnemonics, RichTextsAndMessagesStayAsWritten) {
    QWidget window;
    auto* box = new QVBoxLayout(&window);
    auto* rich = new QLabel("<b>Tom &amp; Jerry</b>", &window);
    box->addWidget(rich);
    box->addWidget(new QLineEdit(&window));
    ui::bind_label_mnemonic(*rich);
    EXPECT_EQ(rich->buddy(), nullptr);
    EXPECT_EQ(rich->text(), "<b>Tom &amp; Jerry</b>");

    QMessageBox message(QMessageBox::Information, "t", "Save &Exit", QMessageBox::Ok);
    for (QLabel* label : message.findChildren<QLabel*>()) ui::bind_label_mnemonic(*label);
    bool found = false;
    for (QLabel* label : message.findChildren<QLabel*>()) found = found || label->text() == "Save &Exit";
    EXPECT_TRUE(found);
}

TEST(LabelMnemonics, TheInstalledBinderActsAfterTheWindowSetItsTexts) {
    ui::install_label_mnemonics(*qApp);
    ui::install_label_mnemonics(*qApp);  // once is enough; twice does no harm
    QWidget window;
    auto* form = new QFormLayout(&window);
    auto* label = new QLabel("", &window);  // its text comes when the window shows (a translation)
    auto* field = new QLineEdit(&window);
    form->addRow(label, field);
    auto* alone = new QLabel("&Stock", &window);
    form->addRow(alone);
    window.show();
    label->setText("&Vorschub:");
    EXPECT_EQ(alone->text(), "&Stock");  // the language file still finds it by its marks
    QApplication::processEvents();
    EXPECT_EQ(label->buddy(), field);
    EXPECT_EQ(alone->text(), "Stock");
}

}  // namespace
