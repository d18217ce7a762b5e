/*
 * Serves the log lines to a view as a flat list, with one text for display, tool tip and
 * accessibility.
 */
#include "StatusLogModel.h"

int StatusLogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant StatusLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
        return line(index.row());
    return {};
}

void StatusLogModel::prepend(const QString &text)
{
    // The view is told of a new row 0 although the line is stored at the back.
    beginInsertRows({}, 0, 0);
    m_lines.push_back(text);
    endInsertRows();
}

QString StatusLogModel::line(int row) const
{
    // With three lines, row 0 reads index 2 and row 2 reads index 0. The row must exist; data()
    // checks that first.
    return m_lines[m_lines.size() - 1 - size_t(row)];
}
