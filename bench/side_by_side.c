/*
 * Times commands side by side: round after round, each command runs once in
 * turn, so that a change in the machine's load falls on all of them alike.
 * Prints the median wall time of each command, in microseconds, one a line.
 *
 *   side_by_side RUNS WARMUP COMMAND [ARG...] [";" COMMAND [ARG...]]...
 *
 * Standard output of the commands goes to /dev/null. A command that fails
 * ends the measurement with status 1.
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

enum { maxCommands = 16 };

static int ascending(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

static double microseconds(const struct timespec* from, const struct timespec* to) {
    return (double)(to->tv_sec - from->tv_sec) * 1e6 + (double)(to->tv_nsec - from->tv_nsec) / 1e3;
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: side_by_side RUNS WARMUP COMMAND [ARG...] [\";\" COMMAND...]...\n");
        return 2;
    }
    int runs = atoi(argv[1]), warmup = atoi(argv[2]);
    char** commands[maxCommands];
    int count = 0;
    commands[count++] = &argv[3];
    for (int i = 3; i < argc; i++) {
        if (strcmp(argv[i], ";") != 0) continue;
        if (count == maxCommands) return 2;
        argv[i] = NULL;
        commands[count++] = &argv[i + 1];
    }
    if (runs < 1) return 2;
    double* times = calloc((size_t)runs * (size_t)count, sizeof *times);
    if (!times) return 1;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (int round = -warmup; round < runs; round++) {
        for (int c = 0; c < count; c++) {
            struct timespec start, end;
            pid_t pid;
            int status;
            clock_gettime(CLOCK_MONOTONIC, &start);
            if (posix_spawnp(&pid, commands[c][0], &actions, NULL, commands[c], environ) != 0 ||
                waitpid(pid, &status, 0) != pid) {
                perror(commands[c][0]);
                return 1;
            }
            clock_gettime(CLOCK_MONOTONIC, &end);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                fprintf(stderr, "%s failed\n", commands[c][0]);
                return 1;
            }
            if (round >= 0) times[(size_t)c * (size_t)runs + (size_t)round] = microseconds(&start, &end);
        }
    }
    for (int c = 0; c < count; c++) {
        double* mine = times + (size_t)c * (size_t)runs;
        qsort(mine, (size_t)runs, sizeof *mine, ascending);
        printf("%.1f\n", runs % 2 ? mine[runs / 2] : (mine[runs / 2 - 1] + mine[runs / 2]) / 2);
    }
    return 0;
}
