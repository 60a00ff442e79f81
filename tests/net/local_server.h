#pragma once
// A web server of the test's own on 127.0.0.1 (cpp-httplib), on a free port, started by the
// constructor and stopped by the destructor; with a certificate it speaks HTTPS. Handlers that
// hold a reply back wait on hold() and are let go when the server stops.

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace test_net {

// A self-signed certificate for 127.0.0.1 with its key, written to a fresh folder that goes
// with this object. The certificate is its own authority: hand `cert` to the client as CA file.
class SelfSigned {
  public:
    SelfSigned() {
        char tmpl[] = "/tmp/sniper-net-test-XXXXXX";
        dir_ = mkdtemp(tmpl) ? tmpl : "";
        cert = dir_ + "/cert.pem";
        key = dir_ + "/key.pem";
        EVP_PKEY* pkey = EVP_EC_gen("P-256");
        X509* x = X509_new();
        X509_set_version(x, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
        X509_gmtime_adj(X509_getm_notBefore(x), -60);
        X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
        X509_set_pubkey(x, pkey);
        X509_NAME* name = X509_get_subject_name(x);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(x, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
        for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                  std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            X509_add_ext(x, ext, -1);
            X509_EXTENSION_free(ext);
        }
        X509_sign(x, pkey, EVP_sha256());
        if (FILE* f = std::fopen(cert.c_str(), "w")) {
            PEM_write_X509(f, x);
            std::fclose(f);
        }
        if (FILE* f = std::fopen(key.c_str(), "w")) {
            PEM_write_PrivateKey(f, pkey, nullptr, nullptr, 0, nullptr, nullptr);
            std::fclose(f);
        }
        X509_free(x);
        EVP_PKEY_free(pkey);
    }
    ~SelfSigned() {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    std::string cert;
    std::string key;

  private:
    std::string dir_;
};

class LocalServer {
  public:
    // Plain HTTP; with a certificate and key, HTTPS.
    LocalServer() : server_(std::make_unique<httplib::Server>()) {}
    LocalServer(const std::string& cert, const std::string& key)
        : server_(std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str())) {}
    ~LocalServer() { stop(); }

    httplib::Server& routes() { return *server_; }

    // Binds to a free port on 127.0.0.1 only and serves on a thread of its own.
    void start() {
        // One request a connection: a client's idle connection must not hold stop() up.
        server_->set_keep_alive_max_count(1);
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // stop() only reaches a server whose loop has begun.
        while (!server_->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        released_.notify_all();
        if (thread_.joinable()) {
            server_->stop();
            thread_.join();
        }
    }
    int port() const { return port_; }
    std::string url(const std::string& path, const char* scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + path;
    }

    // Blocks a handler until the server stops (a server that never answers).
    void hold() {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [&] { return stopping_; });
    }

  private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
};

}  // namespace test_net
