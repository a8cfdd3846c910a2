// KitSampleOpt: an option plug-in that ships with the sample platform. It
// edits one setting, [Settings] SampleFeed of the base configuration, and
// its OptFn text chooses how it behaves, so hosts can be tried against
// plug-ins that refuse to start, veto a save or report nothing.
//
//   "Feed"       the feed setting (the default)
//   "FailInit"   Init fails
//   "None"       no dialog
//   "Veto"       Save returns 1
//   "Untouched"  Save leaves the changed report as it is
//
// Every call is appended to a trace that KitSampleOptTrace returns.

#include <QFormLayout>
#include <QLineEdit>
#include <QWidget>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "Kitwright/option/option.h"

namespace {

using kitoption::HRESULT;

// Guards trace_text, which all dialogs of the process share with the exported trace function.
std::mutex trace_mutex;
std::string trace_text;

void trace(const std::string& call) {
    const std::lock_guard lock(trace_mutex);
    trace_text += call + ";";
}

std::string flag(int value) { return std::to_string(value); }

// Joins the interface the host calls to the COption base that manages the window. Enable and Show
// are traced and passed on to COption, which in turn calls CreateOptWindow when it needs the
// window.
class SampleDialog : public kitoption::IOptionDialog, public kitoption::COption {
public:
    explicit SampleDialog(std::string mode) : mode_(std::move(mode)) {}

    HRESULT Init(const std::shared_ptr<mivocfg::IMivoOptionObj>& option, kitoption::ITKOptionHost* host, QWidget* page,
                 kitoption::RECT placement) override {
        trace("Init");
        // Fails before the option, host and placement are stored, so host_ stays null and
        // config_ini finds no configuration.
        if (mode_ == "FailInit") return platform::com::E_FAIL;
        option_ = option;
        // Kept as a plain pointer without a reference, so the host must outlive every later load
        // and save.
        host_ = host;
        Initialize(page, &placement);
        return platform::com::S_OK;
    }
    unsigned long AddRef() override { return ++references_; }
    unsigned long Release() override {
        // The new count is kept in a local because no member may be read after `delete this`; the
        // atomic decrement lets just one caller see zero.
        const unsigned long left = --references_;
        if (left == 0) {
            trace("Deleted");
            delete this;
        }
        return left;
    }
    std::int32_t Enable(std::int32_t enabled) override {
        trace("Enable " + flag(enabled));
        return COption::Enable(enabled);
    }
    std::int32_t Show(std::int32_t show, std::int32_t enable) override {
        trace("Show " + flag(show) + "," + flag(enable));
        return COption::Show(show, enable);
    }
    std::int32_t Save(std::int32_t enabled, std::int32_t installed, std::int32_t commit,
                      std::int32_t* changed) override {
        trace("Save " + flag(enabled) + "," + flag(installed) + "," + flag(commit));
        // Both modes leave after the trace but before SaveSettings, so neither writes the
        // configuration nor touches *changed.
        if (mode_ == "Veto") return 1;
        if (mode_ == "Untouched") return 0;
        // A normal save always overwrites the caller's report, with 0 when nothing was written;
        // that is what sets it apart from "Untouched".
        int report = 0;
        SaveSettings(enabled, installed, commit, report);
        if (changed) *changed = report;
        return 0;
    }
    std::int32_t SetInchUnits(std::int32_t inch) override {
        trace("SetInchUnits " + flag(inch));
        return 0;
    }

    // The field takes the value_ held at this moment. LoadSettings changes value_ alone, so a load
    // after this point does not show in the field.
    int CreateOptWindow(void* parent) override {
        window_ = new QWidget(static_cast<QWidget*>(parent));
        window_->setObjectName("KitSampleOptWindow");
        auto* layout = new QFormLayout(window_);
        edit_ = new QLineEdit(QString::fromStdString(value_), window_);
        edit_->setObjectName("SampleFeed");
        layout->addRow("Sample &feed:", edit_);
        return 1;
    }
    int LoadSettings() override {
        value_ = stored();
        return 1;
    }
    // Changes the value and the field only; the configuration keeps its old entry until a save
    // with commit.
    int LoadDefaults() override {
        trace("LoadDefaults");
        value_ = "10";
        if (edit_) edit_->setText("10");
        return 1;
    }
    int SaveSettings(int, int, int commit, int& changed) override {
        if (edit_) value_ = edit_->text().toStdString();
        // Nothing is written, and `changed` stays as it was, without commit, for an empty field or
        // for an unchanged value: with "10" stored and "10" in the field the entry is left alone.
        if (!commit || value_.empty() || value_ == stored()) return 1;
        if (auto ini = config_ini()) {
            ini->AddValue("Settings", "SampleFeed", value_);
            changed = 1;
        }
        return 1;
    }

private:
    std::shared_ptr<mivocfg::IMivoINI> config_ini() const {
        std::shared_ptr<mivocfg::IMivoOptionMgr> manager;
        if (!host_ || platform::com::failed(host_->GetOptionMgr(&manager)) || !manager) return nullptr;
        std::shared_ptr<platform::com::IDispatch> ini;
        manager->get_ConfigINI(&ini);
        return platform::com::query<mivocfg::IMivoINI>(ini);
    }
    std::string stored() const {
        std::string value;
        if (auto ini = config_ini()) ini->GetString("Settings", "SampleFeed", "", &value);
        return value;
    }

    std::string mode_;
    // Starts at one, the reference CreateOptionDialog hands to its caller, so a single Release
    // without any AddRef deletes the dialog.
    std::atomic<unsigned long> references_{1};
    std::shared_ptr<mivocfg::IMivoOptionObj> option_;
    kitoption::ITKOptionHost* host_ = nullptr;
    QLineEdit* edit_ = nullptr;
    std::string value_;
};

}  // namespace

// C linkage and default visibility keep the symbol findable by its plain name. A null or empty
// text means "Feed".
extern "C" __attribute__((visibility("default"))) kitoption::IOptionDialog* CreateOptionDialog(const char* text) {
    const std::string mode = text && *text ? text : "Feed";
    trace("Create " + mode);
    if (mode == "None") return nullptr;
    return new SampleDialog(mode);
}

// The calls so far, and forgets them.
extern "C" __attribute__((visibility("default"))) const char* KitSampleOptTrace() {
    // Static so that the returned pointer stays valid after the return; the next call replaces the
    // text behind it.
    static std::string last;
    const std::lock_guard lock(trace_mutex);
    last.swap(trace_text);
    // After the swap trace_text holds the text of the previous call, which would otherwise be
    // reported again.
    trace_text.clear();
    return last.c_str();
}
