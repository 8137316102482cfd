#include <cstdio>

int main() {
    std::puts("Velmora: the application starts with the start-up work that comes next.");
    return 0;
}
