/*
 * Test helper that builds the real main window, finds its controls by object name and drives them.
 * open() must be called first, because every other member reaches the controls through window.
 * Calling open() again replaces the window with a new one built on the same settings file in dir.
 * get() warns and returns null for an unknown name. useSim() fills in the simulator's address and
 * selects the matching page of the link tabs, and click() presses a button and then polls
 * isBusy().
 */
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "mainwindow.h"
#include "simprocess.h"

// The real window, offscreen, with its settings in a temporary file and no sound.
struct WindowFixture {
    QTemporaryDir dir;
    std::unique_ptr<q3l::TfrmModule> window;

    QString settingsPath() const { return dir.filePath(QStringLiteral("settings.ini")); }

    void open()
    {
        q3l::WindowOptions options;
        options.settingsPath = settingsPath();
        options.muted = true;
        window = std::make_unique<q3l::TfrmModule>(options);
        window->show();
    }

    template <typename T = QWidget> T *get(const char *name) const
    {
        T *w = window->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qWarning("no control named %s", name);
        return w;
    }

    QString text(const char *name) const { return get<QLineEdit>(name)->text(); }
    void setText(const char *name, const QString &value) const { get<QLineEdit>(name)->setText(value); }
    void check(const char *name, bool on) const { get<QAbstractButton>(name)->setChecked(on); }

    // Points the link at the simulator: its TCP port, or its pseudo-terminal.
    void useSim(const SimProcess &sim, bool tcp) const
    {
        auto *pcPort = get<QTabWidget>("pcPort");
        if (tcp) {
            setText("edIP", QStringLiteral("127.0.0.1"));
            setText("edPort", QString::number(sim.tcpPort()));
            pcPort->setCurrentWidget(get("tsNet"));
        } else {
            get<QComboBox>("cmbPort")->setCurrentText(sim.ptyPath());
            get<QComboBox>("cmbBaudrate")->setCurrentText(QStringLiteral("115200,n,8,1"));
            pcPort->setCurrentWidget(get("tsCom"));
        }
    }

    // Clicks a button and waits until the command it started has ended.
    bool click(const char *name, int timeoutMs = 15000) const
    {
        get<QAbstractButton>(name)->click();
        QDeadlineTimer deadline(timeoutMs);
        // qWait keeps processing events while it polls every 10 ms, so the command can make
        // progress; the result is false if the window is still busy at the deadline.
        while (window->isBusy() && !deadline.hasExpired())
            QTest::qWait(10);
        return !window->isBusy();
    }
};
