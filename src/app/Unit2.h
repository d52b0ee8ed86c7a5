// Unit2: the main window — catalogue and result trees, the reader, the dictionary pane,
// the menus, the connections and the program-wide state.
#pragma once

#include "dataaccess/configuration.h"
#include "platform/background_connection.h"
#include "platform/dataaccess.h"
#include "platform/dialogs.h"
#include "platform/guard.h"
#include "platform/inifile.h"

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QGroupBox;
class QLabel;
class QMenu;
class QPrinter;
class QSplitter;
class QTimer;
class TRichEdit;
class TTreeNode;
class TTreeView;
class ClickableLabel;
class TMemo;
class TForm3;
class Tffjzh;
class Ttts;
class Tgjso;
class TFindDialog;
class FullTextRun;
class HttpGet;
class HourglassCursor;

// What the program entry hands to the main window.
struct FormOptions {
    bool onlineedition = false;
    Configuration config;
    QString settingsPath; // the settings file; see defaultSettingsPath()
    Dialogs *dialogs = nullptr;
    Shell *shell = nullptr;
};

class TForm2 : public QMainWindow {
    Q_OBJECT
  public:
    explicit TForm2(const FormOptions &options, QWidget *parent = nullptr);
    ~TForm2() override;

    // ---- program-wide state ----
    bool onlineedition = false;
    QString siteurl;
    int curchapterid = 0;
    QString jiase;
    QString soci;
    bool applystyle = false;
    bool firstshown = false;
    bool nofodao = true;
    bool usekangxi = false;
    QString cidiantable;
    QString latestversion;

    const Configuration config;
    Dialogs &dialogs;
    Shell &shell;

    // ---- connections and shared queries ----
    TUniConnection ac1, ac2, ac4, acc, mysqla;
    TUniQuery q, q3;
    // The one thread that uses mysqla: the background connect and the chapter fetches run
    // there in turn, and their outcomes come back to this thread. Ends before mysqla.
    BackgroundConnection mysqlaWorker{mysqla};

    // ---- panes ----
    QWidget *Panel4 = nullptr; // catalogue pane
    QGroupBox *GroupBox1 = nullptr;
    TTreeView *TreeViewa = nullptr;
    TTreeView *TreeViewb = nullptr;
    ClickableLabel *Label3 = nullptr;
    ClickableLabel *StaticText1 = nullptr;
    QSplitter *Splitter3 = nullptr;
    QWidget *Panel5 = nullptr; // right-hand area
    QGroupBox *GroupBox2 = nullptr;
    TRichEdit *rc = nullptr;
    QSplitter *Splitter1 = nullptr;
    QWidget *Panel2 = nullptr; // dictionary pane
    TMemo *jsedit = nullptr;
    QWidget *Panel3 = nullptr; // status strip
    ClickableLabel *lwtxt = nullptr;
    QLabel *fetchStatus = nullptr; // names the chapter being fetched from the server
    ClickableLabel *Label1 = nullptr;

    // ---- menus ----
    QMenu *PopupMenu1 = nullptr; // dictionary pane
    QMenu *PopupMenu2 = nullptr; // reader
    QMenu *PopupMenu4 = nullptr; // trees
    QMenu *pf = nullptr;         // skins
    QMenu *openbm = nullptr;     // bookmarks
    QActionGroup *skinGroup = nullptr;
    // A menu item by its component name ("N31", "X1", "lastsee"); null when there is none.
    QAction *action(const QString &name) const;
    QMenu *menu(const QString &name) const;
    // Ticks or unticks a menu item; ticking an item of a radio group unticks the others.
    // Clicking a tickable item does not tick it by itself: its command decides.
    void tick(QAction *item, bool on);
    bool ticked(const QString &name) const;

