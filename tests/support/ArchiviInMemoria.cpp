/*
 * Keeps whole archives in one shared Magazzino, so that a store, the archives it hands out and
 * their readers all work on the same Dati. Cards are counted from 1 by callers and from 0 in the
 * lists; they are held encoded and decoded again to be compared. Reading and writing cards goes
 * through dati(), which needs apri() first, while logos, readers, defaults and settings find the
 * archive by name and work without it. A cashing, or a rewrite given the card as loaded, throws
 * with the current card if the stored one has changed since.
 */
#include "support/ArchiviInMemoria.h"

#include "text/TextRules.h"

#include <algorithm>
#include <cstring>

namespace {

// Meant for the register entry alone: the card itself keeps its number and value as they were.
QString cella(const QString &testo) { return TextRules::blankControls(TextRules::trimmed(testo)); }

// Nothing runs in between here: each cashing is one step by itself.
class IncassiInMemoria : public IncassiArchivio
{
public:
    // Shares ownership of the data, so cashing goes on working after the archive that made this
    // object is closed. The pointer must not be null: the methods here use it unchecked.
    IncassiInMemoria(std::shared_ptr<ArchiviInMemoria::Dati> dati) : m_dati(std::move(dati)) {}

    std::optional<VoceIncasso> pagato(int posizione, const QString &numero) override
    {
        return pagatoIn(m_dati->incassi, posizione, numero);
    }

    // Returns the earlier entry if the card was already cashed, and nothing when this call did it.
    // The checks that throw all come before the first change, so a refused cashing leaves card and
    // register as they were.
    std::optional<VoceIncasso> incassa(int posizione, const TScheda &letta, const QDateTime &quando) override
    {
        // Asked ahead of the comparison below: once cashed, the stored card differs from the one
        // read before, and a second attempt must get the existing entry, not SchedaModificata.
        if (const auto voce = pagato(posizione, letta[TScheda::Numero]))
            return voce;
        auto &schede = m_dati->schede;
        if (posizione < 1)
            throw IoError(QStringLiteral("Posizione non valida."));
        if (posizione > schede.size())
            throw IoError(QStringLiteral("La scheda %1 non esiste in archivio.").arg(posizione));
        const TScheda ora = TScheda::decode(schede.at(posizione - 1));
        if (ora != letta)
            throw SchedaModificata(ora);
        TScheda scritta = letta;
        scritta[TScheda::Incassato] = incassatoSi();
        schede[posizione - 1] = scritta.encode();
        VoceIncasso v;
        v.data = quando.date();
        // The trip through text drops the milliseconds: 14:05:09.730 is registered as 14:05:09.
        v.ora = QTime::fromString(quando.toString(QStringLiteral("HH:mm:ss")), QStringLiteral("HH:mm:ss"));
        v.posizione = posizione;
        v.numero = cella(scritta[TScheda::Numero]);
        v.valore = cella(scritta[TScheda::Valore]);
        m_dati->incassi.append(v);
        return std::nullopt;
    }

private:
    std::shared_ptr<ArchiviInMemoria::Dati> m_dati;
};

// The key by which numbers are compared. It is cut from an encoded record, so a number from
// outside is encoded first and both sides have gone through the same conversion.
QByteArray numeroDi(const QByteArray &record)
{
    return TScheda::campo(record.constData(), TScheda::Numero).senzaSpazi().bytes();
}

class ArchivioInMemoria : public ArchivioSchede
{
public:
    ArchivioInMemoria(std::shared_ptr<ArchiviInMemoria::Magazzino> magazzino, const QString &nome)
        : m_magazzino(std::move(magazzino)), m_nome(nome)
    {
    }

    QString identita() const override { return QStringLiteral("memoria:") + m_nome; }
    QString nome() const override { return m_nome; }
    bool esiste() override { return m_magazzino->archivi.contains(m_nome); }
    // Opening a missing archive creates it empty. The data taken here stays in use until the
    // archive is closed or opened again, even if the store deletes the name in the meantime.
    void apri() override
    {
        if (!esiste())
            m_magazzino->archivi.insert(m_nome, std::make_shared<ArchiviInMemoria::Dati>());
        m_dati = m_magazzino->archivi.value(m_nome);
    }
    // No write is ever pending, since changes land in Dati at once; closing and abandoning both
    // just let go of the pointer.
    void chiudi() override { m_dati.reset(); }
    void abbandona() override { m_dati.reset(); }
    bool aperto() const override { return bool(m_dati); }

