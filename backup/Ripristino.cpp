#include "backup/Ripristino.h"

#include "archive/Archivio.h"
#include "archive/LogoStore.h"
#include "archive/Scheda.h"
#include "backup/GiornaleRipristino.h"
#include "backup/LetturaBackup.h"
#include "backup/NomiBackup.h"
#include "backup/ScritturaBackup.h"
#include "platform/Errors.h"
#include "platform/FileLock.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "text/TextRules.h"
#include "verifica/ChiaveVerifica.h"
#include "verifica/RegistroIncassi.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <memory>

namespace {

const QString kPrefisso = QStringLiteral("~ripristino-");

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// The lock a cashing of the archive holds (RegistroIncassi::Sessione), held
// from the reading of the log to the end of the swap: a cashing at another
// workstation then comes before (its line is read, and its voucher marked
// again in the restored archive) or after (on the restored files), never in
// between, where the swap would put back a log without its line. Never
// taken while this process holds a Sessione on the same archive.
using BloccoIncassi = RegistroIncassi::Blocco;

// A cashing cut short is settled the way every cashing session settles it
// (its line kept when its record was written, else taken back) before the
// restore reads the log, whose size the note refers to. When the archive
// cannot be read the note stays; the restore then re-applies its line like
// every other.
void concludiIncassoInterrotto(const QString &nome)
{
    if (!FileSystem::exists(RegistroIncassi::Sessione::percorsoSospeso(nome))
        || !FileSystem::isFile(TArchivio::pathFor(nome)))
        return;
    try {
        TArchivio a;
        a.Apri(TArchivio::pathFor(nome));
        { RegistroIncassi::Sessione sessione(a, nome); }
        a.Chiudi();
    } catch (const VelmoraError &) {
    }
}

QString giornale(const QString &cartella) { return cartella + QStringLiteral("/giornale"); }
QString nuovo(const QString &cartella) { return cartella + QStringLiteral("/nuovo"); }
QString vecchio(const QString &cartella) { return cartella + QStringLiteral("/vecchio"); }

// The files of the archive nome as they are now, relative to the program folder.
QStringList insiemeAttuale(const QString &nome)
{
    const QString p = ProgramFolder::path();
    QStringList out;
    for (const QString &f : {NomiBackup::voceArchivio(nome),
                             QFileInfo(TArchivio::journalPathFor(TArchivio::pathFor(nome))).fileName(),
                             NomiBackup::voceDefaults(nome), LetturaBackup::voceIncassi(nome)})
        if (FileSystem::exists(p + f) || FileSystem::isSymLink(p + f))
            out.append(f);
    for (const QString &logo : FileSystem::filesWithSuffix(LogoStore::folder(), QStringLiteral(".jpg"))) {
        const QString posizione = NomiBackup::posizioneLogo(nome, logo);
        if (!posizione.isEmpty())
            out.append(NomiBackup::voceLogo(nome, posizione));
    }
    return out;
}

// Only names that belong to the archive are ever moved, whatever a journal says.
bool ammesso(const QString &nome, const QString &relativo)
{
    return relativo == NomiBackup::voceArchivio(nome)
           || relativo == QFileInfo(TArchivio::journalPathFor(TArchivio::pathFor(nome))).fileName()
           || relativo == NomiBackup::voceDefaults(nome) || relativo == LetturaBackup::voceIncassi(nome)
           || !NomiBackup::posizioneVoceLogo(nome, relativo).isEmpty();
}

// The log's lines without their line ends; the header is not a line of it.
QList<QByteArray> righeRegistro(const QByteArray &bytes)
{
    QList<QByteArray> out;
    for (QByteArray riga : bytes.split('\n')) {
        if (riga.endsWith('\r'))
            riga.chop(1);
        if (riga.isEmpty() || riga.startsWith("Data;Ora;"))
            continue;
        out.append(riga);
    }
    return out;
}

// The log the restored set gets: the one in place, whole, with the lines
// only the backup has added after it; either one alone when the other is missing.
QByteArray unisciRegistri(const QByteArray &attuale, const QByteArray &delBackup)
{
    if (attuale.isEmpty() || attuale.startsWith(delBackup))
        return attuale.isEmpty() ? delBackup : attuale;
    QSet<QByteArray> presenti;
    for (const QByteArray &r : righeRegistro(attuale))
        presenti.insert(r);
    QByteArray out = attuale;
    if (!out.endsWith('\n'))
        out += "\r\n";
    for (const QByteArray &r : righeRegistro(delBackup))
        if (!presenti.contains(r)) {
            out += r + "\r\n";
            presenti.insert(r);
        }
    return out;
}

// Fields separated by ';', a field in quotes when it holds one (a quote doubled).
QStringList campiCsv(const QString &riga)
{
    QStringList out;
    QString campo;
    bool virgolette = false;
    for (int i = 0; i < riga.size(); ++i) {
        const QChar c = riga.at(i);
        if (virgolette) {
            if (c == QLatin1Char('"') && i + 1 < riga.size() && riga.at(i + 1) == QLatin1Char('"'))
                campo += c, ++i;
            else if (c == QLatin1Char('"'))
                virgolette = false;
            else
                campo += c;
        } else if (c == QLatin1Char('"')) {
            virgolette = true;
        } else if (c == QLatin1Char(';')) {
            out.append(campo);
            campo.clear();
        } else {
            campo += c;
        }
    }
    out.append(campo);
    return out;
}

// A cell the log guarded against spreadsheets (a leading apostrophe before
// = + - @) reads as its text.
QString testoCella(const QString &cella)
{
    const QString t = TextRules::trimmed(cella);
    if (t.size() > 1 && t.at(0) == QLatin1Char('\'') && QStringLiteral("=+-@").contains(t.at(1)))
        return t.mid(1);
    return t;
}


// The log the restored set gets: the one in place with what only the
// backup's has. False when either cannot be read.
bool registroUnito(const QString &logQui, const QString &logNuovo, QByteArray *registro, QByteArray *delBackup,
                   QString *error)
{
    QByteArray attuale;
    if ((FileSystem::exists(logQui) && !FileSystem::readAll(logQui, &attuale, LetturaBackup::kMassimoIncassi))
        || (FileSystem::exists(logNuovo)
            && !FileSystem::readAll(logNuovo, delBackup, LetturaBackup::kMassimoIncassi)))
        return fail(error, QStringLiteral("Il registro degli incassi non \u00E8 leggibile.\r\n\r\n")
                               + SystemErrors::lastText());
    *registro = unisciRegistri(attuale, *delBackup);
    return true;
}

bool sposta(const QString &da, const QString &a, QString *error)
{
    if (!FileSystem::makePath(QFileInfo(a).absolutePath()))
        return fail(error, SystemErrors::lastText());
    return FileSystem::replaceFile(da, a, error);
}

void sincronizza(const QString &cartella)
{
    FileSystem::syncFolder(ProgramFolder::path());
    FileSystem::syncFolder(LogoStore::folder());
    FileSystem::syncFolder(cartella);
}

// Steps 4 and 5; each step is skipped when it was already done.
bool applica(const QString &cartella, const GiornaleRipristino &g, QString *error)
{
    const QString p = ProgramFolder::path();
    for (const QString &f : g.vecchi + g.nuovi)
        if (!ammesso(g.archivio, f))
            return fail(error, QStringLiteral("Giornale di ripristino non valido."));
    bool iniziato = false;
    for (const QString &n : g.nuovi)
        iniziato = iniziato || !FileSystem::exists(nuovo(cartella) + QLatin1Char('/') + n);
    if (!iniziato) {
        for (const QString &v : g.vecchi) {
            const QString qui = p + v;
            if ((FileSystem::exists(qui) || FileSystem::isSymLink(qui))
                && !sposta(qui, vecchio(cartella) + QLatin1Char('/') + v, error))
                return false;
        }
        sincronizza(cartella);
    }
    for (const QString &n : g.nuovi) {
        const QString pronto = nuovo(cartella) + QLatin1Char('/') + n;
        if (FileSystem::exists(pronto) && !sposta(pronto, p + n, error))
            return false;
    }
    sincronizza(cartella);
    FileSystem::removeFile(giornale(cartella), nullptr);
    FileSystem::syncFolder(cartella);
    FileSystem::removeFolder(cartella);
    return true;
}

// A journal that cannot be read is not guessed at beyond what the order of
// the moves tells: the old archive file moves out first and the new one
// moves in first. While the new archive file is still in the work folder no
// new file has moved in, and the old set goes back whole (when its archive
// file had moved out); once it has moved in, every old file had moved out
// and the rest of the new set completes it. The work folder is kept, renamed, for whoever looks into it.
QString rimediaGiornaleDanneggiato(const QString &cartella, const QString &nome)
{
    const QString p = ProgramFolder::path();
    const QString eur = NomiBackup::voceArchivio(nome);
    QString stato = QStringLiteral("L'archivio \u00E8 rimasto com'era.");
    auto rimetti = [&](const QString &da) {
        QStringList files = FileSystem::filesWithSuffix(da, QString());
        for (const QString &logo : FileSystem::filesWithSuffix(da + QStringLiteral("/Logo_Ditta"), QString()))
            files << QStringLiteral("Logo_Ditta/") + logo;
        for (const QString &f : files)
            if (ammesso(nome, f) && !FileSystem::exists(p + f))
                sposta(da + QLatin1Char('/') + f, p + f, nullptr);
        sincronizza(cartella);
    };
    const bool nuovoEntrato = !FileSystem::exists(nuovo(cartella) + QLatin1Char('/') + eur)
                              && FileSystem::exists(vecchio(cartella) + QLatin1Char('/') + eur);
    if (nuovoEntrato) {
        rimetti(nuovo(cartella));
        stato = QStringLiteral("L'archivio \u00E8 stato rimesso com'era nel backup.");
    } else if (!FileSystem::exists(p + eur) && FileSystem::exists(vecchio(cartella) + QLatin1Char('/') + eur)) {
        rimetti(vecchio(cartella));
        stato = QStringLiteral("L'archivio \u00E8 stato rimesso com'era prima del ripristino.");
    } else if (!FileSystem::exists(p + eur) && FileSystem::exists(nuovo(cartella) + QLatin1Char('/') + eur)) {
        // A new archive (nothing to move aside) not yet moved in.
        rimetti(nuovo(cartella));
        stato = QStringLiteral("L'archivio \u00E8 stato rimesso com'era nel backup.");
    }
    QString conservata = p + QStringLiteral("Ripristino non completato - ") + nome + QStringLiteral(" - ")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"));
    if (FileSystem::replaceFile(cartella, conservata, nullptr))
        FileSystem::syncFolder(p);
    else
        conservata = cartella;
    return QStringLiteral("Attenzione: il ripristino dell'archivio %1 non \u00E8 stato completato e il suo giornale "
                          "\u00E8 danneggiato. %2\r\n\r\nI file del ripristino (\"vecchio\": quelli sostituiti, "
                          "\"nuovo\": quelli del backup) si trovano nella cartella:\r\n%3")
        .arg(nome, stato, QDir::toNativeSeparators(conservata));
}

}

