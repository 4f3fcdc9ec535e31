// The list box mirrors its lines through a model over the component's strings: every line
// appears as a row of the stored item height, and adding lines neither scrolls the view
// nor moves the selection.
#include <QAbstractItemView>
#include <QScrollBar>
#include <QTableView>
#include <string>

#include "QtFixture.h"
#include "components/TListBox.h"

namespace {

using QtListBox = QtFixture;

TEST_F(QtListBox, AddedLinesBecomeRowsWithoutScrollingOrMovingTheSelection)
{
    TForm* form = newForm(300, 200);
    auto* listBox = place<TListBox>(form, 0, 0, 300, 200);
    auto* view = static_cast<QAbstractItemView*>(widgetOf(listBox));
    for (int i = 0; i < 100; ++i)
        listBox->Items->Add("line " + std::to_string(i));
    application.ProcessMessages();
    view->setCurrentIndex(view->model()->index(3, 0));
    view->scrollToTop();

    for (int i = 100; i < 1000; ++i)
        listBox->Items->Add("line " + std::to_string(i));
    application.ProcessMessages();

    const QAbstractItemModel& rows = *view->model();
    ASSERT_EQ(rows.rowCount(), 1000);
    EXPECT_EQ(rows.data(rows.index(999, 0)).toString(), "line 999");
    EXPECT_EQ(view->currentIndex().row(), 3);
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(view->verticalScrollBar()->isVisible());
    EXPECT_EQ(view->visualRect(rows.index(1, 0)).top() - view->visualRect(rows.index(0, 0)).top(),
              listBox->ItemHeight);
}

} // namespace
