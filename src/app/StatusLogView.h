#pragma once

#include <QTableView>

// Shows the status log, one line per row, newest at the top. A table view with its headers
// hidden and fixed row heights keeps the cost of a new line low when the log holds
// hundreds of thousands of lines; a list view lays out every row again on each insert.
class StatusLogView : public QTableView
{
    Q_OBJECT
public:
    explicit StatusLogView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
};
