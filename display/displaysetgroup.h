#pragma once

#include <QCoroTask>
#include <QGroupBox>

class QCheckBox;

namespace q3l {

class CommandHost;

// The "Display set" group of the Common page: one click sets up a reader's display for a
// language (status texts, title and display setting), and one box chooses UTF-16 for every
// display text of the window.
class DisplaySetGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit DisplaySetGroup(CommandHost &host, QWidget *parent = nullptr);

    // The display language of a preset, as the display setting numbers it.
    enum class Preset { English = 0, TraditionalChinese = 1, SimplifiedChinese = 2 };

    // Copies the box's state to the five UNICODE boxes of the titles, messages, actions and
    // status texts (on every change, the program's too).
    void chkDisplayUnicodeClick(bool checked);
    QCoro::Task<> btnSetEnglishClick() { return runPreset(Preset::English); }
    QCoro::Task<> btnSetTradChineseClick() { return runPreset(Preset::TraditionalChinese); }
    QCoro::Task<> btnSetSimpChineseClick() { return runPreset(Preset::SimplifiedChinese); }

private:
    QCoro::Task<> runPreset(Preset preset);

    CommandHost &m_host;
    QCheckBox *chkDisplayUnicode = nullptr;
};

} // namespace q3l
