/* The floor for start-up: the least a program can do to print one line. */
#include <stdio.h>

int main(void) {
    puts("2.98.0 (190)");
    return 0;
}
