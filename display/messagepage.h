#pragma once

#include <QCoroTask>
#include <QList>

#include "commandhost.h"
#include "displaytexts.h"
#include "statustexts.h"
#include "widgets.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;

namespace q3l {

// The "Message" page: titles above an inner page control with the message test (with the
// short message), the status texts and the display actions.
class MessagePage : public Page
{
    Q_OBJECT
public:
    explicit MessagePage(CommandHost &host, QWidget *parent = nullptr);

    // The handlers a language preset runs return true when the command ended in success.
    QCoro::Task<bool> btnSetTitleClick();
    QCoro::Task<> btnGetTitleClick();
    QCoro::Task<bool> btnSetTitle2Click();
    QCoro::Task<> btnGetTitle2Click();

    QCoro::Task<> btnShowMessageClick();
    QCoro::Task<> btnOffMessageClick();
    QCoro::Task<> btnShowMessage2Click();

    QCoro::Task<> btnDisplayHolderClick();
    QCoro::Task<> btnDisplayUIDClick();
    QCoro::Task<> btnDisplayNameClick();

    QCoro::Task<bool> btnSetStatusTextClick();
    QCoro::Task<> btnGetStatusTextClick();
    void btnStatusEnglishClick() { fillStatusTexts(StatusTextSet::English); }
    void btnStatusTraditionalChineseClick() { fillStatusTexts(StatusTextSet::TraditionalChinese); }
    void btnStatusSimplifiedChineseClick() { fillStatusTexts(StatusTextSet::SimplifiedChinese); }
    void fillStatusTexts(StatusTextSet set);

private:
    QWidget *buildTitles(QWidget *parent);
    void buildMessage(QWidget *page);
    void buildStatusTexts(QWidget *page);
    void buildActions(QWidget *page);
    QCoro::Task<bool> setTitle(TextSlot slot, QLineEdit *edit, QCheckBox *unicode, const QString &field);
    QCoro::Task<> getTitle(TextSlot slot, QLineEdit *edit, QCheckBox *unicode);
    ReaderTextForm formOf(const QCheckBox *unicode) const;
    // Checks that write a reply (of "Set" and "Get" alike) into the boxes.
    static ReplyCheck titleReply(QLineEdit *edit, ReaderTextForm form);
    ReplyCheck statusTextsReply(ReaderTextForm form);
    std::uint8_t messageSignals() const;
    // The card UID of a display action: none ("Holder"), pieces last to first ("UID"), or in
    // text order ("Name", which also sends the name).
    enum class UidOrder { None, Reversed, TextOrder };
    QCoro::Task<> sendDisplayAction(UidOrder order, bool withName);

    CommandHost &m_host;

    QLineEdit *edTitle = nullptr;
    QCheckBox *chkTitleUnicode = nullptr;
    QLineEdit *edTitle2 = nullptr;
    QCheckBox *chkTitle2Unicode = nullptr;

    QLineEdit *edShowMessage = nullptr;
    QCheckBox *chkMessageUnicode = nullptr;
    QCheckBox *chkMsgBeeper = nullptr;
    QCheckBox *chkMsgGreen = nullptr;
    QCheckBox *chkMsgRed = nullptr;
    QLineEdit *edShowTime = nullptr;
    QCheckBox *chkShowAlways = nullptr;
    QLineEdit *edMsgLedTime = nullptr;
    QLineEdit *edMsgBeepTime = nullptr;
    QLineEdit *edMsgTime = nullptr;

    QList<QLineEdit *> m_statusBoxes; // slot 1 first
    QCheckBox *chkUnicodeStatusText = nullptr;

    QComboBox *cmbDisplayAction = nullptr;
    QLineEdit *edDisplayHolder = nullptr;
    QLineEdit *edDisplayUID = nullptr;
    QLineEdit *edDisplayName = nullptr;
    QCheckBox *chkActionUnicode = nullptr;
};

} // namespace q3l
