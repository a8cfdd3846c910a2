/*
 * Shows tips from a file and remembers the place between dialogs. The constructor builds the
 * controls, restores the state from Model.ini and reads the first tip into tip; the data exchange
 * then puts it in the label. Next Tip repeats the read and the exchange. The start-up choice is
 * stored only on accept, the file position whenever a dialog with an open file is destroyed.
 */
#include "control/panels/small_windows/tip_dlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QCheckBox>
#include <QVBoxLayout>
#include <mutex>

#include "control/panels/dialogs/data_exchange.h"
#include "control/services/common/string_table.h"
#include "control/services/language/translate.h"
#include "platform/profile/profile_file.h"
#include "ui/controls/control_id.h"
#include "ui/text/qt_strings.h"

namespace {
constexpr const char* kSection = "Tip";
}  // namespace

void add_tip_strings() {
    static std::once_flag once;
    // Runs once per process however many dialogs are made, and must come before either string is
    // loaded or shown.
    std::call_once(once, [] {
        shell::add_res_strings({
            {CTipDlg::kNoTipsFile, "Tips file does not exist in the prescribed directory"},
            {CTipDlg::kTipsReadError, "Trouble reading the tips file"},
        });
    });
}

CTipDlg::CTipDlg(const std::string& modelIni, const std::string& tipsPath, QWidget* parent)
    : CDlgBase(kTemplateId, parent), modelIni_(modelIni) {
    add_tip_strings();
    setWindowTitle("Tip of the Day");
    auto* group = new QGroupBox("Did you know:", this);
    ui::set_control_id(group, 1744);
    auto* bulb = new QPushButton(group);
    ui::set_control_id(bulb, IDC_BULB);
    bulb->setEnabled(false);
    bulb->hide();
    auto* text = new QLabel(group);
    ui::set_control_id(text, IDC_TIP);
    text->setWordWrap(true);
    text->setMinimumSize(360, 120);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The tip is drawn on white.
    text->setAutoFillBackground(true);
    // The palette is changed in a copy and set back; together with the automatic background fill
    // this makes the label white.
    QPalette white = text->palette();
    white.setColor(QPalette::Window, Qt::white);
    text->setPalette(white);
    auto* inGroup = new QVBoxLayout(group);
    inGroup->addWidget(text);
    auto* startup = new QCheckBox("&Show Tips on Startup", this);
    ui::set_control_id(startup, IDC_STARTUP);
    auto* next = new QPushButton("&Next Tip", this);
    ui::set_control_id(next, IDC_NEXT);
    auto* close = new QPushButton("&Close", this);
    ui::set_control_id(close, 1);
    close->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(startup);
    buttons->addStretch(1);
    buttons->addWidget(next);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    const platform::ProfileFile model(modelIni_);
    // StartUp is stored inverted: 0 or a missing entry means show tips, anything else means do
    // not.
    showAtStartup = model.GetInt(kSection, "StartUp", 0) == 0 ? 1 : 0;
    const long filePos = model.GetInt(kSection, "FilePos", 0);
    // Leaving here keeps the reader closed, which disables Next Tip and stops the destructor from
    // overwriting the stored position.
    if (tipsPath.empty() || !reader_.Open(tipsPath)) {
        tip = shell::load_res_string(kNoTipsFile);
        return;
    }
    // A new tips file starts again at its first tip.
    const std::string stamp = tips_file_time_text(tipsPath);
    long start = filePos;
    if (stamp != model.GetString(kSection, "TimeStamp", "")) {
        // The new stamp is stored at once, so it is kept even if the dialog is cancelled.
        model.WriteString(kSection, "TimeStamp", stamp);
        start = 0;
    }
    // The file stays open after a refused offset. If the offset lay beyond the end, the stream now
    // stands at the end: Next Tip wraps to the first tip, and the destructor stores a valid
    // position.
    if (!reader_.Seek(start)) {
        shell::message_box_res(kTipsReadError, shell::MB_OK);
        return;
    }
    ReadNextTip();
}

CTipDlg::~CTipDlg() {
    // Where the tips stopped is kept even when the dialog was cancelled.
    if (reader_.IsOpen()) platform::ProfileFile(modelIni_).WriteInt(kSection, "FilePos", reader_.Tell());
}

void CTipDlg::ReadNextTip() {
    // NoTip passes silently and leaves tip empty; only a failed read is reported.
    if (reader_.ReadNextTip(tip) == TipsReader::Result::ReadFailed)
        shell::message_box_res(kTipsReadError, shell::MB_OK);
}

void CTipDlg::OnInitDialog() {
    CDlgBase::OnInitDialog();
    if (QWidget* next = ui::find_control(this, IDC_NEXT)) next->setEnabled(reader_.IsOpen());
}

void CTipDlg::DoDataExchange(DataExchange& dx) {
    DDX_Check(dx, IDC_STARTUP, showAtStartup);
    // The tip goes only from the member to the label. Trimming removes the line end that the
    // reader keeps.
    if (!dx.saving)
        if (auto* text = ui::find_control_as<QLabel>(this, IDC_TIP)) text->setText(ui::qt_text(tip).trimmed());
}

void CTipDlg::OnNextTip() {
    ReadNextTip();
    UpdateData(false);
}

bool CTipDlg::OnControlCommand(int id, unsigned notification) {
    if (id != IDC_NEXT) return CDlgBase::OnControlCommand(id, notification);
    OnNextTip();
    return true;
}

void CTipDlg::accept() {
    // If the exchange fails, nothing is stored and the dialog stays open.
    if (!UpdateData(true)) return;
    platform::ProfileFile(modelIni_).WriteInt(kSection, "StartUp", showAtStartup ? 0 : 1);
    QDialog::accept();
}
