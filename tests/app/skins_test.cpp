#include "app/Unit3.h"
#include "platform/contrast.h"
#include "platform/finddialog.h"
#include "platform/richedit.h"
#include "platform/treeview.h"
#include "platform/widgets.h"
#include "support/fixture.h"
#include "support/ink.h"
#include "support/paths.h"
#include "support/richtext.h"
#include "support/trees.h"

#include <QAction>
#include <QActionGroup>
#include <QColorDialog>
#include <QFontDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOptionGroupBox>
#include <cmath>
#include <gmock/gmock.h>
#include <iostream>
#include <vector>

namespace {

// A skin as a test's parameter, printed by its name (a QString parameter prints as raw bytes).
struct Skin {
    QString name;
};

void PrintTo(const Skin &skin, std::ostream *os) {
    *os << skin.name.toStdString();
}

std::vector<Skin> shippedSkins() {
    std::vector<Skin> skins;
    for (const QString &name : skinNames())
        skins.push_back({name});
    return skins;
}

// Disabled text must stay visible and look unlike enabled text.
constexpr double kDisabledVisible = 2.5;
constexpr double kDisabledApart = 2.0;

// How far apart two colours look, roughly: their distance in RGB.
double colourDistance(const QColor &a, const QColor &b) {
    return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}

SkinFile shippedSkin(const QString &name) {
    return name == kBuiltInSkin ? readSkinFile(QStringLiteral(":/skins/CyanNight.vsf"))
                                : readSkinFile(sourcePath(skinFilePath(name)));
}

void useSkin(const QString &name) {
    StyleManager &styles = StyleManager::instance();
    styles.add(shippedSkin(name));
    styles.setStyle(name);
}

TEST(ShippedSkinsTest, TheSeventeenSkinsOfTheMenuEachWithALookOfItsOwn) {
    const QStringList names = skinNames();
    ASSERT_EQ(names.size(), 17);
    EXPECT_EQ(names.indexOf(kBuiltInSkin), 2);
    // Sixteen files; the built-in skin has none.
    const QDir style(sourcePath(QStringLiteral("style")));
    EXPECT_EQ(style.entryList({"*.vsf"}, QDir::Files).size(), 16);
    EXPECT_FALSE(style.exists("CyanNight.vsf"));
    QStringList looks;
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const SkinFile skin = shippedSkin(name);
        EXPECT_EQ(skin.name, name); // known under the menu's name once loaded
        const auto c = skin.colours;
        looks << c["window"].name() + c["menubar"].name() + c["highlight"].name() +
                     c["tree"].name();
    }
    looks.removeDuplicates();
    EXPECT_EQ(looks.size(), 17);
}

// Every text a skin draws, by the colours its file gives: each "…-text" colour on the colour
// of the same name (or the window), the palette's pairs, the link colours of the status strip.
class SkinPaletteTest : public ::testing::TestWithParam<Skin> {};

TEST_P(SkinPaletteTest, EveryTextReachesTheRatioAndDisabledTextLooksDisabled) {
    const SkinFile skin = shippedSkin(GetParam().name);
    const auto &c = skin.colours;
    struct Pair {
        QString text, background;
    };
    QList<Pair> pairs = {{"window-text", "window"},
                         {"text", "base"},
                         {"button-text", "button"},
                         {"highlighted-text", "highlight"},
                         {"tooltip-text", "tooltip-base"},
                         {"link", "base"},
                         {"menu-selected-text", "menu-selected"}};
    for (auto it = c.cbegin(); it != c.cend(); ++it) {
        const QString name = it.key();
        if (name.startsWith("disabled-") || name.endsWith("-disabled-text")) continue;
        if (name.endsWith("-text") &&
            !QStringList{"window-text", "button-text", "highlighted-text", "tooltip-text"}.contains(
                name)) {
            const QString base = name.chopped(5);
            pairs.append({name, c.contains(base) ? base : QStringLiteral("window")});
        }
        // A shaded (gradient) background carries the same text as its plain colour.
        if (name.endsWith("-shade")) pairs.append({name.chopped(6) + "-text", name});
    }
    double least = 21;
    QString leastPair;
    for (const Pair &p : pairs) {
        SCOPED_TRACE((p.text + " on " + p.background).toStdString());
        ASSERT_TRUE(c.contains(p.text) && c.contains(p.background));
        const double ratio = contrastRatio(c[p.text], c[p.background]);
        EXPECT_GE(ratio, kTextContrast);
        if (ratio < least) {
            least = ratio;
            leastPair = p.text + " on " + p.background;
        }
    }
    // The status strip's link labels are blue, navy and maroon in every skin.
    for (const char *link : {"#0000ff", "#000080", "#800000"}) {
        SCOPED_TRACE(link);
        EXPECT_GE(contrastRatio(QColor(link), c["status"]), kTextContrast);
    }
    const struct {
        const char *enabled, *disabled, *background;
    } disabled[] = {{"window-text", "disabled-window-text", "window"},
                    {"text", "disabled-text", "base"},
                    {"button-text", "disabled-button-text", "button"},
                    {"menu-text", "menu-disabled-text", "menu"}};
    for (const auto &d : disabled) {
        SCOPED_TRACE(d.disabled);
        EXPECT_GE(contrastRatio(c[d.disabled], c[d.background]), kDisabledVisible);
        EXPECT_GE(contrastRatio(c[d.disabled], c[d.enabled]), kDisabledApart);
    }
    // The box of a check box or radio button shows on the window and on the fields (3:1, as
    // for any control that is no text).
    EXPECT_GE(contrastRatio(c["indicator"], c["window"]), 3.0);
    EXPECT_GE(contrastRatio(c["indicator"], c["base"]), 3.0);
    std::cout << "[ contrast ] " << GetParam().name.toStdString() << ": least text contrast "
              << QString::number(least, 'f', 2).toStdString() << ":1 (" << leastPair.toStdString()
              << "), " << pairs.size() << " pairs\n";
}

