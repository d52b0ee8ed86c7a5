/*
 * Parses skin files into a SkinFile and keeps the known skins in one StyleManager. Reader walks
 * the text line by line: the magic line, a head with the name, [palette] and [colours] sections of
 * key = value colours, and a last [style sheet] section taken raw. After the walk it checks the
 * required entries, builds a QPalette from the palette colours, and checks and expands the sheet's
 * @name references into hex colours. Every error goes through Reader::fail as a SkinError naming
 * the source and, while line_ is set, the line. StyleManager stores skins by name and applies one
 * to the running QApplication.
 */
#include "platform/skinfile.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>

#include <optional>
#include <utility>

namespace {

// The first line that is neither blank nor a ';' comment must equal this exactly, after trimming.
const QString kMagic = QStringLiteral("KelvaroSkin 1");
// Prefix of an entry that sets a palette role for the Disabled group only, e.g. disabled-text.
const QString kDisabled = QStringLiteral("disabled-");

// The palette entries by their names in the file (the names Qt's style sheets give them).
const QList<std::pair<QString, QPalette::ColorRole>> &paletteRoles() {
    static const QList<std::pair<QString, QPalette::ColorRole>> roles = {
        {QStringLiteral("window"), QPalette::Window},
        {QStringLiteral("window-text"), QPalette::WindowText},
        {QStringLiteral("base"), QPalette::Base},
        {QStringLiteral("alternate-base"), QPalette::AlternateBase},
        {QStringLiteral("text"), QPalette::Text},
        {QStringLiteral("button"), QPalette::Button},
        {QStringLiteral("button-text"), QPalette::ButtonText},
        {QStringLiteral("bright-text"), QPalette::BrightText},
        {QStringLiteral("light"), QPalette::Light},
        {QStringLiteral("midlight"), QPalette::Midlight},
        {QStringLiteral("mid"), QPalette::Mid},
        {QStringLiteral("dark"), QPalette::Dark},
        {QStringLiteral("shadow"), QPalette::Shadow},
        {QStringLiteral("highlight"), QPalette::Highlight},
        {QStringLiteral("highlighted-text"), QPalette::HighlightedText},
        {QStringLiteral("link"), QPalette::Link},
        {QStringLiteral("link-visited"), QPalette::LinkVisited},
        {QStringLiteral("tooltip-base"), QPalette::ToolTipBase},
        {QStringLiteral("tooltip-text"), QPalette::ToolTipText},
        {QStringLiteral("placeholder-text"), QPalette::PlaceholderText},
    };
    return roles;
}

// Linear search over the twenty names; nullopt for any other name, including one still carrying
// the disabled- prefix.
std::optional<QPalette::ColorRole> roleNamed(const QString &name) {
    for (const auto &[roleName, role] : paletteRoles())
        if (roleName == name) return role;
    return std::nullopt;
}

bool isPaletteEntry(const QString &name) {
    // Strips one disabled- prefix, so disabled-button-text counts as a palette entry but
    // disabled-disabled-text does not.
    return roleNamed(name.startsWith(kDisabled) ? name.mid(kDisabled.size()) : name).has_value();
}

// "#rgb" or "#rrggbb" only: a skin names each colour once, exactly.
std::optional<QColor> colourValue(const QString &text) {
    static const QRegularExpression hex(QStringLiteral("^#([0-9a-fA-F]{3}|[0-9a-fA-F]{6})$"));
    // Anything else, such as "#ff000080", "red" or a value followed by a comment, is refused here
    // rather than left to QColor's wider parser.
    if (!hex.match(text).hasMatch()) return std::nullopt;
    // A three-digit value doubles each digit, so "#fa0" gives the same colour as "#ffaa00".
    return QColor::fromString(text);
}

// Parses one skin text, keeping the current line for messages, the line of the sheet header and
// the skin built so far; skin_ accumulates, so a Reader serves one read.
class Reader {
  public:
    explicit Reader(QString source) : source_(std::move(source)) {}

    // Message: the source, then the line when line_ is positive, then the reason; line_ 0 marks a
    // whole-file error.
    [[noreturn]] void fail(const QString &what) const {
        throw SkinError(
            (QStringLiteral("皮肤文件 ") + source_ +
             (line_ > 0 ? QStringLiteral(" 第 %1 行：").arg(line_) : QStringLiteral("：")) + what)
                .toStdString());
    }

