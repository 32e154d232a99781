#pragma once

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QTabWidget;

namespace q3l {

// The round activity indicator of the status panel.
class ShapeIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit ShapeIndicator(QWidget *parent = nullptr);
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    QSize sizeHint() const override { return { 18, 18 }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color = Qt::red;
};

// A page of a page control: scrolls when a language needs more room than the window has.
class Page : public QScrollArea
{
    Q_OBJECT
public:
    Page(const QString &name, QWidget *parent = nullptr);
    QWidget *content() const { return m_content; }
    // Runs after the window has set every caption from the text table (at start and after a
    // language change): captions that depend on state (a running loop's cancel text) go here.
    virtual void retranslate() { }

private:
    QWidget *m_content;
};

// Limits what the user can type to n characters without cutting text the program writes
// (a reader may report a value wider than the box's typing limit).
void limitTyping(QLineEdit *edit, int maxChars, bool upperCase = false);

QLineEdit *makeEdit(QWidget *parent, const QString &name, const QString &text, int maxChars);
QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text);
QPushButton *makeButton(QWidget *parent, const QString &name, const QString &text);
QCheckBox *makeCheck(QWidget *parent, const QString &name, const QString &text, bool checked = false);
QGroupBox *makeGroup(QWidget *parent, const QString &name, const QString &title);
// Read-only boxes that show what the reader or the link reported, in sky blue.
void showAsReadOnly(QLineEdit *edit);
QLineEdit *makeReadOnlyEdit(QWidget *parent, const QString &name);

// A status panel: sunken, coloured, one line that never widens the window.
QLabel *makePanel(QWidget *parent, const QString &name, const QColor &background, const QColor &foreground);
void setPanelColor(QLabel *panel, const QColor &background);

// A masked edit shows every character as "*"; its text is unchanged.
void setMasked(QLineEdit *edit, bool masked);
bool isMasked(const QLineEdit *edit);

// Selects entry index when the list has it; otherwise leaves the list as it was and
// returns false (a reply value the list lacks never empties the selection).
bool selectIfListed(QComboBox *list, int index);

// Brings a page of a page control (and the pages it sits in) to the front.
void bringToFront(QWidget *page);

// The caption of a control as the user sees it, without accelerator marks or a trailing colon.
QString fieldCaption(const QString &text);

// Shows or hides a page (its tab, kept in its place) or any other widget.
void setShown(QWidget *widget, bool shown);
bool isShown(const QWidget *widget);
QTabWidget *owningTabWidget(const QWidget *page);

inline const QColor kSkyBlue = QColor(0xA6, 0xCA, 0xF0);

} // namespace q3l
