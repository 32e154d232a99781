/*
 * A dock widget that shows a TrafficModel in a table, with a bar of command and outcome filters,
 * record and pause boxes, clear and export buttons, and a status line below. A timer calls
 * refresh() every kRefreshMs, but only while the dock is visible; each refresh pulls new entries
 * into the model and rewrites the status. Changing either combo calls applyFilter, which builds a
 * TrafficFilter from the combos' item data. The command list is rebuilt whenever the model reports
 * a new code. Exports write the model's current rows and leave a message in the status line until
 * Clear.
 */
#include "trafficpanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "commandnames.h"
#include "monitortexts.h"
#include "texttable.h"
#include "trafficmodel.h"
#include "widgets.h"

namespace q3l {

TrafficPanel::TrafficPanel(TrafficRecorder &recorder, QWidget *parent)
    : QDockWidget(parent)
    , m_recorder(recorder)
    , m_model(new TrafficModel(recorder, this))
{
    setObjectName(QStringLiteral("pnTraffic"));
    setAllowedAreas(Qt::BottomDockWidgetArea);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);

    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);

    auto *bar = new QHBoxLayout;
    lblTrafficCommand = makeLabel(body, QStringLiteral("lblTrafficCommand"), QStringLiteral("Command:"));
    cmbTrafficCommand = new QComboBox(body);
    cmbTrafficCommand->setObjectName(QStringLiteral("cmbTrafficCommand"));
    cmbTrafficCommand->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    lblTrafficOutcome = makeLabel(body, QStringLiteral("lblTrafficOutcome"), QStringLiteral("Outcome:"));
    cmbTrafficOutcome = new QComboBox(body);
    cmbTrafficOutcome->setObjectName(QStringLiteral("cmbTrafficOutcome"));
    cmbTrafficOutcome->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The Record box starts in the recorder's current state, so the first toggle actually changes
    // something.
    chkTrafficRecord = makeCheck(body, QStringLiteral("chkTrafficRecord"), QStringLiteral("Record"), recorder.isRecording());
    chkTrafficPause = makeCheck(body, QStringLiteral("chkTrafficPause"), QStringLiteral("Pause"));
    btnTrafficClear = makeButton(body, QStringLiteral("btnTrafficClear"), QStringLiteral("Clear"));
    btnTrafficExportText = makeButton(body, QStringLiteral("btnTrafficExportText"), QStringLiteral("Export text..."));
    btnTrafficExportJson = makeButton(body, QStringLiteral("btnTrafficExportJson"), QStringLiteral("Export JSON Lines..."));
    bar->addWidget(lblTrafficCommand);
    bar->addWidget(cmbTrafficCommand);
    bar->addSpacing(8);
    bar->addWidget(lblTrafficOutcome);
    bar->addWidget(cmbTrafficOutcome);
    bar->addSpacing(8);
    bar->addWidget(chkTrafficRecord);
    bar->addWidget(chkTrafficPause);
    bar->addStretch(1);
    bar->addWidget(btnTrafficClear);
    bar->addWidget(btnTrafficExportText);
    bar->addWidget(btnTrafficExportJson);
    layout->addLayout(bar);

    tvTraffic = new QTableView(body);
    tvTraffic->setObjectName(QStringLiteral("tvTraffic"));
    tvTraffic->setModel(m_model);
    tvTraffic->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvTraffic->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvTraffic->setWordWrap(false);
    tvTraffic->setAlternatingRowColors(true);
    tvTraffic->verticalHeader()->setVisible(false);
    // Rows are the font height plus 4 pixels tall, which keeps many entries on screen.
    tvTraffic->verticalHeader()->setDefaultSectionSize(tvTraffic->fontMetrics().height() + 4);
    tvTraffic->horizontalHeader()->setStretchLastSection(false);
    tvTraffic->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    layout->addWidget(tvTraffic, 1);

    lblTrafficStatus = makeLabel(body, QStringLiteral("lblTrafficStatus"), QString());
    layout->addWidget(lblTrafficStatus);
    setWidget(body);

    m_timer = new QTimer(this);
    // The timer is created stopped; the visibility handler below starts and stops it.
    m_timer->setInterval(kRefreshMs);
    connect(m_timer, &QTimer::timeout, this, &TrafficPanel::refresh);
    // Refreshed only while someone can see it; on showing it takes over everything kept.
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible) {
            // Refreshing before the first tick makes the view current at the moment it appears.
            refresh();
            m_timer->start();
        } else {
            m_timer->stop();
        }
    });
    connect(chkTrafficRecord, &QCheckBox::toggled, this, [this](bool on) {
        // Recording is switched in the recorder, while pausing below only freezes the model.
        m_recorder.setRecording(on);
        showCount();
    });
    connect(chkTrafficPause, &QCheckBox::toggled, this, [this](bool on) {
        m_model->setPaused(on);
        showCount();
    });
    connect(btnTrafficClear, &QPushButton::clicked, this, [this] {
        m_model->clear();
        // Clear also drops the last export message and rebuilds the command list and the status
        // line.
        m_lastMessage.clear();
        fillCommandList();
        showCount();
    });
    connect(btnTrafficExportText, &QPushButton::clicked, this, [this] { exportWithDialog(TrafficExportForm::Text); });
    connect(btnTrafficExportJson, &QPushButton::clicked, this, [this] { exportWithDialog(TrafficExportForm::JsonLines); });
    // A change in either combo rebuilds the whole filter from both combos.
    connect(cmbTrafficCommand, &QComboBox::currentIndexChanged, this, &TrafficPanel::applyFilter);
    connect(cmbTrafficOutcome, &QComboBox::currentIndexChanged, this, &TrafficPanel::applyFilter);
    connect(m_model, &TrafficModel::commandsSeenChanged, this, &TrafficPanel::fillCommandList);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] {
        // Follows the newest entry unless the user has scrolled up to read.
        QScrollBar *bar = tvTraffic->verticalScrollBar();
        // Being within 2 pixels of the bottom counts as being at the bottom: with a maximum of
        // 500, a value of 498 follows new rows and 497 does not.
        if (bar && bar->value() >= bar->maximum() - 2)
            tvTraffic->scrollToBottom();
    });

    // Language 0 sets every text and fills both combos for the first time.
    retranslate(0);
}

