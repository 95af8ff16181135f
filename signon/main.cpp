/*
 * Program entry point: all the work and the exit code come from RunPlover.
 */
#include "signon/ploverapp.h"

int main(int argc, char** argv)
{
    return plover::RunPlover(argc, argv);
}
