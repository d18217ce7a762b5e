/*
 * Sets up a table to look like a plain read-only list whose rows share one fixed height.
 */
#include "StatusLogView.h"

#include <QHeaderView>

StatusLogView::StatusLogView(QWidget *parent)
    : QTableView(parent)
{
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Lifts the style's own minimum, which could otherwise make rows taller than the text needs.
    verticalHeader()->setMinimumSectionSize(1);
    setShowGrid(false);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void StatusLogView::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    // One text line plus a pixel, measured from the view's font when the model is set.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 1);
}
