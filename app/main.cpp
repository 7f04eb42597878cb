/*
 * Configures the process heap before the application runs, then returns its exit code.
 */
#include "app/Application.h"
#include "platform/ProcessHeap.h"

int main(int argc, char **argv)
{
    ProcessHeap::configure();
    return runVelmora(argc, argv);
}
