#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QPointer>

#include <QCoroTask>

#include "firmwareimage.h"
#include "uploadrun.h"
#include "widgets.h"

class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QProgressBar;
class QPushButton;

namespace q3l {

class CommandHost;
struct FontLoad;

// Text ids of this page's own messages.
enum UploadMessageId {
    TextCancelRun = 1600, // Cancel
    TextCancelled = 1603, // Cancelled: %1
    TextNoProbeAnswer = 1606, // No answer to the probe
    TextFileEmpty = 1609, // %1 is empty. Nothing was sent.
    TextFileNoData = 1612, // %1 holds no data after its header. Nothing was sent.
    TextImageTooLarge = 1615, // %1 holds %2 image bytes; a reader takes at most %3. Nothing was sent.
    TextFontTooLarge = 1618, // %1 holds %2 bytes; the font memory takes at most %3. Nothing was sent.
};

// The "Firmware upgrade" page: firmware, ISP and font upload.
class FirmwarePage : public Page
{
    Q_OBJECT
public:
    explicit FirmwarePage(CommandHost &host, QWidget *parent = nullptr);
    ~FirmwarePage() override;

    // The firmware file name kept in the settings, shown at start.
    void showFirmwareFileName(const QString &name);
    void retranslate() override;

    QCoro::Task<> btnSelectFileClick();
    QCoro::Task<> btnISPFileClick();
    QCoro::Task<> btnFontFileClick();
    QCoro::Task<> btnFirmwareClick();
    QCoro::Task<> btnISPLoadClick();
    QCoro::Task<> ntmFontDownloadClick();

    // What the last run did on the line (for the benchmark).
    const UploadOutcome &lastOutcome() const { return m_lastOutcome; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class PageSink;

    void buildFirmware();
    void buildIsp();
    void buildFont();
    // Runs the file dialog; the chosen path, or nothing when it was cancelled.
    QCoro::Task<std::optional<QString>> chooseFile(QFileDialog *dialog);
    QCoro::Task<> selectImageFile(QPushButton *loadButton, ModelRule rule);
    // Loads FirmwareFileName and checks it against the connected reader; refuses (and
    // returns null) when it does not load or fit.
    std::unique_ptr<FirmwareImage> loadCheckedImage(QPushButton *loadButton, ModelRule rule);
    bool highSpeedChosen(const QCheckBox *check) const;
    QLabel *pnComm() const;
    void setStatusText(const QString &text);
    // Around a run: the link held, the run's button reads "Cancel" and is the only control
    // left enabled; then the final wrapper with a detail naming pass and page.
    void beginRun(QPushButton *button);
    void endRun(const UploadOutcome &outcome, const QString &successText);
    QString passText(UploadPass pass) const;

    CommandHost &m_host;
    QString m_firmwareFileName;
    QString m_fontFileName;
    // The model the reader had when a file was last chosen: a connect that finds another one
    // disables both load buttons until a file is chosen again.
    QString m_modelAtSelection;
    int m_frameClicks = 0;

    QGroupBox *gbFirmware = nullptr;
    QGroupBox *gbIspUpgrade = nullptr;
    QGroupBox *gbFontDownload = nullptr;
    QLabel *pnFile = nullptr;
    QLabel *pnFileType = nullptr;
    QPushButton *btnSelectFile = nullptr;
    QPushButton *btnFirmware = nullptr;
    QCheckBox *chkHiSpeed = nullptr;
    QComboBox *cmbHiSpeed = nullptr;
    QLabel *Panel1 = nullptr;
    QLabel *Panel2 = nullptr;
    QProgressBar *pbProgram = nullptr;
    QProgressBar *pbVerify = nullptr;
    QPushButton *btnISPFile = nullptr;
    QPushButton *btnISPLoad = nullptr;
    QLabel *pnFont = nullptr;
    QPushButton *btnFontFile = nullptr;
    QPushButton *ntmFontDownload = nullptr;
    QCheckBox *chkHiSpeedFont = nullptr;
    QComboBox *cmbHiSpeedFont = nullptr;
    QLabel *Panel3 = nullptr;
    QProgressBar *pbDownload = nullptr;
    QLabel *pnPage = nullptr;
    QFileDialog *dlgLoad = nullptr;
    QFileDialog *dlgFont = nullptr;

    QPushButton *m_runButton = nullptr;
    bool m_cancel = false;
    QList<QPointer<QWidget>> m_locked;
    UploadOutcome m_lastOutcome;
};

} // namespace q3l
