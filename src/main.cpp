#include "app/entry.h"

int main(int argc, char** argv) {
    return tavo_main(argc, argv);
}
