#pragma once

class PictureButton;
class TfrmBiglietti;

// The workstation's way into "Riepilogo valori": a picture button beside the
// unpaid summary, with its status-line hint, tool tip and Ctrl+R.
PictureButton *AggiungiRiepilogoValori(TfrmBiglietti *workstation);

// On opening an archive: the status line tells how many uncashed vouchers
// have expired or expire within the days set, and for what value, if any.
void AvvisaScadenze(TfrmBiglietti *workstation);
