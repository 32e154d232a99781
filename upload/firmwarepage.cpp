/*
 * Builds the page for uploading firmware, ISP and font files to a reader, and runs each upload as
 * a coroutine. Each load button has two roles: while its own run is active, a press sets m_cancel;
 * otherwise it starts its click coroutine. That coroutine loads and checks the file, opens the
 * command through CommandHost, locks the rest of the window with beginRun, and awaits the run
 * function. A PageSink passes the run's progress into the bars and panels and reports m_cancel
 * back as a stop request. endRun then unlocks the window, restores the button caption and reports
 * the outcome to the host.
 */
#include "firmwarepage.h"

#include <coroutine>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <QCoroTimer>

#include "commandhost.h"
#include "firmwareimage.h"
#include "uploadpayloads.h"

namespace q3l {

namespace {

// Clicks on the "Firmware upgrade" frame past this many show the ISP group.
constexpr int kIspRevealClicks = 4;

// Item i holds highSpeedBaud(i), so a combo box's current index can be passed straight on as the
// speed index for a run.
QStringList highSpeedItems()
{
    QStringList items;
    for (int i = 0; i < kHighSpeedCount; ++i)
        items << QString::number(highSpeedBaud(i));
    return items;
}

// The list starts hidden. Only the toggled connection to its check box shows it.
QComboBox *makeSpeedList(QWidget *parent, const QString &name)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems(highSpeedItems());
    list->setCurrentIndex(0);
    list->setVisible(false);
    return list;
}

QProgressBar *makeBar(QWidget *parent, const QString &name)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setRange(0, 100);
    bar->setValue(0);
    return bar;
}

// Each dialog is a Qt dialog rather than a native one, and it is reused for every choice, so
// selectImageFile and btnFontFileClick can set its directory before they open it.
QFileDialog *makeDialog(QWidget *parent, const QString &name, const QString &filter)
{
    auto *dialog = new QFileDialog(parent);
    dialog->setObjectName(name);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(filter);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    return dialog;
}

// co_await DialogFinished(dialog): the dialog's result once it has finished. The handler
// goes on right where the dialog reports its end; one connection per wait, gone after it.
class DialogFinished
{
public:
    // Holds the dialog only for the connection. The result starts as Rejected and is overwritten
    // when finished is emitted.
    explicit DialogFinished(QDialog *dialog)
        : m_dialog(dialog)
    { }
    bool await_ready() const noexcept { return false; }
    // await_ready is always false, so the coroutine always suspends here. The lambda captures the
    // awaiter's this, which stays valid because the awaiter lives in the suspended coroutine frame
    // until resume. The dialog is the connection's context, and the connection is single-shot, so
    // each wait resumes the coroutine exactly once.
    void await_suspend(std::coroutine_handle<> handle)
    {
        QObject::connect(
            m_dialog, &QDialog::finished, m_dialog,
            [this, handle](int result) {
                m_result = result;
                handle.resume();
            },
            Qt::SingleShotConnection);
    }
    int await_resume() const noexcept { return m_result; }

private:
    QDialog *m_dialog;
    int m_result = QDialog::Rejected;
};

// Only for display; the stored file names keep the separators they were chosen with.
QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// Carries a run's progress into the page's controls.
class PageSink : public UploadSink
{
public:
    // Keeps a reference to the page and reaches its private controls and flags through friendship.
    // It is created after beginRun and lives until its click coroutine ends.
    explicit PageSink(FirmwarePage &page)
        : m_page(page)
    { }
    // The sink is destroyed at the end of the click coroutine, after endRun. The destructor draws
    // the last progress the throttle held back, so each bar ends on the final page reported.
    ~PageSink() override { showProgress(); }

