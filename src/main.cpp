/*
 * Keeps the program state alive until tavo_main returns the exit status.
 */
#include "app/entry.h"

int main(int argc, char** argv) {
    ProgramState state;
    return tavo_main(argc, argv, state);
}
