/*
 * Gives each test a library, a copy of it and a request that ties them to a recording client
 * window. SetUp builds these in that order, and a test may still alter the request before it
 * creates the dialog from it. The free functions look controls up by their numeric id and work
 * them through Qt, so the dialog's own signal handlers run before the helper returns. Results are
 * read back with ToolOf and NameOf, from the working copy or from the library.
 */
#pragma once
// The set-up dialogs over real libraries of the server, created through its
// registration as the lathe edition creates them: a library read from a
// file of the test's own, a working copy for the dialog, the operator's
// answers to message boxes scripted, and a client window that records the
// translation requests it gets.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "Turnkit/interfaces.h"
#include "Turnkit/setup_dialog.h"
#include "Turnkit/tests/server_fixture.h"
#include "control/services/testing/recording_presenter.h"
#include "ui/controls/control_id.h"
#include "ui/messages/window_message.h"
#include "ui/text/qt_strings.h"
#include "ui/windows/window_registry.h"

namespace turnkit_ui::testing {

// A client frame window: remembers every window message it is sent.
class RecordingClient : public QWidget {
public:
    // Holds copies of the message's values, because the event is gone once it has been delivered.
    // The source is a bare pointer, good for comparing while the sender still exists.
    struct Received {
        unsigned message;
        ui::WParam wParam;
        ui::LParam lParam;
        QObject* source;
    };
    std::vector<Received> received;

protected:
    // Window messages are recorded and reported as handled; for other events from() gives null and
    // QWidget deals with them.
    bool event(QEvent* event) override {
        if (auto* m = ui::WindowMessage::from(event)) {
            received.push_back({m->message(), m->wParam(), m->lParam(), m->source()});
            return true;
        }
        return QWidget::event(event);
    }
};

// Two materials and tools 0 to 4 of the sample lathe's kinds; the rest of
// the 21 undefined.
inline constexpr const char* kSampleLibrary =
    "[ToolMaterials]\nToolMaterialCount=2\n"
    "[Material01]\nName=High Speed Steel\nCategory=0\nFactor=1\n"
    "[Material02]\nName=Carbide\nCategory=1\nFactor=2\n"
    "[Tool00]\nType=1\nMatl=Carbide\nDesc=Home tool\nStation=1\nRadius=0.0156\nAngle=55\n"
    "[Tool01]\nType=1\nMatl=Carbide\nDesc=Right-hand turning\nStation=1\nRadius=0.0156\nAngle=80\nOrient=1\n"
    "[Tool02]\nType=2\nMatl=Carbide\nDesc=Finishing\nStation=2\nRadius=0.0078\nOffsetZ=-0.25\nOffsetX=0.125\n"
    "[Tool03]\nType=4\nMatl=High Speed Steel\nDesc=Grooving\nStation=3\nRadius=0.005\nExtra1=0.125\n"
    "[Tool04]\nType=5\nMatl=High Speed Steel\nDesc=Threading\nStation=4\nExtra1=0.1\n";

class TurnkitDialogTest : public turnkit::testing::ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        library = Library(kSampleLibrary);
        // The request carries the parent as a 32-bit handle, so client has to live as long as a
        // dialog may send to it.
        request.parent_window = static_cast<std::int32_t>(ui::window_handle(&client));
        request.library = library;
        request.working = WorkingCopy(library);
    }

    std::shared_ptr<turnkit::ITToolLibrary> Library(const std::string& text) {
        return platform::com::query<turnkit::ITToolLibrary>(library_from(text));
    }
    // Fills a newly created library object from the given one, so edits to the copy leave the
    // source alone. It uses EXPECT because gtest's ASSERT macros need a function returning void.
    static std::shared_ptr<turnkit::ITToolLibrary> WorkingCopy(const std::shared_ptr<turnkit::ITToolLibrary>& from) {
        auto copy =
            platform::com::query<turnkit::ITToolLibrary>(turnkit::testing::create("TurnkitLibrary.TurnkitLibrary"));
        EXPECT_EQ(copy->CopyLibrary(from), platform::com::S_OK);
        return copy;
    }
    // The server hands tools out as IDispatch, so the tool interface is queried from that.
    static std::shared_ptr<turnkit::ITTool> ToolOf(turnkit::ITToolLibrary& lib, int number) {
        std::shared_ptr<platform::com::IDispatch> object;
        lib.GetTool(static_cast<std::int16_t>(number), &object);
        return platform::com::query<turnkit::ITTool>(object);
    }
    static std::string NameOf(turnkit::ITToolLibrary& lib, int number) {
        std::string name;
        ToolOf(lib, number)->get_Name(&name);
        return name;
    }

    std::shared_ptr<turnkit::ITToolLibrary> library;
    turnkit::SetupRequest request;
    RecordingClient client;
    shell::testing::RecordingPresenter presenter;
};

inline QWidget* control(QWidget& dialog, int id) {
    QWidget* w = ui::find_control(&dialog, id);
    EXPECT_NE(w, nullptr) << "no control " << id;
    return w;
}

// Replaces the whole text. setText emits textChanged but neither textEdited nor editingFinished,
// so nothing tied to leaving the field runs here.
inline void type_into(QWidget& dialog, int id, const std::string& text) {
    auto* edit = ui::find_control_as<QLineEdit>(&dialog, id);
    ASSERT_NE(edit, nullptr) << "no field " << id;
    edit->setText(ui::qt_text(text));
}

// Returns an empty text for an unknown id too, so a comparison with "" doesn't prove that the
// field exists.
inline std::string text_of(QWidget& dialog, int id) {
    auto* edit = ui::find_control_as<QLineEdit>(&dialog, id);
    return edit ? ui::std_text(edit->text()) : std::string();
}

// Qt ignores click() on a disabled button, so a test that depends on the effect should check the
// enabled state first. If the button opens a modal dialog, the call returns after that has closed.
inline void click(QWidget& dialog, int id) {
    auto* button = ui::find_control_as<QAbstractButton>(&dialog, id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    button->click();
}

// Emits currentIndexChanged when the index really changes, and works on a disabled list as well.
inline void choose(QWidget& dialog, int id, int index) {
    auto* box = ui::find_control_as<QComboBox>(&dialog, id);
    ASSERT_NE(box, nullptr) << "no list " << id;
    box->setCurrentIndex(index);
}

}  // namespace turnkit_ui::testing
