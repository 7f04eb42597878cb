#pragma once
#include <QLabel>

// The archive name in the workstation's title band. The label keeps the
// whole name, which the other windows read from it; a name too long for the
// band is drawn cut short with "…", and the tool tip shows it whole.
class TitoloArchivio : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString testoMostrato READ testoMostrato)
public:
    explicit TitoloArchivio(const QString &text, QWidget *parent = nullptr);

    // The text as drawn at the present width.
    QString testoMostrato() const;

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
