/*
 * Loads the program's visible texts from tab-separated resource files into a TextTable keyed by
 * id, with one column per Language. It also reads the caption assignment list from another
 * resource. instance builds the table once: texts.tsv first, then each messages*.tsv in name
 * order, merged so that a later row replaces an earlier one with the same id. text falls back to a
 * "#id" marker or to English, while entry returns an empty string, so checks can tell a missing
 * row from a shown one.
 */
#include "texttable.h"

#include <QDir>

#include <QFile>
#include <QStringList>

#include <algorithm>

// The text data lives in this static library; make sure it is registered.
static void initTextResources()
{
    // Q_INIT_RESOURCE has to be called outside any namespace, which is why this helper sits at
    // file scope.
    Q_INIT_RESOURCE(resources);
}

namespace q3l {

namespace {
QString readResource(const QString &path)
{
    // A function-local static runs the registration exactly once, on the first resource read.
    static const bool registered = (initTextResources(), true);
    Q_UNUSED(registered);
    QFile file(path);
    // A resource that cannot be opened yields an empty string, which fromTsv turns into an empty
    // table.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}
} // namespace

TextTable TextTable::fromTsv(const QString &tsv, QString *error)
{
    TextTable table;
    const QStringList lines = tsv.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        // CRLF files are accepted by dropping the carriage return.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList cols = line.split(QLatin1Char('\t'));
        bool ok = false;
        const int id = cols.value(0).toInt(&ok);
        // A row needs a numeric id and exactly four columns. A bad line is skipped and the other
        // lines still load; when several lines are bad, error keeps the last one.
        if (!ok || cols.size() != 4) {
            if (error)
                *error = QStringLiteral("line %1 is not id<TAB>English<TAB>Simplified<TAB>Traditional").arg(n + 1);
            continue;
        }
        // QHash::insert overwrites, so a duplicate id replaces the earlier row.
        table.m_rows.insert(id, QVector<QString> { cols[1], cols[2], cols[3] });
    }
    return table;
}

const TextTable &TextTable::instance()
{
    static const TextTable table = [] {
        TextTable t = fromTsv(readResource(QStringLiteral(":/q3l/texts.tsv")));
        // The tool's own messages: one file per part of the tool, each with its own id range.
        const QStringList files = QDir(QStringLiteral(":/q3l")).entryList({ QStringLiteral("messages*.tsv") }, QDir::Files, QDir::Name);
        // Sorting by name fixes the merge order, and with it which file wins an id that two files
        // share.
        for (const QString &file : files)
            t.merge(fromTsv(readResource(QStringLiteral(":/q3l/") + file)));
        return t;
    }();
    return table;
}

void TextTable::merge(const TextTable &other)
{
    for (auto it = other.m_rows.begin(); it != other.m_rows.end(); ++it)
        m_rows.insert(it.key(), it.value());
}

QString TextTable::entry(int id, int language) const
{
    const auto it = m_rows.find(id);
    // An out-of-range language gives an empty string here, unlike text.
    if (it == m_rows.end() || language < 0 || language > 2)
        return QString();
    return it.value()[language];
}

QString TextTable::text(int id, int language) const
{
    const auto it = m_rows.find(id);
    if (it == m_rows.end())
        return QStringLiteral("#%1").arg(id);
    if (language < 0 || language > 2)
        language = English;
    return it.value()[language];
}

QList<int> TextTable::ids() const
{
    // QHash order is arbitrary, so the ids are sorted to keep the output stable.
    QList<int> list = m_rows.keys();
    std::sort(list.begin(), list.end());
    return list;
}

QVector<CaptionAssignment> captionAssignments()
{
    static const QVector<CaptionAssignment> list = [] {
        QVector<CaptionAssignment> rows;
        // The columns are control, id and an optional suffix. A line with fewer than two columns
        // is skipped, and a non-numeric id becomes 0 through toInt.
        const QStringList lines = readResource(QStringLiteral(":/q3l/captions.tsv")).split(QLatin1Char('\n'));
        for (QString line : lines) {
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QStringList cols = line.split(QLatin1Char('\t'));
            if (cols.size() < 2)
                continue;
            rows.append(CaptionAssignment { cols[0], cols[1].toInt(), cols.value(2) });
        }
        return rows;
    }();
    return list;
}

QString languageName(int language)
{
    // Any unknown value maps to "English".
    switch (language) {
    case SimplifiedChinese:
        return QStringLiteral("ChineseGB");
    case TraditionalChinese:
        return QStringLiteral("ChineseBIG5");
    default:
        return QStringLiteral("English");
    }
}

} // namespace q3l