    // Returns the finished skin or throws at the first error.
    SkinFile read(const QString &text) {
        enum class Section { Head, Palette, Colours, Sheet } section = Section::Head;
        QStringList sheet;
        bool sawMagic = false;
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            line_ = i + 1;
            QString raw = lines[i];
            // Splitting on '\n' and chopping a trailing '\r' accepts both LF and CRLF files.
            if (raw.endsWith(QLatin1Char('\r'))) raw.chop(1);
            // Once the sheet section starts, every later line, blank and ';' lines included,
            // belongs to the sheet untrimmed, so the sheet must be the last section.
            if (section == Section::Sheet) {
                sheet << raw;
                continue;
            }
            const QString line = raw.trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
            // The magic must come before any section header or entry.
            if (!sawMagic) {
                if (line != kMagic)
                    fail(QStringLiteral("不是 Kelvaro 皮肤文件（首行应为 \"") + kMagic +
                         QStringLiteral("\"）"));
                sawMagic = true;
                continue;
            }
            // A section header may repeat; colour() catches a name given twice.
            if (line.startsWith(QLatin1Char('['))) {
                if (line == QLatin1String("[palette]"))
                    section = Section::Palette;
                else if (line == QLatin1String("[colours]"))
                    section = Section::Colours;
                else if (line == QLatin1String("[style sheet]")) {
                    section = Section::Sheet;
                    // Remembered so lineAt() can map offsets in the sheet back to file lines.
                    sheetLine_ = line_;
                } else
                    fail(QStringLiteral("未知的段 ") + line);
                continue;
            }
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // eq is -1 for a line with no '=' and 0 for one that starts with it; both lack a name.
            if (eq <= 0) fail(QStringLiteral("应为 名称 = 值"));
            const QString key = line.left(eq).trimmed();
            const QString value = line.mid(eq + 1).trimmed();
            // Before any section only name is allowed; a second name line replaces the first.
            if (section == Section::Head) {
                if (key != QLatin1String("name")) fail(QStringLiteral("未知的项 ") + key);
                skin_.name = value;
            } else {
                colour(section == Section::Palette, key, value);
            }
        }
        line_ = 0;
        // Checked after the loop because a file of blanks and comments never reaches the magic
        // test.
        if (!sawMagic) fail(QStringLiteral("文件是空的"));
        if (skin_.name.isEmpty()) fail(QStringLiteral("没有皮肤名称（name = …）"));
        // The disabled- entries in this list are required too, so every skin sets those Disabled
        // colours.
        for (const QString &entry : requiredPaletteEntries())
            if (!skin_.colours.contains(entry)) fail(QStringLiteral("调色板缺少 ") + entry);
        for (const QString &entry : requiredSkinColours())
            if (!skin_.colours.contains(entry)) fail(QStringLiteral("缺少颜色 ") + entry);
        // An absent sheet is reported after the colour checks, with no line number.
        if (section != Section::Sheet) fail(QStringLiteral("没有 [style sheet] 段"));
        skin_.palette = palette();
        // Joined back with '\n', so offsets into the sheet line up with the lines counted from
        // sheetLine_.
        skin_.styleSheet = expanded(sheet.join(QLatin1Char('\n')));
        return skin_;
    }

  private:
    // Validates one key = value of a colour section and records it; palette names are allowed only
    // in [palette] and other names only in [colours], so no name means two colours.
    void colour(bool paletteSection, const QString &key, const QString &value) {
        // Lower-case letters, digits and hyphens starting with a letter: the same shape the
        // sheet's @name pattern matches.
        static const QRegularExpression namePattern(QStringLiteral("^[a-z][a-z0-9-]*$"));
        if (!namePattern.match(key).hasMatch()) fail(QStringLiteral("颜色名称无效：") + key);
        if (paletteSection != isPaletteEntry(key))
            fail(paletteSection ? QStringLiteral("调色板没有 ") + key
                                : QStringLiteral("颜色名称与调色板重名：") + key);
        // A name is accepted once across both sections.
        if (skin_.colours.contains(key)) fail(QStringLiteral("颜色重复：") + key);
        const std::optional<QColor> c = colourValue(value);
        if (!c) fail(QStringLiteral("颜色值无效（应为 #rrggbb）：") + value);
        skin_.colours.insert(key, *c);
    }

