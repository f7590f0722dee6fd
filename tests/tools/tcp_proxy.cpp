// A loopback TCP proxy for fault injection: it forwards between a client and
// a server until told to go silent (keep every socket open, pass nothing, as
// a network that drops packets) or to reset (end every connection with RST,
// as a router that forgets them), or to pass the client's data on but hold
// the server's answers (a commit that arrives while its answer is lost).
// Tests put it between a counter and the PostgreSQL server.
//
//   tcp_proxy TARGET_HOST TARGET_PORT
//
// Prints "port N" once it listens on 127.0.0.1:N, then reads commands from
// standard input, one per line, and answers each with "ok COMMAND":
//   forward   pass data both ways (the start)
//   silent    pass nothing; new clients are accepted and held
//   reset     reset every connection, then forward again
//   oneway    pass the clients' data to the server, hold the answers
//   forward-new  forward for new clients; the present ones stay silent until
//             "forward" (a server that never heard of the break)
//   quit      end
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

struct Link
{
    int client = -1;
    int server = -1;   // -1 until forwarding connects it
    bool held = false; // silent while the others forward
};

const char* targetHost = nullptr;
const char* targetPort = nullptr;
bool silent = false;
bool oneway = false; // the server's answers held
std::list<Link> links;

int connectTarget()
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(targetHost, targetPort, &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    return fd;
}

void closeLink(Link& link, bool withReset)
{
    for (int* fd : {&link.client, &link.server}) {
        if (*fd < 0)
            continue;
        if (withReset) {
            linger l{1, 0};
            setsockopt(*fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        }
        close(*fd);
        *fd = -1;
    }
}

// Moves what is readable on `from` to `to`; false when the link ended.
bool pass(int from, int to)
{
    char buffer[65536];
    const ssize_t n = read(from, buffer, sizeof buffer);
    if (n <= 0)
        return false;
    for (ssize_t done = 0; done < n;) {
        const ssize_t w = write(to, buffer + done, size_t(n - done));
        if (w <= 0)
            return false;
        done += w;
    }
    return true;
}

void command(const std::string& line)
{
    if (line == "forward") {
        silent = false;
        oneway = false;
        for (Link& link : links)
            link.held = false;
    } else if (line == "forward-new") {
        silent = false;
        oneway = false;
        // Clients accepted while silent never reached the server: new ones.
        for (Link& link : links)
            link.held = link.server >= 0;
    } else if (line == "silent") {
        silent = true;
        oneway = false;
    } else if (line == "oneway") {
        silent = false;
        oneway = true;
    } else if (line == "reset") {
        for (Link& link : links)
            closeLink(link, true);
        links.clear();
        silent = false;
        oneway = false;
    } else if (line == "quit") {
        std::printf("ok quit\n");
        std::fflush(stdout);
        std::exit(0);
    } else {
        std::printf("unknown %s\n", line.c_str());
        std::fflush(stdout);
        return;
    }
    std::printf("ok %s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tcp_proxy TARGET_HOST TARGET_PORT\n");
        return 2;
    }
    targetHost = argv[1];
    targetPort = argv[2];
    std::signal(SIGPIPE, SIG_IGN);

    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 64) != 0) {
        std::perror("tcp_proxy: listen");
        return 1;
    }
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::printf("port %d\n", ntohs(address.sin_port));
    std::fflush(stdout);

    std::string pending;
    for (;;) {
        // New clients wait for forwarding before they reach the server.
        if (!silent) {
            for (auto it = links.begin(); it != links.end();) {
                if (it->server < 0 && (it->server = connectTarget()) < 0) {
                    closeLink(*it, false);
                    it = links.erase(it);
                } else {
                    ++it;
                }
            }
        }
        std::vector<pollfd> fds{{STDIN_FILENO, POLLIN, 0}, {listener, POLLIN, 0}};
        if (!silent) {
            for (const Link& link : links) {
                fds.push_back({link.client, short(link.held ? 0 : POLLIN), 0});
                fds.push_back({link.server, short(oneway || link.held ? 0 : POLLIN), 0});
            }
        }
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        if (fds[0].revents) {
            char buffer[256];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0)
                return 0; // the test ended
            pending.append(buffer, size_t(n));
            for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
                command(pending.substr(0, nl));
                pending.erase(0, nl + 1);
            }
            continue; // the links may have changed
        }
        if (!silent) {
            // Only the links that were polled: a client accepted below joins
            // the next round.
            auto it = links.begin();
            for (std::size_t i = 2; i < fds.size(); i += 2) {
                bool alive = true;
                if (!it->held && fds[i].revents)
                    alive = pass(it->client, it->server);
                if (alive && !oneway && !it->held && fds[i + 1].revents)
                    alive = pass(it->server, it->client);
                if (alive) {
                    ++it;
                } else {
                    closeLink(*it, false);
                    it = links.erase(it);
                }
            }
        }
        if (fds[1].revents & POLLIN) {
            const int client = accept(listener, nullptr, nullptr);
            if (client >= 0)
                links.push_back({client, -1});
        }
    }
}
