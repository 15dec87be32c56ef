#define _GNU_SOURCE
/*
 * The floor for talking to the agent: a minimal client that makes the given
 * exchanges with the agent over its socket, one connection per exchange, and
 * prints each reply. Whatever the tool spends beyond this is its own cost.
 *
 *   client REQUEST-JSON...        one exchange per argument
 *   client -n N REQUEST-JSON...   the exchanges, N times over
 */
#include <arpa/inet.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

static const char service[] = "group.quendal.talbrin.tolvermark.cli";
static const char method[] = "send:reply:";

static int write_all(int fd, const void* data, size_t size) {
    const char* p = data;
    while (size > 0) {
        ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n <= 0) return -1;
        p += n;
        size -= (size_t)n;
    }
    return 0;
}

static int read_all(int fd, void* data, size_t size) {
    char* p = data;
    while (size > 0) {
        ssize_t n = read(fd, p, size);
        if (n <= 0) return -1;
        p += n;
        size -= (size_t)n;
    }
    return 0;
}

static int write_frame(int fd, const char* data, uint32_t size) {
    uint32_t length = htonl(size);
    return write_all(fd, &length, 4) || write_all(fd, data, size);
}

static int exchange(const struct sockaddr_un* address, const char* request) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, (const struct sockaddr*)address, sizeof *address) != 0) return -1;
    struct ucred peer;
    socklen_t size = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != geteuid()) return -1;
    if (write_frame(fd, method, sizeof method - 1) || write_frame(fd, request, (uint32_t)strlen(request)))
        return -1;
    uint32_t length;
    if (read_all(fd, &length, 4)) return -1;
    length = ntohl(length);
    char* reply = malloc(length ? length : 1);
    if (!reply || read_all(fd, reply, length)) return -1;
    fwrite(reply, 1, length, stdout);
    putchar('\n');
    free(reply);
    close(fd);
    return 0;
}

int main(int argc, char** argv) {
    int rounds = 1, first = 1;
    if (argc > 2 && strcmp(argv[1], "-n") == 0) {
        rounds = atoi(argv[2]);
        first = 3;
    }
    struct sockaddr_un address = {.sun_family = AF_UNIX};
    const char* dir = getenv("XDG_RUNTIME_DIR");
    char fallback[64];
    if (!dir || dir[0] != '/') {
        snprintf(fallback, sizeof fallback, "/run/user/%u", (unsigned)geteuid());
        dir = fallback;
    }
    snprintf(address.sun_path, sizeof address.sun_path, "%s/%s", dir, service);
    for (int r = 0; r < rounds; r++)
        for (int i = first; i < argc; i++)
            if (exchange(&address, argv[i]) != 0) {
                fprintf(stderr, "client: exchange failed\n");
                return 1;
            }
    return 0;
}
