/*
 * Tests control ids, edit notifications, outside links and the colour well's message on real
 * widgets that are not shown. Results are collected through a callback, an installed link opener
 * or a receiving object, then compared with fixed values.
 */
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ui/controls/control_id.h"
#include "ui/controls/edit_notifier.h"
#include "ui/links/outside_link.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"
#include "ui/widgets/colour_well_button.h"

namespace {

TEST(ControlId, FoundInsideNestedGroups) {
    QWidget dialog;
    auto* group = new QGroupBox(&dialog);
    auto* edit = new QLineEdit(group);
    ui::set_control_id(edit, 1168);
    EXPECT_EQ(ui::find_control(&dialog, 1168), edit);
    EXPECT_EQ(ui::find_control_as<QLineEdit>(&dialog, 1168), edit);
    // The id exists but belongs to a QLineEdit, so asking for another type must give nullptr and
    // not a wrongly cast pointer.
    EXPECT_EQ(ui::find_control_as<QGroupBox>(&dialog, 1168), nullptr);
    EXPECT_EQ(ui::find_control(&dialog, 1), nullptr);
    EXPECT_EQ(ui::control_id(group), ui::kNoControlId);
}

TEST(EditNotifier, ReportsChangesAndFocusLossWithTheId) {
    QWidget dialog;
    auto* edit = new QLineEdit(&dialog);
    auto* unnamed = new QLineEdit(&dialog);  // no id: not reported
    ui::set_control_id(edit, 1057);
    std::vector<std::pair<unsigned, int>> seen;
    ui::EditNotifier notifier(&dialog, [&](unsigned code, int id) { seen.emplace_back(code, id); });
    notifier.watchAll();
    notifier.watchAll();  // watching twice reports once

    edit->setText("12");  // the program's own writes are changes too
    unnamed->setText("x");
    // The dialog is not shown and so cannot lose real focus; the event is sent to the field by
    // hand.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(edit, &out);

    // The whole list is compared, so a second report from the repeated watchAll or an entry for
    // `unnamed` would fail the test, as would a wrong order.
    const std::vector<std::pair<unsigned, int>> expected = {{ui::EN_CHANGE, 1057}, {ui::EN_KILLFOCUS, 1057}};
    EXPECT_EQ(seen, expected);
}

TEST(OutsideLink, OnlyWebAndMailLinksLeaveTheProgram) {
    struct Case {
        const char* url;
        bool outside;
    };
    // The last two rows have an accepted scheme but nothing after it, which is not enough to count
    // as outside.
    const Case cases[] = {
        {"http://example.com/manual.htm", true},
        {"HTTPS://example.com", true},
        {"mailto:service@example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/x", false},
        {"jog.htm", false},
        {"http://", false},
        {"mailto:", false},
    };
    std::vector<QUrl> opened;
    ui::set_outside_link_opener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    for (const Case& c : cases) {
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(ui::is_outside_link(url), c.outside) << c.url;
        // The result must agree with is_outside_link: the opener returns true, so false means that
        // the link was refused.
        EXPECT_EQ(ui::open_outside_link(url), c.outside) << c.url;
    }
    // The opener holds a reference to the local `opened`, so it has to be removed before this test
    // returns.
    ui::set_outside_link_opener({});
    // Three rows of the table are marked true; a higher count would mean that a refused link still
    // reached the opener.
    EXPECT_EQ(opened.size(), 3u);
}

class ColourTarget : public QObject {
public:
    std::vector<std::pair<ui::WParam, ui::LParam>> chosen;

protected:
    // Takes the one message it records and passes other events on, so normal QObject handling goes
    // on.
    bool event(QEvent* e) override {
        if (auto* m = ui::WindowMessage::from(e); m && m->message() == ui::UWM_COLOUR_CHOSEN) {
            chosen.emplace_back(m->wParam(), m->lParam());
            return true;
        }
        return QObject::event(e);
    }
};

TEST(ColourWellButton, AChoiceIsReportedAsTheStoredColourValue) {
    ColourTarget target;
    ui::ColourWellButton well;
    ui::set_control_id(&well, 1108);
    // The button has no parent here, so without this target the message would go nowhere.
    well.setNotifyTarget(&target);
    well.choose(QColor(0x12, 0x34, 0x56));
    well.choose(QColor());  // a cancelled dialog chooses nothing
    ASSERT_EQ(target.chosen.size(), 1u);
    EXPECT_EQ(target.chosen[0].first, 1108u);
    // Red 0x12 is the lowest byte, green 0x34 the next and blue 0x56 the third, giving 0x563412.
    EXPECT_EQ(target.chosen[0].second, 0x563412);
    EXPECT_EQ(well.colour(), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(ui::colour_from_colorref(0x563412), QColor(0x12, 0x34, 0x56));
}

}  // namespace
