// Tree view with the node model the catalogue needs: nodes with a level, a parent, children,
// an optional data record, a flat depth-first order, and an expanding hook that runs before a
// node's children are shown (so placeholders can be replaced first). The Qt view inside is its
// own: callers see nodes, the selection, clicks, keys and presses, and nothing else.
#pragma once

#include <QTreeWidgetItem>
#include <QWidget>
#include <functional>
#include <memory>

// Base of the records a program attaches to nodes; the node owns its record.
struct TNodeData {
    virtual ~TNodeData() = default;
};

class TTreeNode : public QTreeWidgetItem {
  public:
    explicit TTreeNode(const QString &text);
    ~TTreeNode() override;

    QString Text() const { return text(0); }
    void SetText(const QString &t) { setText(0, t); }
    int Level() const;
    TTreeNode *Parent() const { return static_cast<TTreeNode *>(parent()); }
    int Count() const { return childCount(); }
    bool HasChildren() const { return childCount() > 0; }
    TTreeNode *Item(int i) const { return static_cast<TTreeNode *>(child(i)); }
    void DeleteChildren();

    TNodeData *Data() const { return data_.get(); }
    void SetData(std::unique_ptr<TNodeData> data) { data_ = std::move(data); }

    bool Expanded() const { return isExpanded(); }
    void Expand(bool recurse = false);
    // Collapses this node and, with recurse, every expanded node below it.
    void Collapse(bool recurse = false);
    bool Selected() const { return isSelected(); }
    // The text shown when the pointer rests on the node.
    void SetHint(const QString &hint) { setToolTip(0, hint); }

  private:
    std::unique_ptr<TNodeData> data_;
};

class TTreeView : public QWidget {
    Q_OBJECT
  public:
    explicit TTreeView(QWidget *parent = nullptr);
    ~TTreeView() override;

    // Appends a root node (parent null) or a child node and returns it.
    TTreeNode *Add(TTreeNode *parent, const QString &text);
    // Appends many nodes at once: one model change instead of one per node. The tree takes
    // them over.
    void AddChildren(TTreeNode *parent, const QList<TTreeNode *> &nodes);
    void Clear();

    int RootCount() const;
    TTreeNode *Root(int i) const;
    // The i-th node of the depth-first order over all nodes, expanded or not; null past the end.
    TTreeNode *Items(int index) const;
    int ItemsCount() const;

    // Collapses every expanded node below `node`, however deep, and leaves `node` as it is. It
    // works on the view's rows: asking each node of a freshly loaded long list whether it is
    // open would search the list for every one of them.
    void CollapseBelow(TTreeNode *node);

    TTreeNode *Selected() const;
    // Selects `node` and scrolls it into view; null leaves no node selected.
    void SetSelected(TTreeNode *node);
    // The node shown at `pos` (this widget's coordinates); null over empty space.
    TTreeNode *NodeAt(const QPoint &pos) const;

    bool Visible() const { return !isHidden(); }
    void SetVisible(bool on) { setHidden(!on); }

    // Suspends repainting during bulk loads; calls nest.
    void BeginUpdate();
    void EndUpdate();

    // Runs before a node's children become visible, whether the user or the program expands it.
    std::function<void(TTreeNode *)> OnExpanding;

  signals:
    // The left button was pressed and released on `node`.
    void Click(TTreeNode *node);
    // A key was released while the tree had the keyboard focus.
    void KeyUp(int key);
    // A mouse button was pressed at `pos` (this widget's coordinates), after the tree has
    // handled it. The right button neither moves the selection nor clicks a node: what it does
    // is the owner's business (the trees' pop-up menu).
    void MouseDown(Qt::MouseButton button, const QPoint &pos);

  private:
    class View;
    void collapseBelow(const QModelIndex &parent);
    View *view_;
    int updateDepth_ = 0;
};
