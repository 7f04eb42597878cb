/*
 * Keeps the secret key behind the vouchers' verification codes and the identifier of each archive.
 * The key file, its fingerprint file and the archives' INI files in the program folder are read
 * afresh on each call; no key is held in memory here. The perStampa and perVerifica functions go
 * through chiave, which makes a key only when none exists and no voucher was printed with one. The
 * fingerprint of the key in use is stored for the installation and for each archive, so a swapped
 * key is refused instead of quietly failing every voucher. Writers hold a Blocco, and what was
 * read before taking it is read again under it.
 */
#include "verifica/ChiaveVerifica.h"

#include "platform/FileLock.h"
#include "platform/FileSystem.h"
#include "text/IniProfile.h"
#include "platform/ProgramFolder.h"
#include "text/TextRules.h"
#include "verifica/CodiceVerifica.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <memory>
#include <optional>

namespace ChiaveVerifica {

namespace {

// Written as 64 hexadecimal digits in the key file, and drawn as eight 32-bit random numbers in
// chiave.
constexpr int kByteChiave = 32;
constexpr int kSimboliIdentificativo = 6;
// First line of a key file. decodifica wants it exactly, so changing it would make existing key
// files and the keys in backups read as damaged.
const char kIntestazione[] = "VELMORA-CHIAVE-VERIFICA-1";
const QString kSezione = QStringLiteral("Codice Verifica");

// Workstations sharing the folder make the key and the archives'
// identifiers one at a time, each looking again once it holds the lock:
// two making one at once would each print with their own, and the vouchers
// of the one whose file lost never cash. Held by every public function that
// may write; the functions below it never take it again.
class Blocco
{
public:
    // Returns only with the lock held; otherwise it throws with the reason, from the file or from
    // the lock. After a throw the destructor does not run, and the members clean up by themselves.
    Blocco() : m_file(ProgramFolder::path() + QStringLiteral("ChiaveVerifica.lck"))
    {
        if (m_file.open(QIODevice::ReadWrite)) {
            m_lock = std::make_unique<ExclusiveFileLock>(m_file);
            if (m_lock->isLocked())
                return;
            m_errore = m_lock->errorString();
        } else {
            m_errore = m_file.errorString();
        }
        throw VelmoraError(QStringLiteral("Attenzione: non \u00E8 stato possibile bloccare il file %1 per creare "
                                          "la chiave di verifica o l'identificativo dell'archivio.\r\n\r\n%2")
                               .arg(QDir::toNativeSeparators(m_file.fileName()), m_errore));
    }
    ~Blocco()
    {
        // The lock works on m_file, so it has to go before the file is closed.
        m_lock.reset();
        m_file.close();
    }
    Blocco(const Blocco &) = delete;
    Blocco &operator=(const Blocco &) = delete;

private:
    // Must stay declared before m_lock: members are destroyed in reverse order, so the lock never
    // outlives its file.
    QFile m_file;
    std::unique_ptr<ExclusiveFileLock> m_lock;
    QString m_errore;
};

// The first 8 bytes of a SHA-256 over a fixed label and the key, as 16 hexadecimal digits. It
// tells keys apart without giving the key away, so it can stand in files that are not private.
// Another label or length would no longer match the fingerprints already stored.
QByteArray impronta(const QByteArray &chiave)
{
    return QCryptographicHash::hash("VELMORA-IMPRONTA" + chiave, QCryptographicHash::Sha256).left(8).toHex();
}

// Header, key and fingerprint, one per line: a file cut short or changed by
// hand reads as damaged instead of as another key.
QByteArray contenuto(const QByteArray &chiave)
{
    return QByteArray(kIntestazione) + '\n' + chiave.toHex() + '\n' + impronta(chiave) + '\n';
}

// The key a key file's bytes hold, or empty when they are no key file.
QByteArray decodifica(const QByteArray &bytes)
{
    const QList<QByteArray> righe = bytes.split('\n');
    // Three lines, each ended by a line feed, split into four parts with the last one empty. A
    // file cut before its end has fewer parts or a non-empty last one, and a file saved with
    // Windows line ends fails too, as the header then ends in a carriage return.
    if (righe.size() != 4 || righe[0] != kIntestazione || !righe[3].isEmpty() || righe[1].size() != 2 * kByteChiave)
        return QByteArray();
    const QByteArray chiave = QByteArray::fromHex(righe[1]);
    // fromHex skips characters that are no hexadecimal digits, so the key is turned back to text
    // and compared. Capital digits are accepted in the key line but not in the fingerprint.
    if (chiave.size() != kByteChiave || chiave.toHex() != righe[1].toLower() || impronta(chiave) != righe[2])
        return QByteArray();
    return chiave;
}

// Sets *chiave only when it returns Stato::Valida, and accepts null from callers who want just the
// state.
Stato leggi(QByteArray *chiave)
{
    const QString path = fileChiave();
    // A symbolic link counts as present even if exists says no. Taking it for a missing file would
    // lead chiave to make a new key.
    if (!FileSystem::exists(path) && !FileSystem::isSymLink(path))
        return Stato::Mancante;
    QByteArray bytes;
    bool troppo = false;
    // A file beyond the limit was readable but is no key file, so it is damaged; any other failure
    // is unreadable, and the two get different messages.
    if (!FileSystem::readAll(path, &bytes, 4096, &troppo))
        return troppo ? Stato::Danneggiata : Stato::Illeggibile;
    const QByteArray k = decodifica(bytes);
    if (k.isEmpty())
        return Stato::Danneggiata;
    if (chiave)
        *chiave = k;
    return Stato::Valida;
}

// The fingerprint of the key vouchers were printed with; empty when none was.
QByteArray improntaUsata()
{
    QByteArray bytes;
    if (!FileSystem::exists(fileImpronta()))
        return QByteArray();
    if (!FileSystem::readAll(fileImpronta(), &bytes, 4096))
        // Present but unreadable: vouchers were printed, with which key is unknown.
        return QByteArrayLiteral("?");
    // An empty file gives the same answer as an unreadable one. "?" can never equal a fingerprint
    // of 16 digits, so chiave refuses even a valid key in that case.
    const QByteArray riga = bytes.trimmed();
    return riga.isEmpty() ? QByteArrayLiteral("?") : riga;
}

// Goes on from the middle of a sentence in two messages, hence the small first letter.
const QString kCopia = QStringLiteral("ripristinare il file da una copia della cartella del programma o da un "
                                      "backup di un archivio.");

// For a missing or damaged key once a fingerprint shows that vouchers were printed; without one, a
// damaged key gets messaggioDanneggiata.
QString messaggioMancante()
{
    return QStringLiteral(
        "Attenzione: la chiave di verifica dei buoni pasto (file \"ChiaveVerifica.dat\" nella cartella del "
        "programma) manca o \u00E8 danneggiata, ma con essa sono gi\u00E0 stati stampati dei buoni pasto.\r\n\r\n"
        "Una nuova chiave renderebbe quei buoni non pi\u00F9 verificabili: ripristinare il file da una copia "
        "della cartella del programma.");
}

QString messaggioIlleggibile()
{
    return QStringLiteral("Attenzione: la chiave di verifica dei buoni pasto (file \"ChiaveVerifica.dat\" nella "
                          "cartella del programma) non \u00E8 leggibile: il sistema non ne permette la lettura a "
                          "questo utente.\r\n\r\nNon \u00E8 stata creata una nuova chiave: controllare i permessi del "
                          "file oppure ")
           + kCopia;
}

QString messaggioDanneggiata()
{
    return QStringLiteral("Attenzione: la chiave di verifica dei buoni pasto (file \"ChiaveVerifica.dat\" nella "
                          "cartella del programma) \u00E8 danneggiata.\r\n\r\nNon \u00E8 stata creata una nuova "
                          "chiave, che renderebbe non pi\u00F9 verificabili i buoni gi\u00E0 stampati: ")
           + kCopia;
}

QString messaggioDiversa()
{
    return QStringLiteral(
        "Attenzione: la chiave di verifica dei buoni pasto (file \"ChiaveVerifica.dat\" nella cartella del "
        "programma) non \u00E8 quella con cui sono stati stampati i buoni pasto.\r\n\r\n"
        "Ripristinare il file originale da una copia della cartella del programma.");
}

// Here the key file agrees with its installation but not with the archive, so the advice is to
// bring in the archive's key, not to restore the local one.
QString messaggioAltraInstallazione(const QString &archivio)
{
    return QStringLiteral(
               "Attenzione: i buoni pasto dell'archivio %1 sono stati stampati con la chiave di verifica di "
               "un'altra installazione, diversa da quella presente nella cartella del programma (file "
               "\"ChiaveVerifica.dat\").\r\n\r\nImportare o ripristinare un backup dell'archivio accettando la sua "
               "chiave di verifica, oppure copiare il file dall'installazione in cui i buoni sono stati stampati.")
        .arg(archivio);
}

// The key is written with privato set, the fingerprint without it. A failure throws, so callers go
// on only with what was really saved.
void scrivi(const QString &percorso, const QByteArray &bytes, bool privato)
{
    QString errore;
    const bool ok = privato ? FileSystem::writePrivately(percorso, bytes, &errore)
                            : FileSystem::writeAtomically(percorso, bytes, &errore);
    if (!ok)
        throw VelmoraError(QStringLiteral("Attenzione: non \u00E8 stato possibile salvare la chiave di verifica "
                                          "dei buoni pasto nella cartella del programma.\r\n\r\n")
                           + errore);
}

// Reads the state and settles it: a usable key is returned, a missing one is made, and anything
// else throws. A caller that may end up writing must hold a Blocco, since this function takes
// none.
QByteArray chiave(bool perStampare)
{
    const QByteArray usata = improntaUsata();
    QByteArray k;
    switch (leggi(&k)) {
    case Stato::Illeggibile:
        throw ChiaveNonUtilizzabile(messaggioIlleggibile());
    case Stato::Danneggiata:
        throw ChiaveNonUtilizzabile(usata.isEmpty() ? messaggioDanneggiata() : messaggioMancante());
    case Stato::Mancante:
        // A fingerprint without a key means the key was lost after printing. A new one would leave
        // those vouchers impossible to verify.
        if (!usata.isEmpty())
            throw ChiaveNonUtilizzabile(messaggioMancante());
        // The generator fills whole 32-bit numbers up to the end pointer, so kByteChiave must stay
        // a multiple of four.
        k.resize(kByteChiave);
        QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(k.data()),
                                             reinterpret_cast<quint32 *>(k.data() + kByteChiave));
        // Saved before it is returned: if saving fails, the exception keeps vouchers from being
        // printed with a key nobody has.
        scrivi(fileChiave(), contenuto(k), true);
        break;
    case Stato::Valida:
        if (!usata.isEmpty() && usata != impronta(k))
            throw ChiaveNonUtilizzabile(messaggioDiversa());
        // A key file of an older version was readable by everyone.
        FileSystem::makePrivate(fileChiave(), nullptr);
        break;
    }
    // Written at the first printing and not by a mere check. Until then a lost key can still be
    // replaced by a new one.
    if (perStampare && usata.isEmpty())
        scrivi(fileImpronta(), impronta(k) + '\n', false);
    return k;
}

QString fileIni(const QString &archivio) { return ProgramFolder::path() + archivio + QStringLiteral(".ini"); }

QString leggiIni(const QString &archivio, const QString &voce)
{
    return TextRules::trimmed(IniProfile::readString(fileIni(archivio), kSezione, voce));
}

// The key the archive's vouchers were printed with must be this one.
void controllaArchivio(const QString &archivio, const QByteArray &k)
{
    // An archive with no fingerprint in its INI file passes; perStampa records one at its first
    // printing.
    const QString registrata = leggiIni(archivio, QStringLiteral("Chiave"));
    if (!registrata.isEmpty() && registrata.toLatin1() != impronta(k))
        throw ChiaveNonUtilizzabile(messaggioAltraInstallazione(archivio));
}

// Expects capitals as identificativo supplies them. A wrong length or a foreign symbol makes the
// whole entry count as absent.
bool identificativoValido(const QString &id)
{
    if (id.size() != kSimboliIdentificativo)
        return false;
    for (QChar c : id)
        if (!CodiceVerifica::alfabeto().contains(c))
            return false;
    return true;
}

}

