#include <cstdio>
int main() { std::puts("Road Vane 3D"); return 0; }
