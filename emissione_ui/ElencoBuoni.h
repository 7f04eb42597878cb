#pragma once
#include "emissione/PianoEmissione.h"

#include <QAbstractListModel>

// The vouchers a batch will issue, one line each ("N. 12 - Rossi Mario"),
// read from the plan as the list is scrolled: a batch of many thousands
// makes no lines in advance.
class ElencoBuoni : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void mostra(const PianoEmissione *piano);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The line of voucher i of a plan.
    static QString riga(const PianoEmissione &piano, int i);

private:
    const PianoEmissione *m_piano = nullptr;
};