QString TrafficPanel::text(int id) const
{
    return TextTable::instance().text(id, m_language);
}

void TrafficPanel::retranslate(int language)
{
    m_language = language;
    // The model goes first, so that fitColumns measures the headers in the new language.
    m_model->setLanguage(language);
    fitColumns();
    setWindowTitle(text(TextTraffic));
    lblTrafficCommand->setText(text(TextFilterCommand));
    lblTrafficOutcome->setText(text(TextFilterOutcome));
    chkTrafficRecord->setText(text(TextRecord));
    chkTrafficPause->setText(text(TextPause));
    btnTrafficClear->setText(text(TextClear));
    btnTrafficExportText->setText(text(TextExportText));
    btnTrafficExportJson->setText(text(TextExportJson));

    // Without the blocker, clearing and refilling the combo would fire currentIndexChanged and
    // reapply the filter several times.
    const QSignalBlocker block(cmbTrafficOutcome);
    // The choice is kept by position: item 0 is "All" and item i + 1 is outcome i, so it survives
    // a language change. On the first call the combo is empty, so -1 maps to 0.
    const int outcome = cmbTrafficOutcome->currentIndex();
    cmbTrafficOutcome->clear();
    cmbTrafficOutcome->addItem(text(TextAll));
    for (int i = 0; i < kTrafficOutcomeCount; ++i)
        cmbTrafficOutcome->addItem(m_model->outcomeCaption(static_cast<TrafficOutcome>(i)), i);
    cmbTrafficOutcome->setCurrentIndex(outcome < 0 ? 0 : outcome);
    fillCommandList();
    showCount();
}

void TrafficPanel::fitColumns()
{
    // Wide enough for what each column holds; a long payload scrolls (and shows whole as a tip).
    const QFontMetrics metrics = tvTraffic->fontMetrics();
    auto fit = [&](int column, const QString &sample) {
        const int header = metrics.horizontalAdvance(m_model->headerData(column, Qt::Horizontal).toString());
        // Each column is as wide as the wider of its sample and its header, plus 14 pixels.
        tvTraffic->setColumnWidth(column, std::max(metrics.horizontalAdvance(sample), header) + 14);
    };
    fit(TrafficModel::ColTime, QStringLiteral("00:00:00.000"));
    fit(TrafficModel::ColDirection, QStringLiteral("RX ") + text(TextRaw));
    fit(TrafficModel::ColLink, QStringLiteral("COM10 115200,n,8,1"));
    fit(TrafficModel::ColAddress, QStringLiteral("SN 00000000"));
    fit(TrafficModel::ColCommand, QStringLiteral("0x0000 LED/buzzer mode"));
    fit(TrafficModel::ColCrc, text(TextCrcBad));
    // The outcome captions are measured in the current language, and the widest one sizes the
    // column.
    QString longest;
    for (int i = 0; i < kTrafficOutcomeCount; ++i) {
        const QString caption = m_model->outcomeCaption(static_cast<TrafficOutcome>(i));
        if (metrics.horizontalAdvance(caption) > metrics.horizontalAdvance(longest))
            longest = caption;
    }
    fit(TrafficModel::ColOutcome, longest);
    // The payload column fits 32 bytes; longer payloads scroll, and the tooltip shows them whole.
    fit(TrafficModel::ColPayload, QStringLiteral("00 ").repeated(32));
}

