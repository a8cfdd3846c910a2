#pragma once
// The Welcome page: the units of the whole utility, a picture of the
// machine and the active configuration's name, serial number and place.

#include <QWidget>
#include <functional>

#include "control/panels/buttons/list_and_links.h"

class CDIBButton;
class QRadioButton;
class QTextEdit;

namespace setup {

class CTARKSetupApp;

// The "Active Machine Configuration:" label: a press opens the sheet's
// last page instead of a link target.
class CMyStatLink : public CStaticLink {
    Q_OBJECT
public:
    CMyStatLink(const QString& text, std::function<void()> open_last_page, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void()> open_last_page_;
};

class CPropOpening : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 9187;
    static constexpr int kPictureId = 9001;
    enum ControlId : int {
        kInch = 1000,
        kMetric = 1001,
        kPicture = 1004,
        kPictureFrame = 1008,
        kConfigurationText = 1351,
        kLink = 1355,
        kWelcomeText = 1356,
        kUnitsGroup = 1357,
    };

    CPropOpening(const CTARKSetupApp& app, std::function<void()> open_last_page, QWidget* parent = nullptr);

    QTextEdit* ConfigurationText() const { return text_; }
    CDIBButton* Picture() const { return picture_; }
    CMyStatLink* Link() const { return link_; }
    void FillConfigurationText();

private:
    void LoadPicture();
    void Translate();

    const CTARKSetupApp& app_;
    QRadioButton* inch_;
    QRadioButton* metric_;
    CDIBButton* picture_;
    QWidget* frame_;
    CMyStatLink* link_;
    QTextEdit* text_;
};

}  // namespace setup
