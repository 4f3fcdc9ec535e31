// What a screen reader finds of the "Call stack" window's rows: a list named "Stack rows",
// lying over the plot, whose children are list items, one a row from the bottom, named by
// what the row shows now ("Level 2: Function1, Timer1's run, inside a pump call, holds
// Function1"). The widget draws nothing; the window paints the plot beneath it.
//
// setRows() tells a reader only what changed, as rows gone and added (children-changed): a
// reader caches a row's name by its object, so a row whose words changed is told of as gone
// and comes back as a new object. The same rows again send nothing, however often the window
// redraws.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class StackRowList final : public QWidget {
public:
    explicit StackRowList(QWidget* parent);
    ~StackRowList() override;

    struct Row {
        QString text;
        QRect place; // in this widget

        bool operator==(const Row&) const = default;
    };
    void setRows(std::vector<Row> rows);
    const std::vector<Row>& rows() const { return rows_; }

private:
    std::vector<Row> rows_;
};