    // ---- dialogs ----
    // The font dialog opens with the reader's saved font and colour; the colour is also kept
    // as the settings file holds it, so an unchanged system colour stays one.
    // The font name is kept as stored too, so that accepting the dialog unchanged stores the
    // same name even when an installed font stands in for it.
    FontChoice FontDialog1;
    qint32 FontDialog1StoredColor = qint32(0xFF000008u);
    QString FontDialog1StoredName;
    TFindDialog *FindDialog1 = nullptr; // created on first use, modeless
    QString SaveDialog1FileName;        // the export dialog proposes the name chosen last
    // Where "打印全文" prints: the system's default printer (tests print to a file).
    std::function<std::unique_ptr<QPrinter>()> printerSource;

    // ---- timers ----
    QTimer *Timer1 = nullptr; // 20 s: update check fetch
    QTimer *Timer2 = nullptr; // 400 ms: opens the splash (online edition)
    QTimer *Timer3 = nullptr; // 8 s: update check evaluation

    // ---- windows created after this one ----
    QPointer<TForm3> Form3;
    QPointer<Tffjzh> ffjzh;
    QPointer<Ttts> tts;
    QPointer<Tgjso> gjso;

    // ---- settings ----
    IniFile ini() const { return IniFile(settingsPath_); }
    const QString &settingsPath() const { return settingsPath_; }
    void writeini(const QString &key, const QString &value);

    // Runs a handler body through the one guard every handler goes through.
    bool guarded(OnError mode, const std::function<void()> &body);

    // ---- start-up, shown, exit ----
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();
    void Splitter3Moved();
    // The client area at design, below the menu bar, and the dictionary pane's width.
    static constexpr int kClientWidth = 928;
    static constexpr int kClientHeight = 557;
    static constexpr int kDictionaryWidth = 166;
    // The reader keeps room for this many characters a line when the catalogue pane widens.
    static constexpr int kReaderLeastCharacters = 10;
    int readerLeastWidth() const;
    void N23Click(); // 文件编辑 › 退出程序
    QString welcometext() const;

    // ---- background connect of the online edition ----
    // Clears the splash's state text and connects mysqla on mysqlaWorker; returns at once.
    // The outcome comes back to this thread, which writes "OK" or "Not" into the splash's
    // `st`. Does nothing while an earlier connect still runs. A chapter asked for meanwhile
    // is fetched after the connect, or fails at once with it.
    void MySQLConnect();
    // True from MySQLConnect until its outcome has reached the splash.
    bool serverConnectRunning() const { return mysqlaWorker.connecting(); }

    // ---- catalogue tree ----
    void showtree(const QString &section, const QString &list);
    void loadtree();
    void TreeViewaExpanding(TTreeNode *node);
    void TreeViewbExpanding(TTreeNode *node);

    // ---- chapter reader ----
    void TreeViewaClick();
    void TreeViewbClick();
    void chazz(int n, int id);
    void chanr(int n, int id);
    void chanr2(int n, int id);
    void chanrlw(int n, int id);
    void chazmf(int id);
    // True from an online chapter request until its text (or failure) is shown and cached or
    // a later request replaces it; meanwhile the hourglass and fetchStatus tell so.
    bool chapterFetchRunning() const { return fetchCursor_ != nullptr; }
    void jialanse();
    void RearchAndReplace(const QString &search, const QString &replacement);

    // ---- display preferences ----
    void rcChange();
    void N33Click(); // 软件设置 › 字体设置
    void N37Click(); // 软件设置 › 背景色设置
    void N35Click(); // 软件设置 › 隐藏字典栏
    void N36Click(); // 软件设置 › 隐藏目录栏
    void N76Click(); // 软件设置 › 安装正黑字体
    void N75Click(); // 软件设置 › 恢复默认设置

    // ---- skins ----
    void loadskin(const QString &name);
    void buildskinmenu();
    void changepf(QAction *sender);

    // ---- tree commands and find ----
    void N71Click(); // 文件编辑 › 浏览全部
    void N25Click(); // 繁简转换 › 查看原文
    void N21Click(); // tree menu: 关闭节点
    void N86Click(); // tree menu: 复制节点
    void Label3Click();
    void StaticText1Click();
    void TreeViewaKeyUp(int key);
    void TreeViewbKeyUp(int key);
    void TreeViewaMouseDown(Qt::MouseButton button, const QPoint &pos);
    void TreeViewbMouseDown(Qt::MouseButton button, const QPoint &pos);
    void N54Click(); // 文件编辑 › 文中查找
    void N14Click(); // reader menu: 文中查找
    void FindDialog1Find();