namespace {

// Under the lock: what another workstation made meanwhile is found here.
QString creaIdentificativoBloccato(const QString &archivio)
{
    // Needs the lock already held by the caller, and looks again because another workstation may
    // have made the identifier while this one waited.
    const QString esistente = identificativo(archivio);
    if (!esistente.isEmpty())
        return esistente;
    const QString simboli = CodiceVerifica::alfabeto();
    QString id;
    // Draws again while an archive in the folder already has the identifier, since verifica tells
    // archives apart by it.
    do {
        id.clear();
        for (int i = 0; i < kSimboliIdentificativo; ++i)
            id += simboli.at(int(QRandomGenerator::system()->bounded(quint32(simboli.size()))));
    } while (!archivioConIdentificativo(id).isEmpty());
    // Percent encoding leaves only ASCII in the INI file, whatever the name: "Caffè" is stored as
    // "Caff%C3%A8" and decoded again by nomePerCodiciPrecedenti.
    const QString nome = QString::fromLatin1(archivio.toUtf8().toPercentEncoding());
    try {
        // Identifier and name go in together, as the name is used only when there is a valid
        // identifier beside it.
        IniProfile::writeStrings(fileIni(archivio), kSezione,
                                 {qMakePair(QStringLiteral("Archivio"), id), qMakePair(QStringLiteral("Nome"), nome)});
    } catch (const VelmoraError &e) {
        throw VelmoraError(QStringLiteral("Attenzione: non \u00E8 stato possibile salvare l'identificativo "
                                          "dell'archivio nel file %1.ini.\r\n\r\n")
                               .arg(archivio)
                           + e.message());
    }
    return id;
}

}

