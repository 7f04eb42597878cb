// Issues a batch as the batch window does (planned, appended, a logo each)
// into a fresh archive and prints how much the process's peak resident
// memory grew meanwhile, in kB:
//   helper_emissione_memoria <dipendenti> <buoni per dipendente>
// A process of its own, so that the peak is this batch's alone.
#include "LottoEmesso.h"
#include "archive/LogoStore.h"
#include "support/TempProgramFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace {
// VmHWM of this process image (getrusage's maxrss would carry the parent's
// peak over the exec).
long piccoKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fputs("usage: helper_emissione_memoria <dipendenti> <buoni per dipendente>\n", stderr);
        return 2;
    }
    const int dipendenti = args.at(1).toInt();
    const int quanti = args.at(2).toInt();
    TempProgramFolder cartella;
    QImage logo(40, 40, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    // Whatever the first use of the archive and the logo store allocates
    // once is not the batch's.
    LottoEmesso::emetti(QStringLiteral("Prova"), 0, 1, 1, logo);
    const long prima = piccoKb();
    try {
        if (LottoEmesso::emetti(QStringLiteral("Memoria"), 0, dipendenti, quanti, logo) != 1) {
            std::fputs("the batch was not issued\n", stderr);
            return 1;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const long dopo = piccoKb();
    // Every voucher got its logo: none was skipped to save memory.
    for (int posizione = 1; posizione <= dipendenti * quanti; ++posizione)
        if (!QFile::exists(LogoStore::fileFor(QStringLiteral("Memoria"), QString::number(posizione)))) {
            std::fprintf(stderr, "no logo for voucher %d\n", posizione);
            return 1;
        }
    if (prima < 0 || dopo < 0) {
        std::fputs("no VmHWM in /proc/self/status\n", stderr);
        return 1;
    }
    std::printf("%ld\n", dopo - prima);
    return 0;
}
