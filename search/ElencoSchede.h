#pragma once
#include "archive/Scheda.h"

#include <QAbstractListModel>
#include <QFont>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class FonteRighe;
class TotaleValori;

// One line of a list window, by the record it is built from, with the start
// of the line packed for sorting: the first 48 characters, one byte each,
// the byte being the character's rank in the sorted order (a-z folded as
// A-Z, then by UTF-16 code), so that comparing the numbers compares the
// characters; a missing character counts as 0, below any other. Every
// character of a line read from an archive is one of the code page's, which
// has fewer than 255 ranks; the rest of a key after a character it lacks
// (only lines given outright can hold one) is filled with 0xFF, so that keys
// still never order two lines the wrong way round, only tie. The position
// travels with the line so that a recall brings back exactly that record,
// even when another record gives the same text.
struct VoceElenco
{
    static constexpr int kCaratteri = 48;
    static constexpr int kParti = kCaratteri / 8;
    quint64 chiave[kParti];
    int posizione;
};

// The entry of a line; only its first 48 characters are looked at.
VoceElenco voceElenco(const QChar *riga, int length, int posizione);
inline VoceElenco voceElenco(const QString &riga, int posizione)
{
    return voceElenco(riga.constData(), int(riga.size()), posizione);
}
// The same straight from an encoded record (TScheda::kSize bytes), without
// building its line.
VoceElenco voceElencoDaRecord(const char *record, int posizione);

// The lines of a list window, kept in the program's sorted order. Only the
// positions are held; a line is built from fonte when it is wanted.
class ElencoModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    ~ElencoModel() override;

    // Sorts once; lines that compare equal keep their file order.
    void setVoci(QVector<VoceElenco> voci, std::shared_ptr<FonteRighe> fonte);
    void clear();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QString riga(int row) const;
    int posizione(int row) const { return m_posizioni.at(row); }
    int count() const { return int(m_posizioni.size()); }
    QStringList righe() const;
    // For each row, whether accetta takes its line.
    std::vector<bool> righeCon(const std::function<bool(const QString &)> &accetta) const;

    // The look of every line, whatever the window's style.
    void setAspetto(const QFont &font, const QSize &itemSize);

private:
    std::vector<int> righeInOrdineDiFile() const;

    QVector<int> m_posizioni;
    std::shared_ptr<FonteRighe> m_fonte;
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

// Reads the archive at path in one buffered pass and collects the entry of
// every record that accetta lets through, in file order.
// accetta sees only the fields named in campiTest (bits 1 << TScheda::Field);
// the others read as empty, which spares decoding long texts nobody looks at.
// Throws IoError; lines collected before a failure stay in voci.
// progress(done, total) is called between blocks; returning false stops the
// pass early (what was collected stays).
// With totale, the values of the records let through are added to it.
void LeggiVoci(const QString &path, const std::function<bool(const TScheda &)> &accetta,
               QVector<VoceElenco> &voci, unsigned campiTest = ~0u,
               const std::function<bool(int, int)> &progress = nullptr, TotaleValori *totale = nullptr);

inline unsigned campo(int field) { return 1u << field; }