    // ---- dictionaries ----
    // Shows the dictionary entry of `zi` (normally one character) in the pane.
    void chazi(const QString &zi);
    void N11Click(); // 字典词典 › 查古文字典
    void N80Click(); // 字典词典 › 查康熙字典
    void N12Click(); // 字典词典 › 查新华字典
    void N83Click(); // 字典词典 › 选字查询设置 › 古文字典+新华字典
    void N84Click(); // 字典词典 › 选字查询设置 › 古文字典+康熙字典
    void N7Click();  // dictionary pane menu: 查汉字
    void N8Click();  // dictionary pane menu: 查词语
    void N13Click(); // 字典词典 › 查汉语词典
    void jseditDblClick();
    void rcMouseUp();

    // ---- searches ----
    // Empties a result table and refills it with `sql`; errors are dropped.
    void chaxun(const QString &sql, const QString &table);
    // Runs `write` (the refilling of result tables) in one transaction on the catalogue,
    // letting the window's own events run meanwhile. Throws (and keeps the previous result)
    // when `write` throws; false (nothing written) when the window was closed meanwhile.
    bool writeResults(const std::function<void()> &write);
    // The result tables of a full-text search from the chapter ids found, through
    // writeResults: tmpid, then tmpzjlist and tmpwxlb through chaxun.
    bool writeFullTextResult(const std::vector<qint64> &ids);
    // True while a full-text search runs; the searches do nothing meanwhile.
    bool searchRunning() const { return fullText_ != nullptr; }
    // Cancels a running full-text search; the previous result stays.
    void cancelFullText();
    // For tests: runs on a scan thread before each part of a full-text scan is read.
    std::function<void()> fullTextBeforePart;
    void X1Click();  // 高级检索 › 查作品集名称
    void Y1Click();  // 高级检索 › 查编纂者姓名
    void Z1Click();  // 高级检索 › 查卷章节标题
    void N16Click(); // reader menu: 查作品
    void N17Click(); // reader menu: 查作者
    void N18Click(); // reader menu: 查卷标
    void N31Click(); // 高级检索 › 查内容(全文检索)
    void N78Click(); // 高级检索 › 不检索[佛道]部分
    void N19Click(); // reader menu: 全文检索

    // ---- text tools ----
    void N26Click();  // 繁简转换 › 转为繁体
    void N27Click();  // 繁简转换 › 转为简体
    void N70Click();  // 繁简转换 › 转换工具
    void N47Click();  // 朗读功能 › 朗读全文
    void N48Click();  // 朗读功能 › 朗读所选
    void N57Click();  // 朗读功能 › 停止朗读
    void N58Click();  // 朗读功能 › 暂停朗读
    void N59Click();  // 朗读功能 › 继续朗读
    void N50Click();  // 朗读功能 › 语音引擎设置
    void N61Click();  // 朗读功能 › 不能发音修复
    void N52Click();  // reader menu: 朗读全文
    void N53Click();  // reader menu: 朗读所选
    void MP1Click();  // 朗读功能 › 全文导成MP3
    void N41Click();  // 文件编辑 › 复制全文
    void N113Click(); // 文件编辑 › 导出全文
    void N114Click(); // tree menu: 导出全文
    void N42Click();  // 文件编辑 › 打印全文
    void N2Click();   // reader menu: 复制
    void N3Click();   // reader menu: 全选
    void N6Click();   // reader menu: 复制全文
    void C1Click();   // dictionary pane menu: 复制
    void A1Click();   // dictionary pane menu: 全选