    // The two-colour constructor derives every role; each given entry, or its fallback, then
    // overrides all three groups, and disabled- entries override the Disabled group last.
    QPalette palette() const {
        const auto &c = skin_.colours;
        // Light, dark, mid and shadow follow from the button and window colours unless given.
        QPalette p(c[QStringLiteral("button")], c[QStringLiteral("window")]);
        const auto set = [&](QPalette::ColorGroup group, QPalette::ColorRole role,
                             const QColor &colour) { p.setColor(group, role, colour); };
        // The entry's own colour if given, else the other entry's; an invalid QColor when neither
        // is given.
        const auto fallback = [&](const char *role, const char *instead) {
            const QString name = QString::fromLatin1(role);
            return c.value(name, c.value(QString::fromLatin1(instead)));
        };
        for (const auto &[name, role] : paletteRoles()) {
            QColor colour = c.value(name);
            // Four roles borrow another entry when missing, e.g. no placeholder-text takes
            // disabled-text; all four borrowed entries are required, so they are present. Any
            // other missing role keeps what the constructor derived.
            if (!colour.isValid()) {
                if (name == QLatin1String("alternate-base"))
                    colour = fallback("alternate-base", "base");
                else if (name == QLatin1String("link-visited"))
                    colour = fallback("link-visited", "link");
                else if (name == QLatin1String("placeholder-text"))
                    colour = fallback("placeholder-text", "disabled-text");
                else if (name == QLatin1String("bright-text"))
                    colour = fallback("bright-text", "highlighted-text");
                else
                    continue;
            }
            for (QPalette::ColorGroup group :
                 {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                set(group, role, colour);
        }
        // Runs after the loop so a disabled- entry wins over the colour just set for the Disabled
        // group.
        for (const auto &[name, role] : paletteRoles())
            if (c.contains(kDisabled + name)) set(QPalette::Disabled, role, c[kDisabled + name]);
        return p;
    }

    // The style sheet with every "@name" replaced by its colour. Literal colours are refused:
    // every colour the skin draws is one of its named ones.
    QString expanded(const QString &sheet) {
        // Matches a hex colour of three to eight digits or an rgb, rgba, hsv, hsva, hsl or hsla
        // call.
        static const QRegularExpression literal(
            QStringLiteral(R"((#[0-9a-fA-F]{3,8}\b|\b(rgba?|hsva?|hsla?)\s*\())"));
        static const QRegularExpression reference(QStringLiteral("@([a-z][a-z0-9-]*)"));
        const auto lineAt = [&](qsizetype offset) {
            return sheetLine_ + int(QStringView(sheet).left(offset).count(QLatin1Char('\n'))) + 1;
        };
        // Comments are blanked first so a colour written in a comment is not refused; offsets stay
        // those of sheet.
        const QString code = withoutComments(sheet);
        if (const auto m = literal.match(code); m.hasMatch()) {
            line_ = lineAt(m.capturedStart());
            fail(QStringLiteral("样式表中的颜色须写作 @名称：") + m.captured());
        }
        // Brace count over the comment-free text; a '}' with none open fails at its line, braces
        // left open fail with no line.
        int depth = 0;
        for (qsizetype i = 0; i < code.size(); ++i) {
            if (code[i] == QLatin1Char('{')) ++depth;
            if (code[i] == QLatin1Char('}') && --depth < 0) {
                line_ = lineAt(i);
                fail(QStringLiteral("样式表的括号不配对"));
            }
        }
        if (depth != 0) fail(QStringLiteral("样式表的括号不配对"));
        QString out;
        qsizetype from = 0;
        // References are replaced in the sheet as written, comments included, so one inside a
        // comment must still name a known colour.
        for (auto it = reference.globalMatch(sheet); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // value() gives an invalid QColor for an unknown name; stored colours are valid, as
            // colourValue accepted them.
            const QColor colour = skin_.colours.value(m.captured(1));
            if (!colour.isValid()) {
                line_ = lineAt(m.capturedStart());
                fail(QStringLiteral("样式表引用了未定义的颜色 ") + m.captured());
            }
            out += QStringView(sheet).mid(from, m.capturedStart() - from);
            // Written as "#rrggbb", e.g. @menu-text defined as "#fa0" becomes "#ffaa00".
            out += colour.name(QColor::HexRgb);
            from = m.capturedEnd();
        }
        out += QStringView(sheet).mid(from);
        return out;
    }

    // Comments blanked out (line breaks kept, so offsets still give the lines).
    static QString withoutComments(QString sheet) {
        for (qsizetype start = sheet.indexOf(QLatin1String("/*")); start >= 0;
             start = sheet.indexOf(QLatin1String("/*"), start)) {
            qsizetype end = sheet.indexOf(QLatin1String("*/"), start + 2);
            end = end < 0 ? sheet.size() : end + 2;
            for (qsizetype i = start; i < end; ++i)
                if (sheet[i] != QLatin1Char('\n')) sheet[i] = QLatin1Char(' ');
            start = end;
        }
        return sheet;
    }

    QString source_;
    // The line being read, or the line of a sheet error; 0 once the walk ends.
    int line_ = 0;
    int sheetLine_ = 0; // the line "[style sheet]"
    SkinFile skin_;
};

} // namespace

// Fourteen entries, three of them disabled- ones; the other palette roles are optional and derived
// in palette().
QStringList requiredPaletteEntries() {
    return {QStringLiteral("window"),        QStringLiteral("window-text"),
            QStringLiteral("base"),          QStringLiteral("text"),
            QStringLiteral("button"),        QStringLiteral("button-text"),
            QStringLiteral("highlight"),     QStringLiteral("highlighted-text"),
            QStringLiteral("link"),          QStringLiteral("tooltip-base"),
            QStringLiteral("tooltip-text"),  QStringLiteral("disabled-window-text"),
            QStringLiteral("disabled-text"), QStringLiteral("disabled-button-text")};
}

QStringList requiredSkinColours() {
    return {QStringLiteral("menubar"),
            QStringLiteral("menubar-text"),
            QStringLiteral("menu"),
            QStringLiteral("menu-text"),
            QStringLiteral("menu-selected"),
            QStringLiteral("menu-selected-text"),
            QStringLiteral("menu-disabled-text"),
            QStringLiteral("tree"),
            QStringLiteral("tree-text"),
            QStringLiteral("dictionary"),
            QStringLiteral("dictionary-text"),
            QStringLiteral("status"),
            QStringLiteral("title-text"),
            QStringLiteral("indicator")};
}

SkinFile parseSkin(const QByteArray &text, const QString &source) {
    // The bytes are decoded as UTF-8 and a fresh Reader is made for each call.
    return Reader(source).read(QString::fromUtf8(text));
}

SkinFile readSkinFile(const QString &path) {
    QFile file(path);
    // An open failure is a SkinError too, carrying Qt's reason.
    if (!file.open(QIODevice::ReadOnly))
        throw SkinError(
            (QStringLiteral("无法读取皮肤文件 ") + path + QStringLiteral("：") + file.errorString())
                .toStdString());
    return parseSkin(file.readAll(), path);
}

StyleManager &StyleManager::instance() {
    // Function-local static: created on first use, once per process.
    static StyleManager manager;
    return manager;
}

const SkinFile *StyleManager::skin(const QString &name) const {
    const auto it = skins_.constFind(name);
    return it == skins_.cend() ? nullptr : &*it;
}

void StyleManager::add(const SkinFile &skin) {
    // Keyed by the name inside the skin, not by file path; an equal name replaces the stored skin.
    skins_.insert(skin.name, skin);
}

QString StyleManager::loadFromFile(const QString &path) {
    // readSkinFile throws before add, so a bad file leaves the known skins as they were.
    const SkinFile skin = readSkinFile(path);
    add(skin);
    return skin.name;
}

void StyleManager::setStyle(const QString &name) {
    const SkinFile *s = skin(name);
    if (!s)
        throw SkinError(
            (QStringLiteral("没有名为 \"") + name + QStringLiteral("\" 的皮肤")).toStdString());
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    // Without a QApplication, e.g. under a bare QCoreApplication, nothing is applied and active_
    // stays.
    if (!app) return;
    // The palette first: the style sheet is polished against it.
    QApplication::setPalette(s->palette);
    app->setStyleSheet(s->styleSheet);
    // Set only after both palette and sheet were applied.
    active_ = name;
}

void StyleManager::forgetAllBut(const QString &keep) {
    for (auto it = skins_.begin(); it != skins_.end();)
        it = it.key() == keep ? std::next(it) : skins_.erase(it);
}
