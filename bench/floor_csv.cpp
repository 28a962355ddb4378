// The floor on its own: floor_csv IN.csv OUT.csv writes what
// "kelvora-davka IN.csv -o OUT.csv" writes, for the benchmark's tables.
#include "floor.h"

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: floor_csv IN.csv OUT.csv\n");
        return 2;
    }
    try {
        floorref::runFiles(argv[1], argv[2]);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
