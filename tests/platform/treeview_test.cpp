#include "platform/treeview.h"

#include <gtest/gtest.h>

namespace {

// root ─┬─ a ─┬─ a1 ── a1x
//       │     └─ a2 ── a2x
//       ├─ b ──── b1 ── b1x     (b1 open inside the closed b)
//       └─ leaf                (open, but it has nothing to show)
// other ── o1 ── o1x
struct Tree {
    TTreeView view;
    TTreeNode *root, *a, *a1, *a2, *b, *b1, *leaf, *other, *o1;
    Tree() {
        root = view.Add(nullptr, "root");
        a = view.Add(root, "a");
        a1 = view.Add(a, "a1");
        view.Add(a1, "a1x");
        a2 = view.Add(a, "a2");
        view.Add(a2, "a2x");
        b = view.Add(root, "b");
        b1 = view.Add(b, "b1");
        view.Add(b1, "b1x");
        leaf = view.Add(root, "leaf");
        other = view.Add(nullptr, "other");
        o1 = view.Add(other, "o1");
        view.Add(o1, "o1x");
        for (TTreeNode *n : {root, a, a1, a2, b1, leaf, other, o1})
            n->Expand();
    }
};

TEST(TreeViewTest, CollapseBelowClosesEveryOpenDescendantAndNothingElse) {
    Tree t;
    t.view.CollapseBelow(t.root);
    EXPECT_TRUE(t.root->Expanded());
    for (TTreeNode *n : {t.a, t.a1, t.a2, t.b, t.b1})
        EXPECT_FALSE(n->Expanded()) << n->Text().toStdString();
    EXPECT_TRUE(t.other->Expanded());
    EXPECT_TRUE(t.o1->Expanded());
}

TEST(TreeViewTest, CollapseWithDescendantsClosesTheNodeToo) {
    Tree t;
    t.root->Collapse(true);
    for (TTreeNode *n : {t.root, t.a, t.a1, t.a2, t.b, t.b1})
        EXPECT_FALSE(n->Expanded()) << n->Text().toStdString();
    EXPECT_TRUE(t.o1->Expanded());
    t.a->Expand();
    t.a1->Expand();
    t.a->Collapse(); // without descendants: a1 stays open inside
    EXPECT_TRUE(t.a1->Expanded());
}

} // namespace