void TrafficPanel::fillCommandList()
{
    const QSignalBlocker block(cmbTrafficCommand);
    // The previous choice is remembered by its code, not by its position, because a newly seen
    // code can sort in ahead of it.
    const QVariant chosen = cmbTrafficCommand->currentData();
    cmbTrafficCommand->clear();
    cmbTrafficCommand->addItem(text(TextAll));
    // std::set iterates in ascending order, so the list is sorted by code.
    for (std::uint16_t code : m_model->commandsSeen())
        cmbTrafficCommand->addItem(commandText(code), static_cast<int>(code));
    // "All" has no data, so an invalid value selects index 0; a code that is no longer listed
    // gives -1, which falls back to "All".
    const int at = chosen.isValid() ? cmbTrafficCommand->findData(chosen) : 0;
    cmbTrafficCommand->setCurrentIndex(at < 0 ? 0 : at);
}

void TrafficPanel::applyFilter()
{
    TrafficFilter filter;
    const QVariant command = cmbTrafficCommand->currentData();
    // "All" items carry no data and leave that field of the filter unset, so it matches every
    // entry.
    if (command.isValid())
        filter.command = static_cast<std::uint16_t>(command.toInt());
    const QVariant outcome = cmbTrafficOutcome->currentData();
    if (outcome.isValid())
        filter.outcome = static_cast<TrafficOutcome>(outcome.toInt());
    m_model->setFilter(filter);
    showCount();
}

void TrafficPanel::refresh()
{
    m_model->refresh();
    showCount();
}

void TrafficPanel::showCount()
{
    // %1 is the number of entries the recorder keeps and %2 the number of rows the filter shows,
    // for example "1000 entries kept, 37 shown".
    QString status = text(TextEntryCount).arg(m_recorder.size()).arg(m_model->rowCount());
    if (m_model->isPaused())
        status += QLatin1Char(' ') + text(TextPausedNote);
    if (!m_lastMessage.isEmpty())
        status += QStringLiteral("  ") + m_lastMessage;
    lblTrafficStatus->setText(status);
}

QString TrafficPanel::statusText() const
{
    return lblTrafficStatus->text();
}

bool TrafficPanel::exportTo(const QString &path, TrafficExportForm form)
{
    QString error;
    // Only the filtered rows are exported, not everything the recorder keeps.
    const bool ok = exportTraffic(m_model->rows(), path, form, &error);
    const QString shown = QDir::toNativeSeparators(path);
    // The message is stored in m_lastMessage, so later status updates from the timer keep showing
    // it.
    m_lastMessage = ok ? text(TextExported).arg(m_model->rowCount()).arg(shown) : text(TextExportFailed).arg(shown, error);
    showCount();
    return ok;
}

void TrafficPanel::exportWithDialog(TrafficExportForm form)
{
    const bool json = form == TrafficExportForm::JsonLines;
    // The suggested name carries the current date and time to the second, with .jsonl or .txt to
    // match the form.
    const QString suggested = QStringLiteral("q3l-traffic-%1.%2")
                                  .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")),
                                      json ? QStringLiteral("jsonl") : QStringLiteral("txt"));
    const QString path = QFileDialog::getSaveFileName(this, json ? text(TextExportJson) : text(TextExportText),
        QDir(QDir::homePath()).filePath(suggested), json ? text(TextJsonFiles) : text(TextTextFiles));
    // A cancelled dialog returns an empty path; then nothing is written and the status stays as it
    // was.
    if (path.isEmpty())
        return;
    exportTo(path, form);
}

} // namespace q3l