std::string skinTestName(const ::testing::TestParamInfo<Skin> &info) {
    QString name = info.param.name;
    return name.remove(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Skins, SkinPaletteTest, ::testing::ValuesIn(shippedSkins()), skinTestName);

// What the user sees, rendered offscreen in each skin and sampled.
class SkinRenderingTest : public KelvaroTest, public ::testing::WithParamInterface<Skin> {
  protected:
    static void expectReadable(const InkSample &s, const std::string &what) {
        EXPECT_GE(s.ratio, kTextContrast) << what << ": " << describe(s);
    }
    static void expectDisabled(const InkSample &enabled, const InkSample &disabled,
                               const char *what) {
        expectReadable(enabled, what);
        EXPECT_GE(disabled.ratio, kDisabledVisible)
            << what << " (disabled): " << describe(disabled);
        EXPECT_GE(contrastRatio(enabled.ink, disabled.ink), kDisabledApart)
            << what << ": enabled " << describe(enabled) << ", disabled " << describe(disabled);
    }
    static InkSample sampleIn(QWidget *widget, const QRect &area) {
        const QImage image = renderedWindow(widget);
        return sampleInk(image, area.translated(widget->mapTo(widget->window(), QPoint(0, 0))));
    }
};

TEST_P(SkinRenderingTest, MessageBoxesAndStandardDialogsReadWell) {
    useSkin(GetParam().name);

    QMessageBox box(QMessageBox::Information, "Kelvaro", "没有找到【天地玄黄】 或 查找结束",
                    QMessageBox::Yes | QMessageBox::No);
    box.show();
    expectReadable(sampleWidget(box.findChild<QLabel *>("qt_msgbox_label")), "message box text");
    for (QAbstractButton *button : box.buttons())
        expectReadable(sampleWidget(button, 4), "message box button");
    box.hide();

    TFindDialog find;
    find.show();
    for (QLabel *label : find.findChildren<QLabel *>())
        expectReadable(sampleWidget(label), "find dialog label");
    const InkSample off = sampleWidget(find.findNextButton(), 4); // nothing to find yet
    find.SetFindText("天");
    expectDisabled(sampleWidget(find.findNextButton(), 4), off, "查找下一个");
    find.hide();

    QFontDialog fonts;
    fonts.setOption(QFontDialog::DontUseNativeDialog);
    fonts.show();
    int labels = 0;
    for (QLabel *label : fonts.findChildren<QLabel *>())
        if (label->isVisible() && !label->text().trimmed().isEmpty()) {
            expectReadable(sampleWidget(label), "font dialog label " + label->text().toStdString());
            ++labels;
        }
    EXPECT_GE(labels, 3);
    fonts.hide();

    QColorDialog colours;
    colours.setOption(QColorDialog::DontUseNativeDialog);
    colours.show();
    labels = 0;
    for (QLabel *label : colours.findChildren<QLabel *>())
        if (label->isVisible() && !label->text().trimmed().isEmpty() && label->pixmap().isNull()) {
            expectReadable(sampleWidget(label),
                           "colour dialog label " + label->text().toStdString());
            ++labels;
        }
    EXPECT_GE(labels, 6);
    colours.hide();
}

TEST_P(SkinRenderingTest, TheMainWindowReadsWellAfterSwitchingToTheSkin) {
    TestLibrary library;
    library.addBook({11, "诗集甲", "", "", "集部", "别集", 1, 1001, ""});
    library.addChapter(1001, 11, "全卷", 1, "集部", "别集", "床前明月光，疑是地上霜。");
    installSkinFiles();
    TForm2 &f = makeForm();
    f.show();
    // Chosen from the menu: every window already open takes the skin.
    QAction *item = nullptr;
    for (QAction *a : f.pf->actions())
        if (a->text() == GetParam().name) item = a;
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_EQ(StyleManager::instance().activeStyle(), GetParam().name);
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // The menu bar, and a menu with an enabled, a disabled and a selected item.
    // Inside each item: in a skin with a gradient bar each row has a colour of its own, and the
    // bar's border line below would otherwise be the commonest colour.
    for (QAction *top : f.menuBar()->actions())
        expectReadable(
            sampleIn(f.menuBar(), f.menuBar()->actionGeometry(top).adjusted(0, 2, 0, -2)),
            "menu bar");
    QMenu *menu = f.menu("N22");
    f.action("N42")->setEnabled(false);
    menu->popup(QPoint(20, 20));
    menu->setActiveAction(f.action("N23"));
    const auto menuItem = [&](const char *name) {
        return sampleIn(menu, menu->actionGeometry(f.action(name)));
    };
    expectDisabled(menuItem("N41"), menuItem("N42"), "menu item");
    expectReadable(menuItem("N23"), "selected menu item");
    menu->close();
    // The ticked skin in the skin menu.
    f.pf->popup(QPoint(20, 20));
    expectReadable(sampleIn(f.pf, f.pf->actionGeometry(item)), "skin menu item");
    f.pf->close();

    // The catalogue tree, its frame's caption, "检索结果" and the dictionary pane.
    expectReadable(sampleIn(treeWidget(*f.TreeViewa).viewport(),
                            treeWidget(*f.TreeViewa).visualItemRect(f.TreeViewa->Root(0))),
                   "catalogue tree");
    const QFontMetrics metrics(f.GroupBox1->font());
    expectReadable(sampleIn(f.GroupBox1, QRect(0, 0, metrics.horizontalAdvance("浏览全部") + 20,
                                               metrics.height())),
                   "frame caption");
    expectReadable(sampleWidget(f.StaticText1), "检索结果");
    expectReadable(sampleIn(f.jsedit->viewport(), QRect(0, 0, f.jsedit->viewport()->width(), 60)),
                   "dictionary pane");

    // The reader: the welcome text and its marked passages, then a chapter.
    f.rc->SetText(f.welcometext());
    f.jialanse();
    expectReadable(
        sampleIn(textEdit(*f.rc).viewport(), QRect(0, 0, textEdit(*f.rc).viewport()->width(), 60)),
        "reader");
    const int marked = int(f.rc->Text().indexOf("2万种"));
    EXPECT_GE(contrastRatio(colorAt(*f.rc, marked), f.rc->BackgroundColor()), kTextContrast);
    EXPECT_GE(colourDistance(colorAt(*f.rc, marked), colorAt(*f.rc, 0)), 80)
        << "marked passages look like the rest: " << colorAt(*f.rc, marked).name().toStdString()
        << " and " << colorAt(*f.rc, 0).name().toStdString();
    f.chazz(1, 11);
    expectReadable(
        sampleIn(textEdit(*f.rc).viewport(), QRect(0, 0, textEdit(*f.rc).viewport()->width(), 40)),
        "chapter text");

    // The status strip, in each colour its status line takes.
    expectReadable(sampleWidget(f.Label1), "Kelvaro官网");
    expectReadable(sampleWidget(f.lwtxt), "status line");
    f.chazz(1, 11);
    expectReadable(sampleWidget(f.lwtxt), "status line, other colour");

    // The splash of the online edition.
    expectReadable(sampleWidget(windows.Form3->Label1), "splash");
}

INSTANTIATE_TEST_SUITE_P(Skins, SkinRenderingTest, ::testing::ValuesIn(shippedSkins()),
                         skinTestName);

// Choosing skins from the menu, and the stored choice at start.
class SkinMenuTest : public KelvaroTest {
  protected:
    QAction *skinItem(TForm2 &f, const QString &name) {
        for (QAction *a : f.pf->actions())
            if (a->text() == name) return a;
        return nullptr;
    }
    QStringList ticked(TForm2 &f) {
        QStringList names;
        for (QAction *a : f.pf->actions())
            if (a->isChecked()) names << a->text();
        return names;
    }
    QString stored() const {
        return IniFile(settingsPath()).ReadString("Kelvaro", "皮肤", "<none>");
    }
    QColor window() const { return QApplication::palette().color(QPalette::Window); }
    void SetUp() override {
        KelvaroTest::SetUp();
        library = std::make_unique<TestLibrary>(); // in the test's own folder
    }
    std::unique_ptr<TestLibrary> library;
};

TEST_F(SkinMenuTest, WithoutSettingsTheBuiltInSkinIsInUseAndTicked) {
    TForm2 &f = makeForm(); // no style folder at all: nothing is read
    EXPECT_EQ(StyleManager::instance().activeStyle(), kBuiltInSkin);
    EXPECT_EQ(ticked(f), QStringList{kBuiltInSkin});
    EXPECT_EQ(window(), shippedSkin(kBuiltInSkin).colours["window"]);
    QStringList captions;
    for (QAction *a : f.pf->actions()) {
        captions << a->text();
        EXPECT_EQ(a->actionGroup(), f.skinGroup);
    }
    EXPECT_EQ(captions, skinNames());
    EXPECT_TRUE(f.skinGroup->isExclusive());
}

TEST_F(SkinMenuTest, ASkinFileIsReadOnceAndTheChoiceIsStored) {
    installSkinFiles();
    TForm2 &f = makeForm();
    skinItem(f, "Luna")->trigger();
    EXPECT_EQ(StyleManager::instance().activeStyle(), "Luna");
    EXPECT_EQ(window(), shippedSkin("Luna").colours["window"]);
    EXPECT_EQ(stored(), "Luna");
    // Gone from the disk: choosing it again must not need the file.
    ASSERT_TRUE(QFile::remove(file("style/Luna.vsf")));
    skinItem(f, "Silver")->trigger();
    EXPECT_EQ(ticked(f), QStringList{"Silver"});
    skinItem(f, "Luna")->trigger();
    EXPECT_EQ(StyleManager::instance().activeStyle(), "Luna");
    EXPECT_EQ(ticked(f), QStringList{"Luna"});
    EXPECT_EQ(stored(), "Luna");
    // The built-in skin needs no file either.
    QDir(file("style")).removeRecursively();
    skinItem(f, kBuiltInSkin)->trigger();
    EXPECT_EQ(StyleManager::instance().activeStyle(), kBuiltInSkin);
    EXPECT_EQ(window(), shippedSkin(kBuiltInSkin).colours["window"]);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(SkinMenuTest, TheStoredSkinIsLoadedAtTheNextStart) {
    installSkinFiles();
    makeForm();
    skinItem(*windows.Form2, "Metropolis UI Green")->trigger();
    windows = {};
    StyleManager::instance().forgetAllBut(kBuiltInSkin); // a new run knows only the built-in
    useBuiltInSkin();

    TForm2 &f = makeForm();
    EXPECT_EQ(StyleManager::instance().activeStyle(), "Metropolis UI Green");
    EXPECT_EQ(ticked(f), QStringList{"Metropolis UI Green"});
    EXPECT_EQ(window(), shippedSkin("Metropolis UI Green").colours["window"]);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(SkinMenuTest, AMissingOrBrokenFileKeepsTheSkinInUse) {
    installSkinFiles();
    QFile broken(file("style/Auric.vsf"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("KelvaroSkin 1\nname = Auric\n[palette]\nwindow = gold\n");
    broken.close();
    ASSERT_TRUE(QFile::remove(file("style/Light.vsf")));
    TForm2 &f = makeForm();
    skinItem(f, "Silver")->trigger();
    const QPalette before = QApplication::palette();
    const QString sheet = qApp->styleSheet();

    const struct {
        const char *name, *message;
    } cases[] = {{"Auric", "style/Auric.vsf 第 4 行：颜色值无效"},
                 {"Light", "无法读取皮肤文件 style/Light.vsf"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        skinItem(f, c.name)->trigger();
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
        EXPECT_THAT(dialogs.messages[0].text.toStdString(), ::testing::HasSubstr(c.message));
        EXPECT_EQ(StyleManager::instance().activeStyle(), "Silver");
        EXPECT_EQ(QApplication::palette(), before);
        EXPECT_EQ(qApp->styleSheet(), sheet);
        EXPECT_EQ(stored(), c.name); // written before loading: tried again at the next start
    }

    // At start the same file is passed over without a word.
    windows = {};
    StyleManager::instance().forgetAllBut(kBuiltInSkin);
    useBuiltInSkin();
    dialogs.messages.clear();
    TForm2 &again = makeForm();
    EXPECT_EQ(StyleManager::instance().activeStyle(), kBuiltInSkin);
    EXPECT_EQ(ticked(again), QStringList{"Light"});
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(again.TreeViewa->ItemsCount(), 225); // start-up went on
}

} // namespace
