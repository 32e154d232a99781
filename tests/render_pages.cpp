// Renders every page of the window in each language to PNG files, to look at them:
//   render_pages [output folder]   (default: shots)
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

#include "mainwindow.h"
#include "widgets.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The output folder is the first argument, decoded with the local 8-bit encoding, or "shots"
    // under the current directory; mkpath also creates missing parents and succeeds when the
    // folder already exists.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("shots");
    QDir().mkpath(out);
    QTemporaryDir dir;
    q3l::WindowOptions options;
    // Settings go to a file inside a temporary directory that is removed when main returns, and
    // sound is off.
    options.settingsPath = dir.filePath(QStringLiteral("settings.ini"));
    options.muted = true;
    q3l::TfrmModule window(options);
    window.show();
    auto *pcMain = window.findChild<QTabWidget *>(QStringLiteral("pcMain"));
    // The array index is the number passed to setLanguage, so the loop bound 3 has to match the
    // array size.
    const char *languages[] = { "en", "gb", "big5" };
    int count = 0;
    for (int language = 0; language < 3; ++language) {
        window.setLanguage(language);
        for (int i = 0; i < pcMain->count(); ++i) {
            pcMain->setCurrentIndex(i);
            // Lets the newly selected page lay out and paint before grab takes the picture.
            app.processEvents();
            // Names read language, page, name, with the page index padded to two digits: page 3 in
            // language 1 becomes gb-03-<page object name>.png.
            const QString file = QDir(out).filePath(QStringLiteral("%1-%2-%3.png")
                                                        .arg(languages[language])
                                                        .arg(i, 2, 10, QLatin1Char('0'))
                                                        .arg(pcMain->widget(i)->objectName()));
            window.grab().save(file);
            ++count;
            // Inner page controls: every other inner page too.
            for (QTabWidget *inner : pcMain->widget(i)->findChildren<QTabWidget *>()) {
                // The tab already showing was captured with its outer page; it is put back
                // afterwards so the next language starts from the same state.
                const int shown = inner->currentIndex();
                for (int k = 0; k < inner->count(); ++k) {
                    if (k == shown || !inner->isTabVisible(k))
                        continue;
                    inner->setCurrentIndex(k);
                    app.processEvents();
                    window.grab().save(
                        QString(file).replace(QStringLiteral(".png"), QStringLiteral("-%1.png").arg(inner->widget(k)->objectName())));
                    ++count;
                }
                inner->setCurrentIndex(shown);
            }
        }
    }
    window.setLanguage(0);
    std::printf("%d pictures in %s\n", count, qPrintable(QDir(out).absolutePath()));
    return 0;
}