    QCoro::Task<> pause(int ms) override { return pauseMs(ms); }
    QCoro::Task<> yield() override { co_await QCoro::sleepFor(std::chrono::milliseconds(0)); }
    QCoro::Task<bool> reopenLink(QString lineSettings) override { return m_page.m_host.ReopenLink(std::move(lineSettings)); }
    // The run polls this. It becomes true when the run's own button is pressed again (m_cancel) or
    // when the host asks to close.
    bool stopRequested() const override { return m_page.m_cancel || m_page.m_host.CloseRequested(); }

    // The bar's range becomes 0..pages for this pass, replacing the 0..100 range from makeBar.
    // Passes without a bar are ignored.
    void passStarted(UploadPass pass, int pages) override
    {
        if (QProgressBar *bar = barOf(pass)) {
            bar->setMaximum(pages);
            bar->setValue(0);
        }
    }
    void pageDone(UploadPass pass, int page) override
    {
        // The bar and the page number follow at most ten times a second: drawing them after
        // every page would cost the line more time than a page takes at high speed.
        m_pending = Progress { pass, page };
        // The first call always draws, because m_shown has not been started yet. After that, a
        // page is drawn only when 100 ms have passed since the last draw; the newer pages
        // overwrite m_pending. Example: at 5 ms a page, roughly one page in twenty is drawn.
        if (!m_shown.isValid() || m_shown.elapsed() >= kProgressIntervalMs)
            showProgress();
    }
    // Any pending page is drawn first, so it cannot overwrite the full bar set right after.
    void passDone(UploadPass pass, int pages) override
    {
        showProgress();
        if (QProgressBar *bar = barOf(pass))
            bar->setValue(pages);
    }
    // pnComm is found by name on the host and may be absent. The Upload pass shows a text followed
    // by the try count. Other passes show both retry counts, e.g. 2 program retries and 0 verify
    // retries give "P:2,V:0".
    void retried(UploadPass pass, const UploadCounters &counters) override
    {
        showProgress();
        QLabel *panel = m_page.pnComm();
        if (!panel)
            return;
        if (pass == UploadPass::Upload)
            panel->setText(m_page.m_host.Text(910) + QString::number(counters.tries));
        else
            panel->setText(QStringLiteral("P:%1,V:%2").arg(counters.programRetries).arg(counters.verifyRetries));
    }
    // Only the Exit and Upload passes change the status text; the other passes leave it as it is.
    void stepStarted(UploadPass pass) override
    {
        if (pass == UploadPass::Exit)
            m_page.setStatusText(m_page.m_host.Text(610));
        else if (pass == UploadPass::Upload)
            m_page.setStatusText(m_page.m_host.Text(904));
    }

private:
    struct Progress {
        UploadPass pass;
        int page;
    };
    static constexpr int kProgressIntervalMs = 100;

    // When nothing is pending, this returns without restarting the timer. pnPage shows the page
    // number plus one, so page 0 shows "1".
    void showProgress()
    {
        if (!m_pending)
            return;
        if (QProgressBar *bar = barOf(m_pending->pass))
            bar->setValue(m_pending->page);
        if (m_pending->pass == UploadPass::Upload)
            m_page.pnPage->setText(QString::number(m_pending->page + 1));
        m_pending.reset();
        m_shown.start();
    }

    // Exit, Probe and any other pass have no bar, so this returns null and callers skip the bar.
    QProgressBar *barOf(UploadPass pass) const
    {
        switch (pass) {
        case UploadPass::Program:
            return m_page.pbProgram;
        case UploadPass::Verify:
            return m_page.pbVerify;
        case UploadPass::Upload:
            return m_page.pbDownload;
        default:
            return nullptr;
        }
    }

    FirmwarePage &m_page;
    std::optional<Progress> m_pending;
    QElapsedTimer m_shown;
};

