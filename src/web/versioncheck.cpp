/*
 * Builds the version query address, turns a fetched body into text, and decides whether that text
 * names a version above the program's own.
 */
#include "web/versioncheck.h"

namespace versioncheck {

QString versionAddress(const QString &productSite) {
    return productSite + QStringLiteral("/soft/ver.php?t=kvro");
}

QString fetchedText(bool ok, const std::string &body) {
    return ok ? QString::fromUtf8(body.data(), qsizetype(body.size())) : QString();
}

bool announcesNewer(const QString &latestversion, int own) {
    QStringView text(latestversion);
    // An empty answer becomes "10", which parses but, against an own number such as 3250,
    // announces nothing.
    if (text.isEmpty()) text = u"10";
    const auto blank = [](QChar c) { return c.unicode() <= 0x20 || c.unicode() == 0xFEFF; };
    while (!text.isEmpty() && blank(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && blank(text.back()))
        text.chop(1);
    bool ok = false;
    const int version = text.toInt(&ok, 10);
    return ok && version > own;
}

} // namespace versioncheck
