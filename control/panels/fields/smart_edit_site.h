#pragma once
// Owner of the numeric edit fields of a window.
//
// The site keeps each field's value in internal units (inches, linear units
// of the rotary axis), shows it in the operator's units with the configured
// number of decimals, takes arithmetic expressions, clamps entries to the
// field's range and reports a malformed expression when the operator leaves
// the field. The dialog bases carry a site; other windows embed one and
// forward their edit notifications to OnEditNotify.

#include <map>
#include <span>

#include "control/panels/fields/smart_field.h"
#include "ui/messages/window_message.h"

class QLineEdit;
class QWidget;
struct ControlContext;
struct DataExchange;

class CSmartEditSite {
public:
    static constexpr double kDefaultMaxValue = 1000000.0;
    static constexpr double kDefaultDpi = 50.0;  // the machine configuration's default

    CSmartEditSite() = default;
    virtual ~CSmartEditSite() = default;
    CSmartEditSite(const CSmartEditSite&) = delete;
    CSmartEditSite& operator=(const CSmartEditSite&) = delete;

    // Limits and decimals per control id; limits in internal units.
    virtual double GetMaxValue(int id);
    virtual double GetMinValue(int id);
    virtual int GetPrecision(int id);

    // Binds the site to its window and machine and loads the precisions.
    void Attach(QWidget* owner, ControlContext* context);
    // Manages the edit control `id`; a second call for an id replaces it.
    int AddField(int id, unsigned flags, double initial);

    void DDX_Field(DataExchange& dx, int id, double& value);
    // Acts on EN_CHANGE and EN_KILLFOCUS of managed fields; never consumes
    // the command (returns 0). command = make_wparam(id, notification).
    int OnEditNotify(ui::WParam command, ui::LParam param);

    // 0, or the expression's error code (the stored value is then untouched).
    int ParseFieldValue(SmartField& field);
    void ShowFieldValue(SmartField& field);
    void ShowAllFields();
    // Mode 0 rereads both precisions and shows every field again.
    void LoadPrecision(int mode);
    // Rewrites the templated labels ".<axis><kind>..." of `ids` (see the
    // source for the kinds); the list may end early with -1.
    void SetAxisLabels(std::span<const int> ids, bool feedUnits);

    SmartField* FindField(int id);
    // 1 once the operator edited the managed field `id` and left it with a
    // value taken; 0 otherwise and for an id that is not a managed field.
    int IsFieldChanged(int id) const;
    ControlContext* Context() const { return context_; }
    QWidget* Owner() const { return owner_; }
    int ValuePrecision() const { return valuePrecision_; }
    int AnglePrecision() const { return anglePrecision_; }

protected:
    // Whether length fields show millimetres: the machine's metric setting
    // here; a program without a machine control follows its own unit.
    virtual bool Metric() const;

private:
    QLineEdit* EditOf(int id) const;
    double DegreesPerUnit() const;
    // Focus-loss handling: parse, report an error, show the accepted value.
    void Commit(SmartField& field);
    void SetAxisLabel(int id, bool feedUnits);

    QWidget* owner_ = nullptr;
    ControlContext* context_ = nullptr;
    int valuePrecision_ = 4;
    int anglePrecision_ = 2;
    std::map<int, SmartField> fields_;
};
