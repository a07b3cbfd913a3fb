#pragma once

// A small threaded HTTPS server on 127.0.0.1 with a certificate authority made for the test, so
// the program's HTTPS clients are exercised end to end without leaving the machine.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace brivanta::testing {

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct X509Free {
    void operator()(X509* cert) const { X509_free(cert); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using Cert = std::unique_ptr<X509, X509Free>;

// A key and certificate; a certificate authority when `issuer` is absent (self-signed).
struct Identity {
    Pkey key;
    Cert cert;
};

inline void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) throw std::runtime_error("bad test certificate extension");
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

inline Identity make_identity(const std::string& common_name, const Identity* issuer) {
    Identity made{Pkey(EVP_EC_gen("P-256")), Cert(X509_new())};
    X509* cert = made.cert.get();
    static std::atomic<long> serial{1};
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1,
                               0);
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer->cert.get()) : name);
    X509_set_pubkey(cert, made.key.get());
    X509* signer = issuer ? issuer->cert.get() : cert;
    add_extension(cert, signer, NID_subject_key_identifier, "hash");
    if (issuer) {
        add_extension(cert, signer, NID_authority_key_identifier, "keyid:always");
        add_extension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
        add_extension(cert, signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:assets.test,DNS:api.deepseek.com");
        add_extension(cert, signer, NID_ext_key_usage, "serverAuth");
    } else {
        add_extension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        add_extension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    X509_sign(cert, issuer ? issuer->key.get() : made.key.get(), EVP_sha256());
    return made;
}

inline void write_certificate(const Identity& identity, const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    PEM_write_X509(file, identity.cert.get());
    std::fclose(file);
}

// A socket listening on 127.0.0.1 at a port the system picked.
struct LoopbackListener {
    int socket = -1;
    int port = 0;
};

inline LoopbackListener listen_on_loopback() {
    LoopbackListener listener{::socket(AF_INET, SOCK_STREAM, 0), 0};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener.socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener.socket, 16);
    socklen_t length = sizeof address;
    ::getsockname(listener.socket, reinterpret_cast<sockaddr*>(&address), &length);
    listener.port = ntohs(address.sin_port);
    return listener;
}

// A TLS 1.2+ server context presenting `server`'s certificate.
inline SSL_CTX* server_tls_context(const Identity& server) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_use_certificate(context, server.cert.get());
    SSL_CTX_use_PrivateKey(context, server.key.get());
    return context;
}

// What the server answers for one path.
struct Route {
    int status = 200;
    std::string body;
    std::string location;                            // a redirect target path
    std::chrono::milliseconds byte_delay{0};          // a slow source: one byte at a time
    int hang_up_first = 0;                            // close the first N connections unanswered
    std::size_t cut_after = std::string::npos;        // close after this many bytes of the body
};

inline Route serving(std::string body, int hang_up_first = 0,
                     std::chrono::milliseconds byte_delay = {}) {
    Route route;
    route.body = std::move(body);
    route.hang_up_first = hang_up_first;
    route.byte_delay = byte_delay;
    return route;
}

// Announces the whole body but closes the connection after its first `bytes`.
inline Route cutting(std::string body, std::size_t bytes) {
    Route route;
    route.body = std::move(body);
    route.cut_after = bytes;
    return route;
}

inline Route answering(int status, std::string location = {}) {
    Route route;
    route.status = status;
    route.location = std::move(location);
    return route;
}

class HttpsTestServer {
public:
    // Serves with a certificate from `issuer`, the test's authority unless told otherwise.
    explicit HttpsTestServer(const Identity& issuer) {
        // A client that stops reading early (a ranking probe, a refused body) closes its end while
        // the server still writes; that write must fail with EPIPE, not kill the test program.
        std::signal(SIGPIPE, SIG_IGN);
        Identity server = make_identity("127.0.0.1", &issuer);
        context_ = server_tls_context(server);
        const LoopbackListener listener = listen_on_loopback();
        listener_ = listener.socket;
        port_ = listener.port;
        acceptor_ = std::thread([this] { accept_loop(); });
    }

    ~HttpsTestServer() {
        stopping_ = true;
        acceptor_.join();
        for (auto& worker : workers_) worker.join();
        ::close(listener_);
        SSL_CTX_free(context_);
    }

    void route(const std::string& path, Route route) {
        std::lock_guard guard(lock_);
        routes_[path] = std::move(route);
    }

    std::string url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(port_) + path;
    }
    // The same server under a host name ("assets.test", which its certificate also names), for
    // tests that stand in for the name service.
    std::string named_url(const std::string& path) const {
        return "https://assets.test:" + std::to_string(port_) + path;
    }

    int requests(const std::string& path) const {
        std::lock_guard guard(lock_);
        const auto found = hits_.find(path);
        return found == hits_.end() ? 0 : found->second;
    }

private:
    void accept_loop() {
        while (!stopping_) {
            pollfd ready{listener_, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0) continue;
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0) continue;
            workers_.emplace_back([this, connection] { serve(connection); });
        }
    }

    void serve(int connection) {
        timeval timeout{5, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        SSL* tls = SSL_new(context_);
        SSL_set_fd(tls, connection);
        if (SSL_accept(tls) == 1) answer(tls);
        SSL_free(tls);
        ::close(connection);
    }

    void answer(SSL* tls) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const int got = SSL_read(tls, buffer, sizeof buffer);
            if (got <= 0) return;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        const auto path_start = request.find(' ') + 1;
        const std::string path = request.substr(path_start, request.find(' ', path_start) - path_start);
        Route route;
        {
            std::lock_guard guard(lock_);
            const int seen = hits_[path]++;
            const auto found = routes_.find(path);
            if (found == routes_.end()) route.status = 404;
            else route = found->second;
            if (seen < route.hang_up_first) return;
        }
        std::string head = "HTTP/1.1 " + std::to_string(route.status) + " Test\r\n";
        if (!route.location.empty()) head += "Location: " + url(route.location) + "\r\n";
        head += "Content-Length: " + std::to_string(route.body.size()) +
                "\r\nConnection: close\r\n\r\n";
        SSL_write(tls, head.data(), static_cast<int>(head.size()));
        if (route.cut_after < route.body.size()) {
            SSL_write(tls, route.body.data(), static_cast<int>(route.cut_after));
            return;
        }
        if (route.byte_delay.count() == 0) {
            SSL_write(tls, route.body.data(), static_cast<int>(route.body.size()));
        } else {
            for (char byte : route.body) {
                if (stopping_ || SSL_write(tls, &byte, 1) <= 0) return;
                std::this_thread::sleep_for(route.byte_delay);
            }
        }
        SSL_shutdown(tls);
    }

    SSL_CTX* context_ = nullptr;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::vector<std::thread> workers_; // touched only by the acceptor until it has ended
    mutable std::mutex lock_;
    std::map<std::string, Route> routes_;
    std::map<std::string, int> hits_;
};

} // namespace brivanta::testing