QString fileChiave() { return ProgramFolder::path() + QStringLiteral("ChiaveVerifica.dat"); }

// Its mere presence says that vouchers have been printed. It holds the fingerprint of their key,
// never the key itself.
QString fileImpronta() { return ProgramFolder::path() + QStringLiteral("ChiaveVerifica.usata"); }

Stato stato() { return leggi(nullptr); }

namespace {
// Whether getting the key to print with may write: not when the key file
// cannot be used, which is then reported with nothing written.
bool puoScrivere()
{
    // A missing key may have to be made, and a valid one may still need its fingerprint written.
    // In the other two states chiave throws before writing, so no lock is needed.
    const Stato s = leggi(nullptr);
    return s == Stato::Mancante || s == Stato::Valida;
}
}

QByteArray perStampa()
{
    // An optional, so that the lock is taken only when needed and still held until the function
    // returns. chiave reads the files again under it and finds a key made by another workstation
    // in the meantime.
    std::optional<Blocco> blocco;
    if (puoScrivere())
        blocco.emplace();
    return chiave(true);
}

QByteArray perVerifica()
{
    // Checking writes only the key made when there is none.
    std::optional<Blocco> blocco;
    if (leggi(nullptr) == Stato::Mancante)
        blocco.emplace();
    return chiave(false);
}

