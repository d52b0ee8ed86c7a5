// Commands that open pages of the websites, the change log and the about box.
#include "app/Unit2.h"
#include "platform/richedit.h"
#include "web/weblinks.h"

#include <QCoreApplication>
#include <QDir>

namespace {

const QString kOpen = QStringLiteral("Open");

void openFixedLink(TForm2 &f, const char *component) {
    const std::optional<QString> address =
        weblinks::fixedLinkAddress(f.config, QLatin1String(component));
    if (address) f.shell.open(kOpen, *address);
}

// The web-disk search on site `code`: the reader's selection or the last search text is
// proposed; the text entered becomes the last search text.
void wangpan(TForm2 &f, const QString &code) {
    QString proposal = f.rc->SelText();
    if (proposal.isEmpty()) proposal = f.soci;
    const std::optional<QString> text = f.dialogs.input(QStringLiteral("输入要网盘搜索的内容"),
                                                        QStringLiteral("搜索内容:"), proposal);
    if (!text || text->isEmpty()) return;
    f.soci = *text;
    f.shell.open(kOpen, weblinks::diskSearchAddress(f.config.diskSearchSite, *text, code));
}

} // namespace

void TForm2::N87Click() {
    openFixedLink(*this, "N87");
}
void TForm2::N118Click() {
    openFixedLink(*this, "N118");
}
void TForm2::N119Click() {
    openFixedLink(*this, "N119");
}
void TForm2::N120Click() {
    openFixedLink(*this, "N120");
}
void TForm2::N124Click() {
    openFixedLink(*this, "N124");
}
void TForm2::N125Click() {
    openFixedLink(*this, "N125");
}
void TForm2::N130Click() {
    openFixedLink(*this, "N130");
}
void TForm2::PDF1Click() {
    openFixedLink(*this, "PDF1");
}
void TForm2::N132Click() {
    openFixedLink(*this, "N132");
}
void TForm2::N99Click() {
    openFixedLink(*this, "N99");
}
void TForm2::N100Click() {
    openFixedLink(*this, "N100");
}
void TForm2::N101Click() {
    openFixedLink(*this, "N101");
}
void TForm2::N102Click() {
    openFixedLink(*this, "N102");
}
void TForm2::N104Click() {
    openFixedLink(*this, "N104");
}
void TForm2::N106Click() {
    wangpan(*this, QStringLiteral("1"));
}
void TForm2::N107Click() {
    wangpan(*this, QStringLiteral("2"));
}
void TForm2::N108Click() {
    wangpan(*this, QStringLiteral("3"));
}
void TForm2::N109Click() {
    wangpan(*this, QStringLiteral("4"));
}
void TForm2::N110Click() {
    wangpan(*this, QStringLiteral("5"));
}
void TForm2::N112Click() {
    openFixedLink(*this, "N112");
}
void TForm2::N64Click() {
    openFixedLink(*this, "N64");
}
// "纠错当前卷": the correction page of what the reader shows.
void TForm2::N65Click() {
    shell.open(kOpen, weblinks::itemPageAddress(siteurl, config.productSite,
                                                QStringLiteral("&a=jiuzheng")));
}
// "写评论心得": the comment page of what the reader shows.
void TForm2::N121Click() {
    shell.open(kOpen, weblinks::itemPageAddress(siteurl, config.productSite,
                                                QStringLiteral("&a=pinglun")));
}
void TForm2::N69Click() {
    openFixedLink(*this, "N69");
}
void TForm2::N73Click() {
    openFixedLink(*this, "N73");
}
// "关于Kelvaro": the about box, then the home page.
void TForm2::N40Click() {
    dialogs.message(MessageKind::Information, weblinks::aboutText());
    N45Click();
}
void TForm2::N96Click() {
    openFixedLink(*this, "N96");
}
void TForm2::N45Click() {
    openFixedLink(*this, "N45");
}
// "查看更新日志": the change log the program ships, in the system's program for text files.
void TForm2::N67Click() {
    const QString programFolder = QCoreApplication::applicationDirPath();
    shell.open(kOpen, weblinks::changeLogPath(
                          QDir::currentPath(),
                          {programFolder + QStringLiteral("/../share/kelvaro"), programFolder}));
}
// "访问官方网站": the product website.
void TForm2::N43Click() {
    openFixedLink(*this, "N43");
}
void TForm2::N62Click() {
    openFixedLink(*this, "N62");
}
// "不能发音修复": the page of the speech repair.
void TForm2::N61Click() {
    openFixedLink(*this, "N61");
}
// "联网查看" and the link label of the status strip: the page of what the reader shows.
void TForm2::N5Click() {
    shell.open(kOpen, siteurl);
}
void TForm2::lwtxtClick() {
    shell.open(kOpen, siteurl);
}
void TForm2::Label1Click() {
    openFixedLink(*this, "Label1");
}
// A link in the reader's text, clicked with any button: opened with the desktop's default
// action for it.
void TForm2::rcURLClick(const QString &url) {
    shell.open(QString(), url);
}
