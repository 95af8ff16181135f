/*
 * Hands the command line to kestrel::RunKestrel and returns its exit code.
 */
#include "racecontrol/kestrelapp.h"

int main(int argc, char** argv)
{
    return kestrel::RunKestrel(argc, argv);
}