namespace Ripristino {

QList<Incasso> incassiDelRegistro(const QByteArray &bytes)
{
    QList<Incasso> out;
    for (const QByteArray &r : righeRegistro(bytes)) {
        const QStringList c = campiCsv(QString::fromUtf8(r));
        bool ok = false;
        Incasso i;
        i.posizione = c.size() >= 5 ? testoCella(c.at(2)).toInt(&ok) : 0;
        if (!ok || i.posizione < 1)
            continue;
        i.quando = testoCella(c.at(0)) + QLatin1Char(' ') + testoCella(c.at(1));
        i.numero = testoCella(c.at(3));
        i.valore = testoCella(c.at(4));
        out.append(i);
    }
    return out;
}

bool daRiapplicare(const QString &archivio, const QList<Incasso> &registro, QList<Incasso> *out,
                   QList<Incasso> *nonRiapplicabili, QString *error)
{
    QSet<int> viste;
    try {
        TArchivio a;
        a.Apri(archivio);
        const int schede = a.NumeroSchede();
        for (const Incasso &i : registro) {
            if (viste.contains(i.posizione))
                continue;
            viste.insert(i.posizione);
            const TScheda s = i.posizione <= schede ? a.LeggiScheda(i.posizione) : TScheda();
            if (i.posizione > schede
                || TextRules::upperAscii(TextRules::trimmed(s[TScheda::Numero])) != TextRules::upperAscii(i.numero)) {
                nonRiapplicabili->append(i);
                continue;
            }
            if (TextRules::trimmed(s[TScheda::Incassato]) != incassatoSi())
                out->append(i);
        }
        a.Chiudi();
    } catch (const VelmoraError &e) {
        return fail(error, e.message());
    }
    return true;
}

bool segnaIncassati(const QString &archivio, const QList<Incasso> &incassi, QString *error)
{
    try {
        TArchivio a;
        a.Apri(archivio);
        for (const Incasso &i : incassi) {
            const TScheda prima = a.LeggiScheda(i.posizione);
            TScheda dopo = prima;
            dopo[TScheda::Incassato] = incassatoSi();
            a.ScriviScheda(i.posizione, dopo, &prima);
        }
        a.Chiudi();
    } catch (const VelmoraError &e) {
        return fail(error, e.message());
    }
    return true;
}

// The key the backup carries: installed when this installation has none,
// put in place of a different one only when the user says so.
void installaChiave(const QByteArray &bytes, const Scelte &scelte, Resoconto *resoconto)
{
    const ChiaveVerifica::Confronto c = ChiaveVerifica::confronta(bytes);
    if (c == ChiaveVerifica::Confronto::Uguale || c == ChiaveVerifica::Confronto::NonValida)
        return;
    if (c != ChiaveVerifica::Confronto::Nessuna
        && !(scelte.sostituisciChiave && scelte.sostituisciChiave(ChiaveVerifica::domandaSostituzione(c)))) {
        resoconto->chiave = ChiaveVerifica::avvisoNonSostituita();
        return;
    }
    QString why;
    if (!ChiaveVerifica::installa(bytes, &why))
        resoconto->chiave = why;
}


QString cartellaLavoro(const QString &nome) { return ProgramFolder::path() + kPrefisso + nome; }

QStringList completaInterrotti() { return completaInterrottiConEsito().completati; }

Interrotti completaInterrottiConEsito()
{
    Interrotti esito;
    for (const QString &sub : FileSystem::subfolders(ProgramFolder::path())) {
        if (!sub.startsWith(kPrefisso))
            continue;
        const QString cartella = ProgramFolder::path() + sub;
        QByteArray bytes;
        GiornaleRipristino g;
        if (!FileSystem::exists(giornale(cartella))) {
            // Cut off before the journal: nothing of the archive was touched.
            FileSystem::removeFolder(cartella);
            continue;
        }
        if (FileSystem::readAll(giornale(cartella), &bytes) && GiornaleRipristino::decode(bytes, &g)
            && kPrefisso + g.archivio == sub) {
            // A lock that cannot be had is no reason to leave the archive in pieces.
            const BloccoIncassi blocco(g.archivio);
            const PathLock bloccoArchivio(TArchivio::pathFor(g.archivio));
            if (applica(cartella, g, nullptr))
                esito.completati.append(g.archivio);
            continue;
        }
        const QString nome = sub.mid(kPrefisso.size());
        if (NomiBackup::nomeArchivioValido(nome)) {
            const BloccoIncassi blocco(nome);
            const PathLock bloccoArchivio(TArchivio::pathFor(nome));
            esito.danneggiati.append(rimediaGiornaleDanneggiato(cartella, nome));
        }
    }
    return esito;
}

QString messaggio(const Interrotti &interrotti)
{
    QStringList parti;
    for (const QString &nome : interrotti.completati)
        parti << QStringLiteral("Il ripristino dell'archivio %1, interrotto alla chiusura precedente del programma, "
                                "\u00E8 stato completato.")
                     .arg(nome);
    parti << interrotti.danneggiati;
    return parti.join(QStringLiteral("\r\n\r\n"));
}

QString messaggio(const Resoconto &r)
{
    QStringList parti;
    if (!r.riapplicati.isEmpty())
        parti << QStringLiteral("Sono stati segnati di nuovo come incassati i buoni pasto incassati dopo la data "
                                "del backup:\r\n")
                     + elencoIncassi(r.riapplicati);
    if (!r.nonRiapplicabili.isEmpty())
        parti << QStringLiteral("Attenzione: questi buoni pasto risultano incassati nel registro degli incassi, ma "
                                "l'archivio ripristinato non contiene la loro scheda:\r\n")
                     + elencoIncassi(r.nonRiapplicabili);
    if (!r.chiave.isEmpty())
        parti << r.chiave;
    if (!r.interrotti.isEmpty())
        parti << r.interrotti;
    return parti.join(QStringLiteral("\r\n\r\n"));
}

bool ripristina(const QString &zip, const QString &nome, int conservati, QString *error, const Scelte &scelte,
                Resoconto *resoconto)
{
    Resoconto tenuto;
    if (!resoconto)
        resoconto = &tenuto;
    *resoconto = Resoconto();
    resoconto->interrotti = messaggio(completaInterrottiConEsito());
    if (!NomiBackup::nomeArchivioValido(nome))
        return fail(error, QStringLiteral("Nome di archivio non valido."));
    ContenutoBackup contenuto;
    if (!LetturaBackup::esamina(zip, &contenuto, error))
        return false;
    const QString cartella = cartellaLavoro(nome);
    if (FileSystem::exists(cartella))
        return fail(error, QStringLiteral("Un ripristino precedente di questo archivio non \u00E8 stato completato."));

    const qint64 libero = FileSystem::freeBytes(ProgramFolder::path());
    if (libero >= 0 && libero < contenuto.totale() + 1024 * 1024)
        return fail(error, SystemErrors::text(ENOSPC));

    if (!FileSystem::makePath(nuovo(cartella)))
        return fail(error, SystemErrors::lastText());
    GiornaleRipristino g;
    g.archivio = nome;
    for (const ContenutoBackup::Voce &v : contenuto.voci)
        if (v.nome != LetturaBackup::voceChiave())
            g.nuovi.append(LetturaBackup::destinazione(contenuto, v.nome, nome));
    // The archive file moves in first: a damaged journal can then still tell
    // whether any new file moved in.
    g.nuovi.removeOne(NomiBackup::voceArchivio(nome));
    g.nuovi.prepend(NomiBackup::voceArchivio(nome));
    QString why;
    if (!LetturaBackup::estrai(zip, contenuto, nuovo(cartella), nome, &why)) {
        FileSystem::removeFolder(cartella);
        return fail(error, why);
    }
    // The log: never rolled back; what it shows paid stays paid. The user is
    // asked first, without the log's lock: cashings at other workstations
    // must not wait for an answer. The answer then holds for every voucher
    // the log shows paid once the lock is held, those cashed meanwhile too.
    const QString voceLog = LetturaBackup::voceIncassi(nome);
    const QString logQui = ProgramFolder::path() + voceLog;
    const QString logNuovo = nuovo(cartella) + QLatin1Char('/') + voceLog;
    const QString archivioNuovo = nuovo(cartella) + QLatin1Char('/') + NomiBackup::voceArchivio(nome);
    QByteArray registro;
    QByteArray delBackup;
    bool riapplicare = true;
    {
        QList<Ripristino::Incasso> lista;
        QList<Ripristino::Incasso> nessuna;
        if (!registroUnito(logQui, logNuovo, &registro, &delBackup, &why)
            || !daRiapplicare(archivioNuovo, Ripristino::incassiDelRegistro(registro), &lista, &nessuna, &why)) {
            FileSystem::removeFolder(cartella);
            return fail(error, why);
        }
        if (!lista.isEmpty() && scelte.riapplica)
            riapplicare = scelte.riapplica(lista);
    }
    // From here to the end of the swap no cashing of the archive can happen.
    concludiIncassoInterrotto(nome);
    const BloccoIncassi blocco(nome);
    if (!blocco.preso()) {
        FileSystem::removeFolder(cartella);
        return fail(error, blocco.errore());
    }
    // The archive's own lock too, from the backup of its current state to
    // the end of the swap: a save at another workstation lands wholly
    // before (and is in that backup) or after (in the restored archive,
    // which the save opens again once it has the lock, see TArchivio).
    const PathLock bloccoArchivio(TArchivio::pathFor(nome));
    if (!bloccoArchivio.ok()) {
        FileSystem::removeFolder(cartella);
        return fail(error, bloccoArchivio.errorString());
    }
    if (FileSystem::isFile(TArchivio::pathFor(nome))) {
        if (ScritturaBackup::esegui(nome, conservati, &why, zip, true).isEmpty()) {
            FileSystem::removeFolder(cartella);
            return fail(error, QStringLiteral("Non \u00E8 stato possibile salvare prima lo stato attuale "
                                              "dell'archivio, che resta com'era.\r\n\r\n")
                                   + why);
        }
    }
    QList<Ripristino::Incasso> lista;
    delBackup.clear();
    if (!registroUnito(logQui, logNuovo, &registro, &delBackup, &why)
        || !daRiapplicare(archivioNuovo, Ripristino::incassiDelRegistro(registro), &lista, &resoconto->nonRiapplicabili, &why)) {
        FileSystem::removeFolder(cartella);
        return fail(error, why);
    }
    if (!registro.isEmpty()) {
        if (registro != delBackup && !FileSystem::writeAtomically(logNuovo, registro, &why)) {
            FileSystem::removeFolder(cartella);
            return fail(error, why);
        }
        if (!g.nuovi.contains(voceLog))
            g.nuovi.append(voceLog);
    }
    if (riapplicare && !lista.isEmpty()) {
        if (!segnaIncassati(archivioNuovo, lista, &why)) {
            FileSystem::removeFolder(cartella);
            return fail(error, why);
        }
        resoconto->riapplicati = lista;
    }
    g.vecchi = insiemeAttuale(nome);
    if (!FileSystem::writeAtomically(giornale(cartella), g.encode(), &why)) {
        FileSystem::removeFolder(cartella);
        return fail(error, why);
    }
    const QString chiave = nuovo(cartella) + QLatin1Char('/') + LetturaBackup::voceChiave();
    QByteArray chiaveBytes;
    if (FileSystem::isFile(chiave))
        FileSystem::readAll(chiave, &chiaveBytes, 4096);
    if (!applica(cartella, g, &why))
        return fail(error, QStringLiteral("Il ripristino non \u00E8 stato completato; verr\u00E0 completato alla "
                                          "prossima apertura del programma.\r\n\r\n")
                               + why);
    if (!chiaveBytes.isEmpty())
        installaChiave(chiaveBytes, scelte, resoconto);
    return true;
}

bool importa(const QString &zip, int conservati, QString *nomeUsato, QString *error, const Scelte &scelte,
             Resoconto *resoconto)
{
    ContenutoBackup contenuto;
    if (!LetturaBackup::esamina(zip, &contenuto, error))
        return false;
    QString nome = contenuto.archivio;
    for (int k = 2; FileSystem::exists(TArchivio::pathFor(nome)) || FileSystem::isSymLink(TArchivio::pathFor(nome)); ++k)
        nome = contenuto.archivio + QStringLiteral(" (%1)").arg(k);
    if (!ripristina(zip, nome, conservati, error, scelte, resoconto))
        return false;
    if (nomeUsato)
        *nomeUsato = nome;
    return true;
}


QString elencoIncassi(const QList<Incasso> &incassi)
{
    QStringList righe;
    for (const Incasso &i : incassi)
        righe << QStringLiteral("n. %1, \u20AC %2, incassato il %3").arg(i.numero, i.valore, i.quando);
    return righe.join(QStringLiteral("\r\n"));
}

}
