#pragma once

#include <QHash>
#include <QString>
#include <QVector>

namespace q3l {

enum Language { English = 0, SimplifiedChinese = 1, TraditionalChinese = 2 };

// Every visible text by id and language, loaded once from the resource data file.
class TextTable
{
public:
    // Loads ":/q3l/texts.tsv" (and the tool's own messages) on first use.
    static const TextTable &instance();
    // Loads a table from the text of a tsv file (id, English, Simplified, Traditional).
    static TextTable fromTsv(const QString &tsv, QString *error = nullptr);

    QString text(int id, int language) const;
    bool contains(int id) const { return m_rows.contains(id); }
    QList<int> ids() const;
    // The entry exactly as stored, with no fallback (for checks).
    QString entry(int id, int language) const;

    void merge(const TextTable &other);

private:
    QHash<int, QVector<QString>> m_rows;
};

// One entry of the caption assignment list: control name, text id, suffix ("", ":", " #1", " #2").
struct CaptionAssignment {
    QString control;
    int id = 0;
    QString suffix;
};
QVector<CaptionAssignment> captionAssignments();

// The language names kept as a setting.
QString languageName(int language);

} // namespace q3l
