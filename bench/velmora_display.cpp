// Times what a user of the real program waits for on an X display: sends
// keys with xdotool, then watches the screen until it settles, and says how
// long after the keys the last change came (the window, or the list's lines,
// painted). Driven by bench/display.sh, which starts the program.
//
//   velmora_display watch --keys "ctrl+d" [--quiet 2000] [--timeout 180000] [--pid PID] [--changes]
//
// Prints "ms=<last change after the keys> ... hwm_kb=<the program's peak resident size>".
// A change is a frame that differs from the one before in more than a few
// hundred pixels, so that a blinking text cursor does not count.
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <cstring>

namespace {

QString argomento(const QStringList &args, const QString &nome, const QString &predefinito = QString())
{
    const int i = args.indexOf(nome);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : predefinito;
}

// A figure of the program's /proc status, in kB.
long statoKb(const QString &pid, const QByteArray &campo)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid.isEmpty() || !status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(campo + ':'))
            return line.mid(campo.size() + 1).trimmed().split(' ').value(0).toLong();
    return 0;
}

// How many pixels differ between two frames of the same size.
qint64 differenze(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return qint64(a.width()) * a.height();
    qint64 n = 0;
    const int larghezza = a.width();
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const quint32 *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const quint32 *>(b.constScanLine(y));
        if (std::memcmp(pa, pb, size_t(larghezza) * 4) == 0)
            continue;
        for (int x = 0; x < larghezza; ++x)
            n += pa[x] != pb[x];
    }
    return n;
}

QImage fotogramma(QScreen *screen)
{
    return screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) != QLatin1String("watch")) {
        std::fprintf(stderr, "usage: velmora_display watch --keys KEYS [--quiet MS] [--timeout MS] [--pid PID]\n");
        return 2;
    }
    const QStringList tasti = argomento(args, QStringLiteral("--keys")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const qint64 quiete = argomento(args, QStringLiteral("--quiet"), QStringLiteral("2000")).toLongLong();
    const qint64 limite = argomento(args, QStringLiteral("--timeout"), QStringLiteral("180000")).toLongLong();
    const QString pid = argomento(args, QStringLiteral("--pid"));
    // --changes: every change on stderr, with its time and size.
    const bool dettagli = args.contains(QStringLiteral("--changes"));
    constexpr qint64 kSoglia = 300;
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || tasti.isEmpty())
        return 2;

    QImage prima = fotogramma(screen);
    QElapsedTimer timer;
    timer.start();
    // The keys as the user presses them, through the X server.
    if (QProcess::execute(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                                                                   QStringLiteral("0")} + tasti) != 0) {
        std::fprintf(stderr, "xdotool failed\n");
        return 1;
    }
    qint64 ultima = -1;
    while (timer.elapsed() < limite) {
        QThread::msleep(4);
        const QImage ora = fotogramma(screen);
        const qint64 t = timer.nsecsElapsed() / 1000000;
        const qint64 diverse = differenze(prima, ora);
        if (dettagli && diverse > 0)
            std::fprintf(stderr, "  %lld ms: %lld pixels\n", t, diverse);
        if (diverse > kSoglia) {
            ultima = t;
            prima = ora;
        } else if (ultima >= 0 && t - ultima >= quiete) {
            break;
        }
    }
    if (ultima < 0) {
        std::fprintf(stderr, "nothing changed on the screen\n");
        return 1;
    }
    // What the program holds now, besides its peak: its own memory, the
    // files it maps (libraries, fonts) and what it shares with the X server.
    std::printf("ms=%lld anon_kb=%ld file_kb=%ld shmem_kb=%ld hwm_kb=%ld\n", ultima, statoKb(pid, "RssAnon"),
                statoKb(pid, "RssFile"), statoKb(pid, "RssShmem"), statoKb(pid, "VmHWM"));
    return 0;
}
