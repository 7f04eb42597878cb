#pragma once
#include "archive/Scheda.h"

#include <QAbstractListModel>
#include <QFont>
#include <QHash>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class ArchivioSchede;
class FonteRighe;
class TotaleValori;

// The start of a line packed for sorting: the first 48 characters, one
// byte each, the byte being the character's rank in the sorted order (a-z
// folded as A-Z, then by UTF-16 code), so that comparing the bytes compares
// the characters; a missing character counts as 0, below any other. Every
// character of a line read from an archive is one of the code page's, which
// has fewer than 255 ranks; the rest of a key after a character it lacks
// (only lines given outright can hold one) is filled with 0xFF, so that keys
// still never order two lines the wrong way round, only tie.
struct ChiaveElenco
{
    static constexpr int kCaratteri = 48;
    unsigned char rango[kCaratteri];
};

// The key of a line; only its first 48 characters are looked at.
ChiaveElenco chiaveElenco(const QChar *riga, int length);
inline ChiaveElenco chiaveElenco(const QString &riga) { return chiaveElenco(riga.constData(), int(riga.size())); }
// The same straight from an encoded record (TScheda::kSize bytes), without
// building its line.
ChiaveElenco chiaveElencoDaRecord(const char *record);

// The lines collected for a list window, by position (from 1), in 16 bytes
// a line: a list of a million lines must not hold a whole key per line. The
// first 32 characters of a key (employee, the mobile's label) repeat from
// record to record, so each distinct start is kept once and a line holds its
// number; the next 8 characters are held in the line. Lines alike in those
// 40 characters are told apart by their whole lines when sorted. The
// position travels with the line so that a recall brings back exactly that
// record, even when another record gives the same text.
class VociElenco
{
public:
    static constexpr int kInizio = 32;
    static constexpr int kResto = 8;

    VociElenco() = default;
    VociElenco(VociElenco &&other) noexcept;
    VociElenco &operator=(VociElenco &&other) noexcept;
    VociElenco(const VociElenco &) = delete;
    VociElenco &operator=(const VociElenco &) = delete;
    ~VociElenco();

    void aggiungi(const ChiaveElenco &chiave, int posizione);
    void aggiungi(const QString &riga, int posizione) { aggiungi(chiaveElenco(riga), posizione); }
    // Room for n lines in all; pages never filled are never touched.
    void riserva(qsizetype n);
    void clear();
    qsizetype size() const { return m_numero; }
    bool isEmpty() const { return m_numero == 0; }
    int posizione(qsizetype i) const { return m_voci[i].posizione; }

    struct Inizio
    {
        quint64 parte[kInizio / 8];
        bool operator==(const Inizio &o) const
        {
            return parte[0] == o.parte[0] && parte[1] == o.parte[1] && parte[2] == o.parte[2]
                   && parte[3] == o.parte[3];
        }
    };
    struct Voce
    {
        // The start's number while collecting; its rank among the starts
        // when sorted.
        quint32 inizio;
        qint32 posizione;
        quint64 resto;
    };

private:
    friend class ElencoModel;
    Voce *m_voci = nullptr;
    qsizetype m_numero = 0;
    qsizetype m_capienza = 0;
    QHash<Inizio, quint32> m_inizi;
};

inline size_t qHash(const VociElenco::Inizio &inizio, size_t seed = 0) noexcept
{
    return qHashBits(inizio.parte, sizeof(inizio.parte), seed);
}

// The lines of a list window, kept in the program's sorted order. Only the
// positions are held; a line is built from fonte when it is wanted.
class ElencoModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    ~ElencoModel() override;

    // Sorts once; lines that compare equal keep their file order.
    void setVoci(VociElenco voci, std::shared_ptr<FonteRighe> fonte);
    void clear();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QString riga(int row) const;
    int posizione(int row) const
    {
        Q_ASSERT(row >= 0 && row < m_numero);
        return m_posizioni.get()[row];
    }
    int count() const { return m_numero; }
    QStringList righe() const;
    // For each row, whether accetta takes its line.
    std::vector<bool> righeCon(const std::function<bool(const QString &)> &accetta) const;

    // The look of every line, whatever the window's style.
    void setAspetto(const QFont &font, const QSize &itemSize);

private:
    std::vector<int> righeInOrdineDiFile() const;

    struct Libera
    {
        void operator()(int *p) const;
    };
    // The positions in the sorted order, in the memory the lines were
    // collected in.
    std::unique_ptr<int, Libera> m_posizioni;
    int m_numero = 0;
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
void LeggiVoci(ArchivioSchede &archivio, const std::function<bool(const TScheda &)> &accetta,
               VociElenco &voci, unsigned campiTest = ~0u,
               const std::function<bool(int, int)> &progress = nullptr, TotaleValori *totale = nullptr);

inline unsigned campo(int field) { return 1u << field; }
