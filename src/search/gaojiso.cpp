/*
 * Builds and drives the full-text search dialog, routing every handler through Form2->guarded with
 * OnError::Report. Each time the dialog is shown, FormShow reads the selected nodes of Form2's
 * catalogue and result trees, writes section and sub-category names into the r2 and r3 captions,
 * and fills the book list shu from r3's name. Edit2 filters that list, and Button1 checks the
 * input before accepting. After the dialog closes, scope() and byVolume() turn the checked buttons
 * into a request.
 */
#include "search/gaojiso.h"

#include "app/Unit2.h"
#include "catalogue/nodedata.h"
#include "dataaccess/sqltext.h"
#include "dictionary/chinesetext.h"
#include "platform/eventhook.h"
#include "platform/treeview.h"
#include "platform/widgets.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Caption prefix of r2 and r3; nameOf strips it to get the bare name used in SQL.
const QString kCurrent = QStringLiteral("当前:");
// This is Edit2's real text, not a placeholder, so every handler compares against it to tell it
// from a filter.
const QString kFilterHint = QStringLiteral("输入查找");

// Works on a copy because QString::remove changes its string; every occurrence of the prefix is
// removed.
QString nameOf(const QRadioButton *button) {
    return QString(button->text()).remove(kCurrent);
}

// Returns 0 when the node carries no data; FormShow treats an id below 1 as no usable node.
int idOf(const TTreeNode *node) {
    const tnodedata *data = nodedata(node);
    return data ? data->id : 0;
}

// Climbs at most `generations` parents and stops early at null. If Level() counts the parents, a
// level-3 node gives its root with Level() and its level-1 ancestor with Level()-1.
TTreeNode *ancestor(TTreeNode *node, int generations) {
    for (int i = 0; node && i < generations; ++i)
        node = node->Parent();
    return node;
}

} // namespace

