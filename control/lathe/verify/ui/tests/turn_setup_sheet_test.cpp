/*
 * Drives the lathe's set-up sheet as an operator would and checks what reaches the player's
 * settings and the shared colours. Run opens the sheet on the fixture's player, lets a test's
 * function work on it and then accepts or rejects it. Its result tells the outcomes apart: 0 for
 * Cancel, 1 for an OK that needs no new picture, 2 for an OK that does. Enter does the typing,
 * including the loss of focus on which a field takes its text. The colours are shared by the whole
 * process, so SetUp puts them back before a test starts.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <fstream>

#include "control/kernel/core/control_context.h"
#include "control/lathe/verify/ui/turn_setup_sheet.h"
#include "control/lathe/verify/ui/turn_verify_commands.h"
#include "control/services/language/language_file.h"
#include "control/services/testing/recording_presenter.h"
#include "control/verify/tests/recorder_test_support.h"
#include "platform/profile/profile.h"
#include "ui/widgets/colour_well_button.h"

namespace lathe_verify {
namespace {

// Gives the player a client area of fixed size without a real window; requests to repaint are
// dropped.
struct SheetWindow : verify::PlayerWindow {
    int ClientWidth() const override { return 400; }
    int ClientHeight() const override { return 200; }
    void Invalidate(int, int, int, int) override {}
};

class TurnSetupSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_turn_verify_strings();
        // Tests change these shared colours, so the defaults are put back here rather than relied
        // upon.
        turn_colours() = TurnColours{};
        // An empty pause keeps the player from holding up a test.
        player.pause = [](int) {};
        ASSERT_EQ(player.Open(&window), 1);
    }
    // Runs the sheet, shown as the operator sees it; `edit` works on it,
    // then OK (or Cancel).
    int Run(const std::function<void(CDlgTurnVerSetup&)>& edit, bool ok = true, bool lockedStock = false) {
        // The function passed here takes the place of the dialog's modal loop: it does the
        // operator's work at once and returns the code that OK or Cancel would give, so no test
        // waits for input.
        return run_turn_setup(
            nullptr, player, lock, lockedStock,
            [&](CDlgTurnVerSetup& sheet) {
                sheet.show();
                // Copied while the sheet exists, since a test looks at it after Run has returned.
                title = sheet.windowTitle();
                edit(sheet);
                return ok ? QDialog::Accepted : QDialog::Rejected;
            },
            &ctx);
    }
    // The text box of a length field.
    static QLineEdit* EditOf(QWidget* field) {
        // A field may be a line edit itself or a widget that holds one; both kinds are accepted. A
        // field with neither gives null, which the callers do not expect.
        auto* edit = qobject_cast<QLineEdit*>(field);
        return edit ? edit : field->findChild<QLineEdit*>();
    }
    static QString Shown(QWidget* field) { return EditOf(field)->text(); }
    // The operator brings the field's page to the front, types `text` over
    // the field's contents and leaves the field.
    static void Enter(CDlgTurnVerSetup& sheet, QWidget* field, const char* text) {
        // The page that holds the field is found by ancestry, so callers need not know on which
        // tab a field sits.
        for (int i = 0; i < sheet.Pages()->count(); ++i)
            if (sheet.Pages()->widget(i)->isAncestorOf(field)) sheet.Pages()->setCurrentIndex(i);
        QLineEdit* edit = EditOf(field);
        // With everything selected the first key replaces the old contents. An empty `text` sends
        // no keys, so the contents stay and the call amounts to a visit without an edit.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        // The event goes straight to the field, so leaving it does not depend on which window is
        // active. sendEvent returns after the field has handled it, and the caller can read the
        // result at once.
        QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field, &left);
    }

    // Declared before the player, which is opened on its address, so that it is destroyed after
    // the player.
    SheetWindow window;
    CTurnSolidPlayer player;
    std::mutex lock;
    QString title;
    ControlContext ctx;
};

// Speed and Auto Refresh affect how a replay is shown and not the picture itself, hence the result
// 1 although both were changed.
TEST_F(TurnSetupSheetTest, OnlySpeedAndAutoRefreshAcceptWithoutRebuilding) {
    const int result = Run([](CDlgTurnVerSetup& sheet) {
        EXPECT_EQ(sheet.Pages()->tabText(0), "Display");
        EXPECT_EQ(sheet.Pages()->tabText(1), "Tool Position");
        EXPECT_EQ(sheet.Pages()->tabText(2), "Stock");
        sheet.Speed()->setValue(40);
        sheet.AutoRefresh()->setChecked(false);
    });
    EXPECT_EQ(title, "Verify Setup");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(player.Setup().updateSpeed, 40);
    EXPECT_FALSE(player.Setup().autoRefresh);
    // The sheet edits the speed alone, but the steps derived from it must follow, or the player
    // would go on at the old pace.
    EXPECT_EQ(player.Setup().stepsPerShow, speed_step(40).steps) << "steps and pause recomputed";
}

TEST_F(TurnSetupSheetTest, ChangesThatRebuildThePicture) {
    struct Case {
        const char* what;
        std::function<void(CDlgTurnVerSetup&)> edit;
    };
    // One edit for each kind of change that makes the picture out of date; each must give 2 by
    // itself.
    const Case cases[] = {
        {"stock origin", [](CDlgTurnVerSetup& s) { Enter(s, s.OriginZ(), "2"); }},
        {"stock length", [](CDlgTurnVerSetup& s) { Enter(s, s.Length(), "3"); }},
        {"chuck shown", [](CDlgTurnVerSetup& s) { s.ShowChuck()->setChecked(false); }},
        {"tool position", [](CDlgTurnVerSetup& s) { Enter(s, s.ToolZ(), "1.5"); }},
        {"tool side", [](CDlgTurnVerSetup& s) { s.AboveStock()->setChecked(true); }},
        {"colour", [](CDlgTurnVerSetup& s) { s.SetColour(1, 0x00FF00); }},
        {"pan", [](CDlgTurnVerSetup& s) { s.PanPreview(1, 0); }},
    };
    for (const Case& c : cases) {
        // Fresh settings for each case keep one edit from hiding the next: typing a value that is
        // already stored would change nothing.
        player.Setup() = TurnVerifySetupSolid{};
        EXPECT_EQ(Run(c.edit), 2) << c.what;
    }
    // The same origin edit once more from the defaults, this time for the stored value: a typed 2
    // is kept as -2.
    player.Setup() = TurnVerifySetupSolid{};
    Run([](CDlgTurnVerSetup& s) { Enter(s, s.OriginZ(), "2"); });
    EXPECT_DOUBLE_EQ(player.Setup().stockOrigin[0], -2) << "the origin field shows StockOrigin negated";
}

TEST_F(TurnSetupSheetTest, CancelPutsColoursAndTheWorldWindowBack) {
    // A copy, not a reference, because the sheet works on the player's own settings.
    const TurnVerifySetupSolid before = player.Setup();
    const int result = Run(
        [](CDlgTurnVerSetup& sheet) {
            // Colours go straight into the shared set while the sheet is open, so Cancel has to
            // put them back; leaving the settings unwritten would not be enough.
            sheet.SetColour(0, 0x000000);
            sheet.SetColour(2, 0x0000FF);
            EXPECT_EQ(turn_colours().background, 0x000000u) << "a colour applies at once";
            // A pan followed by a zoom moves both corners of the window, so the two corner values
            // checked below would show a restore that was left out.
            sheet.PanPreview(0, 1);
            sheet.ZoomPreview(TurnVerifyEngine::kZoomIn);
        },
        false);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(turn_colours().background, TurnColours{}.background);
    EXPECT_EQ(turn_colours().tool, TurnColours{}.tool);
    EXPECT_DOUBLE_EQ(player.Setup().viewMin[1], before.viewMin[1]);
    EXPECT_DOUBLE_EQ(player.Setup().viewMax[0], before.viewMax[0]);
}

TEST_F(TurnSetupSheetTest, AllShowsTheStockATenthLargerAboutItsCentre) {
    Run([](CDlgTurnVerSetup& sheet) { sheet.ZoomAll(); });
    const TurnVerifySetupSolid& s = player.Setup();
    // The stock's origin is the middle of one end face: the box runs from there along Z by the
    // length and half the diameter to either side in X.
    const Box stock{s.stockOrigin[0], s.stockOrigin[1] - s.stockDims[1] / 2, s.stockOrigin[0] + s.stockDims[0],
                    s.stockOrigin[1] + s.stockDims[1] / 2};
    EXPECT_NEAR((s.viewMin[0] + s.viewMax[0]) / 2, (stock.min_x + stock.max_x) / 2, 1e-9);
    EXPECT_NEAR((s.viewMin[1] + s.viewMax[1]) / 2, 0, 1e-9);
    // 1.1 times the stock's length, and the little more the preview's aspect adds.
    EXPECT_GE(s.viewMax[0] - s.viewMin[0], 1.1 * s.stockDims[0] - 1e-9);
    // The preview's shape may widen the window beyond the tenth, but by less than 3 percent: a
    // stock 2 long must show between 2.2 and 2.266.
    EXPECT_LT(s.viewMax[0] - s.viewMin[0], 1.1 * s.stockDims[0] * 1.03);
    EXPECT_GE(s.viewMax[1] - s.viewMin[1], 1.1 * s.stockDims[1] - 1e-9);
}

TEST_F(TurnSetupSheetTest, DraggingThePreviewPansAndEscapePutsItBack) {
    // The operator drags the picture 40 pixels to the right, then lets go
    // or presses Escape.
    const auto drag = [](bool escape) {
        // The outer call picks the ending and returns the function that Run will call on the
        // sheet, so `escape` is captured by value.
        return [escape](CDlgTurnVerSetup& sheet) {
            CVerPreviewButton* preview = sheet.Preview();
            const auto send = [preview](QEvent::Type type, QPoint at) {
                // The button states follow a real drag: the left button counts as held during
                // press and move and as up in the release.
                QMouseEvent e(type, QPointF(at), preview->mapToGlobal(QPointF(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(preview, &e);
            };
            send(QEvent::MouseButtonPress, QPoint(100, 80));
            send(QEvent::MouseMove, QPoint(140, 80));
            if (escape) {
                // Escape arrives while the button is still held, and no release follows; the drag
                // has to end on the key alone.
                QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(preview, &key);
            } else {
                send(QEvent::MouseButtonRelease, QPoint(140, 80));
            }
        };
    };
    const TurnVerifySetupSolid before = player.Setup();
    Run(drag(false));
    const double moved = player.Setup().viewMin[0] - before.viewMin[0];
    // The world window moves against the mouse: for the picture to go right, smaller Z values must
    // come into view.
    EXPECT_LT(moved, 0) << "the picture follows the mouse: the window moves left";
    // Both edges move by the same amount, so the drag pans without changing the scale.
    EXPECT_NEAR(player.Setup().viewMax[0] - before.viewMax[0], moved, 1e-9);
    EXPECT_NEAR(player.Setup().viewMin[1], before.viewMin[1], 1e-9) << "no vertical movement";
    // The first drag was accepted and stored, so the start is put back before the Escape case.
    player.Setup() = before;
    EXPECT_EQ(Run(drag(true)), 1) << "a drag taken back leaves nothing to rebuild";
    EXPECT_DOUBLE_EQ(player.Setup().viewMin[0], before.viewMin[0]) << "Escape puts the window back";
    EXPECT_DOUBLE_EQ(player.Setup().viewMax[0], before.viewMax[0]);
}

TEST_F(TurnSetupSheetTest, TheStockIsReadOnlyInTheLockedEdition) {
    // Both editions are run, so the test also shows that the fields can be edited when the stock
    // is not locked.
    for (const bool locked : {false, true}) {
        Run(
            [locked](CDlgTurnVerSetup& sheet) {
                for (QLineEdit* field : {sheet.Length(), sheet.Diameter(), sheet.OriginZ(), sheet.OriginX()})
                    EXPECT_EQ(field->isReadOnly(), locked);
                EXPECT_FALSE(sheet.ToolZ()->isReadOnly()) << "the tool position is not the stock";
            },
            true, locked);
    }
}

// A user whose numbers have a comma still types and reads the lengths with
// a point, as in every other field of the program.
TEST_F(TurnSetupSheetTest, LengthsTakeAPointWhateverTheUsersLocale) {
    // A default-constructed QLocale is the default in force, kept here to be put back at the end.
    const QLocale saved;
    // Set before Run creates the sheet, because widgets and validators pick up the default locale
    // when they are made.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Run([](CDlgTurnVerSetup& sheet) {
        Enter(sheet, sheet.Length(), "2.5");
        EXPECT_EQ(Shown(sheet.Length()), "2.5");
    });
    EXPECT_EQ(player.Setup().stockDims[0], 2.5);
    // The checks above are EXPECTs, which do not leave the test, so this line is reached even when
    // one fails and later tests do not run with the German locale.
    QLocale::setDefault(saved);
}

// Values set elsewhere (Setup Machine, the profile) that the fields cannot
// show or take as they are: OK must leave every one the operator did not edit
// exactly as it was, in either edition.
TEST_F(TurnSetupSheetTest, OkKeepsEveryValueTheOperatorDidNotEdit) {
    struct Case {
        const char* what;
        bool locked;
        std::function<void(CDlgTurnVerSetup&)> edit;
        int result;
        double length;  // the stock length afterwards
    };
    // More decimals than the fields show. If OK wrote back the displayed text, the stored length
    // would come out rounded and the exact comparison below would fail.
    const double kOddLength = 1.23456789;
    const Case cases[] = {
        {"only the speed", false, [](CDlgTurnVerSetup& s) { s.Speed()->setValue(40); }, 1, kOddLength},
        {"only the speed, locked edition", true, [](CDlgTurnVerSetup& s) { s.Speed()->setValue(40); }, 1, kOddLength},
        {"every field visited, none typed in", false,
         [](CDlgTurnVerSetup& s) {
             // Select and leave without typing, on all six fields: losing the focus must not by
             // itself count as an edit.
             for (QWidget* field : {s.Length(), s.Diameter(), s.OriginZ(), s.OriginX(), s.ToolZ(), s.ToolX()})
                 Enter(s, field, "");
         },
         1, kOddLength},
        {"a text put into the read-only length, locked edition", true,
         [](CDlgTurnVerSetup& s) {
             Enter(s, s.Length(), "");
             // Read-only stops the user's keys but not setText, so this puts a text into the field
             // that OK must still ignore.
             EditOf(s.Length())->setText("3");
             QFocusEvent left(QEvent::FocusOut);
             QApplication::sendEvent(s.Length(), &left);
         },
         1, kOddLength},
        {"the length typed: only the length goes over", false, [](CDlgTurnVerSetup& s) { Enter(s, s.Length(), "3"); },
         2, 3},
        {"the length typed and OK pressed inside the field", false,
         [](CDlgTurnVerSetup& s) {
             // No focus loss is sent here: the text is still being edited when OK comes, and the
             // sheet has to take it over itself.
             s.Pages()->setCurrentIndex(CDlgTurnVerSetup::kStock);
             EditOf(s.Length())->selectAll();
             QTest::keyClicks(EditOf(s.Length()), "3");
         },
         2, 3},
    };
    for (const Case& c : cases) {
        // A reference to the player's settings, so the values below are in place before the sheet
        // opens.
        TurnVerifySetupSolid& s = player.Setup();
        s = TurnVerifySetupSolid{};
        s.stockDims[0] = kOddLength;
        s.stockDims[1] = 6;          // wider than the field's 4
        s.stockOrigin[0] = -15;      // beyond the field's 10
        s.stockOrigin[1] = 0.00004;  // below the fields' decimals
        s.initToolPos[0] = 150;
        s.initToolPos[1] = 0.654321;
        EXPECT_EQ(Run(c.edit, true, c.locked), c.result) << c.what;
        const TurnVerifySetupSolid& after = player.Setup();
        // Compared exactly, as a tolerance would accept a value that went through the field's
        // rounding.
        EXPECT_EQ(after.stockDims[0], c.length) << c.what;
        EXPECT_EQ(after.stockDims[1], 6) << c.what;
        EXPECT_EQ(after.stockOrigin[0], -15) << c.what;
        EXPECT_EQ(after.stockOrigin[1], 0.00004) << c.what;
        EXPECT_EQ(after.initToolPos[0], 150) << c.what;
        EXPECT_EQ(after.initToolPos[1], 0.654321) << c.what;
    }
}

// An entry outside a field's range is not dropped key by key: the field
// takes the nearest limit and shows it. The tool position has the program's
// default range.
TEST_F(TurnSetupSheetTest, EntriesOutsideTheRangeTakeTheNearestLimit) {
    struct Case {
        const char* typed;
        // Functions that capture nothing convert to this plain pointer; the field has to be looked
        // up anew for the sheet that each case opens.
        QWidget* (*field)(CDlgTurnVerSetup&);
        const char* shown;
    };
    // The 2*3 is worked out to 6 before the limit of 4 applies. The 150 passes unchanged, since
    // the tool position has a wider range than the stock fields.
    const Case cases[] = {
        {"13", [](CDlgTurnVerSetup& s) -> QWidget* { return s.Length(); }, "12"},
        {"0.05", [](CDlgTurnVerSetup& s) -> QWidget* { return s.Length(); }, "0.1"},
        {"2*3", [](CDlgTurnVerSetup& s) -> QWidget* { return s.Diameter(); }, "4"},
        {"-15", [](CDlgTurnVerSetup& s) -> QWidget* { return s.OriginZ(); }, "-10"},
        {"150", [](CDlgTurnVerSetup& s) -> QWidget* { return s.ToolZ(); }, "150"},
    };
    for (const Case& c : cases) {
        player.Setup() = TurnVerifySetupSolid{};
        Run([&c](CDlgTurnVerSetup& sheet) {
            Enter(sheet, c.field(sheet), c.typed);
            // Read inside the sheet, so the limit is seen to apply when the field is left and not
            // first at OK.
            EXPECT_EQ(Shown(c.field(sheet)), c.shown) << c.typed;
        });
    }
    // The second pass follows the limited values into the settings. The origin shown as -10 is
    // stored as 10, because that field shows the negated value.
    player.Setup() = TurnVerifySetupSolid{};
    Run([](CDlgTurnVerSetup& sheet) {
        Enter(sheet, sheet.Length(), "13");
        Enter(sheet, sheet.OriginZ(), "-15");
        Enter(sheet, sheet.ToolZ(), "150");
    });
    EXPECT_EQ(player.Setup().stockDims[0], 12);
    EXPECT_EQ(player.Setup().stockOrigin[0], 10);
    EXPECT_EQ(player.Setup().initToolPos[0], 150);
}

// The limits stay in inches; the operator of a metric machine reads and
// types millimetres.
TEST_F(TurnSetupSheetTest, AMetricMachineShowsAndTakesMillimetres) {
    // Set before Run, which hands this context to the sheet.
    ctx.metric = 1;
    player.Setup().stockDims[0] = 2;
    player.Setup().initToolPos[0] = 0.5;
    Run([](CDlgTurnVerSetup& sheet) {
        sheet.Pages()->setCurrentIndex(CDlgTurnVerSetup::kStock);
        // The stored 2 inches times 25.4.
        EXPECT_EQ(Shown(sheet.Length()), "50.8");
        sheet.Pages()->setCurrentIndex(CDlgTurnVerSetup::kToolPosition);
        EXPECT_EQ(Shown(sheet.ToolZ()), "12.7");
        Enter(sheet, sheet.Diameter(), "50.8");
        Enter(sheet, sheet.Length(), "330.2");  // 13 inches
        // 330.2 mm are 13 inches, over the limit of 12, so the field goes back to 12 * 25.4 =
        // 304.8.
        EXPECT_EQ(Shown(sheet.Length()), "304.8");
        Enter(sheet, sheet.ToolZ(), "25.4");
    });
    EXPECT_NEAR(player.Setup().stockDims[1], 2, 1e-12);
    // Exact because the limit itself is 12 inches; the two typed values pass through a division by
    // 25.4 and get a tolerance.
    EXPECT_EQ(player.Setup().stockDims[0], 12);
    EXPECT_NEAR(player.Setup().initToolPos[0], 1, 1e-12);
}

TEST_F(TurnSetupSheetTest, ColourWellsShowTheColoursAndTheLockedEditionKeepsTheStockOne) {
    turn_colours() = TurnColours{0x102030, 0x405060, 0x708090};
    for (const bool locked : {false, true}) {
        Run(
            [locked](CDlgTurnVerSetup& sheet) {
                const ColourRef colours[] = {0x102030, 0x405060, 0x708090};
                for (int i = 0; i < 3; ++i) {
                    auto* well = sheet.findChild<ui::ColourWellButton*>(QString("ColourWell%1").arg(i));
                    // A failed ASSERT leaves this inner function alone; Run still ends the sheet
                    // and the test goes on.
                    ASSERT_NE(well, nullptr) << i;
                    EXPECT_EQ(well->colour(), ui::colour_from_colorref(colours[i])) << i;
                    // Well 1 is the stock's colour, which belongs to the locked stock; the
                    // background and tool wells stay enabled in both editions.
                    EXPECT_EQ(well->isEnabled(), i != 1 || !locked) << i << " locked " << locked;
                }
            },
            false, locked);
    }
    // A colour picked in a well applies at once and asks for a new picture.
    const int result = Run([](CDlgTurnVerSetup& sheet) {
        auto* well = sheet.findChild<ui::ColourWellButton*>("ColourWell2");
        ASSERT_NE(well, nullptr);
        well->choose(QColor(0x11, 0x22, 0x33));
        // The stored form has red in the lowest byte, so red 0x11, green 0x22 and blue 0x33 read
        // as 0x332211.
        EXPECT_EQ(turn_colours().tool, 0x332211u);
    });
    EXPECT_EQ(result, 2);
}

// Each page takes its texts from its own section of the language file.
TEST_F(TurnSetupSheetTest, PagesAreTranslatedFromTheirOwnSections) {
    shell::testing::RecordingPresenter presenter;  // texts missing from the file are only logged
    verify_test::TempFolder program;
    // The streams are temporaries, closed at the end of their statements, so both files are
    // complete before the language is loaded. DEU here is also the extension of the text file.
    std::ofstream(program.File("Language.INI")) << "[General]\r\nApplicationLanguage=DEU\r\n";
    std::ofstream(program.File("MIVO.DEU"))
        << "[DlgVerifySetupDisplayLathe]\r\nAuto &Refresh on Resize=Auto-&Neuzeichnen\r\n"
           "[DlgVerifySetupToolPosLathe]\r\nAbove Stock=Über dem Rohteil\r\n"
           "[DlgVerifySetupStockLathe]\r\n&Length (Z):=&Länge (Z):\r\n";
    // Profile contents are cached, so the cache is emptied before the new files are read.
    platform::profile_cache_clear();
    ASSERT_EQ(shell::init_language(program.File("MIVO")), 1);
    std::vector<QString> shown;
    Run([&shown](CDlgTurnVerSetup& sheet) {
        for (int page = 0; page < sheet.Pages()->count(); ++page) sheet.Pages()->setCurrentIndex(page);
        // The search goes through the whole sheet, so one list holds the texts of the three pages,
        // and a page that looked in another's section would leave its text untranslated.
        for (QAbstractButton* b : sheet.findChildren<QAbstractButton*>()) shown.push_back(b->text());
        for (QLabel* l : sheet.findChildren<QLabel*>()) shown.push_back(l->text());
    });
    // Put back before the checks, as the language is shared with the tests that follow.
    shell::reset_language();
    for (const char* text : {"Auto-&Neuzeichnen", "Über dem Rohteil", "&Länge (Z):"})
        EXPECT_NE(std::find(shown.begin(), shown.end(), QString::fromUtf8(text)), shown.end()) << text;
}

}  // namespace
}  // namespace lathe_verify
