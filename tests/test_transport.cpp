// Link settings parsing: line settings, port names, addresses.
#include <QtTest>

#include "transport.h"

using namespace q3l;

class TestTransport : public QObject
{
    Q_OBJECT
private slots:
    void lineSettings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("stop");
        // The text is baud, parity letter, data bits and stop bits, comma-separated; the parity
        // letter is accepted in either case, as the O in the odd row shows.
        QTest::newRow("default") << "19200,e,8,1" << true << 19200 << int(QSerialPort::EvenParity) << int(QSerialPort::OneStop);
        QTest::newRow("no parity") << "115200,n,8,1" << true << 115200 << int(QSerialPort::NoParity) << int(QSerialPort::OneStop);
        QTest::newRow("odd, two stop") << "9600,O,7,2" << true << 9600 << int(QSerialPort::OddParity) << int(QSerialPort::TwoStop);
        // Failing rows give zeros only as placeholders; the slot returns before reading them.
        QTest::newRow("missing part") << "19200,e,8" << false << 0 << 0 << 0;
        QTest::newRow("bad parity") << "19200,x,8,1" << false << 0 << 0 << 0;
        QTest::newRow("bad baud") << "fast,e,8,1" << false << 0 << 0 << 0;
        // Eight data bits pass and nine do not; two stop bits pass and three do not.
        QTest::newRow("bad data bits") << "19200,e,9,1" << false << 0 << 0 << 0;
        QTest::newRow("bad stop bits") << "19200,e,8,3" << false << 0 << 0 << 0;
    }
    void lineSettings()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QString reason;
        const auto parsed = parseLineSettings(text, &reason);
        QCOMPARE(parsed.has_value(), ok);
        if (!ok) {
            // Every rejection must explain itself through reason.
            QVERIFY(!reason.isEmpty());
            return;
        }
        QTEST(parsed->baudRate, "baud");
        QTEST(int(parsed->parity), "parity");
        QTEST(int(parsed->stopBits), "stop");
    }

    void portNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("device");
#ifndef Q_OS_WIN
        // Outside Windows COMn maps to /dev/ttyS(n-1), so COM12 becomes ttyS11; any other name
        // passes through unchanged.
        QTest::newRow("COM1") << "COM1"
                              << "/dev/ttyS0";
        QTest::newRow("COM12") << "COM12"
                               << "/dev/ttyS11";
        QTest::newRow("usb as typed") << "/dev/ttyUSB0"
                                      << "/dev/ttyUSB0";
        QTest::newRow("pty path") << "/tmp/x/sim-pty"
                                  << "/tmp/x/sim-pty";
#endif
    }
    void portNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, device);
        QCOMPARE(systemPortName(name), device);
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("ipOk");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("portOk");
        QTest::newRow("default") << "192.168.3.7" << true << "8887" << true;
        // Port 0 and 65536 are rejected while 1 is accepted, the edges of the valid range.
        QTest::newRow("octet too big") << "192.168.3.256" << false << "0" << false;
        QTest::newRow("name") << "reader.local" << false << "65536" << false;
        QTest::newRow("three parts") << "10.0.1" << false << "port" << false;
        // Blanks around the address are tolerated.
        QTest::newRow("loopback") << " 127.0.0.1 " << true << "1" << true;
    }
    void addresses()
    {
        QFETCH(QString, ip);
        QFETCH(bool, ipOk);
        QFETCH(QString, port);
        QFETCH(bool, portOk);
        // Address and port are judged independently, so each row checks one of each.
        QCOMPARE(parseIpv4(ip).has_value(), ipOk);
        QCOMPARE(parseTcpPort(port).has_value(), portOk);
    }

    void portListIsNeverEmpty()
    {
        const QStringList names = availablePortNames();
        QVERIFY(!names.isEmpty());
        // When the list starts with COM1 it must be exactly COM1 to COM16; any other list need
        // only be non-empty.
        if (names.first() == QLatin1String("COM1")) {
            QCOMPARE(names.size(), 16);
            QCOMPARE(names.last(), QStringLiteral("COM16"));
        }
    }
};

QTEST_GUILESS_MAIN(TestTransport)
#include "test_transport.moc"
