/*
 * Checks the editing helpers on a page's memo list: adding, duplicating and deleting with unique
 * "MemoN" names, reordering for drawing, the minimal size, and the host that leaves variable names
 * in place.
 */
#include "printbridge/TemplateEditing.h"

#include <gtest/gtest.h>

namespace {

QStringList Names(const ReportPage& page) {
    QStringList names;
    for (const MemoView& memo : page.Memos)
        names << memo.Name;
    return names;
}

} // namespace

TEST(TemplateEditing, AddDuplicateAndDeleteKeepNamesUnique) {
    ReportPage page;
    EXPECT_EQ(AddMemo(page, 10, 20), 0);
    EXPECT_EQ(AddMemo(page, 30, 40), 1);
    EXPECT_EQ(Names(page), QStringList({"Memo1", "Memo2"}));
    const MemoView& added = page.Memos[0];
    EXPECT_EQ(added.Frame.Sides, kFrameAll);
    EXPECT_TRUE(added.Flags & kMemoCentrePicture);

    page.Memos[1].Lines = {QStringLiteral("[QUZM]")};
    // The copy is appended with the next free name and the same lines, shifted by 8 in each
    // direction from (30, 40).
    EXPECT_EQ(DuplicateMemo(page, 1), 2);
    EXPECT_EQ(page.Memos[2].Name, QStringLiteral("Memo3"));
    EXPECT_EQ(page.Memos[2].Lines, page.Memos[1].Lines);
    EXPECT_EQ(page.Memos[2].Left, 38);
    EXPECT_EQ(page.Memos[2].Top, 48);

    EXPECT_TRUE(DeleteMemo(page, 0));
    // Deleting Memo1 frees that name. The next added memo takes the lowest free number but goes to
    // the end of the list.
    EXPECT_EQ(AddMemo(page, 0, 0), 2);
    EXPECT_EQ(Names(page), QStringList({"Memo2", "Memo3", "Memo1"})); // the free number is used again

    // With three memos, -1 and 3 are both out of range, so each call refuses and the list keeps
    // its size.
    for (int bad : {-1, 3}) {
        EXPECT_FALSE(DeleteMemo(page, bad));
        EXPECT_EQ(DuplicateMemo(page, bad), -1);
        EXPECT_EQ(BringMemoToFront(page, bad), -1);
        EXPECT_EQ(SendMemoToBack(page, bad), -1);
    }
    EXPECT_EQ(page.Memos.size(), 3u);
}

TEST(TemplateEditing, FrontAndBackChangeTheDrawingOrderOnly) {
    ReportPage page;
    for (int i = 0; i < 4; ++i)
        AddMemo(page, i, i);
    EXPECT_EQ(BringMemoToFront(page, 1), 3);
    EXPECT_EQ(Names(page), QStringList({"Memo1", "Memo3", "Memo4", "Memo2"}));
    // After the first move, index 2 holds Memo4, which goes to index 0. Its Left of 3 shows that
    // the memo was moved while its position stayed the same.
    EXPECT_EQ(SendMemoToBack(page, 2), 0);
    EXPECT_EQ(Names(page), QStringList({"Memo4", "Memo1", "Memo3", "Memo2"}));
    EXPECT_EQ(page.Memos[0].Left, 3);
}

TEST(TemplateEditing, GeometryKeepsAMinimalSize) {
    MemoView memo;
    SetMemoGeometry(memo, -5, 7, 0, -30);
    EXPECT_EQ(QRect(memo.Left, memo.Top, memo.Width, memo.Height), QRect(-5, 7, kMinMemoSize, kMinMemoSize));
}

TEST(TemplateEditing, NameHostShowsEveryVariableAsItsName) {
    MemoView memo;
    memo.Lines = {QStringLiteral("[Deskey3]"), QStringLiteral("Model: [Model0]")};
    VariableNameHost host;
    PrepareMemo(memo, &host);
    EXPECT_EQ(memo.Lines, QStringList({"[Deskey3]", "Model: [Model0]"}));
    EXPECT_TRUE(memo.Picture.IsEmpty());
}
