/*
 * Keeps a CSV log of cashed vouchers for each archive and ties each line to the cashed mark in the
 * archive's record, so that an interruption leaves both or neither once the next session opens. A
 * Sessione takes the lock, settles what a previous run left half done, then loads the log; incassa
 * writes a note, the log line and the record in that order, then removes the note. concludiSospeso
 * reads that note to decide whether the line stays. campo and campi are the two halves of the cell
 * format and must change together.
 */
#include "verifica/RegistroIncassi.h"

#include "archive/Archivio.h"
#include "platform/AppendFile.h"
#include "platform/Errors.h"
#include "platform/FileLock.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "text/TextRules.h"

#include <QDir>

namespace RegistroIncassi {

namespace {

bool iniziaComeFormula(const QString &t)
{
    if (t.isEmpty())
        return false;
    const QChar c = t.front();
    return c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@');
}

// A field with the separator or a quote in it goes in quotes, as spreadsheets
// read it; one a spreadsheet would run as a formula goes in quotes behind a '.
// A field starting with ' gets one more, so that reading takes off just one.
QString campo(const QString &testo)
{
    // Control characters are blanked first because leggi splits the log at line feeds before
    // looking at quotes. For example =1+1 is written as "'=1+1" and 'abc as "''abc"; campi gives
    // both back as they were.
    const QString t = TextRules::blankControls(TextRules::trimmed(testo));
    const bool formula = iniziaComeFormula(t) || t.startsWith(QLatin1Char('\''));
    if (!formula && !t.contains(QLatin1Char(';')) && !t.contains(QLatin1Char('"')))
        return t;
    QString quoted = t;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    if (formula)
        quoted.prepend(QLatin1Char('\''));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Numbers match whatever their outer blanks and ASCII case: " ab12" equals "AB12".
QString numeroConfrontato(const QString &numero) { return TextRules::upperAscii(TextRules::trimmed(numero)); }

QString testoBlocco(const QString &file, const QString &perche)
{
    return QStringLiteral("Il registro degli incassi non pu\u00F2 essere bloccato (%1): %2")
        .arg(QDir::toNativeSeparators(file), perche);
}

void togliRigaDa(const QString &nome, qint64 dimensione)
{
    // Cuts the log back to its size before the line. A missing log, or one no larger than that, is
    // left alone, so repeating the cut does no harm. The caller must hold the lock, or lines
    // appended meanwhile by others would go too.
    QFile log(percorso(nome));
    if (log.exists() && log.size() > dimensione && !log.resize(dimensione))
        throw ErroreRegistro(QStringLiteral("Il registro degli incassi \"%1\" non pu\u00F2 essere corretto: %2")
                                 .arg(QDir::toNativeSeparators(log.fileName()), log.errorString()));
}

}

QString percorso(const QString &archivio)
{
    return ProgramFolder::path() + archivio + QStringLiteral("_Incassi.csv");
}

QString percorsoBlocco(const QString &archivio)
{
    return ProgramFolder::path() + archivio + QStringLiteral("_Incassi.lck");
}

QString intestazione() { return QStringLiteral("Data;Ora;Posizione;Numero;Valore\r\n"); }

QString riga(const QDateTime &quando, int posizione, const QString &numero, const QString &valore)
{
    return quando.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(';')
           + quando.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(';') + QString::number(posizione)
           + QLatin1Char(';') + campo(numero) + QLatin1Char(';') + campo(valore) + QStringLiteral("\r\n");
}

void registra(const QString &archivio, const QDateTime &quando, int posizione, const QString &numero,
              const QString &valore)
{
    const QString path = percorso(archivio);
    QByteArray bytes = riga(quando, posizione, numero, valore).toUtf8();
    // The size is tested as well as the presence, since a log cut back to 0 bytes has lost its
    // header. Header and first line go out in one append.
    if (!FileSystem::exists(path) || FileSystem::size(path) == 0)
        bytes.prepend(intestazione().toUtf8());
    QString errore;
    if (!AppendFile::appendDurably(path, bytes, &errore))
        throw IoError(errore);
}

QStringList campi(const QString &riga)
{
    QStringList out;
    QString cella;
    bool tra = false;     // inside quotes
    bool citata = false;  // the cell was quoted
    auto chiudi = [&] {
        // The ' that kept a spreadsheet from running the cell goes.
        if (citata && cella.size() >= 2 && cella[0] == QLatin1Char('\'')
            && (iniziaComeFormula(cella.mid(1)) || cella[1] == QLatin1Char('\'')))
            cella.remove(0, 1);
        out.append(cella);
        cella.clear();
        citata = false;
    };
    for (int i = 0; i < riga.size(); ++i) {
        const QChar c = riga[i];
        if (tra) {
            if (c != QLatin1Char('"'))
                cella += c;
            else if (i + 1 < riga.size() && riga[i + 1] == QLatin1Char('"'))
                cella += riga[++i];
            else
                tra = false;
        } else if (c == QLatin1Char('"')) {
            tra = true;
            citata = true;
        } else if (c == QLatin1Char(';'))
            chiudi();
        else if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            cella += c;
    }
    // The last cell has no separator after it. An empty line therefore gives one empty cell, which
    // leggi skips as too short.
    chiudi();
    return out;
}

QList<Voce> leggi(const QString &archivio)
{
    const QString path = percorso(archivio);
    QList<Voce> out;
    if (!FileSystem::exists(path))
        return out;
    QByteArray bytes;
    // An unreadable log is an error, not an empty list: otherwise vouchers already cashed would
    // look unpaid.
    if (!FileSystem::readAll(path, &bytes))
        throw ErroreRegistro(QStringLiteral("Il registro degli incassi \"%1\" non pu\u00F2 essere letto: %2")
                                 .arg(QDir::toNativeSeparators(path), SystemErrors::lastText()));
    for (const QByteArray &linea : bytes.split('\n')) {
        const QStringList c = campi(QString::fromUtf8(linea));
        if (c.size() < 5)
            continue;
        Voce v;
        bool ok = false;
        v.posizione = c[2].toInt(&ok);
        v.data = QDate::fromString(c[0], QStringLiteral("dd/MM/yyyy"));
        v.ora = QTime::fromString(c[1], QStringLiteral("HH:mm:ss"));
        // This also drops the header, whose third cell "Posizione" is no number. A line with an
        // unreadable time is kept, since the date and position are enough.
        if (!ok || v.posizione < 1 || !v.data.isValid())
            continue;
        v.numero = c[3];
        v.valore = c[4];
        out.append(v);
    }
    return out;
}

std::optional<Voce> pagato(const QList<Voce> &voci, int posizione, const QString &numero)
{
    const QString n = numeroConfrontato(numero);
    // Position and number must both agree, so another number at the same position is no match.
    // With several matches the first in the log is returned.
    for (const Voce &v : voci)
        if (v.posizione == posizione && numeroConfrontato(v.numero) == n)
            return v;
    return std::nullopt;
}

Blocco::Blocco(const QString &archivio) : m_file(percorsoBlocco(archivio))
{
    // Unlike Sessione, a failure does not throw here but stays in m_errore. Both use the same lock
    // file, so one keeps the other out.
    if (!m_file.open(QIODevice::ReadWrite)) {
        m_errore = m_file.errorString();
        return;
    }
    m_lock = std::make_unique<ExclusiveFileLock>(m_file);
    if (!m_lock->isLocked())
        m_errore = m_lock->errorString();
}

Blocco::~Blocco()
{
    // The lock works on the open file, so it is released before the file is closed.
    m_lock.reset();
    m_file.close();
}

QString Blocco::errore() const { return testoBlocco(m_file.fileName(), m_errore); }

// The note holds "position;log size before the line". The record written
// cashed means the cashing went through: its line stays.
int concludiSospeso(TArchivio &archivio, const QString &nome, bool *tenuta)
{
    const QString nota = Sessione::percorsoSospeso(nome);
    if (tenuta)
        *tenuta = false;
    if (!FileSystem::exists(nota))
        return 0;
    QByteArray bytes;
    if (!FileSystem::readAll(nota, &bytes, 1024))
        throw ErroreRegistro(QStringLiteral("La nota dell'incasso interrotto \"%1\" non pu\u00F2 essere letta: %2")
                                 .arg(QDir::toNativeSeparators(nota), SystemErrors::lastText()));
    const QList<QByteArray> parti = bytes.trimmed().split(';');
    bool okPos = false;
    bool okDim = false;
    const int posizione = parti.size() == 2 ? parti[0].toInt(&okPos) : 0;
    const qint64 dimensione = parti.size() == 2 ? parti[1].toLongLong(&okDim) : -1;
    int sospesa = 0;
    // With the note "57;1200", a log now at 1240 bytes goes back to 1200 unless record 57 is
    // marked cashed. A note that does not parse cuts nothing, is removed, and gives 0.
    if (okPos && okDim && posizione >= 1 && dimensione >= 0) {
        sospesa = posizione;
        // The position is compared with the record count first, so that a record the archive does
        // not have is never read; it counts as not cashed.
        const bool tenutaQui = posizione <= archivio.NumeroSchede()
                               && TextRules::trimmed(archivio.LeggiScheda(posizione)[TScheda::Incassato])
                                      == incassatoSi();
        if (!tenutaQui)
            togliRigaDa(nome, dimensione);
        if (tenuta)
            *tenuta = tenutaQui;
    }
    QString errore;
    // Removed only after the cut: if the program stops in between, the next session finds the note
    // and repeats it. A note that cannot be removed is an error, because judged later it could cut
    // lines added since.
    if (!FileSystem::removeFile(nota, &errore))
        throw ErroreRegistro(errore);
    return sospesa;
}

QString Sessione::percorsoSospeso(const QString &nome)
{
    return ProgramFolder::path() + nome + QStringLiteral("_Incassi.sospeso");
}

Sessione::Sessione(TArchivio &archivio, const QString &nome)
    : m_archivio(archivio), m_nome(nome), m_lockFile(ProgramFolder::path() + nome + QStringLiteral("_Incassi.lck"))
{
    if (!m_lockFile.open(QIODevice::ReadWrite))
        throw ErroreRegistro(testoBlocco(m_lockFile.fileName(), m_lockFile.errorString()));
    m_lock = std::make_unique<ExclusiveFileLock>(m_lockFile);
    if (!m_lock->isLocked())
        throw ErroreRegistro(testoBlocco(m_lockFile.fileName(), m_lock->errorString()));
    // The archive may have been opened before another workstation was cut
    // off in the middle of its overwrite: the record is judged as the next
    // opening will complete it, not as the open file showed it.
    m_archivio.ConcludiInterrotte();
    // The log is loaded after this step, so m_voci never holds a line that was just taken back.
    m_sospesa = concludiSospeso(m_archivio, m_nome, &m_sospesaTenuta);
    m_voci = leggi(m_nome);
}

Sessione::~Sessione()
{
    m_lock.reset();
    m_lockFile.close();
}

void Sessione::togliRiga(qint64 dimensione) { togliRigaDa(m_nome, dimensione); }

std::optional<Voce> Sessione::pagato(int posizione, const QString &numero) const
{
    // The qualified name is needed: a plain pagato would find this member instead of the function
    // taking the list.
    return RegistroIncassi::pagato(m_voci, posizione, numero);
}

// The caller asks pagato first, as nothing here refuses a second cashing. scritta must already
// hold incassatoSi() in its Incassato field, since that mark is what concludiSospeso goes by.
void Sessione::incassa(int posizione, const TScheda &letta, const TScheda &scritta, const QDateTime &quando)
{
    const QString path = percorso(m_nome);
    // For a log that does not exist yet this is 0, so taking the line back also takes the header,
    // and registra writes it again next time.
    const qint64 prima = FileSystem::exists(path) ? FileSystem::size(path) : 0;
    QString errore;
    // The note comes before the line, so an interruption at any later step leaves something to
    // settle it by. If it cannot be saved, neither log nor record has been touched.
    if (!FileSystem::writeAtomically(percorsoSospeso(m_nome),
                                     QByteArray::number(posizione) + ';' + QByteArray::number(prima), &errore))
        throw ErroreRegistro(errore);
    const QString numero = TextRules::trimmed(scritta[TScheda::Numero]);
    const QString valore = TextRules::trimmed(scritta[TScheda::Valore]);
    try {
        registra(m_nome, quando, posizione, numero, valore);
    } catch (const IoError &e) {
        FileSystem::removeFile(percorsoSospeso(m_nome), &errore);
        throw ErroreRegistro(e.message());
    }
    try {
        m_archivio.ScriviScheda(posizione, scritta, &letta);
    } catch (...) {
        // The line goes before the note. If the cut itself throws, the note stays and the next
        // session tries again.
        togliRiga(prima);
        FileSystem::removeFile(percorsoSospeso(m_nome), &errore);
        throw;
    }
    // A failure here is not reported: the cashing is complete, and a note left behind finds the
    // record marked cashed and keeps the line.
    FileSystem::removeFile(percorsoSospeso(m_nome), &errore);
    // Added by hand so that pagato finds this voucher for the rest of the session, as the log is
    // read only in the constructor.
    Voce v;
    v.data = quando.date();
    v.ora = quando.time();
    v.posizione = posizione;
    v.numero = numero;
    v.valore = valore;
    m_voci.append(v);
}

}
