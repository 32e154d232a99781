/*
 * Lets the user pick line speeds, parity, an ID range and CRC, shows how long a scan could take,
 * and drives a BusScanner over the link given by setLink. Start turns the inputs into a ScanPlan,
 * locks them and awaits run, while the scanner's found and progress signals fill the table and the
 * progress bar. m_hits holds one entry per table row in the same order, and m_result keeps the
 * last result so retranslate can redraw its status. Closing or picking a row during a scan first
 * cancels it and waits for it to end.
 */
#include "scandialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <QCoroSignal>

#include "commandhost.h"
#include "fields.h"
#include "scantexts.h"
#include "widgets.h"

namespace q3l {

namespace {

enum HitColumn { ColSpeed, ColId, ColSerial, ColModel, ColName, ColVersion, ColNote, HitColumnCount };

// Milliseconds as seconds with one decimal, e.g. 2509 gives "2.5".
QString seconds(qint64 ms)
{
    return QString::number(ms / 1000.0, 'f', 1);
}

} // namespace

ScanDialog::ScanDialog(CommandHost &host, QWidget *parent)
    : QDialog(parent)
    , m_host(host)
    , m_scanner(this)
{
    setObjectName(QStringLiteral("dlgScan"));
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);

    gbScanSpeeds = makeGroup(this, QStringLiteral("gbScanSpeeds"), QStringLiteral("Line speeds"));
    auto *speeds = new QGridLayout(gbScanSpeeds);
    int column = 0;
    int row = 0;
    for (int baud : kReaderSpeeds) {
        // The box text is the speed itself; plan and showWorstCase read it back with toInt, and
        // retranslate leaves it alone.
        auto *box = makeCheck(gbScanSpeeds, QStringLiteral("chkScan%1").arg(baud), QString::number(baud), true);
        connect(box, &QCheckBox::toggled, this, &ScanDialog::showWorstCase);
        speeds->addWidget(box, row, column);
        m_speedBoxes.append(box);
        // Five boxes a row: the nine speeds fill row 0 and four columns of row 1, leaving row at 1
        // for the parity row below.
        if (++column == 5) {
            column = 0;
            ++row;
        }
    }
    lblScanParity = makeLabel(gbScanSpeeds, QStringLiteral("lblScanParity"), QStringLiteral("Parity:"));
    cmbScanParity = new QComboBox(gbScanSpeeds);
    cmbScanParity->setObjectName(QStringLiteral("cmbScanParity"));
    auto *parityRow = new QHBoxLayout;
    parityRow->addWidget(lblScanParity);
    parityRow->addWidget(cmbScanParity, 1);
    speeds->addLayout(parityRow, row + 1, 0, 1, 5);
    layout->addWidget(gbScanSpeeds);

    lblScanTcp = makeLabel(this, QStringLiteral("lblScanTcp"), QString());
    lblScanTcp->setWordWrap(true);
    layout->addWidget(lblScanTcp);

    auto *range = new QHBoxLayout;
    lblScanIdsFrom = makeLabel(this, QStringLiteral("lblScanIdsFrom"), QStringLiteral("IDs from"));
    edScanFirstId = makeEdit(this, QStringLiteral("edScanFirstId"), QStringLiteral("1"), 5);
    lblScanIdsTo = makeLabel(this, QStringLiteral("lblScanIdsTo"), QStringLiteral("to"));
    edScanLastId = makeEdit(this, QStringLiteral("edScanLastId"), QStringLiteral("32"), 5);
    chkScanCrc = makeCheck(this, QStringLiteral("chkScanCrc"), QStringLiteral("CRC"), true);
    for (QLineEdit *edit : { edScanFirstId, edScanLastId }) {
        edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
        connect(edit, &QLineEdit::textChanged, this, &ScanDialog::showWorstCase);
    }
    range->addWidget(lblScanIdsFrom);
    range->addWidget(edScanFirstId);
    range->addWidget(lblScanIdsTo);
    range->addWidget(edScanLastId);
    range->addSpacing(12);
    range->addWidget(chkScanCrc);
    range->addStretch(1);
    layout->addLayout(range);

    lblScanWorstCase = makeLabel(this, QStringLiteral("lblScanWorstCase"), QString());
    lblScanWorstCase->setWordWrap(true);
    layout->addWidget(lblScanWorstCase);
    pbScan = new QProgressBar(this);
    pbScan->setObjectName(QStringLiteral("pbScan"));
    pbScan->setTextVisible(true);
    pbScan->setValue(0);
    layout->addWidget(pbScan);

