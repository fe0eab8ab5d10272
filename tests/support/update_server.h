#pragma once
// The demo's update server for a test: its files in a temporary folder, served
// on 127.0.0.1, with VNTR_DOWNLOAD_BASE pointed at it for the life of the object.
#include "support/dbase_builder.h"
#include "support/http_server.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <string>

class LocalUpdateServer {
public:
    LocalUpdateServer()
    {
        gf_writeUpdateServerFiles(dir_.path());
        if (const char* previous = std::getenv("VNTR_DOWNLOAD_BASE")) previous_ = previous;
        ::setenv("VNTR_DOWNLOAD_BASE", base().c_str(), 1);
    }
    ~LocalUpdateServer()
    {
        if (previous_.empty())
            ::unsetenv("VNTR_DOWNLOAD_BASE");
        else
            ::setenv("VNTR_DOWNLOAD_BASE", previous_.c_str(), 1);
    }
    LocalUpdateServer(const LocalUpdateServer&) = delete;
    LocalUpdateServer& operator=(const LocalUpdateServer&) = delete;

    std::string base() const { return server_.url("downloads/"); }
    const std::filesystem::path& folder() const { return dir_.path(); }
    HttpServer& server() { return server_; }

private:
    TempDir dir_;
    HttpServer server_{dir_.path()};
    std::string previous_;
};