// Besides the key, this ties the archive to it: the archive is checked first, and only then are
// its identifier and the fingerprint added to its INI file. A mismatch therefore throws before the
// INI file is touched.
QByteArray perStampa(const QString &archivio)
{
    std::optional<Blocco> blocco;
    if (puoScrivere())
        blocco.emplace();
    const QByteArray k = chiave(true);
    controllaArchivio(archivio, k);
    // The variant without a lock of its own, because this function already holds it.
    creaIdentificativoBloccato(archivio);
    // Recorded once and then left alone: it says which key the archive's vouchers were printed
    // with.
    if (leggiIni(archivio, QStringLiteral("Chiave")).isEmpty())
        IniProfile::writeString(fileIni(archivio), kSezione, QStringLiteral("Chiave"),
                                QString::fromLatin1(impronta(k)));
    return k;
}

// The lock, if one was needed, is released when the inner call returns; the archive's check only
// reads.
QByteArray perVerifica(const QString &archivio)
{
    const QByteArray k = perVerifica();
    controllaArchivio(archivio, k);
    return k;
}

// Compares the key in a backup with the local one and changes nothing, so the caller can ask
// before calling installa.
Confronto confronta(const QByteArray &fileBytes)
{
    const QByteArray portata = decodifica(fileBytes);
    if (portata.isEmpty())
        return Confronto::NonValida;
    QByteArray qui;
    switch (leggi(&qui)) {
    case Stato::Mancante:
        // With no key here, the backup's key conflicts with nothing if no voucher was printed, or
        // if the printed ones used that very key. Any other fingerprint, "?" included, means
        // vouchers here depend on a different or unknown key.
        return improntaUsata().isEmpty() || improntaUsata() == impronta(portata) ? Confronto::Nessuna
                                                                                 : Confronto::QuiInutilizzabile;
    case Stato::Illeggibile:
    case Stato::Danneggiata:
        return Confronto::QuiInutilizzabile;
    case Stato::Valida:
        break;
    }
    return qui == portata ? Confronto::Uguale : Confronto::Diversa;
}

