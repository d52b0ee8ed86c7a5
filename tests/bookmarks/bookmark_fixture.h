// A small library for the bookmark tests, starting and restarting the program on it, and
// reading the bookmark menu as the user sees it.
#pragma once

#include "catalogue/nodedata.h"
#include "platform/richedit.h"
#include "support/fixture.h"
#include "support/trees.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>

// 卷一 of 甲 as stored: CR LF line ends, characters outside the BMP and marked passages
// before position 120, and more than 300 characters in all.
inline QString storedVolumeOne() {
    QString text;
    for (int i = 0; i < 16; ++i) {
        text += QStringLiteral("[[[天地玄黄]]]宇宙洪荒𠀀𠀁日月盈昃，辰宿列张%1。").arg(i);
        text += QStringLiteral("\r\n");
    }
    return text;
}

// The same text as the reader shows it: markers gone, one "\n" per line break.
inline QString shownVolumeOne() {
    QString text;
    for (int i = 0; i < 16; ++i)
        text += QStringLiteral("天地玄黄宇宙洪荒𠀀𠀁日月盈昃，辰宿列张%1。\n").arg(i);
    return text;
}

// A chapter long enough to need scrolling.
inline QString longVolume() {
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("第%1行：寒来暑往，秋收冬藏。\r\n").arg(i);
    return text;
}

class BookmarkTest : public KelvaroTest {
  protected:
    void SetUp() override {
        KelvaroTest::SetUp();
        library = std::make_unique<TestLibrary>();
        library->addBook({1, "甲", "", "某甲", "集部", "别集", 3, 0, ""});
        library->addChapter(12345, 1, "卷一", 1, "集部", "别集", storedVolumeOne());
        library->addChapter(12346, 1, "卷二", 1, "集部", "别集", "卷二正文");
        library->addChapter(12347, 1, "卷三", 1, "集部", "别集", longVolume());
        library->addBook({2, "乙", "", "", "集部", "别集", 2, 0, ""});
        library->addChapter(12360, 2, "上", 1, "集部", "别集", "乙上正文"); // second text file
        library->addChapter(12361, 2, "下", 1, "集部", "别集", "乙下正文");
        library->addBook({3, "丙", "", "", "集部", "别集", 1, 12370, ""});
        library->addChapter(12370, 3, "全卷", 1, "集部", "别集", "丙书全文");
        library->addBook({4, "他's 100% & more", "", "", "集部", "别集", 2, 0, ""});
        library->addChapter(12381, 4, "卷'一 %1", 1, "集部", "别集", "引号之卷");
        library->addChapter(12382, 4, "卷二", 1, "集部", "别集", "次卷");
        library->addBook({5, "孤本", "", "", "子部", "兵家", 2, 0, ""});
        library->addChapter(12391, 5, "卷上", 2, "子部", "兵家", "孤本上卷");
        library->addChapter(12392, 5, "卷下", 2, "子部", "兵家", "孤本下卷");
    }

    // Starts the program (again) on the library and shows it, as a reader would.
    TForm2 &start() {
        windows = {}; // the previous run ends first, with its exit work
        TForm2 &f = makeForm();
        f.clock = [this] { return now; };
        f.show();
        return f;
    }
    // Ends the program as the close button does: the main window's exit work runs.
    void quit() { windows = {}; }

    // Clicks the chapter `chapter` of the book `book` in 集部 / 别集 (or in `sub`).
    void openChapter(TForm2 &f, const QString &book, const QString &chapter,
                     const QString &section = "集部", const QString &sub = "别集") {
        TTreeNode *subNode = subcategoryNode(f, section, sub);
        subNode->Expand();
        TTreeNode *bookNode = childNode(subNode, book);
        bookNode->Expand();
        clickNode(f.TreeViewa, childNode(bookNode, chapter));
    }

    // The path of texts from the section down to the selected catalogue node.
    static QStringList selectedPath(TForm2 &f) {
        QStringList path;
        for (TTreeNode *n = f.TreeViewa->Selected(); n; n = n->Parent())
            path.prepend(n->Text());
        return path;
    }

    // The bookmark items as the user sees them (captions without shortcut marks), in order.
    static QStringList shownBookmarks(TForm2 &f) {
        QStringList shown;
        if (!f.openbm->menuAction()->isVisible()) return shown;
        // The menu's accessible children are its items in order, named as they are shown.
        QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(f.openbm);
        const QList<QAction *> items = f.openbm->actions();
        if (menu->childCount() != items.size()) return {"accessible items do not match"};
        for (int i = 0; i < menu->childCount(); ++i)
            if (items[i]->isVisible()) shown << menu->child(i)->text(QAccessible::Name);
        return shown;
    }
    static QStringList bookmarkNames(TForm2 &f) {
        QStringList names;
        for (QAction *item : f.openbm->actions())
            names << item->objectName();
        return names;
    }
    // Clicks the bookmark item of `chapterId`; false when the menu has none.
    static bool openBookmark(TForm2 &f, int chapterId) {
        for (QAction *item : f.openbm->actions())
            if (item->objectName() == QStringLiteral("bookmark%1").arg(chapterId)) {
                item->trigger();
                return true;
            }
        return false;
    }

    QString catalogueValue(const QString &sql) { return scalar(library->catalogue(), sql); }

    std::unique_ptr<TestLibrary> library;
    QDateTime now{QDate(2024, 3, 1), QTime(8, 0, 0)};
};
