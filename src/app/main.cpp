/*
 * Program entry: passes the command line to runQuorvel and returns its status.
 */
#include "app/QuorvelProgram.h"

int main(int argc, char* argv[])
{
    return quorvel::app::runQuorvel(argc, argv);
}