    int numeroSchede() override { return int(dati().schede.size()); }

    void leggiBlocco(int posizione, int quante, QByteArray &into) override
    {
        const auto &schede = dati().schede;
        if (posizione < 1 || quante < 0)
            throw IoError(QStringLiteral("Posizione non valida."));
        // The sum is made in qsizetype so that a large position and count do not overflow an int.
        // With 4 cards, position 3 and count 2 give 2 + 2 = 4 and pass; count 3 gives 5 and
        // throws. The buffer is cleared only afterwards, so a refusal leaves it untouched.
        if (qsizetype(posizione) - 1 + quante > schede.size())
            throw IoError(QStringLiteral("Scheda incompleta."));
        into.clear();
        for (int i = 0; i < quante; ++i)
            into += schede.at(posizione - 1 + i);
    }

    // With caricata, the card is rewritten only if the stored one still equals it; with a null
    // pointer it is overwritten whatever it holds.
    void riscriviScheda(int posizione, const TScheda &scheda, const TScheda *caricata) override
    {
        auto &schede = dati().schede;
        if (posizione < 1)
            throw IoError(QStringLiteral("Posizione non valida."));
        if (posizione > schede.size())
            throw IoError(QStringLiteral("La scheda %1 non esiste in archivio.").arg(posizione));
        const TScheda ora = TScheda::decode(schede.at(posizione - 1));
        if (caricata && ora != *caricata)
            throw SchedaModificata(ora);
        schede[posizione - 1] = scheda.encode();
    }

    int accodaScheda(const TScheda &scheda) override
    {
        auto &schede = dati().schede;
        schede.append(scheda.encode());
        // The new length is also the position, from 1, of the card just added.
        return int(schede.size());
    }

    // Either adds the card, setting doppione to 0, or returns 0 with the position of the first
    // card of the same number in doppione. Both ways write through the pointer, so it must not be
    // null.
    int accodaSchedaNumeroNuovo(const TScheda &scheda, int *doppione) override
    {
        const QByteArray numero = numeroDi(scheda.encode());
        const auto &schede = dati().schede;
        for (int i = 0; i < schede.size(); ++i)
            if (numeroDi(schede.at(i)) == numero) {
                *doppione = i + 1;
                return 0;
            }
        *doppione = 0;
        return accodaScheda(scheda);
    }

    EsitoLottoSchede accodaLotto(const LottoSchede &lotto) override
    {
        auto &schede = dati().schede;
        const int prima = int(schede.size());
        // A negative schedeAttese skips this check. It precedes the return for an empty batch, so
        // even that one is refused when the count has changed.
        if (lotto.schedeAttese >= 0 && prima != lotto.schedeAttese)
            throw ArchivioCambiato();
        EsitoLottoSchede esito;
        if (lotto.quante <= 0)
            return esito;
        if (lotto.controllaNumeri) {
            // The batch's keys are gathered once, then the stored cards are walked in order. Only
            // stored cards can be reported: a number repeated within the batch is just one entry
            // of the set.
            QSet<QByteArray> numeri;
            for (int i = 0; i < lotto.quante; ++i)
                numeri.insert(numeroDi(lotto.scheda(i).encode()));
            QList<NumeriGiaAssegnati::Doppione> doppioni;
            for (int i = 0; i < schede.size(); ++i) {
                const QString numero = TScheda::decode(schede.at(i))[TScheda::Numero].trimmed();
                // The accepted numbers are looked up by the card's trimmed text, not by the key
                // from numeroDi().
                if (numeri.contains(numeroDi(schede.at(i))) && !lotto.numeriAccettati.contains(numero))
                    doppioni.append({numero, i + 1});
            }
            if (!doppioni.isEmpty())
                throw NumeriGiaAssegnati(doppioni);
        }
        // Takes back cards and logos alike. With 10 cards before and a batch of 3, it erases
        // indexes 10 to 12 and the logos of positions 11 to 13.
        const auto annulla = [&] {
            schede.erase(schede.begin() + prima, schede.end());
            for (int i = 0; i < lotto.quante; ++i)
                dati().loghi.remove(prima + 1 + i);
        };
        try {
            // Progress is told, and a stop can be asked for, once per block and with the running
            // total: 2500 cards report 1024, 2048 and 2500.
            const int perBlocco = 1024;
            for (int primo = 0; primo < lotto.quante; primo += perBlocco) {
                const int n = qMin(perBlocco, lotto.quante - primo);
                for (int i = 0; i < n; ++i)
                    schede.append(lotto.scheda(primo + i).encode());
                if (lotto.avanzamento && !lotto.avanzamento(primo + n)) {
                    annulla();
                    // A stopped batch returns the same untouched result as an empty one, since
                    // primaPosizione is set only at the very end.
                    return esito;
                }
            }
            // One logo given for the batch goes to every new card and wins over the callback;
            // otherwise the callback gets the first new position and its answer is passed on as
            // loghiNonSalvati.
            if (!lotto.logo.isNull()) {
                for (int i = 0; i < lotto.quante; ++i)
                    dati().loghi.insert(prima + 1 + i, lotto.logo);
                if (lotto.avanzamentoLoghi)
                    lotto.avanzamentoLoghi(lotto.quante);
            } else if (lotto.loghi) {
                esito.loghiNonSalvati = lotto.loghi(prima + 1);
            }
        } catch (...) {
            // The caller's functions run inside this try, so a throw from any of them also undoes
            // the batch before it goes on to the caller.
            annulla();
            throw;
        }
        esito.primaPosizione = prima + 1;
        return esito;
    }

