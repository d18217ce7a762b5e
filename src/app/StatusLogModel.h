#pragma once

#include <QAbstractListModel>
#include <QString>

#include <vector>

// The status log: newest line first, never trimmed. Lines are kept oldest first so that
// a new line is an append, and rows are mapped backwards; a log of hundreds of thousands
// of lines costs one string per line and nothing per insertion beyond that.
class StatusLogModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void prepend(const QString &line);
    QString line(int row) const; // row 0 is the newest

private:
    std::vector<QString> m_lines;
};