// All three groups are built before they are added to the layout. retranslate at the end fills the
// pass captions from the host's text table.
FirmwarePage::FirmwarePage(CommandHost &host, QWidget *parent)
    : Page(QStringLiteral("tsFirmware"), parent)
    , m_host(host)
{
    auto *layout = new QVBoxLayout(content());
    buildFirmware();
    buildIsp();
    buildFont();
    layout->addWidget(gbFirmware);
    layout->addWidget(gbIspUpgrade);
    layout->addWidget(gbFontDownload);
    layout->addStretch(1);
    dlgLoad = makeDialog(this, QStringLiteral("dlgLoad"), QStringLiteral("Firmware files (*.lab *.bin)"));
    dlgFont = makeDialog(this, QStringLiteral("dlgFont"), QStringLiteral("Unicode font files (*.font)"));
    retranslate();
}

FirmwarePage::~FirmwarePage() = default;

void FirmwarePage::buildFirmware()
{
    gbFirmware = makeGroup(content(), QStringLiteral("gbFirmware"), QStringLiteral("Firmware upgrade"));
    // The filter on the frame feeds the click count in eventFilter that reveals the ISP group.
    gbFirmware->installEventFilter(this);
    auto *grid = new QGridLayout(gbFirmware);
    pnFile = makePanel(gbFirmware, QStringLiteral("pnFile"), palette().color(QPalette::Base), Qt::black);
    pnFileType = makePanel(gbFirmware, QStringLiteral("pnFileType"), palette().color(QPalette::Base), Qt::black);
    btnSelectFile = makeButton(gbFirmware, QStringLiteral("btnSelectFile"), QStringLiteral("Select firmware file"));
    btnFirmware = makeButton(gbFirmware, QStringLiteral("btnFirmware"), QStringLiteral("Firmware load"));
    btnFirmware->setEnabled(false);
    chkHiSpeed = makeCheck(gbFirmware, QStringLiteral("chkHiSpeed"), QStringLiteral("Hi Speed"));
    cmbHiSpeed = makeSpeedList(gbFirmware, QStringLiteral("cmbHiSpeed"));
    Panel1 = makePanel(gbFirmware, QStringLiteral("Panel1"), palette().color(QPalette::Window), Qt::black);
    Panel2 = makePanel(gbFirmware, QStringLiteral("Panel2"), palette().color(QPalette::Window), Qt::black);
    pbProgram = makeBar(gbFirmware, QStringLiteral("pbProgram"));
    pbVerify = makeBar(gbFirmware, QStringLiteral("pbVerify"));
    // Only Panel1 and pbProgram are filtered for double clicks here; Panel2 and pbVerify are not.
    for (QWidget *w : { static_cast<QWidget *>(Panel1), static_cast<QWidget *>(pbProgram) })
        w->installEventFilter(this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnSelectFile);
    buttons->addWidget(btnFirmware);
    buttons->addWidget(chkHiSpeed);
    buttons->addWidget(cmbHiSpeed);
    buttons->addStretch(1);
    grid->addWidget(pnFile, 0, 0, 1, 2);
    grid->addWidget(pnFileType, 1, 0, 1, 2);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->addWidget(Panel1, 3, 0);
    grid->addWidget(pbProgram, 3, 1);
    grid->addWidget(Panel2, 4, 0);
    grid->addWidget(pbVerify, 4, 1);
    grid->setColumnStretch(1, 1);

    connect(btnSelectFile, &QPushButton::clicked, this, [this] { btnSelectFileClick(); });
    // While btnFirmware's own run is active, a press only sets m_cancel, which the sink reports
    // through stopRequested. Otherwise the press starts a new run.
    connect(btnFirmware, &QPushButton::clicked, this, [this] {
        if (m_runButton == btnFirmware)
            m_cancel = true;
        else
            btnFirmwareClick();
    });
    // chkHiSpeedClick: the list shows exactly while the box is checked.
    connect(chkHiSpeed, &QCheckBox::toggled, cmbHiSpeed, &QWidget::setVisible);
}