    // ---- bookmarks and last read ----
    void setbookmark();
    void gotomark(QAction *sender);
    void N90Click();     // 书签管理 › 添加书签
    void N91Click();     // 书签管理 › 删除书签
    void N93Click();     // 书签管理 › 清空书签
    void N94Click();     // reader menu: 加入书签
    void lastseeClick(); // 书签管理 › 末次浏览
    // Stores the chapter shown last, its caret and the last search text (the exit work).
    void savelastread();
    // Also stores them when the desktop session ends (logout, shutdown).
    void watchSessionEnd();
    // The clock of the times stored with bookmarks; tests set their own.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    // ---- web links and update check ----
    void N87Click();  // 字典词典 › 《新华字典》
    void N118Click(); // 字典词典 › 《汉语大词典》
    void N119Click(); // 字典词典 › 《成语词典》
    void N120Click(); // 字典词典 › 《康熙字典》
    void N124Click(); // 字典词典 › 《说文解字》
    void N125Click(); // 字典词典 › 《异体字字典》
    void N130Click(); // 四库全书 › 图片版
    void PDF1Click(); // 四库全书 › 影印版
    void N132Click(); // 四库全书 › 文字版
    void N99Click();  // 四库全书 › 影印古籍 › 经部
    void N100Click(); // 四库全书 › 影印古籍 › 史部
    void N101Click(); // 四库全书 › 影印古籍 › 子部
    void N102Click(); // 四库全书 › 影印古籍 › 集部
    void N104Click(); // 四库全书 › 影印古籍 › 四库之外
    void N106Click(); // 网盘搜索 › 搜 百度网盘
    void N107Click(); // 网盘搜索 › 搜 115 网盘
    void N108Click(); // 网盘搜索 › 搜 新浪微盘
    void N109Click(); // 网盘搜索 › 搜 华为网盘
    void N110Click(); // 网盘搜索 › 搜 城通网盘
    void N112Click(); // 网盘搜索 › 网盘搜索首页
    void N64Click();  // 上传纠错 › 上传书籍
    void N65Click();  // 上传纠错 › 纠错当前卷
    void N121Click(); // 上传纠错 › 写评论心得
    void N69Click();  // 上传纠错 › 反馈好建议
    void N73Click();  // 上传纠错 › 支持下作者
    void N40Click();  // 关于软件 › 关于Kelvaro
    void N96Click();  // 关于软件 › 常见问题诊断
    void N45Click();  // 关于软件 › 检查最新版本
    void N67Click();  // 关于软件 › 查看更新日志
    void N43Click();  // 关于软件 › 访问官方网站
    void N62Click();  // 关于软件 › 访问官方论坛
    void N5Click();   // reader menu: 联网查看
    void Label1Click();
    void lwtxtClick();
    void rcURLClick(const QString &url);
    // The update check's request, from Timer1 until the window goes; null before.
    const HttpGet *versionFetch() const { return versionFetch_.get(); }

  protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

  private:
    void buildLayout();
    void sizeToDesign();
    void buildMenus();
    void bindControls();
    void setupConnections();

    void showTicks();

    QString settingsPath_;
    int dictionaryWidth_ = kDictionaryWidth;
    QHash<QAction *, bool> ticks_;
    bool destroyed_ = false;
    bool closing_ = false;
    FullTextRun *fullText_ = nullptr;

    // ---- online chapter fetch (reader.cpp) ----
    // Counts what the reader was asked to show; an online fetch whose count is no longer the
    // latest when it ends shows nothing.
    int readerRequest_ = 0;
    std::unique_ptr<HourglassCursor> fetchCursor_;
    // The reader is asked to show something new: a fetch under way is no longer wanted and no
    // longer shown as under way. Returns the new count.
    int supersedeChapterFetch();
    void showFetchUnderWay(int n);
    // The hourglass and the status strip go.
    void endChapterFetch();
    // Shows a fetch's outcome; true when the reader then shows chapter `id` itself.
    bool showFetchedChapter(int n, int id, const BackgroundResult &result);
    // Writes the reader's document into chapter `id`'s cache file.
    void cacheShownChapter(int id);
    // A connect or fetch still waiting on the server ends at once, and the hourglass goes.
    void endServerWork();

    // Cancelled, not waited for, when the window goes.
    std::unique_ptr<HttpGet> versionFetch_;
};