    QList<NumeriGiaAssegnati::Doppione> numeriUsati(const QSet<QString> &numeri) override
    {
        QSet<QByteArray> cercati;
        for (const QString &numero : numeri) {
            // An otherwise blank card carries the number through encode(), to get the same key the
            // stored cards give. The result has one entry per matching card, in archive order.
            TScheda s;
            s[TScheda::Numero] = numero;
            cercati.insert(numeroDi(s.encode()));
        }
        QList<NumeriGiaAssegnati::Doppione> trovati;
        const auto &schede = dati().schede;
        for (int i = 0; i < schede.size(); ++i)
            if (cercati.contains(numeroDi(schede.at(i))))
                trovati.append({TScheda::decode(schede.at(i))[TScheda::Numero].trimmed(), i + 1});
        return trovati;
    }

    // A batch here is never cut off midway.
    void annullaLottoInterrotto() override {}
    QStringList lottiAnnullati() override { return {}; }

    // On false the image in out is left as it was.
    bool caricaLogo(int posizione, QImage *out) override
    {
        const auto dati = m_magazzino->archivi.value(m_nome);
        if (!dati || !dati->loghi.contains(posizione))
            return false;
        *out = dati->loghi.value(posizione);
        return true;
    }
    // A null image is refused and a missing archive is not created; a logo already at that
    // position is replaced.
    bool salvaLogo(int posizione, const QImage &logo) override
    {
        const auto dati = m_magazzino->archivi.value(m_nome);
        if (!dati || logo.isNull())
            return false;
        dati->loghi.insert(posizione, logo);
        return true;
    }

    // The reader holds the live data, not a snapshot: it sees later changes and outlasts chiudi().
    // For a missing archive it is still returned, but each leggi() answers false.
    std::unique_ptr<LetturaArchivio> lettura() override
    {
        struct Lettura : LetturaArchivio {
            std::shared_ptr<ArchiviInMemoria::Dati> dati;
            bool leggi(int posizione, char *record) override
            {
                if (!dati || posizione < 1 || posizione > dati->schede.size())
                    return false;
                // Copies a full record, so the caller's buffer must have room for TScheda::kSize
                // bytes.
                std::memcpy(record, dati->schede.at(posizione - 1).constData(), TScheda::kSize);
                return true;
            }
        };
        auto l = std::make_unique<Lettura>();
        l->dati = m_magazzino->archivi.value(m_nome);
        return l;
    }