void FirmwarePage::buildIsp()
{
    gbIspUpgrade = makeGroup(content(), QStringLiteral("gbIspUpgrade"), QStringLiteral("ISP upgrade"));
    auto *row = new QHBoxLayout(gbIspUpgrade);
    btnISPFile = makeButton(gbIspUpgrade, QStringLiteral("btnISPFile"), QStringLiteral("Select ISP file"));
    btnISPLoad = makeButton(gbIspUpgrade, QStringLiteral("btnISPLoad"), QStringLiteral("ISP load"));
    btnISPLoad->setEnabled(false);
    row->addWidget(btnISPFile);
    row->addWidget(btnISPLoad);
    row->addStretch(1);
    // The group stays hidden until the fifth click on the firmware frame counted by eventFilter.
    gbIspUpgrade->setVisible(false);
    connect(btnISPFile, &QPushButton::clicked, this, [this] { btnISPFileClick(); });
    connect(btnISPLoad, &QPushButton::clicked, this, [this] {
        if (m_runButton == btnISPLoad)
            m_cancel = true;
        else
            btnISPLoadClick();
    });
}

void FirmwarePage::buildFont()
{
    gbFontDownload = makeGroup(content(), QStringLiteral("gbFontDownload"), QStringLiteral("Font upload"));
    auto *grid = new QGridLayout(gbFontDownload);
    pnFont = makePanel(gbFontDownload, QStringLiteral("pnFont"), palette().color(QPalette::Base), Qt::black);
    btnFontFile = makeButton(gbFontDownload, QStringLiteral("btnFontFile"), QStringLiteral("Select font file"));
    ntmFontDownload = makeButton(gbFontDownload, QStringLiteral("ntmFontDownload"), QStringLiteral("Font upload"));
    ntmFontDownload->setEnabled(false);
    chkHiSpeedFont = makeCheck(gbFontDownload, QStringLiteral("chkHiSpeedFont"), QStringLiteral("Hi Speed"));
    cmbHiSpeedFont = makeSpeedList(gbFontDownload, QStringLiteral("cmbHiSpeedFont"));
    Panel3 = makePanel(gbFontDownload, QStringLiteral("Panel3"), palette().color(QPalette::Window), Qt::black);
    Panel3->installEventFilter(this);
    pbDownload = makeBar(gbFontDownload, QStringLiteral("pbDownload"));
    // This maximum holds only until the first passStarted, which sets the range from the run's
    // page count.
    pbDownload->setMaximum(kFontPages);
    pnPage = makePanel(gbFontDownload, QStringLiteral("pnPage"), palette().color(QPalette::Base), Qt::black);
    // The panel is wide enough for five digits plus a margin, so the page count does not resize
    // the layout as it grows.
    pnPage->setFixedWidth(pnPage->fontMetrics().horizontalAdvance(QStringLiteral("88888")) + 12);
    pnPage->setAlignment(Qt::AlignCenter);
    pnPage->setText(QStringLiteral("0"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnFontFile);
    buttons->addWidget(ntmFontDownload);
    buttons->addWidget(chkHiSpeedFont);
    buttons->addWidget(cmbHiSpeedFont);
    buttons->addStretch(1);
    grid->addWidget(pnFont, 0, 0, 1, 3);
    grid->addLayout(buttons, 1, 0, 1, 3);
    grid->addWidget(Panel3, 2, 0);
    grid->addWidget(pbDownload, 2, 1);
    grid->addWidget(pnPage, 2, 2);
    grid->setColumnStretch(1, 1);

    connect(btnFontFile, &QPushButton::clicked, this, [this] { btnFontFileClick(); });
    connect(ntmFontDownload, &QPushButton::clicked, this, [this] {
        if (m_runButton == ntmFontDownload)
            m_cancel = true;
        else
            ntmFontDownloadClick();
    });
    connect(chkHiSpeedFont, &QCheckBox::toggled, cmbHiSpeedFont, &QWidget::setVisible);
}

// During a run, the running button keeps its cancel caption in the new language.
void FirmwarePage::retranslate()
{
    Panel1->setText(m_host.Text(601));
    Panel2->setText(m_host.Text(604));
    Panel3->setText(m_host.Text(913));
    if (m_runButton)
        m_runButton->setText(m_host.Text(TextCancelRun));
}

// Only stores and shows the name. It does not read the header or enable a load button; that
// happens only in selectImageFile.
void FirmwarePage::showFirmwareFileName(const QString &name)
{
    m_firmwareFileName = name;
    pnFile->setText(shownPath(name));
}

// This filter never consumes an event; every event is passed on to Page::eventFilter.
bool FirmwarePage::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on "Program" (or its bar) or "Upload" brings the Command page back.
    if (event->type() == QEvent::MouseButtonDblClick && (watched == Panel1 || watched == pbProgram || watched == Panel3))
        m_host.Panel1DblClick();
    // Clicks on the frame itself (not on one of its controls) are counted; past four the
    // ISP group shows, for good.
    if (watched == gbFirmware && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // childAt returns null only for presses on the frame's own area, and only those presses
        // increment the count. With kIspRevealClicks at 4, the fifth such press shows the group.
        // The count is never reset.
        if (!gbFirmware->childAt(mouse->position().toPoint()) && ++m_frameClicks > kIspRevealClicks)
            gbIspUpgrade->setVisible(true);
    }
    return Page::eventFilter(watched, event);
}

