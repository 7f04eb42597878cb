#pragma once
#include <QListView>

class ElencoModel;

// The list of record lines: fixed-pitch black text whatever the style, one
// line selectable at a time, sideways scrolling for the long lines. Built on
// a model with uniform rows so that very long lists fill and scroll at once.
class ListaSchede : public QListView
{
    Q_OBJECT
public:
    explicit ListaSchede(QWidget *parent = nullptr);

    ElencoModel *elenco() const { return m_model; }
    // -1 when no line is selected.
    int selectedRow() const;
    // Selects row, makes it current and scrolls it into view.
    void selectRow(int row);

signals:
    // A double-click anywhere on the list, on a line or not.
    void doppioClic();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    ElencoModel *m_model;
};
