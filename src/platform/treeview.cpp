/*
 * Wraps a QTreeWidget inside a plain widget so callers deal only in TTreeNode items, which are
 * QTreeWidgetItems that own an optional data record. The inner View handles the mouse and keys
 * itself and reports presses and key releases through the owner's signals, while itemExpanded
 * drives OnExpanding. Flat depth-first lookup and counting share one recursive walk that counts
 * down, and collapsing a subtree goes through the model's indexes rather than asking each item.
 */
#include "platform/treeview.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

TTreeNode::TTreeNode(const QString &text) {
    setText(0, text);
}

TTreeNode::~TTreeNode() = default;

// Counts ancestors, so a root is level 0 and its child level 1.
int TTreeNode::Level() const {
    int level = 0;
    for (auto *p = parent(); p; p = p->parent())
        ++level;
    return level;
}

void TTreeNode::DeleteChildren() {
    // takeChildren detaches them first, so no child is deleted while still listed under this node;
    // deleting a node also frees its own children and its data record.
    qDeleteAll(takeChildren());
}

void TTreeNode::Expand(bool recurse) {
    setExpanded(true);
    // childCount is read on each pass, so children that OnExpanding adds when this node opens are
    // expanded as well.
    if (recurse)
        for (int i = 0; i < childCount(); ++i)
            Item(i)->Expand(true);
}

// The descendants are collapsed through the view first, then this node. If the node is in no tree,
// or its tree's parent is not a TTreeView, only this node is closed.
void TTreeNode::Collapse(bool recurse) {
    // Outside a view nothing is open.
    if (recurse && treeWidget())
        if (auto *tree = qobject_cast<TTreeView *>(treeWidget()->parentWidget()))
            tree->CollapseBelow(this);
    setExpanded(false);
}

// The Qt view: one column, no header, single selection, no editing; it tells its owner of
// presses and key releases after its own handling, and keeps the right button to the owner.
class TTreeView::View : public QTreeWidget {
  public:
    explicit View(TTreeView *owner) : QTreeWidget(owner), owner_(owner) {
        setHeaderHidden(true);
        setColumnCount(1);
        setUniformRowHeights(true);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setSelectionMode(QAbstractItemView::SingleSelection);
        header()->setStretchLastSection(true);
        setTextElideMode(Qt::ElideRight);
    }
    using QTreeWidget::indexFromItem;

  protected:
    // A right press is accepted without the base handling, so it moves neither the current item
    // nor the selection. Every press, of any button, then reaches MouseDown, mapped from viewport
    // to TTreeView coordinates.
    void mousePressEvent(QMouseEvent *event) override {
        if (event->button() == Qt::RightButton)
            event->accept();
        else
            QTreeWidget::mousePressEvent(event);
        emit owner_->MouseDown(event->button(),
                               viewport()->mapTo(owner_, event->position().toPoint()));
    }
    // The right button is swallowed on release too, so it never produces an item click.
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::RightButton) {
            event->accept();
            return;
        }
        QTreeWidget::mouseReleaseEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override {
        if (event->button() == Qt::RightButton) {
            event->accept();
            return;
        }
        QTreeWidget::mouseDoubleClickEvent(event);
    }
    // KeyUp comes after the base handling, so the current item has already moved.
    void keyReleaseEvent(QKeyEvent *event) override {
        QTreeWidget::keyReleaseEvent(event);
        emit owner_->KeyUp(event->key());
    }

  private:
    TTreeView *owner_;
};

TTreeView::TTreeView(QWidget *parent) : QWidget(parent), view_(new View(this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // Focusing the TTreeView focuses the inner tree.
    setFocusProxy(view_);
    // QTreeView tells of an expansion before it lays out or paints the new rows, so replacing
    // the placeholder here happens before the user sees it.
    connect(view_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        if (OnExpanding) OnExpanding(static_cast<TTreeNode *>(item));
    });
    connect(view_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { emit Click(static_cast<TTreeNode *>(item)); });
}

