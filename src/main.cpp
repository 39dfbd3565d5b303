#include <cstdio>

int main() {
    std::puts("tavo: the main screen is not built yet.");
    return 0;
}