    twScanHits = new QTableWidget(0, HitColumnCount, this);
    twScanHits->setObjectName(QStringLiteral("twScanHits"));
    twScanHits->setEditTriggers(QAbstractItemView::NoEditTriggers);
    twScanHits->setSelectionBehavior(QAbstractItemView::SelectRows);
    twScanHits->setSelectionMode(QAbstractItemView::SingleSelection);
    twScanHits->verticalHeader()->setVisible(false);
    twScanHits->horizontalHeader()->setStretchLastSection(true);
    twScanHits->setMinimumHeight(160);
    connect(twScanHits, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { hitActivated(row); });
    layout->addWidget(twScanHits, 1);

    lblScanHint = makeLabel(this, QStringLiteral("lblScanHint"), QString());
    layout->addWidget(lblScanHint);
    lblScanStatus = makeLabel(this, QStringLiteral("lblScanStatus"), QString());
    lblScanStatus->setWordWrap(true);
    layout->addWidget(lblScanStatus);

    auto *buttons = new QHBoxLayout;
    btnScanStart = makeButton(this, QStringLiteral("btnScanStart"), QStringLiteral("Start"));
    btnScanCancel = makeButton(this, QStringLiteral("btnScanCancel"), QStringLiteral("Cancel"));
    btnScanClose = makeButton(this, QStringLiteral("btnScanClose"), QStringLiteral("Close"));
    btnScanStart->setDefault(true);
    btnScanCancel->setEnabled(false);
    buttons->addStretch(1);
    buttons->addWidget(btnScanStart);
    buttons->addWidget(btnScanCancel);
    buttons->addWidget(btnScanClose);
    layout->addLayout(buttons);
    connect(btnScanStart, &QPushButton::clicked, this, [this] { btnScanStartClick(); });
    // Cancel only sets the scanner's flag; the scan ends after the request in flight and
    // btnScanStartClick then restores the buttons.
    connect(btnScanCancel, &QPushButton::clicked, this, [this] { m_scanner.cancel(); });
    // Close goes through the reject override, which defers closing while a scan runs.
    connect(btnScanClose, &QPushButton::clicked, this, &ScanDialog::reject);

    connect(&m_scanner, &BusScanner::found, this, &ScanDialog::addHit);
    connect(&m_scanner, &BusScanner::progress, this, &ScanDialog::showProgress);

    resize(640, 520);
    retranslate();
}

QString ScanDialog::text(int id) const
{
    return m_host.Text(id);
}

void ScanDialog::setLink(const LinkSettings &link)
{
    // Must be called before a scan, since plan copies m_link. Over TCP the speed boxes are hidden
    // and a label naming the address is shown instead; retranslate refills that label.
    m_link = link;
    gbScanSpeeds->setVisible(!link.useTcp);
    lblScanTcp->setVisible(link.useTcp);
    retranslate();
}

void ScanDialog::retranslate()
{
    setWindowTitle(text(TextScanTitle));
    gbScanSpeeds->setTitle(text(TextScanSpeeds));
    lblScanParity->setText(text(TextScanParity));
    {
        // Blocked so refilling the combo emits no change signals; the chosen index is kept, and
        // the first call, on an empty combo, starts at Usual.
        const QSignalBlocker block(cmbScanParity);
        const int parity = cmbScanParity->currentIndex();
        cmbScanParity->clear();
        // The four texts must follow the ScanParity order, since plan casts the index straight to
        // that enum.
        for (int i = 0; i < 4; ++i)
            cmbScanParity->addItem(text(TextScanParityUsual + i));
        cmbScanParity->setCurrentIndex(parity < 0 ? 0 : parity);
    }
    lblScanTcp->setText(text(TextScanTcp).arg(QStringLiteral("%1:%2").arg(m_link.netIp, m_link.netPort)));
    lblScanIdsFrom->setText(text(TextScanIdsFrom));
    lblScanIdsTo->setText(text(TextScanIdsTo));
    btnScanStart->setText(text(TextScanStart));
    btnScanCancel->setText(text(TextScanCancel));
    btnScanClose->setText(text(TextScanClose));
    lblScanHint->setText(text(TextScanHint));
    QStringList headers;
    for (int i = 0; i < HitColumnCount; ++i)
        headers << text(TextScanColumnSpeed + i);
    twScanHits->setHorizontalHeaderLabels(headers);
    // Only the note column of existing rows is rewritten; m_hits says which rows are garbled.
    for (int row = 0; row < m_hits.size() && row < twScanHits->rowCount(); ++row) {
        if (QTableWidgetItem *note = twScanHits->item(row, ColNote))
            note->setText(m_hits[row].garbled ? text(TextScanGarbled) : QString());
    }
    showWorstCase();
    // Status shows the running text or the last result; before any scan showResult leaves it
    // unchanged.
    if (m_scanner.isRunning())
        setStatus(text(TextScanRunning));
    else
        showResult();
}

