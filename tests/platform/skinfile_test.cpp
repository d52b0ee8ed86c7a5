/*
 * Tests the skin file parser and the program-wide style manager. parseSkin turns a text skin with
 * a header, a name, and palette, colours and style sheet sections into a name, a QPalette, a map
 * of named colours and a style sheet with each @name replaced by its colour. On bad input it
 * throws SkinError naming the file and, where there is one, the 1-based line. The StyleManager
 * tests load skins from temporary files and switch to them. They check that failed loads or
 * switches leave the palette and style sheet as they were.
 */
#include "platform/skinfile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::HasSubstr;

// A complete, small skin; `replace` swaps one line (matched from its start) for another, or
// removes it when the new text is empty.
QByteArray skinText(const QList<std::pair<QString, QString>> &replace = {}) {
    // Error messages count skin lines from 1 in this list: the header is 1, window is 6, [colours]
    // is 21 and the first QMenu rule is 39; a removed line moves every later one up by one.
    QStringList lines = {
        "KelvaroSkin 1",
        "; a comment",
        "name = Test Skin",
        "",
        "[palette]",
        "window = #101820",
        "window-text = #e0e8f0",
        "base = #000000",
        "text = #ffffff",
        "button = #203040",
        "button-text = #f0f0f0",
        "highlight = #2060a0",
        "highlighted-text = #ffffff",
        "link = #80c0ff",
        "tooltip-base = #fffff0",
        "tooltip-text = #000000",
        "disabled-window-text = #607080",
        "disabled-text = #708090",
        "disabled-button-text = #8090a0",
        "",
        "[colours]",
        "menubar = #0a0a0a",
        "menubar-text = #fafafa",
        "menu = #111111",
        "menu-text = #eeeeee",
        "menu-selected = #2060a0",
        "menu-selected-text = #ffffff",
        "menu-disabled-text = #777777",
        "tree = #050505",
        "tree-text = #f5f5f5",
        "dictionary = #060606",
        "dictionary-text = #f6f6f6",
        "status = #e0e0e0",
        "title-text = #a0e0ff",
        "indicator = #8090a0",
        "",
        "[style sheet]",
        "/* colours by name: #123456 in a comment is allowed */",
        "QMenu { background-color: @menu; color: @menu-text; }",
        "QMenu::item:disabled { color: @menu-disabled-text; }",
        "QPushButton:disabled { color: @disabled-button-text; }",
    };
    for (const auto &[from, to] : replace) {
        // QStringList::indexOf with a regular expression needs the whole line to match, so the
        // escaped text followed by ".*" finds the first line starting with it.
        const qsizetype at =
            lines.indexOf(QRegularExpression(QRegularExpression::escape(from) + ".*"));
        // A replacement whose line is not found fails the test and is skipped.
        EXPECT_GE(at, 0) << from.toStdString();
        if (at < 0) continue;
        if (to.isEmpty())
            lines.removeAt(at);
        else
            lines[at] = to;
    }
    return lines.join("\r\n").toUtf8(); // CRLF, as an editor on another system may save it
}

TEST(SkinFileTest, ASkinGivesItsNamePaletteColoursAndExpandedStyleSheet) {
    const SkinFile skin = parseSkin(skinText(), "Test.vsf");
    EXPECT_EQ(skin.name, "Test Skin");
    const QPalette &p = skin.palette;
    // Inactive takes the same colours as Active, and Disabled takes the disabled-* entries,
    // falling back to the normal colour where the skin gives no disabled one, as Window shows.
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Window), QColor("#101820"));
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::WindowText), QColor("#e0e8f0"));
    EXPECT_EQ(p.color(QPalette::Active, QPalette::ButtonText), QColor("#f0f0f0"));
    EXPECT_EQ(p.color(QPalette::Disabled, QPalette::WindowText), QColor("#607080"));
    EXPECT_EQ(p.color(QPalette::Disabled, QPalette::Text), QColor("#708090"));
    EXPECT_EQ(p.color(QPalette::Disabled, QPalette::ButtonText), QColor("#8090a0"));
    EXPECT_EQ(p.color(QPalette::Disabled, QPalette::Window), QColor("#101820"));
    // Entries a skin may leave out follow from the ones it gives.
    EXPECT_EQ(p.color(QPalette::Active, QPalette::AlternateBase), QColor("#000000"));
    EXPECT_EQ(p.color(QPalette::Active, QPalette::LinkVisited), QColor("#80c0ff"));
    EXPECT_EQ(p.color(QPalette::Active, QPalette::PlaceholderText), QColor("#708090"));

    // The colours map also answers palette names, which is how the style sheet can use
    // @disabled-button-text.
    EXPECT_EQ(skin.colours.value("menu-disabled-text"), QColor("#777777"));
    EXPECT_EQ(skin.colours.value("disabled-button-text"), QColor("#8090a0"));
    // Each @name is replaced by its colour and the rules are joined with '\n' despite the CRLF
    // input; HasSubstr allows for the comment line before them.
    EXPECT_THAT(skin.styleSheet.toStdString(),
                HasSubstr("QMenu { background-color: #111111; color: #eeeeee; }\n"
                          "QMenu::item:disabled { color: #777777; }\n"
                          "QPushButton:disabled { color: #8090a0; }"));
    EXPECT_FALSE(skin.styleSheet.contains('@'));
}