// Made for QuiInutilizzabile and Diversa; any value but the first gets the text for two differing
// keys.
QString domandaSostituzione(Confronto c)
{
    if (c == Confronto::QuiInutilizzabile)
        return QStringLiteral("Il backup contiene la chiave di verifica dei buoni pasto con cui sono stati stampati i "
                              "suoi buoni. La chiave di questa installazione manca, non \u00E8 leggibile o \u00E8 "
                              "danneggiata.\r\n\r\nSi vuole sostituirla con quella del backup?");
    return QStringLiteral("Il backup contiene una chiave di verifica dei buoni pasto diversa da quella di questa "
                          "installazione.\r\n\r\nCon la chiave del backup si potranno verificare i buoni stampati "
                          "con essa, ma non pi\u00F9 quelli stampati con la chiave attuale.\r\n\r\nSi vuole "
                          "sostituire la chiave attuale con quella del backup?");
}

QString avvisoNonSostituita()
{
    return QStringLiteral("La chiave di verifica di questa installazione non \u00E8 stata sostituita: i buoni "
                          "stampati con la chiave del backup non potranno essere verificati qui.");
}

// The bytes are decoded before anything is written, so a damaged backup cannot replace the local
// key. A failed lock or write also ends in false, with the reason in *error if error is not null.
bool installa(const QByteArray &fileBytes, QString *error)
{
    const QByteArray k = decodifica(fileBytes);
    if (k.isEmpty()) {
        if (error)
            *error = messaggioDanneggiata();
        return false;
    }
    try {
        const Blocco blocco;
        scrivi(fileChiave(), contenuto(k), true);
        // An existing fingerprint must follow the new key, or chiave would refuse that key as not
        // the one used for printing. Where there is none, none is made: nothing has been printed
        // yet.
        if (FileSystem::exists(fileImpronta()))
            scrivi(fileImpronta(), impronta(k) + '\n', false);
    } catch (const VelmoraError &e) {
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}

// Folded to capitals, so an entry typed in small letters still works. An invalid entry gives an
// empty result, and the next printing replaces it.
QString identificativo(const QString &archivio)
{
    const QString id = TextRules::upperAscii(leggiIni(archivio, QStringLiteral("Archivio")));
    return identificativoValido(id) ? id : QString();
}

// The first look goes without the lock, as an identifier is usually there already. The second,
// under the lock, is made by creaIdentificativoBloccato.
QString creaIdentificativo(const QString &archivio)
{
    if (const QString esistente = identificativo(archivio); !esistente.isEmpty())
        return esistente;
    const Blocco blocco;
    return creaIdentificativoBloccato(archivio);
}

// Gives the name the archive had when its identifier was made. If the INI file has since been
// renamed with the archive, this is still the old name, which earlier codes carry. Without a valid
// identifier or a stored name, the present name is used.
QString nomePerCodiciPrecedenti(const QString &archivio)
{
    const QString nome = leggiIni(archivio, QStringLiteral("Nome"));
    if (identificativo(archivio).isEmpty() || nome.isEmpty())
        return archivio;
    return QString::fromUtf8(QByteArray::fromPercentEncoding(nome.toLatin1()));
}

// The id must not be empty: identificativo also returns an empty text for an archive without an
// identifier, and the two would match.
QString archivioConIdentificativo(const QString &id)
{
    const QString cercato = TextRules::upperAscii(id);
    for (const QString &file : FileSystem::filesWithSuffix(ProgramFolder::path(), QStringLiteral(".ini"))) {
        // Cuts the four characters of the suffix: "Mensa.ini" becomes "Mensa".
        const QString archivio = file.left(file.size() - 4);
        // The archive's own file must be there too, so an INI file left behind by itself is not
        // reported as an archive.
        if (identificativo(archivio) == cercato && FileSystem::isFile(ProgramFolder::path() + archivio + QStringLiteral(".eur")))
            return archivio;
    }
    return QString();
}

}
