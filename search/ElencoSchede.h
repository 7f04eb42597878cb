#pragma once
#include "archive/Scheda.h"

#include <QAbstractListModel>
#include <QFont>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

// One line of a list window and the record it was built from. The position
// travels with the line so that a recall brings back exactly that record,
// even when another record gives the same text.
struct VoceElenco
{
    QString riga;
    int posizione = 0;
};

// The lines of a list window, kept in the program's sorted order.
class ElencoModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Sorts once; lines that compare equal keep their file order.
    void setVoci(QVector<VoceElenco> voci);
    void clear();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const QString &riga(int row) const { return m_voci.at(row).riga; }
    int posizione(int row) const { return m_voci.at(row).posizione; }
    int count() const { return int(m_voci.size()); }
    QStringList righe() const;

    // The look of every line, whatever the window's style.
    void setAspetto(const QFont &font, const QSize &itemSize);

private:
    QVector<VoceElenco> m_voci;
    QFont m_font;
    QSize m_itemSize;
};

// The find of the list windows. typed is the find text as typed;
// ultimaRicerca holds the previous find text, lower-cased, and is updated.
// A new text starts from the first line; the same text again goes on after
// the selected line and comes round to it last. Returns the row to select
// (the selected row, or the first when none, if nothing is found); -1 for an
// empty list, which leaves ultimaRicerca alone.
int TrovaRiga(const ElencoModel &model, int selected, const QString &typed, QString &ultimaRicerca);

// Reads the archive at path in one buffered pass and collects the line and
// position of every record that accetta lets through, in file order.
// accetta sees only the fields named in campiTest (bits 1 << TScheda::Field);
// the others read as empty, which spares decoding long texts nobody looks at.
// Throws IoError; lines collected before a failure stay in voci.
// progress(done, total) is called between blocks; returning false stops the
// pass early (what was collected stays).
void LeggiVoci(const QString &path, const std::function<bool(const TScheda &)> &accetta,
               QVector<VoceElenco> &voci, unsigned campiTest = ~0u,
               const std::function<bool(int, int)> &progress = nullptr);

inline unsigned campo(int field) { return 1u << field; }