void FirmwarePage::changeEvent(QEvent *event)
{
    // Every command ends by enabling the window again; a connect may have found another
    // reader meanwhile, and a file chosen for the one before must be chosen again.
    if (event->type() == QEvent::EnabledChange && isEnabled() && !m_runButton && m_host.identity().DeviceModelName != m_modelAtSelection) {
        btnFirmware->setEnabled(false);
        btnISPLoad->setEnabled(false);
    }
    Page::changeEvent(event);
}

QLabel *FirmwarePage::pnComm() const
{
    return m_host.control<QLabel>(QStringLiteral("pnComm"));
}

void FirmwarePage::setStatusText(const QString &text)
{
    if (auto *pnMsg = m_host.control<QLabel>(QStringLiteral("pnMsg"))) {
        pnMsg->setText(text);
        pnMsg->setToolTip(text);
    }
}

// High speed applies only when the box is checked and the host's port tab "tsCom" is the current
// tab. Otherwise the caller leaves the speed index unset.
bool FirmwarePage::highSpeedChosen(const QCheckBox *check) const
{
    if (!check->isChecked())
        return false;
    const auto *pcPort = m_host.control<QTabWidget>(QStringLiteral("pcPort"));
    return pcPort && pcPort->currentWidget() && pcPort->currentWidget()->objectName() == QLatin1String("tsCom");
}