    std::unique_ptr<IncassiArchivio> incassi() override
    {
        // Called only for its throw: on a closed archive m_dati is null, and the cashing object
        // would dereference it.
        dati();
        return std::make_unique<IncassiInMemoria>(m_dati);
    }
    QList<VoceIncasso> registroIncassi() override
    {
        const auto dati = m_magazzino->archivi.value(m_nome);
        return dati ? dati->incassi : QList<VoceIncasso>();
    }
    DatiBuono datiBuono() override
    {
        const auto dati = m_magazzino->archivi.value(m_nome);
        return dati ? dati->predefiniti : DatiBuono();
    }
    void scriviDatiBuono(const DatiBuono &d) override
    {
        // Writing defaults to an archive that does not exist creates it, so esiste() is true from
        // then on.
        if (!m_magazzino->archivi.contains(m_nome))
            m_magazzino->archivi.insert(m_nome, std::make_shared<ArchiviInMemoria::Dati>());
        m_magazzino->archivi.value(m_nome)->predefiniti = {TextRules::trimmed(d.inizio), TextRules::trimmed(d.scadenza),
                                                           TextRules::trimmed(d.valore), TextRules::trimmed(d.luogo),
                                                           TextRules::trimmed(d.condizioni)};
    }
    QString luogoDatiBuono() const override { return QStringLiteral("memoria:") + m_nome; }
    QString impostazione(const QString &sezione, const QString &chiave) override
    {
        const auto dati = m_magazzino->archivi.value(m_nome);
        // The line break keeps section and key apart: "a" with "bc" and "ab" with "c" would
        // otherwise share one entry. A setting never written comes back as a null string.
        return dati ? dati->impostazioni.value(sezione + QLatin1Char('\n') + chiave) : QString();
    }
    // Merges into what is there: keys not listed keep their value, and of a key listed twice the
    // last one stays.
    void scriviImpostazioni(const QString &sezione, const QList<QPair<QString, QString>> &valori) override
    {
        if (!m_magazzino->archivi.contains(m_nome))
            m_magazzino->archivi.insert(m_nome, std::make_shared<ArchiviInMemoria::Dati>());
        for (const auto &v : valori)
            m_magazzino->archivi.value(m_nome)->impostazioni.insert(sezione + QLatin1Char('\n') + v.first, v.second);
    }

private:
    ArchiviInMemoria::Dati &dati()
    {
        if (!m_dati)
            throw IoError(QStringLiteral("Archivio non aperto."));
        return *m_dati;
    }

    std::shared_ptr<ArchiviInMemoria::Magazzino> m_magazzino;
    QString m_nome;
    std::shared_ptr<ArchiviInMemoria::Dati> m_dati;
};

}

// The names come out sorted, as QMap keeps its keys.
QStringList ArchiviInMemoria::nomi(bool *ok)
{
    if (ok)
        *ok = true;
    return m_magazzino->archivi.keys();
}

bool ArchiviInMemoria::esiste(const QString &nome) { return m_magazzino->archivi.contains(nome); }

void ArchiviInMemoria::crea(const QString &nome)
{
    if (esiste(nome))
        throw IoError(QStringLiteral("Esiste gi\u00E0 un archivio %1.").arg(nome));
    m_magazzino->archivi.insert(nome, std::make_shared<Dati>());
}

// Backups of the archive remain, being copies of their own.
void ArchiviInMemoria::elimina(const QString &nome)
{
    if (!m_magazzino->archivi.remove(nome))
        throw IoError(QStringLiteral("L'archivio %1 non esiste.").arg(nome));
}

// Does not create or check the archive: that waits for apri(). The object shares the store's data
// and may outlive the store.
std::unique_ptr<ArchivioSchede> ArchiviInMemoria::archivio(const QString &nome)
{
    return std::make_unique<ArchivioInMemoria>(m_magazzino, nome);
}

QString ArchiviInMemoria::salvaBackup(const QString &nome, int)
{
    if (!esiste(nome))
        throw IoError(QStringLiteral("L'archivio %1 non esiste.").arg(nome));
    // The count runs over all archives: a first backup of A is A#1, a following one of B is B#2.
    // Nothing here removes backups, whatever number to keep is passed, so names do not repeat.
    const QString backup = nome + QLatin1Char('#') + QString::number(m_magazzino->backup.size() + 1);
    m_magazzino->backup.insert(backup, {nome, *m_magazzino->archivi.value(nome)});
    return backup;
}

void ArchiviInMemoria::ripristinaBackup(const QString &backup, const QString &nome, int conservati,
                                        const Ripristino::Scelte &, Ripristino::Resoconto *)
{
    if (!m_magazzino->backup.contains(backup))
        throw IoError(QStringLiteral("Il backup %1 non esiste.").arg(backup));
    // The state about to be overwritten is itself saved as a backup, once the one asked for is
    // known to exist.
    if (esiste(nome))
        salvaBackup(nome, conservati);
    const Dati copia = m_magazzino->backup.value(backup).second;
    // The copy is assigned into the existing Dati, not put in its place, so archives and readers
    // already open see the restored cards.
    if (!esiste(nome))
        m_magazzino->archivi.insert(nome, std::make_shared<Dati>());
    *m_magazzino->archivi.value(nome) = copia;
}
