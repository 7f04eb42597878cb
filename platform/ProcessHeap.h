#pragma once

// The program's heap, told how to give memory back. glibc's allocator
// raises its thresholds for mapping and for giving back whenever a large
// block is freed, so that after one pass over a million records (the
// expiring notice, a list of every line) every later block of up to that
// size comes from the heap and stays there when freed: the process's
// resident memory then grows from step to step, by a different amount
// every run. Fixed thresholds keep large blocks mapped on their own and
// freed memory given back.
namespace ProcessHeap {

// At the start, before any thread or window.
void configure();

// After a large pass: the free memory inside the heap goes back to the
// system (what stays free between blocks still in use is not counted as
// the program's any more).
void giveBack();

}
