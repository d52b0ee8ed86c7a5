/*
 * Derives what copying, exporting and printing need: the export form from the name's suffix, the
 * UTF-8 bytes of a text export, and job and file names built from the text or caption.
 */
#include "tools/textexport.h"

#include <QDir>
#include <QFileInfo>

namespace textexport {

Form formOf(const QString &fileName) {
    // suffix() is what follows the last dot, so "a.b.TXT" gives PlainText and a name without a dot
    // gives Rtf.
    return QFileInfo(fileName).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0
               ? Form::PlainText
               : Form::Rtf;
}

QByteArray plainTextFile(const QString &text) {
    return text.toUtf8();
}

QString titledText(const QString &caption, const QString &text) {
    return caption + QStringLiteral("\n\n") + text;
}

QString printJobName(const QString &text) {
    // Only the start is looked at: the text can be a whole chapter.
    QString name = QStringView(text).left(kJobNameLength * 4).toString().simplified();
    if (name.isEmpty()) return QStringLiteral("Kelvaro");
    if (name.size() > kJobNameLength) {
        int cut = kJobNameLength - 1;
        // Index 58 ends the kept part; a high surrogate there would lose its pair, so it is
        // dropped too, and with "…" added the name stays within 60 characters.
        if (name.at(cut - 1).isHighSurrogate()) --cut; // never half a character
        name = name.left(cut).trimmed() + QChar(0x2026);
    }
    return name;
}

QString proposedExportName(const QString &folder, const QString &caption) {
    QString name;
    for (const QChar c : caption) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            name += QLatin1Char('_');
        else
            name += c;
    }
    name = name.trimmed();
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("Kelvaro"));
    return QDir(folder).filePath(name + QStringLiteral(".doc"));
}

} // namespace textexport
