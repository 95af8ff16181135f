/*
 * Runs the relay behind HangingProxy. The constructor opens a loopback listener on a port the
 * system picks, plus a wake pipe, then starts a thread in run(). That thread polls the pipe and,
 * unless hung, the listener and both sockets of every client/server pair. It accepts clients,
 * connects each one to the target and copies bytes both ways. The hung_, killed_ and stop_ flags
 * are set from the test's thread and read once per round; kill() and the destructor write to the
 * pipe so the thread notices at once rather than after its 50 ms poll.
 */
#include "tests/support/hangingproxy.h"

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace testsupport {

namespace {

// Forwards what `from` has; false when it closed (or failed).
bool relay(int from, int to)
{
    // Makes one read per call, at most 16 KiB; a read of 0 or less means the peer closed or
    // failed. The write loop continues after partial writes until all n bytes are out.
    char buf[16384];
    const ssize_t n = ::read(from, buf, sizeof buf);
    if (n <= 0)
        return false;
    for (ssize_t sent = 0; sent < n;) {
        const ssize_t w = ::write(to, buf + sent, size_t(n - sent));
        if (w <= 0)
            return false;
        sent += w;
    }
    return true;
}

} // namespace

HangingProxy::HangingProxy(const QString& host, int port) : host_(host), targetPort_(port)
{
    // The address is zeroed, so port 0 lets the system pick a free port, and getsockname reads
    // back the one chosen.
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof at;
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(listen_, 16) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&at), &len) != 0 || ::pipe(wake_) != 0) {
        // On any failure listen_ becomes -1, so listening() is false and no thread starts.
        if (listen_ >= 0)
            ::close(listen_);
        listen_ = -1;
        return;
    }
    port_ = ntohs(at.sin_port);
    thread_ = std::thread([this] { run(); });
}

HangingProxy::~HangingProxy()
{
    // stop_ is set before the pipe write, so the woken thread finds it and leaves.
    stop_ = true;
    if (wake_[1] >= 0)
        (void)!::write(wake_[1], "x", 1);
    if (thread_.joinable())
        thread_.join();
    for (int fd : {listen_, wake_[0], wake_[1]})
        if (fd >= 0)
            ::close(fd);
}

void HangingProxy::kill()
{
    // cut_ is cleared before killed_ is set, so a true left over from an earlier kill cannot end
    // the wait below early.
    cut_ = false;
    killed_ = true;
    // Without the relay thread no connection is open, so there is nothing to wait for.
    if (!thread_.joinable())
        return;
    (void)!::write(wake_[1], "k", 1);
    while (!cut_)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void HangingProxy::run()
{
    struct Pair {
        int client, server;
    };
    std::vector<Pair> pairs;
    while (!stop_) {
        // The pipe is always entry 0, the listener entry 1, and pair i sits at 2+2i and 3+2i.
        // hung_ is read once, so this layout holds for the whole round.
        std::vector<pollfd> fds{{wake_[0], POLLIN, 0}};
        // While hung nothing is read or accepted: the clients wait for an answer that does not come.
        const bool hung = hung_;
        if (!hung) {
            fds.push_back({listen_, POLLIN, 0});
            for (const Pair& p : pairs) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.server, POLLIN, 0});
            }
        }
        // The 50 ms time-out makes the loop re-read the flags even when nothing wakes it.
        const int ready = ::poll(fds.data(), nfds_t(fds.size()), 50);
        if (ready < 0)
            continue;
        if (fds[0].revents) {
            char woken = 0;
            (void)!::read(wake_[0], &woken, 1);
            if (stop_)
                break;
        }
        // While killed, every pair is closed each round and a waiting client is accepted and
        // closed at once. If it is also hung, the listener is not polled, so new clients wait.
        if (killed_) {
            for (const Pair& p : pairs) {
                ::close(p.client);
                ::close(p.server);
            }
            pairs.clear();
            cut_ = true;
            if (!hung && (fds[1].revents & POLLIN)) {
                const int client = ::accept(listen_, nullptr, nullptr);
                if (client >= 0)
                    ::close(client);
            }
            continue;
        }
        if (hung || ready == 0)
            continue;
        // These are the pairs that existed when polling began; entries past this index were
        // accepted in this round and have no poll results.
        const std::size_t polled = pairs.size();
        if (fds[1].revents & POLLIN) {
            const int client = ::accept(listen_, nullptr, nullptr);
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(quint16(targetPort_));
            ::inet_pton(AF_INET, host_.isEmpty() ? "127.0.0.1" : host_.toLatin1().constData(), &to.sin_addr);
            // A client whose connection to the target fails is closed at once, along with its
            // socket.
            if (client >= 0 && server >= 0 && ::connect(server, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
                pairs.push_back({client, server});
            } else {
                for (int fd : {client, server})
                    if (fd >= 0)
                        ::close(fd);
            }
        }
        // Newly accepted pairs are kept without relaying; their sockets are polled from the next
        // round.
        std::vector<Pair> open(pairs.begin() + std::ptrdiff_t(polled), pairs.end());   // accepted just now
        for (std::size_t i = 0; i < polled; ++i) {
            const pollfd& c = fds[2 + 2 * i];
            const pollfd& s = fds[3 + 2 * i];
            bool alive = true;
            // Hang-up and error are passed to relay too, whose read then returns 0 or less and
            // ends the pair.
            if (c.revents & (POLLIN | POLLHUP | POLLERR))
                alive = relay(pairs[i].client, pairs[i].server);
            if (alive && (s.revents & (POLLIN | POLLHUP | POLLERR)))
                alive = relay(pairs[i].server, pairs[i].client);
            if (alive) {
                open.push_back(pairs[i]);
            } else {
                ::close(pairs[i].client);
                ::close(pairs[i].server);
            }
        }
        pairs = std::move(open);
    }
    for (const Pair& p : pairs) {
        ::close(p.client);
        ::close(p.server);
    }
}

} // namespace testsupport
