#pragma once

class PictureButton;
class Postazione;
class QLabel;
class QWidget;

// The workstation's way into "Riepilogo valori": a picture button beside the
// unpaid summary, with its status-line hint, tool tip and Ctrl+R.
// workstation is the window, postazione what the summary reads of it.
PictureButton *AggiungiRiepilogoValori(QWidget *workstation, Postazione &postazione);

// On opening an archive: the status line tells how many uncashed vouchers
// have expired or expire within the days set, and for what value, if any.
void AvvisaScadenze(Postazione &postazione, QLabel *panInfo);