std::optional<ScanPlan> ScanDialog::plan()
{
    ScanPlan plan;
    plan.link = m_link;
    for (QCheckBox *box : m_speedBoxes) {
        if (box->isChecked())
            plan.speeds.append(box->text().toInt());
    }
    plan.parity = static_cast<ScanParity>(std::max(0, cmbScanParity->currentIndex()));
    plan.crc = chkScanCrc->isChecked();
    // Over TCP the speed list is ignored, so an empty one is refused only on a serial link.
    if (!m_link.useTcp && plan.speeds.isEmpty()) {
        setStatus(text(TextScanNoSpeed));
        return std::nullopt;
    }
    const struct {
        QLineEdit *edit;
        QLabel *label;
        int *value;
    } ids[] = { { edScanFirstId, lblScanIdsFrom, &plan.firstId }, { edScanLastId, lblScanIdsTo, &plan.lastId } };
    // Each ID must be a decimal from 0 to 65535; a refused field is named by its label's text,
    // with the text entered and the allowed range.
    for (const auto &id : ids) {
        const auto value = parseDecimal(id.edit->text(), 0, 65535);
        if (!value) {
            setStatus(
                text(TextFieldRefused).arg(fieldCaption(id.label->text()), id.edit->text(), text(TextExpectDecimal).arg(0).arg(65535)));
            return std::nullopt;
        }
        *id.value = static_cast<int>(*value);
    }
    // Example: 40 to 32 is refused, while 5 to 5 probes one ID.
    if (plan.firstId > plan.lastId) {
        setStatus(text(TextScanRangeOrder));
        return std::nullopt;
    }
    return plan;
}

void ScanDialog::showWorstCase()
{
    // Builds a throwaway plan from the current inputs without status messages; parity and CRC do
    // not affect the estimate, and any invalid input clears the label.
    ScanPlan plan;
    plan.link = m_link;
    for (QCheckBox *box : m_speedBoxes) {
        if (box->isChecked())
            plan.speeds.append(box->text().toInt());
    }
    const auto first = parseDecimal(edScanFirstId->text(), 0, 65535);
    const auto last = parseDecimal(edScanLastId->text(), 0, 65535);
    if (!first || !last || *first > *last || (!m_link.useTcp && plan.speeds.isEmpty())) {
        lblScanWorstCase->clear();
        return;
    }
    plan.firstId = static_cast<int>(*first);
    plan.lastId = static_cast<int>(*last);
    // Example: 9600 alone with IDs 1-32 shows 2.5 s for the scan and 0.2 s added per reader found.
    lblScanWorstCase->setText(text(TextScanWorstCase).arg(seconds(worstCaseMs(plan)), seconds(perReaderMs(plan))));
}

QCoro::Task<> ScanDialog::btnScanStartClick()
{
    // A start while scanning, or an invalid plan, does nothing beyond plan's status message.
    if (m_scanner.isRunning())
        co_return;
    const auto chosen = plan();
    if (!chosen)
        co_return;
    m_hits.clear();
    m_result.reset();
    twScanHits->setRowCount(0);
    setStatus(text(TextScanRunning));
    // The maximum is kept at least 1 so the bar never gets an empty 0-0 range, which QProgressBar
    // shows as busy.
    pbScan->setRange(0, std::max(1, chosen->probeCount()));
    pbScan->setValue(0);
    setRunning(true);
    const ScanResult result = co_await m_scanner.run(*chosen);
    setRunning(false);
    // Filled to the end even when the scan was cancelled or speeds were skipped, and the per-probe
    // text gives way to a percentage.
    pbScan->setValue(pbScan->maximum());
    m_result = result;
    showResult();
    pbScan->setFormat(QStringLiteral("%p%"));
    // hitActivated waits for this signal after cancelling a running scan.
    emit scanFinished();
    // A close asked for during the scan happens now, through QDialog::reject so the override does
    // not defer it again.
    if (m_closeAfterScan) {
        m_closeAfterScan = false;
        QDialog::reject();
    }
}

