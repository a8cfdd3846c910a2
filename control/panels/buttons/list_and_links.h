#pragma once
// A list whose selected row stays visible without the focus, a hyperlink
// label, and a picture button that explains itself in a tool tip.

#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

// A list with columns; the first selected row is drawn navy on white text
// whether or not the list has the focus, the first column in bold.
class CMyListControl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CMyListControl(QWidget* parent = nullptr);

    // Selects and focuses row `index`; false when there is no such row.
    bool SelectItem(int index);
    // The first selected row, -1 when none.
    int GetSelectedItem() const;
};

// A text that opens a web page or a mail when clicked: blue until visited,
// then purple. Only http, https and mailto links are opened; anything else
// (or a link the desktop cannot open) beeps and keeps the colour.
class CStaticLink : public QLabel {
    Q_OBJECT
public:
    static const QColor kUnvisited;
    static const QColor kVisited;

    // An empty link takes the label's text when clicked.
    explicit CStaticLink(const QString& link = QString(), QWidget* parent = nullptr);

    QString Link() const { return link_; }
    QColor LinkColour() const { return colour_; }
    // What a click does; true when the link was opened.
    bool Open();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void ApplyColour();

    QString link_;
    QColor colour_ = kUnvisited;
};

class CToolTipButton : public QToolButton {
    Q_OBJECT
public:
    explicit CToolTipButton(const QString& text = QString(), QWidget* parent = nullptr);
    void SetToolTipText(const QString& text);
    // Shows the button pushed in (or not) without pressing it.
    void SetState(bool pushed);
};
