// The skin-file reader: any bytes give a skin or a SkinError that names the file (and a line
// of it, when it names one); a skin has every colour the windows need, its palette shows
// them, and its style sheet refers to no colour by name any more.
#include "platform/skinfile.h"
#include "support.h"

#include <QGuiApplication>
#include <QRegularExpression>

namespace {

const QString kSource = QStringLiteral("fuzz.vsf");

// "皮肤文件 fuzz.vsf 第 N 行：…" names a line of the file; "皮肤文件 fuzz.vsf：…" the whole file.
bool namesFileAndLine(const QString &message, const QByteArray &content) {
    const QString prefix = QStringLiteral("皮肤文件 ") + kSource;
    if (!message.startsWith(prefix)) return false;
    static const QRegularExpression line(QStringLiteral("^ 第 (\\d+) 行："));
    const QString rest = message.mid(prefix.size());
    if (rest.startsWith(QStringLiteral("："))) return true;
    const QRegularExpressionMatch m = line.match(rest);
    if (!m.hasMatch()) return false;
    const qsizetype n = m.captured(1).toLongLong();
    return n >= 1 && n <= content.count('\n') + 1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // Palettes and colours belong to the GUI side of Qt; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "skinfile_fuzz";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    SkinFile skin;
    try {
        skin = parseSkin(content, kSource);
    } catch (const SkinError &error) {
        FUZZ_REQUIRE(namesFileAndLine(QString::fromUtf8(error.what()), content));
        return 0;
    }
    FUZZ_REQUIRE(!skin.name.isEmpty());
    FUZZ_REQUIRE(skin.name == skin.name.trimmed());
    for (const QStringList &names : {requiredPaletteEntries(), requiredSkinColours()})
        for (const QString &name : names)
            FUZZ_REQUIRE(skin.colours.value(name).isValid());
    const auto &c = skin.colours;
    FUZZ_REQUIRE(skin.palette.color(QPalette::Active, QPalette::Window) == c["window"]);
    FUZZ_REQUIRE(skin.palette.color(QPalette::Inactive, QPalette::Text) == c["text"]);
    FUZZ_REQUIRE(skin.palette.color(QPalette::Disabled, QPalette::Text) == c["disabled-text"]);
    FUZZ_REQUIRE(skin.palette.color(QPalette::Active, QPalette::Highlight) == c["highlight"]);
    static const QRegularExpression reference(QStringLiteral("@[a-z]"));
    FUZZ_REQUIRE(!skin.styleSheet.contains(reference));
    return 0;
}