void ScanDialog::showResult()
{
    if (!m_result)
        return;
    const ScanResult &result = *m_result;
    // The two texts take their arguments in different orders: elapsed time then hit count when
    // cancelled, count then time when done.
    QString status = result.cancelled ? text(TextScanCancelled).arg(seconds(result.elapsedMs)).arg(result.hits.size())
                                      : text(TextScanDone).arg(result.hits.size()).arg(seconds(result.elapsedMs));
    // A speed the port would not take was skipped; a port that would not open at all ran nothing.
    if (!result.openError.isEmpty())
        status = result.probes == 0 ? text(TextScanOpenFailed).arg(result.openError)
                                    : status + QLatin1Char(' ') + text(TextScanOpenFailed).arg(result.openError);
    setStatus(status);
}

void ScanDialog::setRunning(bool running)
{
    // Only Cancel is usable while running; the speeds, ID range and CRC inputs are locked.
    btnScanStart->setEnabled(!running);
    btnScanCancel->setEnabled(running);
    gbScanSpeeds->setEnabled(!running);
    for (QWidget *w : std::initializer_list<QWidget *> { edScanFirstId, edScanLastId, chkScanCrc })
        w->setEnabled(!running);
}

void ScanDialog::showProgress(int done, int total, const QString &lineSettings, int id)
{
    pbScan->setRange(0, std::max(1, total));
    pbScan->setValue(done);
    // Over TCP the line settings are empty; otherwise only the speed is shown, e.g. "9600" from
    // "9600,n,8,1".
    const QString where = lineSettings.isEmpty() ? text(TextScanAnySpeed) : lineSettings.section(QLatin1Char(','), 0, 0);
    pbScan->setFormat(id < 0 ? text(TextScanProgressAll).arg(where) : text(TextScanProgressId).arg(where).arg(id));
}

void ScanDialog::addHit(const ScanHit &hit)
{
    m_hits.append(hit);
    // m_hits and the table grow together, so a row index is also an index into m_hits.
    const int row = twScanHits->rowCount();
    twScanHits->insertRow(row);
    auto put = [&](int column, const QString &value) { twScanHits->setItem(row, column, new QTableWidgetItem(value)); };
    put(ColSpeed, hit.lineSettings.isEmpty() ? text(TextScanAnySpeed) : hit.lineSettings);
    put(ColId, hit.id ? QString::number(*hit.id) : QStringLiteral("?"));
    // A garbled hit has only speed, ID and note; its other cells stay empty.
    if (hit.garbled) {
        put(ColNote, text(TextScanGarbled));
    } else {
        // Example: serial 0x1a2b shows as "00001A2B"; the model code gets four hex digits, with
        // the model-table name in brackets when one is known.
        put(ColSerial, QStringLiteral("%1").arg(hit.serial, 8, 16, QLatin1Char('0')).toUpper());
        const QString model = QStringLiteral("%1").arg(hit.model, 4, 16, QLatin1Char('0')).toUpper();
        put(ColModel, hit.modelName.isEmpty() ? model : QStringLiteral("%1 (%2)").arg(model, hit.modelName));
        put(ColName, hit.name);
        put(ColVersion, hit.longForm ? QStringLiteral("%1").arg(hit.version, 4, 16, QLatin1Char('0')).toUpper() : QString());
    }
    twScanHits->resizeColumnsToContents();
}

QCoro::Task<> ScanDialog::hitActivated(int row)
{
    if (row < 0 || row >= m_hits.size())
        co_return;
    // The hit is copied before any await, so the value emitted is the one the row held when
    // clicked.
    const ScanHit hit = m_hits[row];
    if (m_scanner.isRunning()) {
        m_scanner.cancel();
        // Waits for btnScanStartClick to finish, by which time run has closed the link, before the
        // dialog accepts.
        co_await qCoro(this, &ScanDialog::scanFinished);
    }
    QDialog::accept();
    emit connectRequested(hit);
}

void ScanDialog::reject()
{
    if (m_scanner.isRunning()) {
        // Closed while scanning: the scan stops after the request in flight, then the dialog goes.
        m_closeAfterScan = true;
        m_scanner.cancel();
        return;
    }
    QDialog::reject();
}

void ScanDialog::setStatus(const QString &text)
{
    lblScanStatus->setText(text);
}

QString ScanDialog::statusText() const
{
    return lblScanStatus->text();
}

} // namespace q3l