// open() returns at once, so the coroutine suspends until the dialog finishes. A cancelled dialog,
// or an accepted one with no selection, gives nullopt; otherwise the first selected file is
// returned.
QCoro::Task<std::optional<QString>> FirmwarePage::chooseFile(QFileDialog *dialog)
{
    dialog->open();
    const int result = co_await DialogFinished(dialog);
    const QStringList files = dialog->selectedFiles();
    if (result != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    co_return files.front();
}

QCoro::Task<> FirmwarePage::btnSelectFileClick()
{
    co_await selectImageFile(btnFirmware, ModelRule::WithPartners);
}

QCoro::Task<> FirmwarePage::btnISPFileClick()
{
    co_await selectImageFile(btnISPLoad, ModelRule::Strict);
}

// The firmware and ISP buttons share dlgLoad and m_firmwareFileName, so a choice made for one
// replaces the other's file. The path is saved and shown before its header is read.
QCoro::Task<> FirmwarePage::selectImageFile(QPushButton *loadButton, ModelRule rule)
{
    if (!m_firmwareFileName.isEmpty())
        dlgLoad->setDirectory(QFileInfo(m_firmwareFileName).absolutePath());
    const std::optional<QString> chosen = co_await chooseFile(dlgLoad);
    if (!chosen)
        co_return;
    pbProgram->setValue(0);
    pbVerify->setValue(0);
    m_firmwareFileName = *chosen;
    m_host.SaveFirmwareFileSetting(m_firmwareFileName);
    pnFile->setText(shownPath(m_firmwareFileName));

    const HeaderRead header = readFirmwareHeader(m_firmwareFileName);
    // When the header cannot be read, the load button keeps its earlier state and
    // m_modelAtSelection is not updated.
    if (!header.opened)
        co_return;
    m_modelAtSelection = m_host.identity().DeviceModelName;
    // An unscrambled file carries no model, so it is accepted without a model check.
    if (!header.scrambled) {
        pnFileType->clear();
        loadButton->setEnabled(true);
        co_return;
    }
    pnFileType->setText(header.model);
    // The firmware button checks with ModelRule::WithPartners and the ISP button with
    // ModelRule::Strict.
    const bool fits = firmwareModelFits(header.model, m_host.identity().DeviceModelName, rule);
    loadButton->setEnabled(fits);
    if (!fits)
        m_host.RefuseCommand(m_host.Text(613));
}

QCoro::Task<> FirmwarePage::btnFontFileClick()
{
    if (!m_fontFileName.isEmpty())
        dlgFont->setDirectory(QFileInfo(m_fontFileName).absolutePath());
    const std::optional<QString> chosen = co_await chooseFile(dlgFont);
    if (!chosen)
        co_return;
    pbDownload->setValue(0);
    m_fontFileName = *chosen;
    pnFont->setText(shownPath(m_fontFileName));
    QFile file(m_fontFileName);
    // If the file does not open, the upload button is left as it was.
    if (file.open(QIODevice::ReadOnly))
        ntmFontDownload->setEnabled(true);
}

// The click coroutine owns the returned image and keeps it alive across the run. The file is read
// again at click time rather than reused from the selection.
std::unique_ptr<FirmwareImage> FirmwarePage::loadCheckedImage(QPushButton *loadButton, ModelRule rule)
{
    // The scramble key is a setting the tool reads, never writes; one that does not convert
    // stops here.
    FieldReader in(m_host);
    const QByteArray key
        = in.key(m_host.storedSetting(QLatin1String(kFirmwareScrambleKeySetting), QLatin1String(kDefaultFirmwareScrambleKey)),
            QLatin1String(kFirmwareScrambleKeySetting), kScrambleGroup);
    if (in.refused())
        return nullptr;

    const QString path = shownPath(m_firmwareFileName);
    ImageLoad load = LoadFirmwareImage(m_firmwareFileName, key);
    // Each fault refuses the command with its own message and returns null, before any link is
    // opened.
    switch (load.fault) {
    case ImageFault::None:
        break;
    case ImageFault::CannotOpen:
        m_host.RefuseCommand(QStringLiteral("%1 - %2: %3").arg(m_host.Text(607), path, load.detail));
        return nullptr;
    case ImageFault::Empty:
        m_host.RefuseCommand(m_host.Text(TextFileEmpty).arg(path));
        return nullptr;
    case ImageFault::NoData:
        m_host.RefuseCommand(m_host.Text(TextFileNoData).arg(path));
        return nullptr;
    case ImageFault::TooLarge:
        m_host.RefuseCommand(m_host.Text(TextImageTooLarge).arg(path).arg(load.image.imageBytes).arg(kFirmwareMaxImageBytes));
        return nullptr;
    }
    // The file may have changed since it was chosen, or another reader been connected.
    if (load.image.scrambled) {
        pnFileType->setText(load.image.model);
        if (!firmwareModelFits(load.image.model, m_host.identity().DeviceModelName, rule)) {
            loadButton->setEnabled(false);
            m_host.RefuseCommand(m_host.Text(613));
            return nullptr;
        }
    }
    return std::make_unique<FirmwareImage>(std::move(load.image));
}

QCoro::Task<> FirmwarePage::btnFirmwareClick()
{
    if (m_host.RefuseIfLinkHeld())
        co_return;
    pbProgram->setValue(0);
    pbVerify->setValue(0);
    if (QLabel *panel = pnComm())
        panel->clear();
    FieldReader in(m_host);
    FirmwareRun run;
    // The entry code and the exit code are each parsed as two hex bytes. Any refusal from the
    // reader stops the run before the image is loaded.
    run.entryCode = in.hexBytes(m_host.storedSetting(QLatin1String(kUpgradeEntryCodeSetting), QLatin1String(kDefaultUpgradeEntryCode)),
        QLatin1String(kUpgradeEntryCodeSetting), 2);
    run.exitCode = in.hexBytes(m_host.storedSetting(QLatin1String(kUpgradeExitCodeSetting), QLatin1String(kDefaultUpgradeExitCode)),
        QLatin1String(kUpgradeExitCodeSetting), 2);
    if (in.refused())
        co_return;
    // The image is loaded and checked before BeginCommand, so a bad file is refused without
    // touching the link.
    const std::unique_ptr<FirmwareImage> image = loadCheckedImage(btnFirmware, ModelRule::WithPartners);
    if (!image)
        co_return;
    if (highSpeedChosen(chkHiSpeed))
        run.speedIndex = cmbHiSpeed->currentIndex();

    // When BeginCommand fails, beginRun is never reached, so no controls are locked and there is
    // nothing to undo.
    if (!co_await m_host.BeginCommand()) {
        m_host.ReportOpenError();
        co_return;
    }
    beginRun(btnFirmware);
    PageSink sink(*this);
    const UploadOutcome outcome = co_await runFirmwareUpgrade(m_host.transaction(), sink, image.get(), run);
    endRun(outcome, QString());
}

QCoro::Task<> FirmwarePage::btnISPLoadClick()
{
    if (m_host.RefuseIfLinkHeld())
        co_return;
    pbProgram->setValue(0);
    pbVerify->setValue(0);
    if (QLabel *panel = pnComm())
        panel->clear();
    // The ISP run takes no entry or exit codes and no speed choice.
    const std::unique_ptr<FirmwareImage> image = loadCheckedImage(btnISPLoad, ModelRule::Strict);
    if (!image)
        co_return;
    if (!co_await m_host.BeginCommand()) {
        m_host.ReportOpenError();
        co_return;
    }
    beginRun(btnISPLoad);
    PageSink sink(*this);
    const UploadOutcome outcome = co_await runIspUpgrade(m_host.transaction(), sink, image.get());
    endRun(outcome, QString());
}

QCoro::Task<> FirmwarePage::ntmFontDownloadClick()
{
    if (m_host.RefuseIfLinkHeld())
        co_return;
    const QString path = shownPath(m_fontFileName);
    // The font is kept on the heap and owned by this coroutine until the run ends.
    auto font = std::make_unique<FontLoad>(loadFontFile(m_fontFileName));
    switch (font->fault) {
    case ImageFault::None:
        break;
    case ImageFault::CannotOpen:
        m_host.RefuseCommand(QStringLiteral("%1 - %2: %3").arg(m_host.Text(901), path, font->detail));
        co_return;
    // An empty file and a file without data produce the same message here.
    case ImageFault::Empty:
    case ImageFault::NoData:
        m_host.RefuseCommand(m_host.Text(TextFileEmpty).arg(path));
        co_return;
    case ImageFault::TooLarge:
        m_host.RefuseCommand(m_host.Text(TextFontTooLarge).arg(path).arg(font->fileBytes).arg(kFontMaxBytes));
        co_return;
    }
    pbDownload->setValue(0);
    if (QLabel *panel = pnComm())
        panel->clear();
    pnPage->setText(QStringLiteral("0"));
    // This stays nullopt unless high speed applies, and then the run is given no speed change.
    std::optional<int> speedIndex;
    if (highSpeedChosen(chkHiSpeedFont))
        speedIndex = cmbHiSpeedFont->currentIndex();

    if (!co_await m_host.BeginCommand()) {
        m_host.ReportOpenError();
        co_return;
    }
    beginRun(ntmFontDownload);
    PageSink sink(*this);
    const UploadOutcome outcome = co_await runFontUpload(m_host.transaction(), sink, font.get(), speedIndex);
    // Only the font run passes a success text; the firmware and ISP runs pass an empty one.
    endRun(outcome, m_host.Text(907));
}

void FirmwarePage::beginRun(QPushButton *button)
{
    m_host.HoldLink();
    m_cancel = false;
    m_runButton = button;
    button->setText(m_host.Text(TextCancelRun));
    // HoldLink enabled the window again; all but this button is locked until the run ends.
    // Panels and bars only show, and the page must still scroll.
    QWidget *top = window();
    // Walks from the button up to the top-level window. At each level it disables every enabled
    // sibling widget except the one on the path. Example: for btnFirmware, btnSelectFile,
    // chkHiSpeed and cmbHiSpeed are locked inside gbFirmware, then gbIspUpgrade and gbFontDownload
    // one level up, and so on to the window.
    for (QWidget *onPath = button; onPath && onPath != top;) {
        QWidget *parent = onPath->parentWidget();
        if (!parent)
            break;
        for (QObject *child : parent->children()) {
            auto *sibling = qobject_cast<QWidget *>(child);
            // A sibling that is already disabled is skipped and not recorded, so endRun does not
            // enable a control that was off before the run.
            if (!sibling || sibling == onPath || sibling->isWindow() || !sibling->isEnabledTo(parent))
                continue;
            if (qobject_cast<QLabel *>(sibling) || qobject_cast<QProgressBar *>(sibling) || qobject_cast<QScrollBar *>(sibling))
                continue;
            sibling->setEnabled(false);
            m_locked.append(sibling);
        }
        onPath = parent;
    }
}

void FirmwarePage::endRun(const UploadOutcome &outcome, const QString &successText)
{
    m_lastOutcome = outcome;
    // QPointer becomes null for a widget deleted during the run, so only widgets that still exist
    // are re-enabled.
    for (const QPointer<QWidget> &widget : std::as_const(m_locked)) {
        if (widget)
            widget->setEnabled(true);
    }
    m_locked.clear();
    QPushButton *button = m_runButton;
    m_runButton = nullptr;
    m_cancel = false;
    // The caption the window's text table gives the button.
    if (button == btnFirmware)
        button->setText(m_host.Text(856));
    else if (button == btnISPLoad)
        button->setText(m_host.Text(883));
    else if (button == ntmFontDownload)
        button->setText(m_host.Text(898));

    // On success the host gets the success text, and no error detail is built.
    if (outcome.ok) {
        m_host.CommandSucceeded(successText);
        return;
    }
    // Without a page, the detail is the pass text alone. Otherwise the page is shown one-based
    // against the page count, e.g. page 11 of 40 in the Verify pass gives the Verify text, a word,
    // and "12/40".
    QString detail = outcome.page < 0
        ? passText(outcome.pass)
        : QStringLiteral("%1 %2 %3/%4").arg(passText(outcome.pass), m_host.Text(871)).arg(outcome.page + 1).arg(outcome.pageCount);
    if (outcome.cancelled)
        detail = m_host.Text(TextCancelled).arg(detail);
    // The detail is stored in the transaction before CommandFailed is called.
    m_host.transaction().ErrorDetail = detail;
    m_host.CommandFailed();
}

QString FirmwarePage::passText(UploadPass pass) const
{
    switch (pass) {
    case UploadPass::Program:
        return m_host.Text(601);
    case UploadPass::Verify:
        return m_host.Text(604);
    case UploadPass::Upload:
        return m_host.Text(913);
    case UploadPass::Exit:
        return m_host.Text(610);
    case UploadPass::Probe:
        break;
    }
    // Probe, and any pass not listed above, gives the no-answer text.
    return m_host.Text(TextNoProbeAnswer);
}

} // namespace q3l
