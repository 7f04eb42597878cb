#pragma once
#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

// The archive files of the program folder, for the one to move onto the
// server: those the server does not have first, then those it has under
// the same name, marked so.
class TfrmSceltaTrasferimento : public QDialog
{
    Q_OBJECT
public:
    TfrmSceltaTrasferimento(QWidget *parent, const QString &server, const QStringList &file,
                            const QStringList &sulServer);

    // The name of the archive chosen; empty when none is.
    QString scelto() const;
    // Whether the chosen one is on the server already.
    bool sceltoSulServer() const;

    QListWidget *lstArchivi = nullptr;
    QPushButton *btnTrasferisci = nullptr;
    QPushButton *btnAnnulla = nullptr;

    // What an entry of an archive the server has already says after the name.
    static QString segnoSulServer();
};
