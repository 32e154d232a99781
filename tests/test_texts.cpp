// The text table and the caption list against the window that is actually built.
#include <QtTest>

#include <QSet>

#include "texttable.h"
#include "windowfixture.h"

using namespace q3l;

class TestTexts : public QObject
{
    Q_OBJECT
private slots:
    void everyIdHasAllThreeLanguages()
    {
        const TextTable &table = TextTable::instance();
        // Ids run every third number from 82 to 916, 279 ids in all; each must exist and carry all
        // three languages.
        for (int id = 82; id <= 916; id += 3) {
            QVERIFY2(table.contains(id), qPrintable(QString::number(id)));
            for (int language : { English, SimplifiedChinese, TraditionalChinese }) {
                // Id 736 is the single exception: its SimplifiedChinese entry must stay empty, so
                // filling it in makes this test fail.
                if (id == 736 && language == SimplifiedChinese) {
                    QVERIFY(table.entry(id, language).isEmpty());
                    continue;
                }
                QVERIFY2(!table.entry(id, language).isEmpty(), qPrintable(QStringLiteral("%1/%2").arg(id).arg(language)));
            }
        }
        // Ids beyond 916 follow the same step of three but are checked only for non-empty entries,
        // not with contains().
        for (int id : { 1000, 1003, 1006, 1009, 1012 }) {
            for (int language : { English, SimplifiedChinese, TraditionalChinese })
                QVERIFY2(!table.entry(id, language).isEmpty(), qPrintable(QString::number(id)));
        }
    }

    void shellTextsAsGiven()
    {
        const TextTable &t = TextTable::instance();
        QCOMPARE(t.text(94, English), QStringLiteral("Start connect device"));
        QCOMPARE(t.text(97, SimplifiedChinese), QStringLiteral("CRC错误!"));
        QCOMPARE(t.text(580, TraditionalChinese), QStringLiteral("連線裝置錯誤!"));
        QCOMPARE(t.text(127, TraditionalChinese), QStringLiteral("&Traditional chinese(繁體)"));
        // The colon is appended here, so text 211 must be "Mode" without one.
        QCOMPARE(t.text(211, English) + QStringLiteral(":"), QStringLiteral("Mode:"));
    }

    void everyCaptionedControlExists()
    {
        // Every control the caption list names is built, under that name.
        WindowFixture f;
        // open() builds the real window, so the lookups below see the controls it actually
        // creates.
        f.open();
        QStringList missing;
        for (const CaptionAssignment &row : captionAssignments()) {
            // findChild searches recursively by object name, so a control anywhere below the
            // window counts.
            if (!f.window->findChild<QObject *>(row.control))
                missing << row.control;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
        QVERIFY(TextTable::instance().contains(captionAssignments().first().id));
        // Pins the list at 246 rows: adding or removing a caption needs this number changed too.
        QCOMPARE(captionAssignments().size(), 246);
    }
};

QTEST_MAIN(TestTexts)
#include "test_texts.moc"