// The window gets only a title, a system menu and a close button, and the size is fixed, so each
// widget is placed by pixel geometry.
Tgjso::Tgjso(TForm2 *form2, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      Form2(form2) {
    setObjectName(QStringLiteral("gjso"));
    setWindowTitle(QStringLiteral("全文检索 (卷章节内容检索)"));
    setFixedSize(450, 305);

    Label1 = new QLabel(QStringLiteral("检索内容："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(16, 16, 72, 24);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(88, 16, 258, 26);
    Button1 = new QPushButton(QStringLiteral("检索"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(358, 14, 76, 30);
    Button1->setDefault(true);

    GroupBox1 = new QGroupBox(QStringLiteral(" 检索范围 "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(16, 54, 418, 142);
    r1 = new QRadioButton(QStringLiteral("全部书籍"), GroupBox1);
    r1->setObjectName(QStringLiteral("r1"));
    r1->setGeometry(14, 22, 390, 22);
    r2 = new QRadioButton(QStringLiteral("当前："), GroupBox1);
    r2->setObjectName(QStringLiteral("r2"));
    r2->setGeometry(14, 48, 390, 22);
    r3 = new QRadioButton(QStringLiteral("当前："), GroupBox1);
    r3->setObjectName(QStringLiteral("r3"));
    r3->setGeometry(14, 74, 390, 22);
    r4 = new QRadioButton(QStringLiteral("当前"), GroupBox1);
    r4->setObjectName(QStringLiteral("r4"));
    r4->setGeometry(14, 104, 56, 22);
    shu = new QComboBox(GroupBox1);
    shu->setObjectName(QStringLiteral("shu"));
    shu->setEditable(false);
    shu->setGeometry(72, 102, 200, 26);
    Label2 = new QLabel(QStringLiteral("<-"), GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(278, 104, 20, 22);
    Edit2 = new QLineEdit(kFilterHint, GroupBox1);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setGeometry(300, 102, 104, 26);

    GroupBox2 = new QGroupBox(QStringLiteral(" 检索方式 "), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(16, 204, 418, 56);
    rr1 = new QRadioButton(QStringLiteral("逐类扫描 (推荐)"), GroupBox2);
    rr1->setObjectName(QStringLiteral("rr1"));
    rr1->setGeometry(14, 24, 180, 22);
    rr1->setChecked(true);
    rr2 = new QRadioButton(QStringLiteral("逐卷扫描 (小内存)"), GroupBox2);
    rr2->setObjectName(QStringLiteral("rr2"));
    rr2->setGeometry(210, 24, 190, 22);

    Label3 = new ClickableLabel(
        QStringLiteral("检索范围会根据所选节点自动变化，可以精确到书内全文检索，查看教程"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(16, 270, 418, 24);
    readableHelpLink();
    Label3->setCursor(Qt::PointingHandCursor);

    connect(Button1, &QPushButton::clicked, this,
            [this] { Form2->guarded(OnError::Report, [this] { Button1Click(); }); });
    connect(Edit2, &QLineEdit::textChanged, this,
            [this] { Form2->guarded(OnError::Report, [this] { Edit2Change(); }); });
    new EventHook(Edit2, QEvent::MouseButtonPress, [this](QEvent *) {
        Form2->guarded(OnError::Report, [this] { Edit2Click(); });
        return false;
    });
    connect(Label3, &ClickableLabel::clicked, this,
            [this] { Form2->guarded(OnError::Report, [this] { Label3Click(); }); });
}

// Runs FormShow on every show, so the captions and book list follow the tree selection of that
// moment.
void Tgjso::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    Form2->guarded(OnError::Report, [this] { FormShow(); });
}

void Tgjso::changeEvent(QEvent *event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        readableHelpLink();
}

void Tgjso::readableHelpLink() {
    if (!Label3) return;
    const QColor green = readableOn(QColor(0, 128, 0), palette().color(QPalette::Window));
    if (green != Label3->fontColor()) Label3->setFontColor(green);
}

// The early returns decide which buttons stay visible. A root catalogue node with the catalogue
// shown offers only r1 and r2. No node at all leaves r1 checked. Otherwise r2, r3, r4 and the book
// list are shown, with r3 checked.
void Tgjso::FormShow() {
    TForm2 &f = *Form2;
    TTreeNode *a = f.TreeViewa->Selected();
    TTreeNode *b = f.TreeViewb->Selected();
    const bool catalogueShown = f.TreeViewa->Visible();
    const bool resultsShown = f.TreeViewb->Visible() && !catalogueShown;
    const int bId = idOf(b);

    r1->setChecked(false);
    for (QWidget *w : std::initializer_list<QWidget *>{r1, r2, r3, r4, shu, Edit2, Label2})
        w->hide();
    r1->show();
    r2->setChecked(true);
    if (a && a->Level() == 0) {
        r2->setText(kCurrent + a->Text());
        r2->show();
        r2->setChecked(true);
        r3->hide();
    }
    if (a && a->Level() == 0 && catalogueShown) return;
    // Without a node to take the scope from, the whole library is the scope.
    if (!a && (catalogueShown || bId < 1)) {
        r1->setChecked(true);
        return;
    }
    if (a) {
        if (a->Level() >= 1 && a->Level() <= 3) {
            // The root names the section and the level-1 ancestor names the sub-category; deeper
            // levels leave the captions unchanged.
            r2->setText(kCurrent + ancestor(a, a->Level())->Text());
            r3->setText(kCurrent + ancestor(a, a->Level() - 1)->Text());
        }
    }
    if (resultsShown && bId < 1 && a && a->Level() == 0) return;
    if (resultsShown && bId > 0) {
        QString sql;
        // The result node's shape decides where its book's row comes from. A root with children is
        // looked up by its own id. A childless root is a zjlist id joined through bid. A deeper
        // node uses its parent's id.
        if (b->Level() == 0 && b->HasChildren())
            sql = QStringLiteral("select * from wxlb where id='%1' limit 1").arg(bId);
        else if (b->Level() == 0)
            sql = QStringLiteral("select wxlb.* from wxlb,zjlist where zjlist.bid=wxlb.id and "
                                 "zjlist.id='%1' limit 1")
                      .arg(bId);
        else
            sql = QStringLiteral("select * from wxlb where id='%1' limit 1").arg(idOf(b->Parent()));
        // Form2's shared query is pointed at ac1 and cleared before the statement, then closed
        // once its row is read.
        f.q.Connection = &f.ac1;
        f.q.SQL.Clear();
        f.q.SQL.Add(sql);
        f.q.Open();
        if (!f.q.Eof()) {
            r2->setText(kCurrent + f.q.FieldByName(QStringLiteral("fl1")).AsString());
            r3->setText(kCurrent + f.q.FieldByName(QStringLiteral("fl2")).AsString());
        }
        f.q.Close();
    }
    // Must come after the caption updates, because fillBooks reads the sub-category from r3's
    // caption.
    fillBooks(QString());
    // A level-2 catalogue node with children, or a level-3 node's parent, is preselected as the
    // book. In the result tree it is a root with children, or a level-1 node's parent. Any other
    // result node leaves no book chosen, which Button1Click refuses when r4 is checked.
    if (a && a->Level() == 2 && a->HasChildren())
        preselectBook(idOf(a));
    else if (a && a->Level() == 3)
        preselectBook(idOf(a->Parent()));
    else if (resultsShown && bId > 0) {
        if (b->Level() == 0 && b->HasChildren())
            preselectBook(bId);
        else if (b->Level() == 1)
            preselectBook(idOf(b->Parent()));
        else
            shu->setCurrentIndex(-1);
    } else {
        shu->setCurrentIndex(shu->count() > 0 ? 0 : -1);
    }
    r2->show();
    r3->show();
    r3->setChecked(true);
    r4->show();
    shu->show();
    {
        const QSignalBlocker quiet(Edit2); // the hint is no filter
        Edit2->setText(kFilterHint);
    }
    Edit2->show();
    Label2->show();
}

// Lists titles (a1) with their ids as item data, in id order. The filter sits between % signs, so
// it matches anywhere in the title.
void Tgjso::fillBooks(const QString &filter) {
    TForm2 &f = *Form2;
    shu->clear();
    QString sql = QStringLiteral("select * from wxlb where fl2='") + sqlText(nameOf(r3)) +
                  QStringLiteral("'");
    if (!filter.isEmpty())
        sql += QStringLiteral(" and a1 like '%") + sqlText(filter) + QStringLiteral("%'");
    f.q.Connection = &f.ac1;
    f.q.SQL.Clear();
    f.q.SQL.Add(sql + QStringLiteral(" order by id asc"));
    f.q.Open();
    if (!f.q.Eof()) {
        const TField a1 = f.q.FieldByName(QStringLiteral("a1"));
        const TField id = f.q.FieldByName(QStringLiteral("id"));
        for (; !f.q.Eof(); f.q.Next())
            shu->addItem(a1.AsString(), id.AsInteger());
    }
    f.q.Close();
}

// findData gives -1 for an id not in the list, which leaves no book chosen.
void Tgjso::preselectBook(int id) {
    shu->setCurrentIndex(shu->findData(id));
}

void Tgjso::Edit2Click() {
    if (Edit2->text() == kFilterHint) Edit2->clear();
}

// Refilters only for a trimmed, non-hint text that isChineseText accepts, then picks the first
// match. Emptying the box keeps the last list.
void Tgjso::Edit2Change() {
    const QString filter = trimSpaces(Edit2->text());
    if (filter.isEmpty() || filter == kFilterHint) return;
    if (!isChineseText(filter)) return;
    fillBooks(filter);
    if (shu->count() > 0) shu->setCurrentIndex(0);
}

// An empty text does nothing. A text isChineseText rejects, or the book scope with no book chosen,
// only raises a warning. Otherwise the dialog is accepted for scope() to read.
void Tgjso::Button1Click() {
    const QString text = trimSpaces(Edit1->text());
    if (text.isEmpty()) return;
    if (!isChineseText(text))
        Form2->dialogs.message(MessageKind::Warning, QStringLiteral("请输入汉字再检索？"));
    else if (shu->currentIndex() < 0 && r4->isChecked())
        Form2->dialogs.message(MessageKind::Warning,
                               QStringLiteral("请选择检索范围书籍列表再检索？"));
    else
        accept();
}

void Tgjso::Label3Click() {
    Form2->shell.open(QStringLiteral("Open"),
                      Form2->config.productSite + QStringLiteral("/roll/go2.php?f=gaojiso"));
}

// With r1 checked, or nothing checked, the default AllBooks stays. A book scope also keeps r3's
// sub-category, because bodyTablesSql reads that fl2's first body table. Item data 1234 gives
// bookId "1234"; with no book chosen the id stays empty.
ScanScope Tgjso::scope() const {
    ScanScope s;
    if (r2->isChecked()) {
        s.kind = ScanScopeKind::Section;
        s.section = nameOf(r2);
    } else if (r3->isChecked()) {
        s.kind = ScanScopeKind::Subcategory;
        s.subcategory = nameOf(r3);
    } else if (r4->isChecked()) {
        s.kind = ScanScopeKind::Book;
        s.subcategory = nameOf(r3);
        if (shu->currentIndex() >= 0) s.bookId = QString::number(shu->currentData().toInt());
    }
    return s;
}

bool Tgjso::byVolume() const {
    return rr2->isChecked();
}
