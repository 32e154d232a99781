/*
 * Builds and adjusts the Qt widgets the pages are made of. Factory functions create controls with
 * object names, and helpers change a widget's look or state in place. A page inside a QTabWidget
 * is a child of the tab widget's internal QStackedWidget, so owningTabWidget climbs two parents to
 * find it. setShown, isShown and bringToFront then act on the tab instead of the widget, which
 * keeps a hidden page's tab slot. Panels, read-only boxes and masked edits change only palette,
 * echo mode or style sheet, so their text stays unchanged.
 */
#include "widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTabWidget>

namespace q3l {

ShapeIndicator::ShapeIndicator(QWidget *parent)
    : QWidget(parent)
{
    // Every indicator gets the same object name; the fixed 18x18 size matches sizeHint.
    setObjectName(QStringLiteral("shComm"));
    setFixedSize(18, 18);
}

void ShapeIndicator::setColor(const QColor &color)
{
    // An unchanged colour causes no repaint.
    if (m_color == color)
        return;
    m_color = color;
    update();
}

void ShapeIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(m_color);
    // The inset of 1.5 px keeps the 1 px antialiased outline inside the square: on 18x18 the
    // ellipse is 15x15.
    painter.drawEllipse(QRectF(1.5, 1.5, width() - 3.0, height() - 3.0));
}

Page::Page(const QString &name, QWidget *parent)
    : QScrollArea(parent)
    , m_content(new QWidget)
{
    setObjectName(name);
    setFrameShape(QFrame::NoFrame);
    // widgetResizable lets the content follow the viewport, so the page scrolls only when the
    // content's minimum size is larger than the viewport.
    setWidgetResizable(true);
    m_content->setObjectName(name + QStringLiteral("Content"));
    setWidget(m_content);
}

void limitTyping(QLineEdit *edit, int maxChars, bool upperCase)
{
    // Example: maxChars 8 gives the pattern ^.{0,8}$. The validator only limits typing, so a
    // longer value set by the program is kept.
    auto *validator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^.{0,%1}$").arg(maxChars)), edit);
    edit->setValidator(validator);
    if (upperCase) {
        // textEdited fires only for user edits, so text set by the program is never upper-cased.
        // The cursor is put back because setText moves it to the end.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
            const QString upper = text.toUpper();
            if (upper != text) {
                const int pos = edit->cursorPosition();
                edit->setText(upper);
                edit->setCursorPosition(pos);
            }
        });
    }
}

QLineEdit *makeEdit(QWidget *parent, const QString &name, const QString &text, int maxChars)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    if (maxChars > 0) {
        limitTyping(edit, maxChars);
        // The width is counted in '0' digits for 4 to 16 characters, plus two spare and 8 px;
        // maxChars 30 is sized as 16. With maxChars 0 or less there is no limit and the default
        // width.
        const int chars = std::clamp(maxChars, 4, 16);
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (chars + 2) + 8);
    }
    return edit;
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

QCheckBox *makeCheck(QWidget *parent, const QString &name, const QString &text, bool checked)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}

QGroupBox *makeGroup(QWidget *parent, const QString &name, const QString &title)
{
    auto *group = new QGroupBox(title, parent);
    group->setObjectName(name);
    return group;
}

void showAsReadOnly(QLineEdit *edit)
{
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    // Only the Base colour changes, which gives the sky-blue read-only look.
    palette.setColor(QPalette::Base, kSkyBlue);
    edit->setPalette(palette);
}

QLineEdit *makeReadOnlyEdit(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    showAsReadOnly(edit);
    return edit;
}

QString fieldCaption(const QString &text)
{
    QString caption = text;
    // Removes every '&' accelerator mark, then any run of trailing ASCII or full-width (U+FF1A)
    // colons, so "&Name :" becomes "Name".
    caption.remove(QLatin1Char('&'));
    caption = caption.trimmed();
    while (caption.endsWith(QLatin1Char(':')) || caption.endsWith(QChar(0xFF1A)))
        caption.chop(1);
    return caption.trimmed();
}

QTabWidget *owningTabWidget(const QWidget *page)
{
    // A tab page's parent is the tab widget's QStackedWidget. indexOf confirms that the widget is
    // itself one of the tabs, not some other child of a stack.
    auto *stack = page ? qobject_cast<QStackedWidget *>(page->parentWidget()) : nullptr;
    auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
    if (tabs && tabs->indexOf(const_cast<QWidget *>(page)) >= 0)
        return tabs;
    return nullptr;
}

void setShown(QWidget *widget, bool shown)
{
    if (!widget)
        return;
    if (QTabWidget *tabs = owningTabWidget(widget)) {
        // Hiding the tab keeps its index, so showing it again puts it back in its old place.
        tabs->setTabVisible(tabs->indexOf(widget), shown);
        return;
    }
    widget->setVisible(shown);
}

bool isShown(const QWidget *widget)
{
    if (!widget)
        return false;
    if (QTabWidget *tabs = owningTabWidget(widget))
        return tabs->isTabVisible(tabs->indexOf(const_cast<QWidget *>(widget)));
    // isHidden reads only the widget's own flag, so a widget inside a hidden parent still counts
    // as shown.
    return !widget->isHidden();
}

QLabel *makePanel(QWidget *parent, const QString &name, const QColor &background, const QColor &foreground)
{
    auto *panel = new QLabel(parent);
    panel->setObjectName(name);
    panel->setAutoFillBackground(true);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, foreground);
    panel->setPalette(palette);
    // The height is one text line plus 10 px for frame and margin.
    panel->setFixedHeight(panel->fontMetrics().height() + 10);
    // Long texts must not widen the window.
    panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The Ignored horizontal policy lets the layout shrink the panel freely; 40 px keeps it from
    // vanishing.
    panel->setMinimumWidth(40);
    return panel;
}

void setPanelColor(QLabel *panel, const QColor &background)
{
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, background);
    panel->setPalette(palette);
}

void setMasked(QLineEdit *edit, bool masked)
{
    if (!edit)
        return;
    edit->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    // Character 42 is '*', used in place of the style's default mask character; the style sheet is
    // cleared when unmasked.
    edit->setStyleSheet(masked ? QStringLiteral("QLineEdit { lineedit-password-character: 42; }") : QString());
}

bool isMasked(const QLineEdit *edit)
{
    return edit && edit->echoMode() == QLineEdit::Password;
}

bool selectIfListed(QComboBox *list, int index)
{
    // A null list, or an index that is negative or past the end, leaves the selection as it was.
    if (!list || index < 0 || index >= list->count())
        return false;
    list->setCurrentIndex(index);
    return true;
}

void bringToFront(QWidget *page)
{
    // Walks up from the page and selects each enclosing tab, so pages nested in several page
    // controls all come to the front; ancestors that are not tabs are passed over.
    for (QWidget *w = page; w; w = w->parentWidget()) {
        if (QTabWidget *tabs = owningTabWidget(w))
            tabs->setCurrentWidget(w);
    }
}

} // namespace q3l
