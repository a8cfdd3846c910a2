/*
 * Drives the panel buttons and small indicator widgets directly and reads back what they report or
 * would draw. For the two momentary buttons, synthetic mouse events go through mouse() to the
 * widget, and a MessageRecorder as parent window collects what the button sends; the expected
 * lists fix both the content and the order of those messages. The typed fixture runs the same
 * cases on both button classes. The other tests ask the widgets for computed results such as a
 * picture, a colour or a filled width. The link test replaces a shared opener function and has to
 * put it back.
 */
#include <QApplication>
#include <QMouseEvent>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

#include "control/panels/buttons/indicators.h"
#include "control/panels/buttons/jog_btn.h"
#include "control/panels/buttons/list_and_links.h"
#include "control/panels/buttons/od_check_box.h"
#include "control/panels/tests/message_recorder.h"
#include "ui/links/outside_link.h"
#include "ui/messages/message_ids.h"

namespace {

using panels_testing::Message;
using panels_testing::MessageRecorder;

// Builds one left-button event and delivers it with sendEvent, which returns after the widget has
// handled it, so the messages can be checked at once. Qt keeps two facts apart: the button that
// caused the event, which is NoButton for a move, and the buttons held after it. That is why a
// press passes LeftButton as held and a release passes NoButton.
void mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

void press(QWidget* b, QPoint at = {5, 5}) { mouse(b, QEvent::MouseButtonPress, at, Qt::LeftButton); }
void move(QWidget* b, QPoint at) { mouse(b, QEvent::MouseMove, at, Qt::LeftButton); }
void release(QWidget* b, QPoint at = {5, 5}) { mouse(b, QEvent::MouseButtonRelease, at, Qt::NoButton); }

// A press report carries the control id and 1 for down or 0 for up. A click comes as WM_COMMAND
// instead, with the id and BN_CLICKED packed into one parameter.
const Message kPressed{ui::UWM_BUTTON_PRESSED, 1300, 1};
const Message kReleased{ui::UWM_BUTTON_PRESSED, 1300, 0};
const Message kClick{ui::WM_COMMAND, ui::make_wparam(1300, ui::BN_CLICKED), 0};

// Both momentary buttons, built the way a panel builds them.
template <class Button>
Button* make_button(QWidget* parent);

template <>
CJogBtn* make_button<CJogBtn>(QWidget* parent) {
    auto* b = new CJogBtn(parent);
    // The picture is null and gives no size, so the button is sized by hand. (5, 5) is then inside
    // the 20 x 20 face and (50, 5) outside.
    b->Attach(1300, QImage());
    b->resize(20, 20);
    return b;
}

template <>
CODCheckBox* make_button<CODCheckBox>(QWidget* parent) {
    auto* b = new CODCheckBox(parent);
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    // ODS_REPORT_PRESS is needed for the shared tests: without it the box sends clicks but no
    // press reports. The size comes from the 20 x 20 picture, so no resize() follows.
    b->AttachBitmaps(1300, picture, QImage(), QImage(), ODS_REPORT_PRESS);
    return b;
}

template <class Button>
class MomentaryButtonTest : public ::testing::Test {
protected:
    // Must be declared before the button, whose initialiser takes its address. As the Qt parent it
    // also deletes the button.
    MessageRecorder parent;
    Button* button = make_button<Button>(&parent);
    int clicks = 0;
    void SetUp() override {
        QObject::connect(button, &QAbstractButton::clicked, [this] { ++clicks; });
        parent.show();
    }
};

using MomentaryButtons = ::testing::Types<CJogBtn, CODCheckBox>;
TYPED_TEST_SUITE(MomentaryButtonTest, MomentaryButtons);

TYPED_TEST(MomentaryButtonTest, SlidingOffReleasesAndComingBackPressesAgain) {
    press(this->button);
    move(this->button, {50, 5});
    move(this->button, {60, 5});  // still outside: nothing new
    move(this->button, {6, 6});
    // Letting go inside sends the click before the release report, so a receiver sees the command
    // while the button still counts as pressed.
    release(this->button);
    const std::vector<Message> expected = {kPressed, kReleased, kPressed, kClick, kReleased};
    EXPECT_EQ(this->parent.messages, expected);
    EXPECT_EQ(this->clicks, 1);
    EXPECT_FALSE(this->button->isDown());
}

TYPED_TEST(MomentaryButtonTest, ReleasingOutsideIsNoClick) {
    press(this->button);
    move(this->button, {50, 50});
    // The move has already sent the release report, so letting go out here adds neither a message
    // nor a click.
    release(this->button, {50, 50});
    const std::vector<Message> expected = {kPressed, kReleased};
    EXPECT_EQ(this->parent.messages, expected);
    EXPECT_EQ(this->clicks, 0);
}

TYPED_TEST(MomentaryButtonTest, HidingAHeldButtonReleasesIt) {
    press(this->button);
    this->button->hide();  // a jog must not run on with its button gone
    const std::vector<Message> expected = {kPressed, kReleased};
    EXPECT_EQ(this->parent.messages, expected);
    // The hold ended with the hiding, so the late mouse release must not send a second report.
    release(this->button);
    EXPECT_EQ(this->parent.messages.size(), 2u);
}

// SetPressed returns 1 when it changed the state and 0 when it did not, and a report goes out on a
// change: three calls, two messages.
TYPED_TEST(MomentaryButtonTest, SettingTheSameStateAgainReportsNothing) {
    EXPECT_EQ(this->button->SetPressed(1), 1);
    EXPECT_EQ(this->button->SetPressed(1), 0);
    EXPECT_EQ(this->button->SetPressed(0), 1);
    const std::vector<Message> expected = {kPressed, kReleased};
    EXPECT_EQ(this->parent.messages, expected);
}

TEST(ODCheckBox, WithoutTheReportStyleOnlyClicksAreSent) {
    MessageRecorder parent;
    auto* box = new CODCheckBox(&parent);
    box->AttachBitmaps(1300, QImage(), QImage(), QImage(), 0);
    box->resize(20, 20);
    press(box);
    release(box);
    EXPECT_EQ(parent.messages, std::vector<Message>{kClick});
}

TEST(ODCheckBox, PictureFollowsPressedAndLitStates) {
    auto picture = [](QColor c) {
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(c);
        return image;
    };
    CODCheckBox box;
    box.AttachBitmaps(7, picture(Qt::gray), picture(Qt::black), picture(Qt::yellow), 0);
    EXPECT_EQ(box.size(), QSize(16, 12));  // sized to the normal picture
    EXPECT_EQ(box.CurrentImage().pixelColor(0, 0), QColor(Qt::gray));
    box.SetChecked(1);
    EXPECT_EQ(box.CurrentImage().pixelColor(0, 0), QColor(Qt::yellow));
    // The box is still checked here, so this shows that the pressed picture wins over the lit one.
    box.SetPressed(1);
    EXPECT_EQ(box.CurrentImage().pixelColor(0, 0), QColor(Qt::black));

    CODCheckBox stretched;
    stretched.resize(40, 40);
    stretched.AttachBitmaps(8, picture(Qt::gray), QImage(), QImage(), ODS_STRETCH);
    EXPECT_EQ(stretched.size(), QSize(40, 40));
}

TEST(JogButton, SmallButtonStretchesItsPicture) {
    QImage arrow(18, 18, QImage::Format_RGB32);
    arrow.fill(Qt::red);
    CJogBtn jog;
    jog.Attach(1, arrow);
    // The 18 x 18 picture does not fit into 16 x 16 and is scaled into the face, which puts red at
    // (3, 3). At 30 x 30 it keeps its size with a margin of (30 - 18) / 2 = 6, so (3, 3) stays
    // grey.
    jog.resize(16, 16);
    const QImage face = jog.Render();
    EXPECT_EQ(face.pixelColor(0, 0), QColor(192, 192, 192));  // corners are left out of the outline
    EXPECT_EQ(face.pixelColor(1, 0), QColor(Qt::black));
    EXPECT_EQ(face.pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(face.pixelColor(3, 3), QColor(Qt::red));

    jog.resize(30, 30);
    const QImage large = jog.Render();
    EXPECT_EQ(large.pixelColor(15, 15), QColor(Qt::red));
    EXPECT_EQ(large.pixelColor(3, 3), QColor(192, 192, 192));  // copied 18 x 18, centred
    jog.SetHighlight(1);
    EXPECT_EQ(jog.Render().pixelColor(15, 15), QColor(0, 255, 255));  // inverted
}

TEST(Gauge, PositionStaysWithinTheRange) {
    CDXNGauge gauge;
    struct Case {
        int position;
        int kept;
        int filledOf200;
    };
    // Positions are clamped to 0 and the starting range of 100 before the fill is computed: 33 of
    // 100 over a width of 200 gives 66, and 150 is kept as 100 and fills all 200.
    const Case cases[] = {{50, 50, 100}, {150, 100, 200}, {-5, 0, 0}, {33, 33, 66}};
    for (const Case& c : cases) {
        gauge.SetPos(c.position);
        EXPECT_EQ(gauge.Pos(), c.kept);
        EXPECT_EQ(gauge.FilledWidth(200), c.filledOf200);
    }
    // An empty range must give an empty bar and not a division by zero.
    gauge.SetRange(0);
    EXPECT_EQ(gauge.FilledWidth(200), 0);
}

TEST(CustomLabel, StyleChoosesColoursAndAlignment) {
    CCustomLabel label;
    label.SubclassDlgItem(9, CLS_SUNKEN | CLS_RIGHT);
    label.SetColors(Qt::yellow, Qt::red);
    EXPECT_EQ(label.BackgroundColour(), label.palette().color(QPalette::Button));  // own colours not asked for
    EXPECT_TRUE(label.TextAlignment() & Qt::AlignRight);
    // The colours set earlier were kept while unused; the new style flags alone bring them into
    // effect.
    label.SetStyleFlags(CLS_CENTER | CLS_OWN_COLOURS | CLS_WINDOW_BACK);
    EXPECT_EQ(label.BackgroundColour(), QColor(Qt::yellow));
    EXPECT_EQ(label.TextColour(), QColor(Qt::red));
    EXPECT_TRUE(label.TextAlignment() & Qt::AlignHCenter);
    // An invalid background colour means none was chosen, so CLS_WINDOW_BACK decides and the
    // palette's Base colour is used.
    label.SetColors(QColor(), Qt::red);
    EXPECT_EQ(label.BackgroundColour(), label.palette().color(QPalette::Base));
}

TEST(ListControl, SelectionIsReportedByRow) {
    CMyListControl list;
    list.setColumnCount(2);
    // Constructing an item with the list as parent appends it and hands it over to the list. Rows
    // count from 0, so 7 is beyond the last row, 2.
    for (const char* name : {"T1", "T2", "T3"}) new QTreeWidgetItem(&list, QStringList{name, "0.5"});
    EXPECT_EQ(list.GetSelectedItem(), -1);
    EXPECT_TRUE(list.SelectItem(1));
    EXPECT_EQ(list.GetSelectedItem(), 1);
    EXPECT_FALSE(list.SelectItem(7));
    EXPECT_EQ(list.GetSelectedItem(), 1);
}

TEST(StaticLink, OnlySafeLinksOpenAndTurnVisited) {
    std::vector<QUrl> opened;
    // The opener records addresses and reports success. It holds a reference to the local vector,
    // so it must be replaced before the test returns. The later check for a single entry also
    // proves that the refused file address did not get this far.
    ui::set_outside_link_opener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    CStaticLink refused("file:///etc/passwd");
    EXPECT_FALSE(refused.Open());
    EXPECT_EQ(refused.LinkColour(), CStaticLink::kUnvisited);

    CStaticLink fromText;
    // A link built without an address takes its label text as the address.
    fromText.setText("https://example.com/manual");
    EXPECT_TRUE(fromText.Open());
    EXPECT_EQ(fromText.LinkColour(), CStaticLink::kVisited);
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl("https://example.com/manual")});

    // With an opener that reports failure, Open() returns false and the colour stays unvisited: an
    // attempt alone does not mark a link as visited.
    ui::set_outside_link_opener([](const QUrl&) { return false; });
    CStaticLink failing("mailto:service@example.com");
    EXPECT_FALSE(failing.Open());
    EXPECT_EQ(failing.LinkColour(), CStaticLink::kUnvisited);
    ui::set_outside_link_opener({});
}

}  // namespace
