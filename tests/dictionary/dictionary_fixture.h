// A library with a few dictionary rows and a main window over it.
#pragma once

#include "dictionary/entries.h"
#include "platform/richedit.h"
#include "platform/widgets.h"
#include "support/fixture.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>

class DictionaryTest : public KelvaroTest {
  protected:
    // 之 has a detailed explanation, 乎 a blank one, 也 one with leading spaces; 𠀀 lies beyond
    // the Basic Multilingual Plane. 兮 is only in the Kangxi dictionary.
    const dictionary::ZiziRow zhi{"之", "zhī", "丿", "3", "往也。", "①往，到。", "代词。"};
    const dictionary::ZiziRow hu{"乎", "hū", "丿", "5", "語之餘也。", "①助词。", "   "};
    const dictionary::ZiziRow ye{"也", "yě", "乙", "3", "語之餘也。", "①助词。", "  也：句末。"};
    const dictionary::ZiziRow tian{"天", "tiān", "大", "4", "顚也。", "①天空。", ""};
    const dictionary::ZiziRow extB{"\U00020000", "hē", "一", "2", "古文。", "①同“呵”。", ""};
    const dictionary::KangxiRow kxZhi{"之", "zhī", "U+4E4B", "《唐韻》止而切", "又往也。"};
    const dictionary::KangxiRow kxHu{"乎", "", "", "《唐韻》戶吳切", "語之餘。"};
    const dictionary::KangxiRow kxXi{"兮", "xī", "", "《唐韻》胡雞切", "語所稽也。"};
    const dictionary::WordRow tianxia{"天下", "tiān xià", "全国。"};
    const dictionary::WordRow tianxiaOnline{"天下", "tiān xià", "联网版词典：全国。"};

    // The panes these rows give, written out as the pane shows them (line breaks as "\n").
    // Character entries: character, U+3000, pinyin; radical; strokes; the ancient meanings;
    // then the modern explanation and, when not blank, the detailed one.
    const QString zhiShort = QString::fromUtf8("之\u3000zhī\n部首\uFF1A丿\n笔画数\uFF1A3\n往也。");
    const QString zhiModern =
        zhiShort +
        QString::fromUtf8("\n\n==新华字典解释==\n\n①往，到。\n\n===详细解释===\n\n代词。");
    const QString zhiXinhua = QString::fromUtf8(
        "之\u3000zhī\n部首\uFF1A丿\n笔画数\uFF1A3\n==新华字典解释==\n\n①往，到。\n\n"
        "===详细解释===\n\n代词。");
    const QString huShort =
        QString::fromUtf8("乎\u3000hū\n部首\uFF1A丿\n笔画数\uFF1A5\n語之餘也。");
    const QString huModern = huShort + QString::fromUtf8("\n\n==新华字典解释==\n\n①助词。");
    const QString yeShort =
        QString::fromUtf8("也\u3000yě\n部首\uFF1A乙\n笔画数\uFF1A3\n語之餘也。");
    const QString yeModern =
        yeShort +
        QString::fromUtf8("\n\n==新华字典解释==\n\n①助词。\n\n===详细解释===\n\n  也：句末。");
    const QString tianModern = QString::fromUtf8(
        "天\u3000tiān\n部首\uFF1A大\n笔画数\uFF1A4\n顚也。\n\n==新华字典解释==\n\n①天空。");
    const QString extBModern = QString::fromUtf8(
        "\U00020000\u3000hē\n部首\uFF1A一\n笔画数\uFF1A2\n古文。\n\n==新华字典解释==\n\n①同“呵”。");
    // Kangxi entries: heading, character, the pinyin and Unicode lines when present, the text.
    const QString kxZhiEntry =
        QString::fromUtf8("==康熙字典解释==\n\n之\n\u3010拼音\u3011: zhī\n"
                          "\u3010Unicode\u3011: U+4E4B\n《唐韻》止而切\n又往也。");
    const QString kxHuEntry = QString::fromUtf8("==康熙字典解释==\n\n乎\n《唐韻》戶吳切\n語之餘。");
    const QString kxXiEntry = QString::fromUtf8(
        "==康熙字典解释==\n\n兮\n\u3010拼音\u3011: xī\n《唐韻》胡雞切\n語所稽也。");
    // A selected word: no heading, a line break before and after.
    const QString tianxiaSelected = QString::fromUtf8("\n天下\ntiān xià\n全国。\n");
    // A typed word: a heading, no trailing line break.
    const QString tianxiaTyped = QString::fromUtf8("==《汉语词典》==\n天下\ntiān xià\n全国。");
    const QString tianxiaOnlineSelected =
        QString::fromUtf8("\n天下\ntiān xià\n联网版词典：全国。\n");

    void SetUp() override {
        KelvaroTest::SetUp();
        library = std::make_unique<TestLibrary>();
        for (const auto &r : {zhi, hu, ye, tian, extB})
            library->exec(
                "wxlb.dbx",
                QStringLiteral("insert into zizi values ('%1','%2','%3','%4','%5','%6','%7')")
                    .arg(r.zi, r.py, r.bs, r.bhs, r.guyi, r.jb, r.xx));
        for (const auto &r : {kxZhi, kxHu, kxXi})
            library->exec("kxzd.dbx",
                          QStringLiteral("insert into kxzd values ('%1','%2','%3','%4','%5')")
                              .arg(r.a, r.yin, r.uc, r.b, r.d));
        library->exec("wxlb.dbx", QStringLiteral("insert into ncidian values ('%1','%2','%3')")
                                      .arg(tianxia.ci, tianxia.py, tianxia.js));
        // Single characters in the word table: a selection of one character never reads it.
        for (const QString &zi : {QStringLiteral("之"), QStringLiteral("\U00020000")})
            library->exec(
                "wxlb.dbx",
                QStringLiteral("insert into ncidian values ('%1','','单字词条')").arg(zi));
        library->exec("wxlb.dbx", QStringLiteral("insert into cidian values ('%1','%2','%3')")
                                      .arg(tianxiaOnline.ci, tianxiaOnline.py, tianxiaOnline.js));
    }

    TForm2 &form(bool online = false) {
        TForm2 &f = makeForm(online);
        f.jsedit->SetText(kOld);
        return f;
    }

    // Selects `text` in the reader.
    static void selectInReader(TForm2 &f, const QString &text) {
        const QString before = QStringLiteral("前文");
        f.rc->SetText(before + text + QStringLiteral("后文"));
        f.rc->Select(before.size(), text.size());
    }

    const QString kOld = QStringLiteral("旧的内容");
    std::unique_ptr<TestLibrary> library;
};
