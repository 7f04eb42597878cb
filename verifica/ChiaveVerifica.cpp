#include "verifica/ChiaveVerifica.h"

#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace ChiaveVerifica {

namespace {

constexpr int kByteChiave = 32;
const char kIntestazione[] = "VELMORA-CHIAVE-VERIFICA-1";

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

// The key, or empty when the file is missing, unreadable or damaged.
QByteArray leggiChiave()
{
    QByteArray bytes;
    if (!FileSystem::isFile(fileChiave()) || !FileSystem::readAll(fileChiave(), &bytes, 4096))
        return QByteArray();
    const QList<QByteArray> righe = bytes.split('\n');
    if (righe.size() != 4 || righe[0] != kIntestazione || !righe[3].isEmpty()
        || righe[1].size() != 2 * kByteChiave)
        return QByteArray();
    const QByteArray chiave = QByteArray::fromHex(righe[1]);
    if (chiave.size() != kByteChiave || chiave.toHex() != righe[1].toLower() || impronta(chiave) != righe[2])
        return QByteArray();
    return chiave;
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
    const QByteArray riga = bytes.trimmed();
    return riga.isEmpty() ? QByteArrayLiteral("?") : riga;
}

QString messaggioMancante()
{
    return QStringLiteral(
        "Attenzione: la chiave di verifica dei buoni pasto (file \"ChiaveVerifica.dat\" nella cartella del "
        "programma) manca o \u00E8 danneggiata, ma con essa sono gi\u00E0 stati stampati dei buoni pasto.\r\n\r\n"
        "Una nuova chiave renderebbe quei buoni non pi\u00F9 verificabili: ripristinare il file da una copia "
        "della cartella del programma.");
}

QString messaggioDiversa()
{
    return QStringLiteral(
        "Attenzione: la chiave di verifica dei buoni pasto (file \"ChiaveVerifica.dat\" nella cartella del "
        "programma) non \u00E8 quella con cui sono stati stampati i buoni pasto.\r\n\r\n"
        "Ripristinare il file originale da una copia della cartella del programma.");
}

void scrivi(const QString &percorso, const QByteArray &bytes)
{
    QString errore;
    if (!FileSystem::writeAtomically(percorso, bytes, &errore))
        throw VelmoraError(QStringLiteral("Attenzione: non \u00E8 stato possibile salvare la chiave di verifica "
                                          "dei buoni pasto nella cartella del programma.\r\n\r\n")
                           + errore);
}

QByteArray chiave(bool perStampare)
{
    const QByteArray usata = improntaUsata();
    QByteArray k = leggiChiave();
    if (k.isEmpty()) {
        if (!usata.isEmpty())
            throw ChiaveNonUtilizzabile(messaggioMancante());
        k.resize(kByteChiave);
        QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(k.data()),
                                             reinterpret_cast<quint32 *>(k.data() + kByteChiave));
        scrivi(fileChiave(), contenuto(k));
    } else if (!usata.isEmpty() && usata != impronta(k)) {
        throw ChiaveNonUtilizzabile(messaggioDiversa());
    }
    if (perStampare && usata.isEmpty())
        scrivi(fileImpronta(), impronta(k) + '\n');
    return k;
}

}

QString fileChiave() { return ProgramFolder::path() + QStringLiteral("ChiaveVerifica.dat"); }

QString fileImpronta() { return ProgramFolder::path() + QStringLiteral("ChiaveVerifica.usata"); }

QByteArray perStampa() { return chiave(true); }

QByteArray perVerifica() { return chiave(false); }

}