TEST(SkinFileTest, FilesThatAreNoSkinSayWhatAndWhere) {
    const struct {
        QList<std::pair<QString, QString>> change;
        const char *message;
    } cases[] = {
        {{{"KelvaroSkin 1", "TPF0 binary"}}, "Test.vsf 第 1 行：不是 Kelvaro 皮肤文件"},
        {{{"name = ", "name ="}}, "没有皮肤名称"},
        {{{"name = ", "title = X"}}, "第 3 行：未知的项 title"},
        {{{"[colours]", "[colors]"}}, "第 21 行：未知的段 [colors]"},
        {{{"window = ", "window = #12"}}, "第 6 行：颜色值无效（应为 #rrggbb）：#12"},
        {{{"window = ", "window = blue"}}, "颜色值无效"},
        {{{"window = ", "windows = #123456"}}, "第 6 行：调色板没有 windows"},
        {{{"menubar = ", "text = #123456"}}, "颜色名称与调色板重名：text"},
        {{{"menubar = ", "menu = #123456"}}, "颜色重复：menu"},
        {{{"link = ", ""}}, "调色板缺少 link"},
        {{{"title-text = ", ""}}, "缺少颜色 title-text"},
        {{{"QMenu {", "QMenu { color: @menu-txt; }"}},
         "第 39 行：样式表引用了未定义的颜色 @menu-txt"},
        {{{"QMenu {", "QMenu { color: #eeeeee; }"}},
         "第 39 行：样式表中的颜色须写作 @名称：#eeeeee"},
        {{{"QMenu {", "QMenu { color: rgb(1, 2, 3); }"}}, "样式表中的颜色须写作 @名称：rgb("},
        {{{"QMenu {", "QMenu { color: @menu-text; "}}, "样式表的括号不配对"},
        {{{"QMenu {", "QMenu } color: @menu-text; {"}}, "第 39 行：样式表的括号不配对"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        try {
            parseSkin(skinText(c.change), "Test.vsf");
            ADD_FAILURE() << "read as a skin";
        } catch (const SkinError &e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
            // Every message must also name the file it came from.
            EXPECT_THAT(e.what(), HasSubstr("Test.vsf"));
        }
    }
    const QByteArray whole = skinText();
    try {
        // Cutting just before [style sheet] leaves every other section whole, so only the missing
        // section can be reported.
        parseSkin(whole.left(whole.indexOf("[style sheet]")), "Test.vsf");
        ADD_FAILURE() << "read a skin without its style sheet";
    } catch (const SkinError &e) {
        EXPECT_THAT(e.what(), HasSubstr("Test.vsf：没有 [style sheet] 段"));
    }
    EXPECT_THROW(parseSkin("", "Empty.vsf"), SkinError);
    // The explicit length keeps the leading NUL byte in the data.
    EXPECT_THROW(parseSkin(QByteArray("\x00\x01\x02\xff", 4), "Binary.vsf"), SkinError);
}

// The style manager is the program's one: each test leaves it as it found it.
class StyleManagerTest : public ::testing::Test {
  protected:
    // SetUp saves the active skin's name, the application palette and the style sheet. TearDown
    // drops every skin but the saved one and switches back to it, so each test finds the single
    // shared manager as the last one left it.
    void SetUp() override {
        active = StyleManager::instance().activeStyle();
        palette = QApplication::palette();
        sheet = qApp->styleSheet();
    }
    void TearDown() override {
        StyleManager::instance().forgetAllBut(active);
        StyleManager::instance().setStyle(active);
    }
    QString active;
    QPalette palette;
    QString sheet;
    // The folder and the skin files written into it go away with the fixture.
    QTemporaryDir dir;
};

TEST_F(StyleManagerTest, ALoadedSkinIsKnownByItsOwnNameAndSwitchesEveryWindow) {
    const QString path = dir.filePath("Other.vsf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(skinText());
    file.close();
    StyleManager &styles = StyleManager::instance();
    EXPECT_FALSE(styles.isKnown("Test Skin"));
    EXPECT_EQ(styles.loadFromFile(path), "Test Skin"); // the name in the file, not the file's
    EXPECT_TRUE(styles.isKnown("Test Skin"));
    EXPECT_EQ(styles.activeStyle(), active); // loading does not switch

    QWidget window;
    // The child is owned by window and shows the new palette reaching widgets below the top level.
    QWidget *child = new QWidget(&window);
    styles.setStyle("Test Skin");
    // Lets any posted events be delivered before the widgets' palettes are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(styles.activeStyle(), "Test Skin");
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor("#101820"));
    EXPECT_EQ(window.palette().color(QPalette::WindowText), QColor("#e0e8f0"));
    EXPECT_EQ(child->palette().color(QPalette::WindowText), QColor("#e0e8f0"));
    EXPECT_TRUE(qApp->styleSheet().contains("color: #eeeeee"));
}

TEST_F(StyleManagerTest, FailuresLeaveTheSkinInUse) {
    StyleManager &styles = StyleManager::instance();
    EXPECT_THROW(styles.loadFromFile(dir.filePath("Missing.vsf")), SkinError);
    QFile broken(dir.filePath("Broken.vsf"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(skinText({{"window = ", "window = #zzzzzz"}}));
    broken.close();
    EXPECT_THROW(styles.loadFromFile(broken.fileName()), SkinError);
    // Neither a missing file nor one with a bad colour registers a skin.
    EXPECT_FALSE(styles.isKnown("Test Skin"));
    try {
        // Switching to an unknown name must throw without changing the active skin.
        styles.setStyle("Test Skin");
        ADD_FAILURE() << "switched to an unknown skin";
    } catch (const SkinError &e) {
        EXPECT_THAT(e.what(), HasSubstr("没有名为 \"Test Skin\" 的皮肤"));
    }
    EXPECT_EQ(styles.activeStyle(), active);
    // The palette and style sheet saved in SetUp must be unchanged after all three failures.
    EXPECT_EQ(QApplication::palette(), palette);
    EXPECT_EQ(qApp->styleSheet(), sheet);
}

} // namespace