TTreeView::~TTreeView() = default;

// The parent item, or the tree for a root, owns the new node.
TTreeNode *TTreeView::Add(TTreeNode *parent, const QString &text) {
    auto *node = new TTreeNode(text);
    if (parent)
        parent->addChild(node);
    else
        view_->addTopLevelItem(node);
    return node;
}

void TTreeView::AddChildren(TTreeNode *parent, const QList<TTreeNode *> &nodes) {
    // The base handlers take QTreeWidgetItem pointers, so the list is converted first.
    const QList<QTreeWidgetItem *> items(nodes.cbegin(), nodes.cend());
    if (parent)
        parent->addChildren(items);
    else
        view_->addTopLevelItems(items);
}

void TTreeView::Clear() {
    view_->clear();
}

int TTreeView::RootCount() const {
    return view_->topLevelItemCount();
}

TTreeNode *TTreeView::Root(int i) const {
    return static_cast<TTreeNode *>(view_->topLevelItem(i));
}

namespace {
// Walks the depth-first order; returns the node at `index` or counts all nodes.
TTreeNode *walk(QTreeWidgetItem *node, int &remaining) {
    // Each node visited in pre-order decrements remaining, and the node reached at zero is
    // returned. With roots A (children A1, A2) and B, index 2 gives A (2→1), A1 (1→0, no match),
    // then A2.
    if (remaining == 0) return static_cast<TTreeNode *>(node);
    --remaining;
    for (int i = 0; i < node->childCount(); ++i)
        if (auto *found = walk(node->child(i), remaining)) return found;
    return nullptr;
}
} // namespace

TTreeNode *TTreeView::Items(int index) const {
    if (index < 0) return nullptr;
    int remaining = index;
    for (int i = 0; i < view_->topLevelItemCount(); ++i)
        if (auto *found = walk(view_->topLevelItem(i), remaining)) return found;
    return nullptr;
}

int TTreeView::ItemsCount() const {
    // With four nodes, remaining goes from -1 to -5, and -1 - (-5) = 4.
    int remaining = -1; // never reaches 0: counts every node
    for (int i = 0; i < view_->topLevelItemCount(); ++i)
        walk(view_->topLevelItem(i), remaining);
    return -1 - remaining;
}

void TTreeView::CollapseBelow(TTreeNode *node) {
    if (node) collapseBelow(view_->indexFromItem(node));
}

// Post-order: children close before their parent, and rows without children are skipped.
void TTreeView::collapseBelow(const QModelIndex &parent) {
    const QAbstractItemModel *nodes = view_->model();
    const int rows = nodes->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = nodes->index(row, 0, parent);
        if (!nodes->hasChildren(child)) continue; // an open leaf shows nothing
        collapseBelow(child);
        if (view_->isExpanded(child)) view_->collapse(child);
    }
}

TTreeNode *TTreeView::Selected() const {
    return static_cast<TTreeNode *>(view_->currentItem());
}

void TTreeView::SetSelected(TTreeNode *node) {
    view_->setCurrentItem(node);
    // A null node clears the current item, and clearSelection removes any leftover selection.
    if (node)
        view_->scrollToItem(node);
    else
        view_->clearSelection();
}

TTreeNode *TTreeView::NodeAt(const QPoint &pos) const {
    // itemAt expects viewport coordinates.
    return static_cast<TTreeNode *>(view_->itemAt(view_->viewport()->mapFrom(this, pos)));
}

void TTreeView::BeginUpdate() {
    // Only the outermost BeginUpdate turns painting off. An unmatched EndUpdate leaves the depth
    // at 0, and only the last matching one turns painting back on.
    if (updateDepth_++ == 0) view_->setUpdatesEnabled(false);
}

void TTreeView::EndUpdate() {
    if (updateDepth_ > 0 && --updateDepth_ == 0) view_->setUpdatesEnabled(true);
}
