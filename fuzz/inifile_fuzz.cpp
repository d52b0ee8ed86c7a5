// The settings file: on any file content, a value written under a key reads back (as one
// line, without the white space around it), and every other key reads as before.
#include "platform/inifile.h"
#include "support.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <set>
#include <utility>

namespace {

// The keys the program writes, and one section name of its own.
const char *const kKeys[] = {"皮肤",     "隐藏字典", "隐藏目录", "不查佛道", "康熙字典",
                             "最后检索", "最后浏览", "文字大小", "文字颜色", "文字字体",
                             "文字样式", "背景颜色", "语音",     "语速",     "音量"};

// A section or key name the file format can hold: one line, no white space around it, no
// "=" in a key, no "]" in a section, and a key that cannot be taken for a section header.
bool isName(const QString &name, bool section) {
    if (name.isEmpty() || name != name.trimmed()) return false;
    if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r'))) return false;
    if (section) return !name.contains(QLatin1Char(']'));
    return !name.contains(QLatin1Char('=')) && !name.startsWith(QLatin1Char('['));
}

// Every (section, key) the content seems to hold, read naively: they are only the places
// to look at before and after the write.
std::set<std::pair<QString, QString>> keysIn(const QString &content) {
    std::set<std::pair<QString, QString>> keys;
    QString section;
    for (const QString &line : content.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            section = t.mid(1, t.size() - 2).trimmed();
        } else if (const qsizetype eq = line.indexOf(QLatin1Char('=')); eq > 0) {
            keys.emplace(section, line.left(eq).trimmed());
        }
    }
    return keys;
}

QString iniPath() {
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("Kelvaro.ini"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzInput input(data, size);
    const uint8_t choice = input.byte();
    QString section = QString::fromUtf8(input.field());
    QString key = QString::fromUtf8(input.field());
    const QString value = QString::fromUtf8(input.field());
    const QByteArray content = input.rest();
    if (!isName(section, true)) section = QStringLiteral("Kelvaro");
    if (!isName(key, false))
        key = QString::fromUtf8(kKeys[choice % (sizeof kKeys / sizeof *kKeys)]);

    const QString path = iniPath();
    {
        QFile file(path);
        FUZZ_REQUIRE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_REQUIRE(file.write(content) == content.size());
    }
    const IniFile ini(path);
    const QString unset = QStringLiteral("\x01unset");
    std::set<std::pair<QString, QString>> others = keysIn(QString::fromUtf8(content));
    others.emplace(QStringLiteral("Kelvaro"), QString::fromUtf8(kKeys[0]));
    std::vector<QString> before;
    for (const auto &[s, k] : others)
        before.push_back(ini.ReadString(s, k, unset));

    FUZZ_REQUIRE(ini.WriteString(section, key, value));

    QString expected = value;
    expected.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    FUZZ_REQUIRE(ini.ReadString(section, key, unset) == expected.trimmed());
    auto old = before.begin();
    for (const auto &[s, k] : others) {
        const bool written = s.compare(section, Qt::CaseInsensitive) == 0 && k == key;
        if (!written) FUZZ_REQUIRE(ini.ReadString(s, k, unset) == *old);
        ++old;
    }
    return 0;
}
