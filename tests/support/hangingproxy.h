#pragma once
// A database server of the test's own that hangs on demand: a TCP relay in front of the private
// test server. While hung it accepts connections and reads nothing, so clients wait as on a server
// that stopped answering; resumed, it relays again (connections of before the hang go on). Unlike
// stopping the shared server, it holds only the connections made through it, so a suite that uses
// it need not run alone. Killed, it is a server that died: every connection through it is closed,
// and each new one is closed as soon as it comes, until it is resumed.
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

namespace testsupport {

class HangingProxy {
public:
    // Relays to host:port (the test server's).
    HangingProxy(const QString& host, int port);
    ~HangingProxy();
    HangingProxy(const HangingProxy&) = delete;
    HangingProxy& operator=(const HangingProxy&) = delete;

    bool listening() const { return listen_ >= 0; }
    int port() const { return port_; }
    void hang() { hung_ = true; }
    // Returns once every connection through it is closed.
    void kill();
    void resume()
    {
        killed_ = false;
        hung_ = false;
    }

private:
    void run();

    QString host_;
    int targetPort_;
    int listen_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};   // a pipe that ends the relay's wait when the object goes
    std::atomic<bool> hung_{false};
    std::atomic<bool> killed_{false};
    std::atomic<bool> cut_{false};   // the relay closed its connections since kill()
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace testsupport
